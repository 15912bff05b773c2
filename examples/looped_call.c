/* Joins two spans back to back, and runs one call from the user side to the network side:
 *   looped_call [e1 | t1 | bri]
 * E1 unless told otherwise. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bring_up.h"
#include "host.h"

/* A request quotes the host's id of its call, which is any number but 0, and the library's. */
enum { OUTGOING_CALL = 1, ANSWERED_CALL = 2, CHANNEL = 1, CES = 0 };

/* An element without this header counts as absent, whatever its other tokens hold. */
static const ElmtHdr present = {.pres = QVL_PRESENT};

static TknU8 token(uint8_t value) { return (TknU8){.pres = QVL_PRESENT, .val = value}; }

static IeBearCap speech(void) {
  return (IeBearCap){
      .eh = present,
      .infoXferCap = token(QVL_CAPABILITY_SPEECH),
      .codingStd = token(QVL_CODING_ITU),
      .infoXferRate = token(QVL_RATE_64K),
      .xferMode = token(QVL_MODE_CIRCUIT),
      .l1Ident = token(QVL_LAYER_1_IDENT),
      .usrL1Prot = token(QVL_L1_PROTOCOL_G711_ALAW),
  };
}

/* Set once in main, before bring_up gets the same value. b_channel reads it, so the channel is
   always named in the form that suits the line that was configured. */
static Line line = LINE_E1;

/* Channel 1, which on basic rate is B1. A basic-rate Channel identification names its channel in
 * its first octet, and has no channel numbers. */
static IeChnlId b_channel(uint8_t number) {
  if (line == LINE_BRI) {
    return (IeChnlId){
        .eh = present,
        .infoChanSel = token(number == 1 ? QVL_CHAN_SEL_B1 : QVL_CHAN_SEL_B2),
        .dChanInd = token(QVL_CHAN_NOT_D_CHANNEL),
        .prefExc = token(QVL_CHAN_EXCLUSIVE),
        .intType = token(QVL_INT_TYPE_BASIC),
        .intIdentPres = token(QVL_INT_ID_IMPLICIT),
    };
  }
  return (IeChnlId){
      .eh = present,
      .infoChanSel = token(QVL_CHAN_SEL_INDICATED),
      .dChanInd = token(QVL_CHAN_NOT_D_CHANNEL),
      .prefExc = token(QVL_CHAN_EXCLUSIVE),
      .intType = token(QVL_INT_TYPE_PRIMARY),
      .intIdentPres = token(QVL_INT_ID_IMPLICIT),
      .chanType = token(QVL_CHAN_TYPE_B),
      .nmbMap = token(QVL_CHAN_BY_NUMBER),
      .codingStd = token(QVL_CODING_ITU),
      .chanNmbSlotMap = {.pres = QVL_PRESENT, .len = 1, .val = {number}},
  };
}

static IeCalledNmb called_number(const char* digits) {
  IeCalledNmb number = {
      .eh = present,
      .nmbPlanId = token(QVL_PLAN_ISDN),
      .typeNmb = token(QVL_NUMBER_UNKNOWN),
      .nmbDigits = {.pres = QVL_PRESENT, .len = (uint8_t)strlen(digits)},
  };
  /* Only the digits are copied, without the terminator: "1234" gives len 4 and four octets. A
     reader must go by len, as on_setup does with its precision. The digits must fit in val, since
     nothing here checks that. */
  memcpy(number.nmbDigits.val, digits, number.nmbDigits.len);
  return number;
}

static IeCause normal_clearing(uint8_t location) {
  return (IeCause){
      .eh = present,
      .location = token(location),
      .codingStd = token(QVL_CODING_ITU),
      .causeVal = token(QVL_CAUSE_NORMAL_CLEARING),
  };
}

/* The request carries only the host's own id. The library's id for the user side is first used
   after the CONNECTED event has returned it. */
static void place_call(void) {
  ConEvnt setup = {
      .sndCmplt.eh = present,
      .bearCap[0] = speech(),
      .chnlId = b_channel(CHANNEL),
      .calledNmb = called_number("1234"),
  };
  say(USER, "-> con_request: SETUP");
  /* A result of 0 does not mean that the call was accepted. A refusal arrives at on_status, and
     main then waits for INCOMING_CALL until await_event gives up. */
  check(qvl_isdn_con_request(USER, OUTGOING_CALL, &setup, USER, CES), "qvl_isdn_con_request");
}

static void tell_progress(uint32_t call, uint8_t message, CnStEvnt event) {
  check(qvl_isdn_con_status(NETWORK, ANSWERED_CALL, call, &event, message, NETWORK, CES),
        "qvl_isdn_con_status");
}

/* Takes the network side's id of the call. Each message waits until the user side has reported the
   one before, which keeps the exchange in step. Events stay set once reported, so one that arrives
   before its wait begins is not lost. */
static void answer(uint32_t call) {
  say(NETWORK, "-> con_status: CALL PROCEEDING");
  tell_progress(call, QVL_MSG_CALL_PROCEEDING, (CnStEvnt){.chnlId = b_channel(CHANNEL)});
  await_event(USER, PROCEEDING);

  say(NETWORK, "-> con_status: ALERTING");
  tell_progress(call, QVL_MSG_ALERTING, (CnStEvnt){0});
  await_event(USER, ALERTING);

  CnStEvnt connect = {0};
  say(NETWORK, "-> con_response: CONNECT");
  check(qvl_isdn_con_response(NETWORK, ANSWERED_CALL, call, &connect, NETWORK, CES),
        "qvl_isdn_con_response");
}

/* Needs the user side's id of the call, which comes with CONNECTED; the id that answer uses
   belongs to the network side. */
static void hang_up(uint32_t call) {
  DiscEvnt disconnect = {.cause[0] = normal_clearing(QVL_LOCATION_USER)};
  say(USER, "-> disc_request: DISCONNECT");
  check(qvl_isdn_disc_request(USER, OUTGOING_CALL, call, &disconnect), "qvl_isdn_disc_request");
}

static void release(uint32_t call) {
  RelEvnt event = {.cause[0] = normal_clearing(QVL_LOCATION_PUBLIC_LOCAL)};
  say(NETWORK, "-> release_request: RELEASE");
  check(qvl_isdn_release_request(NETWORK, ANSWERED_CALL, call, &event), "qvl_isdn_release_request");
}

static Line line_named(const char* name) {
  static const char* const names[LINES] = {"e1", "t1", "bri"};
  /* The names stand in the order of Line, so the index found is the kind itself. The match is
     exact: "E1" ends the process with the usage text. */
  for (Line kind = LINE_E1; kind < LINES; ++kind) {
    if (strcmp(name, names[kind]) == 0) return kind;
  }
  fprintf(stderr, "usage: looped_call [e1 | t1 | bri]\n");
  exit(EXIT_FAILURE);
}

int main(int argc, char** argv) {
  if (argc > 1) line = line_named(argv[1]);
  /* The callbacks must be in place before bring_up, which waits for events that only they report. */
  qvl_isdn_init(&host_callbacks);
  bring_up(line);

  place_call();
  answer(await_event(NETWORK, INCOMING_CALL));
  hang_up(await_event(USER, CONNECTED));
  release(await_event(NETWORK, DISCONNECTED));
  /* Clearing ends separately on each side, so both reports are awaited before the library is
     freed. */
  await_event(USER, RELEASED);
  await_event(NETWORK, RELEASED);

  qvl_isdn_free();
  puts("The call was set up, answered and cleared.");
  return EXIT_SUCCESS;
}
