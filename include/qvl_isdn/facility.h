/*
 * The calling party's name in a Facility information element.
 *
 * Both calls work on the contents of the element, from the protocol profile on: what
 * IeFacilityStr.facStr holds. They run on the caller's thread, may be called from several threads
 * at once, and need neither qvl_isdn_init nor any configuration.
 */
#ifndef QVL_ISDN_FACILITY_H
#define QVL_ISDN_FACILITY_H

#include <stdint.h>

#include "qvl_isdn/export.h"

enum {
  QVL_CALLER_NAME_MAX = 50,         /* octets of a name, without its terminating zero */
  QVL_CALLER_NAME_FACILITY_MAX = 73 /* octets of the contents that carry the longest name */
};

/* The results of the two calls. */
enum {
  QVL_CALLER_NAME_FAILED = -1,
  QVL_CALLER_NAME_OK = 0,
  QVL_CALLER_NAME_TAG_ONLY = 1 /* the invoke carries an argument tag in place of a name */
};

/*
 * Builds the contents that carry `name`, a zero-terminated text of 1 to QVL_CALLER_NAME_MAX octets,
 * with its presentation allowed. `out` must hold QVL_CALLER_NAME_FACILITY_MAX octets; `*outLen`
 * receives the number written.
 *
 * Returns QVL_CALLER_NAME_OK, or QVL_CALLER_NAME_FAILED with `*outLen` 0 if the name is empty or
 * too long, or if a pointer is null (`*outLen` is then written only if `outLen` is not null).
 */
QVL_ISDN_API int qvl_isdn_encode_facility_caller_name(const char* name, uint8_t* out,
                                                      uint8_t* outLen);

/*
 * Finds the name in the `len` octets of contents at `data`. `name` must hold
 * QVL_CALLER_NAME_MAX + 1 octets; it receives a zero-terminated text, cut to fit.
 *
 * Returns QVL_CALLER_NAME_OK, the only result that writes `name`; QVL_CALLER_NAME_TAG_ONLY; or
 * QVL_CALLER_NAME_FAILED if the contents are of another profile, lack the interpretation component,
 * cannot be decoded or hold no name that may be presented, the last two of which are also told to
 * the log_msg callback once qvl_isdn_init has installed it; or if `data` or `name` is null.
 */
QVL_ISDN_API int qvl_isdn_retrieve_facility_caller_name(const uint8_t* data, uint8_t len,
                                                        char* name);

#endif
