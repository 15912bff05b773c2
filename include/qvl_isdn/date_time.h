/* The time stamp of management records. */
#ifndef QVL_ISDN_DATE_TIME_H
#define QVL_ISDN_DATE_TIME_H

#include <stdint.h>

/* Local time; 7 octets. */
typedef struct DateTime {
  uint8_t month;  /* 1 to 12 */
  uint8_t day;    /* 1 to 31 */
  uint8_t year;   /* years since 1900 */
  uint8_t hour;   /* 0 to 23 */
  uint8_t min;    /* 0 to 59 */
  uint8_t sec;    /* 0 to 59 */
  uint8_t tenths; /* of a second, 0 to 9 */
} DateTime;

#endif
