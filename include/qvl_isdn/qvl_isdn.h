/* libqvl_isdn: ISDN D-channel signalling (Q.921 and Q.931). This header includes all the others.
 *
 * A host calls qvl_isdn_init (library.h) with its callbacks (callbacks.h). It configures the
 * physical layer, Q.921, Q.931 and call control, and binds each to the one below (layers.h). From
 * then on it feeds frames and alarms in (line.h) and makes call requests (calls.h). */
#ifndef QVL_ISDN_QVL_ISDN_H
#define QVL_ISDN_QVL_ISDN_H

#include "qvl_isdn/callbacks.h"
#include "qvl_isdn/calls.h"
#include "qvl_isdn/causes.h"
#include "qvl_isdn/element_values.h"
#include "qvl_isdn/facility.h"
#include "qvl_isdn/layers.h"
#include "qvl_isdn/library.h"
#include "qvl_isdn/line.h"
#include "qvl_isdn/services.h"

#endif
