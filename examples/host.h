/* The host's side of the library: a line that joins two spans, and callbacks that print what they
 * are told and let the main thread wait for it. */
#ifndef EXAMPLE_HOST_H
#define EXAMPLE_HOST_H

#include <qvl_isdn/qvl_isdn.h>

/* Each is the number of a span, of its link in Q.921, and of its interface and SAP in Q.931. */
typedef enum Side { NETWORK, USER, SIDES } Side;

typedef enum Event {
  LINE_CONNECTED,
  LINK_UP,
  INCOMING_CALL,
  PROCEEDING,
  ALERTING,
  CONNECTED,
  DISCONNECTED,
  RELEASED,
  STATUS,
  EVENTS
} Event;

extern const qvl_isdn_callbacks host_callbacks;

/* Prints a line of the exchange. */
void say(Side side, const char* text);

/* Ends the process if an export did not return 0. */
void check(uint16_t result, const char* what);

/* Waits until a callback has reported the event, and returns the library's id of its call. Ends the
 * process after ten seconds, or if the library has reported a critical error. */
uint32_t await_event(Side side, Event event);

#endif
