#include "host.h"

#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { PATIENCE_SECONDS = 10, LINE_LENGTH = 32 + 3 * QVL_L1_FRAME_MAX };

static const char* const side_names[SIDES] = {"network", "user"};

/* Callbacks run on the library's threads, so what they share with the main thread has a lock. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static int broken;
static struct {
  int happened;
  uint32_t call;
} events[SIDES][EVENTS];

void say(Side side, const char* text) {
  pthread_mutex_lock(&lock);
  printf("%-8s %s\n", side_names[side], text);
  pthread_mutex_unlock(&lock);
}

void check(uint16_t result, const char* what) {
  if (result == 0) return;
  fprintf(stderr, "%s failed with %u\n", what, result);
  exit(EXIT_FAILURE);
}

uint32_t await_event(Side side, Event event) {
  const struct timespec deadline = {.tv_sec = time(NULL) + PATIENCE_SECONDS};
  pthread_mutex_lock(&lock);
  while (!events[side][event].happened && !broken) {
    if (pthread_cond_timedwait(&changed, &lock, &deadline) != 0) broken = 1;
  }
  const int failed = broken;
  const uint32_t call = events[side][event].call;
  pthread_mutex_unlock(&lock);

  if (failed) {
    fprintf(stderr, "gave up waiting for event %d on the %s side\n", event, side_names[side]);
    exit(EXIT_FAILURE);
  }
  return call;
}

static void report(Side side, Event event, uint32_t call, const char* text) {
  say(side, text);
  pthread_mutex_lock(&lock);
  events[side][event].happened = 1;
  events[side][event].call = call;
  pthread_cond_broadcast(&changed);
  pthread_mutex_unlock(&lock);
}

static void report_clearing(Side side, Event event, uint32_t call, const char* callback,
                            const IeCause* cause) {
  char text[LINE_LENGTH];
  if (cause->eh.pres && cause->causeVal.pres) {
    snprintf(text, sizeof text, "<- %s: cause %u", callback, cause->causeVal.val);
  } else {
    snprintf(text, sizeof text, "<- %s", callback);
  }
  report(side, event, call, text);
}

/* The line. A real host hands the frame to its hardware, and calls qvl_isdn_data_ind for each frame
 * that the hardware receives. */

static int16_t on_transmit(uint16_t span, qvl_l1_frame* frame) {
  char text[LINE_LENGTH];
  int length = snprintf(text, sizeof text, "     sends");
  for (uint32_t i = 0; i < frame->len; ++i) {
    length += snprintf(text + length, sizeof text - length, " %02X", frame->data[i]);
  }
  say(span, text);
  qvl_isdn_data_ind(span == NETWORK ? USER : NETWORK, frame);
  return 0;
}

static int16_t on_line_command(uint16_t span, qvl_l1_cntrl* command) {
  (void)span;
  if (command->cmd == QVL_L1_CMD_READ_STATE) command->value = 1; /* the line is up */
  return 0;
}

static void on_line_status(uint16_t span, uint16_t status) {
  if (status == QVL_L1_STA_CONNECTED) report(span, LINE_CONNECTED, 0, "<- phy_sta_ind: connected");
}

/* Call control. An event is valid only until the callback returns. */

/* A link may be reported up twice: when the peer's SABME comes first, the link is up before Q.931's
 * own request for it reaches Q.921, which then confirms the request at once. The second report
 * says nothing new. */
static void on_link(uint16_t sap, RstEvnt* event, int16_t dChan, uint8_t ces, uint8_t type) {
  (void)event, (void)dChan, (void)ces;
  if (type != QVL_RESTART_CFM_LINK_UP) return;
  pthread_mutex_lock(&lock);
  const int up = events[sap][LINK_UP].happened;
  pthread_mutex_unlock(&lock);
  if (!up) report(sap, LINK_UP, 0, "<- cc_rst_cfm: data link up");
}

static void on_setup(uint16_t sap, uint32_t own_id, uint32_t call, ConEvnt* event, int16_t dChan,
                     uint8_t ces) {
  (void)own_id, (void)dChan, (void)ces;
  const IeCalledNmb* called = &event->calledNmb;
  const int digits = called->eh.pres && called->nmbDigits.pres ? called->nmbDigits.len : 0;
  char text[LINE_LENGTH];
  /* A basic-rate channel is named by infoChanSel alone: B1 is 1 and B2 is 2 there too. */
  const IeChnlId* channel = &event->chnlId;
  const unsigned number =
      channel->chanNmbSlotMap.pres ? channel->chanNmbSlotMap.val[0] : channel->infoChanSel.val;
  snprintf(text, sizeof text, "<- cc_con_ind: call for %.*s on channel %u", digits,
           (const char*)called->nmbDigits.val, number);
  report(sap, INCOMING_CALL, call, text);
}

static void on_progress(uint16_t sap, uint32_t own_id, uint32_t call, CnStEvnt* event, uint8_t type,
                        int16_t dChan, uint8_t ces) {
  (void)own_id, (void)event, (void)dChan, (void)ces;
  if (type == QVL_MSG_CALL_PROCEEDING) report(sap, PROCEEDING, call, "<- cc_cnst_ind: proceeding");
  if (type == QVL_MSG_ALERTING) report(sap, ALERTING, call, "<- cc_cnst_ind: alerting");
}

static void on_connect(uint16_t sap, uint32_t own_id, uint32_t call, CnStEvnt* event, int16_t dChan,
                       uint8_t ces) {
  (void)own_id, (void)event, (void)dChan, (void)ces;
  report(sap, CONNECTED, call, "<- cc_con_cfm: answered");
}

static void on_disconnect(uint16_t sap, uint32_t own_id, uint32_t call, DiscEvnt* event) {
  (void)own_id;
  report_clearing(sap, DISCONNECTED, call, "cc_disc_ind", &event->cause[0]);
}

static void on_release(uint16_t sap, uint32_t own_id, uint32_t call, RelEvnt* event) {
  (void)own_id;
  report_clearing(sap, RELEASED, call, "cc_rel_ind", &event->cause[0]);
}

/* Q.931 refuses a request through a callback, never through the request's result (calls.h). */
static void on_status(uint16_t sap, uint32_t own_id, uint32_t call, StaEvnt* event) {
  (void)own_id, (void)call;
  report_clearing(sap, STATUS, 0, "cc_sta_cfm", &event->cause[0]);
}

/* Diagnostics. */

/* A request on a SAP that is not bound, or with a dChan or ces out of range, gets no callback at
 * all: only this alarm. */
static void on_q931_alarm(InMngmt* alarm) {
  const InStaInd* report = &alarm->body.usta;
  if (report->alarm.event != QVL_Q931_EVENT_UPPER_PRIMITIVE) return;
  fprintf(stderr, "q931_sta_ind: a request of SAP or interface %d was refused, cause %u\n",
          report->alarmVal, report->alarm.cause);
}

static void on_log(int level, const char* format, ...) {
  if (level < QVL_LOG_ERROR) return;
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stderr, format, arguments);
  va_end(arguments);
}

static void on_critical_error(const char* text) {
  fputs(text, stderr);
  pthread_mutex_lock(&lock);
  broken = 1;
  pthread_cond_broadcast(&changed);
  pthread_mutex_unlock(&lock);
}

/* The slots that this host has no use for stay null. */
const qvl_isdn_callbacks host_callbacks = {
    .cc_con_ind = on_setup,
    .cc_con_cfm = on_connect,
    .cc_cnst_ind = on_progress,
    .cc_disc_ind = on_disconnect,
    .cc_rel_ind = on_release,
    .cc_sta_cfm = on_status,
    .cc_rst_cfm = on_link,
    .phy_sta_ind = on_line_status,
    .q931_sta_ind = on_q931_alarm,
    .log_msg = on_log,
    .critical_error = on_critical_error,
    .phy_data_req = on_transmit,
    .phy_cntrl = on_line_command,
};
