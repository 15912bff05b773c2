// What every request of call control is checked for. The entry points are called as call control
// calls them, since no export lets such arguments through.
#include <functional>

#include "interfaces/int/int.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr S16 kBound = 0;
constexpr S16 kUnbound = 1;
// The fixture configures spans 0 and 1 only, so 2 is the first id past them.
constexpr S16 kBeyondTable = 2;
constexpr U32 kOurId = 7;
constexpr U32 kUnknownId = 9;

constexpr Alarm kSapUnusable{2, 1, 2};
constexpr Alarm kInvalidSpId{2, 1, 3};

Pst fromCallControl{.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = QVL_POOL_128};

// A request about the call kUnknownId, with an empty event or with none.
struct Entry {
  // Event and Rest are deduced from the function pointer alone. std::type_identity_t keeps the
  // trailing arguments out of deduction, so a plain 0 in a row converts to the parameter's own
  // type.
  template <typename Event, typename... Rest>
  Entry(Result (*entry)(Pst*, S16, U32, U32, Event*, Rest...), std::type_identity_t<Rest>... rest)
      : request([=](S16 spId, bool withEvent) {
          // A fresh zeroed event for each call, so that no request sees what an earlier one wrote.
          Event event{};
          return entry(&fromCallControl, spId, kOurId, kUnknownId, withEvent ? &event : nullptr,
                       rest...);
        }) {}

  std::function<Result(S16 spId, bool withEvent)> request;
};

struct Checks {
  Entry entry;
  // Expected alike for an id outside the table and for a missing event.
  int badArgument;               // the error code
  // Empty where the refusal shows only in the result and the alarm.
  std::vector<int> unboundSap;   // the error codes
  std::vector<int> unknownCall;  // likewise
  Cc answer = Cc::RelInd;        // for an unknown call
  Alarm unboundAlarm = kSapUnusable;
};

std::vector<Checks> requestsAboutCalls() {
  // The trailing arguments are ones the entry accepts. A bad one would draw the badArgument code
  // first, as 255 does with 14039 below, and the unbound SAP and the unknown call would go
  // untested.
  return {{{InUiIntConRsp, 0, 0}, 14039, {}, {}, Cc::StaCfm, kInvalidSpId},
          {{InUiIntSetupComp, 0, 0}, 14053, {}, {}, Cc::StaCfm},
          {{InUiIntCnStReq, QVL_MSG_ALERTING, 0, 0}, 14046, {}, {}, Cc::StaCfm},
          {{InUiIntDiscReq}, 14057, {}, {14059}},
          {{InUiIntRelReq}, 14063, {}, {14065}},
          {{InUiIntDatReq}, 14071, {}, {14073}},
          {{InUiIntSsHlReq, QVL_CALL_ACTION_HOLD}, 14075, {}, {14077}},
          {{InUiIntSsHlRsp, QVL_CALL_ACTION_HOLD}, 14080, {14081}, {14082}},
          {{InUiIntRmRtReq, QVL_CALL_ACTION_RETRIEVE, 0, 0}, 14084, {14085}, {14086}},
          {{InUiIntRmRtRsp, QVL_CALL_ACTION_RETRIEVE}, 14095, {14096}, {14097}},
          {{InUiIntFacReq, QVL_MSG_FACILITY, 0, 0}, 14106, {14107}, {14108}},
          {{InUiIntStaReq, QVL_MSG_STATUS}, 14119, {14120}, {14121}}};
}

class RequestChecksTest : public HostTest {
 protected:
  void SetUp() override {
    config.addSpan();
    config.addSpan();
    bringUp();
    // Span 1 stays configured but loses its binding, which sets it apart from an id that does not
    // exist.
    ASSERT_EQ(InUiIntUbndReq(&fromCallControl, kUnbound, 0), kOk);
    clearRecords();
  }

  // A refusal calls nothing back: call control learns of it from the result alone. The default
  // `where` is evaluated at the call, so a failed expectation names the calling test's line.
  void expectRefusal(Result result, const std::vector<int>& errors, Alarm alarm,
                     Where where = Where::current()) {
    EXPECT_EQ(result, kFailed);
    expectErrors(errors, where);
    expectQ931Alarms({alarm}, where);
    expectIndications({}, where);
  }
};

TEST_F(RequestChecksTest, EachRequestChecksItsSapItsEventAndItsCall) {
  for (const Checks& checks : requestsAboutCalls()) {
    SCOPED_TRACE(checks.badArgument);
    const auto& request = checks.entry.request;
    expectRefusal(request(-1, true), {checks.badArgument}, kInvalidSpId);
    expectRefusal(request(kBeyondTable, true), {checks.badArgument}, kInvalidSpId);
    expectRefusal(request(kBound, false), {checks.badArgument}, kInvalidSpId);
    // Id and event are good here, so only the missing binding can refuse: InUiIntSsHlRsp gives
    // 14081, InUiIntRelReq no error but the alarm.
    expectRefusal(request(kUnbound, true), checks.unboundSap, checks.unboundAlarm);

    // An unknown call fails too but is answered, so expectRefusal does not fit. InUiIntDiscReq,
    // for example, logs 14059 and draws a RelInd that carries id 9 back; a StaCfm carries 0.
    EXPECT_EQ(request(kBound, true), kFailed);
    expectErrors(checks.unknownCall);
    const Indication answer = expectIndication(checks.answer);
    EXPECT_EQ(answer.spInstId, checks.answer == Cc::RelInd ? kUnknownId : 0);
    if (checks.answer == Cc::RelInd) {
      EXPECT_EQ(answer.cause(), QVL_CAUSE_INVALID_CALL_REFERENCE);
    }
  }
  expectSent({});
  expectNothingHeld();
}

TEST_F(RequestChecksTest, ArgumentsOfSingleRequestsAreChecked) {
  Pst* pst = &fromCallControl;
  ConEvnt setup = speechCall();
  CnStEvnt status{};
  SsHlEvnt suspend{};
  RmRtEvnt resume{};
  RstEvnt restart{};

  // The bind takes the user's id before the SAP's, the unbind below the SAP's first.
  expectRefusal(InUiIntBndReq(pst, 0, kBeyondTable), {14390, 14020}, kInvalidSpId);
  expectRefusal(InUiIntUbndReq(pst, kBeyondTable, 0), {14023}, kInvalidSpId);
  expectRefusal(InUiIntConReq(pst, kUnbound, kOurId, &setup, 0, 0), {14026}, {2, 1, 9});
  expectRefusal(InUiIntConReq(pst, kBound, kOurId, nullptr, 0, 0), {}, kInvalidSpId);
  // No call has id 1, yet no indication comes: the arguments are checked before the call is looked
  // up.
  expectRefusal(InUiIntConRsp(pst, kBound, kOurId, 1, &status, 255, 0), {14039}, kInvalidSpId);
  expectRefusal(InUiIntConRsp(pst, kBound, kOurId, 1, &status, -1, 0), {14039}, kInvalidSpId);
  expectRefusal(InUiIntSetupComp(pst, kBound, kOurId, 1, &status, 0, 127), {14053}, kInvalidSpId);
  expectRefusal(InUiIntSsHlReq(pst, kBound, kOurId, 1, &suspend, QVL_CALL_ACTION_RESUME), {14075},
                kInvalidSpId);
  expectRefusal(InUiIntRmRtRsp(pst, kBound, kOurId, 1, &resume, QVL_CALL_ACTION_SUSPEND), {14095},
                kInvalidSpId);
  expectRefusal(InUiIntFlcReq(pst, kBound, kOurId, 1, nullptr), {14100}, kInvalidSpId);
  expectRefusal(InUiIntSrvReq(pst, kBound, nullptr, 0, 0), {14123}, kInvalidSpId);
  expectRefusal(InUiIntRstReq(pst, kBound, nullptr, 0, 0, 0), {14128}, kInvalidSpId);
  // With the event present the check reaches the -1, which has an alarm of its own and two errors.
  expectRefusal(InUiIntRstReq(pst, kBound, &restart, -1, 0, 0), {14392, 14130}, {2, 1, 13});
  expectNothingHeld();
}

// Flow control has no row in the table because it differs there: on an unbound SAP it returns kOk
// and reports the failure in a StaCfm.
TEST_F(RequestChecksTest, FlowControlOnAnUnboundSapIsAnswered) {
  StaEvnt event{};
  EXPECT_EQ(InUiIntFlcReq(&fromCallControl, kUnbound, kOurId, 1, &event), kOk);
  expectErrors({14104});
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_RESOURCE_UNAVAILABLE);
}

TEST_F(RequestChecksTest, ASecondBindKeepsTheFirstId) {
  // SAP 0 is already bound with user id 0. The bind with 1 succeeds but changes nothing, as the
  // next call's release, still reported to 0, shows.
  EXPECT_EQ(InUiIntBndReq(&fromCallControl, 1, kBound), kOk);
  newCall().release();
  EXPECT_EQ(expectIndication(Cc::RelInd).suId, 0);
}

}  // namespace
}  // namespace qvl::test
