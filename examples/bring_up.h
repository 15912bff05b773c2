#ifndef EXAMPLE_BRING_UP_H
#define EXAMPLE_BRING_UP_H

/* Configures and binds the four layers for two E1 spans, and returns when both data links are up.
 */
void bring_up(void);

#endif
