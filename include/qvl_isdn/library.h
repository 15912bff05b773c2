/* Starting and stopping the library, once in a process. */
#ifndef QVL_ISDN_LIBRARY_H
#define QVL_ISDN_LIBRARY_H

#include <stdint.h>

#include "qvl_isdn/callbacks.h"
#include "qvl_isdn/export.h"

enum { QVL_ISDN_VERSION_MAJOR = 2, QVL_ISDN_VERSION_MINOR = 0, QVL_ISDN_VERSION_PATCH = 0 };

/* The host's first call. Copies the table (null stands for a table of null slots), logs the banner
 * and returns while a thread of the library starts the layers. That thread logs "Stack is ready\n"
 * last. A configuration or control call made before then waits, so the host need not; one made
 * before qvl_isdn_init returns QVL_STATUS_NO_CONFIRM at once (layers.h).
 *
 * Returns 0 whatever happened: failures are logged and reported as critical errors. A second call
 * does nothing, even after qvl_isdn_free. */
QVL_ISDN_API uint16_t qvl_isdn_init(const qvl_isdn_callbacks* cb);

/* The host's last call, from a thread of its own and never from a callback. No other thread of the
 * host may be inside an export: those are not waited for. Waits for start-up to end, stops the
 * layers without clearing their calls, and joins every thread of the library, which can then be
 * unloaded; its memory region (2.3 MB) is not given back. Afterwards no callback runs, and the
 * library, line and call exports do nothing: those that return a status report failure, and
 * qvl_isdn_phy_stats still returns 0. A process may also exit without this call. It takes no
 * memory from the region, so it ends as cleanly once that has run out.
 *
 * Returns 0 whatever happened. A second call does nothing, nor does one before qvl_isdn_init. */
QVL_ISDN_API uint16_t qvl_isdn_free(void);

#endif
