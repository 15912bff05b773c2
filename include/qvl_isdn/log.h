/* The levels of the lines that the library hands to the host's log_msg callback. */
#ifndef QVL_ISDN_LOG_H
#define QVL_ISDN_LOG_H

typedef enum qvl_log_level {
  QVL_LOG_PROGRESS = 1, /* start-up, shut-down, waking and resetting a line */
  QVL_LOG_NOTICE = 2,   /* line events, dropped frames, caller names that cannot be decoded */
  QVL_LOG_BANNER = 3,   /* the start-up banner */
  QVL_LOG_ERROR = 6     /* errors and critical errors */
} qvl_log_level;

#endif
