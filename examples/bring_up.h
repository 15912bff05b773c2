#ifndef EXAMPLE_BRING_UP_H
#define EXAMPLE_BRING_UP_H

/* The kinds of line that the example can loop. */
typedef enum Line {
  LINE_E1,
  LINE_T1,
  LINE_BRI, /* a basic-rate bus with one terminal, which takes its TEI from the network */
  LINES
} Line;

/* Configures and binds the four layers for two spans of the line. On E1 and T1 it returns when both
 * data links are up; on a bus it returns once both lines are connected, since the terminal asks
 * for its link only when a call needs it, and the first call brings the links up. */
void bring_up(Line line);

#endif
