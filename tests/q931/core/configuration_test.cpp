// Configuring Q.931: what is refused, what a refusal leaves, and what a repetition changes.
#include <functional>
#include <string>

#include "management_fixture.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

using ConfigurationTest = ManagementTest;

// One way to make a good record bad: a label for the failure message, an edit made in place on a
// copy, and the reason the refusal must carry.
template <typename Record>
struct Fault {
  const char* what;
  std::function<void(Record&)> spoil;
  int reason;
};

// Starts from a record that must be acceptable as it stands and ends by configuring it. That last
// step shows that the refusals did not use up or block the element, and callers build on it: the
// next kind of record may refer to this one. With an empty fault list, only the confirmation is
// tested.
template <typename Record>
void expectRefusals(TestHost& host, const Record& good, const std::vector<Fault<Record>>& faults) {
  // Taken once, before the first fault, so memory kept by an earlier refusal would still count
  // later. The confirmed record at the end is left out of the check, since it may rightly hold
  // memory.
  const LeakCheck before;
  for (const Fault<Record>& fault : faults) {
    // A new copy for each fault, so that faults do not add up and the reason belongs to this one
    // alone.
    Record bad = good;
    fault.spoil(bad);
    EXPECT_EQ(host.configure(bad), refused(fault.reason)) << fault.what;
    EXPECT_EQ(before.leaked(), 0) << fault.what;
  }
  EXPECT_EQ(host.configure(good), kConfirmed);
}

constexpr int kId = QVL_REASON_INVALID_SAP;
constexpr int kValue = QVL_REASON_INVALID_VALUE;
// One octet more than the field of 24 holds.
constexpr TknStr24 kOverlong{.pres = QVL_PRESENT, .len = 25};

// Runs its tests twice, with management coupled directly and not, and expects the same results
// both ways. The coupling is chosen in SetUp, before the test body sends its first request.
class CoupledConfigurationTest : public ManagementTest, public ::testing::WithParamInterface<bool> {
  void SetUp() override { config.couple({.management = GetParam()}); }
};
INSTANTIATE_TEST_SUITE_P(Direct, CoupledConfigurationTest, ::testing::Bool());

TEST_P(CoupledConfigurationTest, TheGeneralElementComesFirstAndOnce) {
  const SpanConfig& span = config.addSpan();
  // Until the general element is there, the rest is refused as an unknown SAP, even a profile
  // record that has no SAP of its own.
  EXPECT_EQ(configure(span.upperSap), refused(kId));
  EXPECT_EQ(configure(span.interface), refused(kId));
  EXPECT_EQ(configureMember(span.interface), refused(kId));
  EXPECT_EQ(configure(span.dataLinks[0]), refused(kId));
  EXPECT_EQ(configure(InBearCfg{}), refused(kId));

  InGenCfg general = config.q931;
  general.lmPst.pool = 7;  // without a size, it builds the reports all the same
  // The last entry is different in kind: 65535 profiles pass as a value and fail for want of
  // memory, so the leak check also covers a table that could not be had.
  expectRefusals<InGenCfg>(
      *this, general,
      {{"negative count", [](auto& c) { c.nmbSaps = -1; }, kValue},
       {"selector", [](auto& c) { c.lmPst.selector = 2; }, kValue},
       {"manager's region not registered", [](auto& c) { c.lmPst.region = 1; }, kValue},
       {"manager's pool beyond the last", [](auto& c) { c.lmPst.pool = 8; }, kValue},
       {"huge table", [](auto& c) { c.nmbBearProf = 65535; }, QVL_REASON_NO_MEMORY}});
  // The general element was confirmed at the end of expectRefusals, so a second one is refused
  // though its record is valid.
  EXPECT_EQ(configure(config.q931), refused(QVL_Q931_REASON_ALREADY_CONFIGURED));
  EXPECT_EQ(configure(InBearCfg{}), refused(kValue));  // there is no table of profiles
}

// Faults are added to one request step by step: first a wrong message type, then a wrong instance
// on top of it. The refusal then names the instance, while both faults are still reported as
// errors.
TEST_P(CoupledConfigurationTest, TheLastFaultOfTheHeaderGivesTheReason) {
  InMngmt request = configRequest(config.q931);
  request.hdr.msgType = QVL_MNGMT_STATUS;
  EXPECT_EQ(submit(request), refused(QVL_Q931_REASON_INVALID_MESSAGE_TYPE));
  request.hdr.entId.inst = 1;
  // Drops the error of the first submission, so that the two codes expected below come from the
  // second request alone.
  takeErrors();
  EXPECT_EQ(submit(request), refused(QVL_Q931_REASON_INVALID_INSTANCE));
  expectErrors({14176, 14178});

  // Built anew, because the former request still carries both faults and would hide this one.
  request = configRequest(config.q931);
  request.hdr.elmId.elmnt = QVL_Q931_ELMNT_RESERVED;
  EXPECT_EQ(submit(request), refused(QVL_REASON_INVALID_ELEMENT));
  // None of the refused requests configured the general element, or this would be refused as a
  // repetition.
  EXPECT_EQ(configure(config.q931), kConfirmed);
}

// A SPID that fits its field but not the message that carries it is refused, posted or direct, as
// Q.931 refuses one beyond its field: INFORMATION's Service profile identification holds 20
// octets in variant 5, and a management information parameter 22 in variant 2, on either side.
// The network side of variant 5 sends no SPID, and takes the whole field of 24.
TEST_P(CoupledConfigurationTest, ASpidIsNoLongerThanItsVariantSends) {
  const struct {
    Side side;
    S16 variant;
    std::size_t longest;
  } links[] = {
      {Side::User, 5, 20}, {Side::User, 2, 22}, {Side::Network, 2, 22}, {Side::Network, 5, 24}};
  // Spans are added in the order of the table, so that links[i] describes config.spans[i] in the
  // loop below.
  for (const auto& link : links) {
    config.addSpan({.side = link.side, .variant = link.variant, .line = LineType::BasicRate});
  }
  ASSERT_EQ(configure(config.q931), kConfirmed);
  // Returns an edit that serves both to make the good record and as a Fault. The inner lambda
  // copies the length, as it outlives the call that made it.
  const auto withSpid = [](std::size_t length) {
    return [length](InDlcCfg& c) { setString(c.spid, std::string(length, '7')); };
  };
  for (std::size_t i = 0; i < std::size(links); ++i) {
    SCOPED_TRACE(i);
    const SpanConfig& span = config.spans[i];
    ASSERT_EQ(configure(span.upperSap), kConfirmed);
    ASSERT_EQ(configure(span.interface), kConfirmed);
    InDlcCfg good = span.dataLinks[0];
    withSpid(links[i].longest)(good);
    std::vector<Fault<InDlcCfg>> faults;
    // A limit of 20 is tried with 21 and 24, one of 22 with 23 and 24. Where the limit is the
    // field itself, 24, no longer string fits, so the list stays empty and only the longest SPID
    // is confirmed.
    if (links[i].longest < sizeof good.spid.val) {
      faults = {{"one beyond", withSpid(links[i].longest + 1), kValue},
                {"the whole field", withSpid(sizeof good.spid.val), kValue}};
    }
    expectRefusals<InDlcCfg>(*this, good, faults);
  }
  // Unlike the faults of header and order in the other tests, these refusals by value report no
  // error.
  expectErrors({});
}

// Direct, since the packer lets no overlong string through.
TEST_F(ConfigurationTest, ARefusalLeavesNothingBehind) {
  config.couple({.management = true});
  const SpanConfig& span = config.addSpan({.side = Side::User});
  ASSERT_EQ(configure(config.q931), kConfirmed);

  // The three lists follow the order in which the records depend on each other. The variant of 270
  // is 256 + 14: cut to its low octet it would read 14, so the check has to look at the whole
  // number.
  expectRefusals<InTSapCfg>(*this, span.upperSap,
                            {{"id", [](auto& c) { c.spId = 2; }, kId},
                             {"negative id", [](auto& c) { c.spId = -1; }, kId},
                             {"variant", [](auto& c) { c.swtch = 7; }, kValue},
                             {"variant 256 + 14", [](auto& c) { c.swtch = 270; }, kValue},
                             {"selector", [](auto& c) { c.selector = 4; }, kValue},
                             {"region not registered", [](auto& c) { c.region = 1; }, kValue},
                             {"pool without buffers", [](auto& c) { c.pool = 4; }, kValue},
                             {"digits", [](auto& c) { c.dfltCgNmbLen = 21; }, kValue}});
  // Some faults need a second field to count at all: a template must be switched on before its
  // digits matter, and a primary is looked up only for a group. The chained assignment of the last
  // entry sets all four fields to 2. An identity of 23 is refused though it is shorter than its
  // field.
  expectRefusals<InDlSapCfg>(
      *this, span.interface,
      {{"id", [](auto& c) { c.suId = 2; }, kId},
       {"variant", [](auto& c) { c.swtch = 22; }, kValue},
       {"side", [](auto& c) { c.intfType = 3; }, kValue},
       {"multipoint", [](auto& c) { c.bcastOffer = 2; }, kValue},
       {"channels", [](auto& c) { c.nmbChan = 65; }, kValue},
       {"last channel", [](auto& c) { c.firstChan = c.dChanSlot = 224; }, kValue},
       {"D channel", [](auto& c) { c.dChanSlot = 32; }, kValue},
       {"service option", [](auto& c) { c.srvOpt = 2; }, kValue},
       {"reference length", [](auto& c) { c.callRefLen = 3; }, kValue},
       {"no link", [](auto& c) { c.nmbCes = 0; }, kValue},
       {"selector", [](auto& c) { c.selector = 4; }, kValue},
       {"region not registered", [](auto& c) { c.region = 1; }, kValue},
       {"pool without buffers", [](auto& c) { c.pool = 7; }, kValue},
       {"digits", [](auto& c) { c.dfltCgNmbLen = 21; }, kValue},
       {"identity", [](auto& c) { c.sapStr = kOverlong; }, kValue},
       {"identity cut", [](auto& c) { c.sapStr = {.pres = QVL_PRESENT, .len = 23}; }, kValue},
       {"template", [](auto& c) { c.redirTmplOn = 1, c.redirTmpl.nmbDigits = kOverlong; }, kValue},
       {"empty group", [](auto& c) { c.nfas = 1; }, kValue},
       {"no primary", [](auto& c) { c.nfas = 1, c.primSapId = 40000; }, kId},
       {"no backup", [](auto& c) { c.bkupSapId = c.nfas = c.bkupPres = c.nmbCtldIntf = 2; }, kId}});
  expectRefusals<InDlcCfg>(*this, span.dataLinks[0],
                           {{"interface", [](auto& c) { c.suId = 1; }, kId},
                            {"CES", [](auto& c) { c.ces = 1; }, kId},
                            {"network's value", [](auto& c) { c.mimId1 = 3; }, kValue},
                            {"SPID", [](auto& c) { c.spid = kOverlong; }, kValue}});
}

TEST_F(ConfigurationTest, EachAllocationMayFail) {
  config.couple({.management = true});
  config.addNfasGroup({.terminals = 2}, 3, true);
  const auto& spans = config.spans;

  // Each request needs the ones before it: the general element, the upper SAP, then the primary,
  // its backup and a member of their group.
  for (const InMngmt& request :
       {configRequest(config.q931), configRequest(spans[0].upperSap),
        configRequest(spans[0].interface), configRequest(spans[1].interface),
        configRequest(spans[2].interface, QVL_Q931_ELMNT_CONTROLLED_INTERFACE)}) {
    // Renewed for each request, since the one confirmed before it keeps its memory.
    const LeakCheck before;
    // Fails the first allocation, then the second, and so on, until the request ends before
    // reaching the n-th. A request with three allocations is refused for n = 1, 2 and 3 and
    // confirmed for n = 4, which also leaves it configured for the next request.
    for (U32 n = 1;; ++n) {
      const AllocationFaults faults(n);
      const Outcome outcome = submit(request);
      ASSERT_EQ(outcome, faults.struck() ? refused(QVL_REASON_NO_MEMORY) : kConfirmed) << n;
      if (!faults.struck()) break;
      ASSERT_EQ(before.leaked(), 0) << n;
    }
  }
}

TEST_F(ConfigurationTest, ChannelsStartAsTheirMapSays) {
  InDlSapCfg& e1 = config.addSpan().interface;
  // Channel 16 carries the D channel, which wins over the map: it is expected in use, whereas
  // channel 1 with the same entry is out of service.
  e1.chanTbl[1].initState = e1.chanTbl[16].initState = QVL_Q931_CHAN_INIT_OUT_OF_SERVICE;
  e1.chanTbl[2].initState = QVL_Q931_CHAN_INIT_DELETED;
  // A value that is none of the known states leaves the channel idle.
  e1.chanTbl[3].initState = 9;
  config.addSpan({.line = LineType::BasicRate}).interface.dChanSlot = 2;
  configureQ931();

  EXPECT_EQ(channelState(0), QVL_Q931_CHAN_IN_USE);
  EXPECT_EQ(channelState(16), QVL_Q931_CHAN_IN_USE);
  EXPECT_EQ(channelState(1), QVL_Q931_CHAN_OUT_OF_SERVICE);
  EXPECT_EQ(channelState(2), QVL_Q931_CHAN_DELETED);
  EXPECT_EQ(channelState(3), QVL_Q931_CHAN_IDLE);
  // On the basic rate, a D channel slot of 2 takes nothing from the B channels: channel 2 stays
  // idle.
  EXPECT_EQ(channelState(2, 1), QVL_Q931_CHAN_IDLE);
}

TEST_F(ConfigurationTest, AnInterfaceInUseTakesOnlyItsLiveOptions) {
  bringUp({.side = Side::User});
  InDlSapCfg cfg = config.spans[0].interface;
  // These two are accepted but not taken over while the interface is in use. The SETUP expected
  // below still has a call reference of two octets, 02 00 01, where the basic rate has one.
  cfg.swtch = QVL_Q931_VARIANT_0;
  cfg.callRefLen = QVL_Q931_CALL_REF_BASIC_RATE;
  cfg.t303 = timer(5);
  EXPECT_EQ(configure(cfg), kConfirmed);
  // Travels with both refused records. If a refusal took over part of its record, T303 would be 9
  // and the second SETUP would not come after 5 ticks.
  cfg.t303 = timer(9);
  cfg.srvOpt = QVL_Q931_SRVOPT_CONTROLLED;
  EXPECT_EQ(configure(cfg), refused(kValue));
  cfg.srvOpt = 0;
  cfg.sapStr = {.pres = QVL_PRESENT, .len = 23};
  EXPECT_EQ(configure(cfg), refused(kValue));

  placeCall();
  advanceTicks(5);
  expectSent({"08 02 00 01 05 *", "08 02 00 01 05 *"});  // SETUP, and again on T303
}

TEST_F(ConfigurationTest, AnUnboundInterfaceIsConfiguredAfresh) {
  bringUp();
  ASSERT_EQ(onInterface(QVL_ACTION_UNBIND), kConfirmed);

  InDlSapCfg cfg = config.spans[0].interface;
  cfg.dChanSlot = 15;
  // Unbinding frees the D channel's slot to change, but not the variant or the number of links.
  // The confirmed record moves the D channel from 16 to 15.
  expectRefusals<InDlSapCfg>(*this, cfg,
                             {{"another variant", [](auto& c) { c.swtch = 0; }, kValue},
                              {"more links", [](auto& c) { c.nmbCes = 2; }, kValue}});
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_IN_SERVICE);
  EXPECT_EQ(channelState(15), QVL_Q931_CHAN_IN_USE);
  // The slot that the D channel has left does not become an idle B channel by itself.
  EXPECT_EQ(channelState(16), QVL_Q931_CHAN_OUT_OF_SERVICE);
}

TEST_F(ConfigurationTest, AGroupIsBuiltFromItsDChannelsAndHasALimit) {
  config.addNfasGroup({}, 4, true);
  for (SpanConfig& span : config.spans) {
    // The limit counts the D channels' own interfaces too: primary, backup and one member make
    // three, so the fourth span finds no room.
    span.interface.nmbCtldIntf = 3;
    span.interface.keepLnk = 0;
  }
  const auto& spans = config.spans;
  ASSERT_EQ(configure(config.q931), kConfirmed);

  // The primary must come first, then the backup, then members: span 2 is still refused when only
  // the primary is there.
  EXPECT_EQ(configure(spans[1].interface), refused(kId));
  EXPECT_EQ(configure(spans[2].interface), refused(kId));
  EXPECT_EQ(configure(spans[0].interface), kConfirmed);
  EXPECT_EQ(configure(spans[2].interface), refused(kId));
  EXPECT_EQ(configure(spans[1].interface), kConfirmed);
  EXPECT_EQ(configure(spans[2].interface), kConfirmed);
  EXPECT_EQ(configureMember(spans[3].interface), refused(kId));
  // A member has no D channel of its own, so there is nothing for its data link to belong to.
  EXPECT_EQ(configure(spans[2].dataLinks[0]), refused(kId));
  // One code for each of the five refusals above, in their order.
  expectErrors({14226, 14237, 14240, 14239, 14216});
  EXPECT_EQ(interfaceState(2), QVL_Q931_INTF_OUT_OF_SERVICE);
  EXPECT_EQ(channelState(24, 1), QVL_Q931_CHAN_IN_USE);
  EXPECT_EQ(channelState(24, 2), QVL_Q931_CHAN_IDLE);

  // A deleted member makes room on both D channels.
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 2), kConfirmed);
  EXPECT_EQ(configureMember(spans[3].interface), kConfirmed);
}

// Three spans that are configured and out of service.
class RegroupingTest : public ManagementTest {
 protected:
  void configureGroup(bool withBackup) {
    config.addNfasGroup({}, 3, withBackup);
    for (SpanConfig& span : config.spans) span.interface.keepLnk = 0;
    configureAll();
  }
  // Changes only the D channel roles, starting from the stored configuration and not from an
  // earlier regrouping. An interface that names itself as primary or backup takes that role;
  // without a backup argument the group has none.
  InDlSapCfg regrouped(S16 id, U16 primary, std::optional<U16> backup = {}) {
    InDlSapCfg cfg = config.spans[id].interface;
    cfg.primSapId = primary;
    cfg.bkupPres = backup.has_value();
    cfg.bkupSapId = backup.value_or(0);
    return cfg;
  }
};

TEST_F(RegroupingTest, TheDChannelMovesToAMember) {
  configureGroup(false);
  EXPECT_EQ(configure(regrouped(2, 0, 2)), refused(kId));  // there is no backup's block to take
  EXPECT_EQ(configure(regrouped(2, 2)), kConfirmed);
  // The former primary has to be told separately; configuring the new one does not move the
  // others.
  EXPECT_EQ(configure(regrouped(0, 2)), kConfirmed);
  EXPECT_EQ(channelState(24, 2), QVL_Q931_CHAN_IN_USE);
  EXPECT_EQ(channelState(24, 0), QVL_Q931_CHAN_OUT_OF_SERVICE);
  EXPECT_EQ(interfaceState(1), QVL_Q931_INTF_OUT_OF_SERVICE);  // still under its former primary

  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 2), kConfirmed);
  // No link is left: 0 gave its own up on becoming a member, 1 was a member throughout, and 2 has
  // been deleted.
  for (const S16 id : {0, 1, 2}) EXPECT_EQ(linkState(id), kMissing);
}

TEST_F(RegroupingTest, ADChannelThatMovesLeavesNoTimerRunning) {
  config.addNfasGroup({}, 3, false);
  for (SpanConfig& span : config.spans) span.interface.keepLnk = 0;
  config.spans[0].interface.selector = 1;  // LAPD never hears of the bind
  configureQ931();
  ASSERT_EQ(onInterface(QVL_ACTION_BIND), kConfirmed);

  // The bind is still unanswered at this point, and 200 ticks without an alarm show that no timer
  // goes on waiting for it.
  EXPECT_EQ(configure(regrouped(2, 2)), kConfirmed);
  advanceTicks(200);
  expectQ931Alarms({});
}

TEST_F(RegroupingTest, TheBackupMovesToAMember) {
  configureGroup(true);
  EXPECT_EQ(configure(regrouped(2, 0, 2)), kConfirmed);
  // The former backup becomes a plain member: it loses its link, and its timeslot 24 is left out
  // of service.
  EXPECT_EQ(configureMember(regrouped(1, 0, 2)), kConfirmed);
  EXPECT_EQ(linkState(1), kMissing);
  EXPECT_EQ(backupState(2), QVL_Q931_BACKUP_STANDBY);
  EXPECT_EQ(channelState(24, 1), QVL_Q931_CHAN_OUT_OF_SERVICE);
}

// Our RESTART of channel 24 of member 2 awaits its acknowledgement, held without T316C once the
// group's D channel is unbound, when the member is configured as its own primary with its D channel
// in that timeslot: the restart is given up there, and the layer manager hears so as at its last
// T316C. It ended untold, still awaiting its acknowledgement, and was sent again as soon as the new
// D channel was up, naming as a B channel the timeslot that carries that D channel.
TEST_F(RegroupingTest, TheDChannelEndsTheRestartOfTheTimeslotThatItTakes) {
  config.addNfasGroup({}, 3, false);
  for (SpanConfig& span : config.spans) span.interface.keepLnk = 0;
  bringUp();
  clearRecords();
  // Sent on the D channel of interface 0 for a channel of interface 2. In the octets expected, 82
  // is interface 2 and 98 is channel 24 (hex 18), each with the extension bit set.
  requestRestart(0, QVL_RESTART_CLASS_CHANNELS, primaryChannel(24, QVL_CHAN_EXCLUSIVE, 2));
  // RESTART, indicated channels: channel 24 of interface 2
  expectSent({"08 02 00 00 46 18 04 E9 82 83 98 79 01 80"});
  ASSERT_EQ(onInterface(QVL_ACTION_UNBIND, 0), kConfirmed);
  // Clears what the unbind recorded, so that the alarm expected next can come only from the new
  // configuration.
  clearRecords();

  EXPECT_EQ(configure(regrouped(2, 2)), kConfirmed);
  // The channel's restart given up.
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN, QVL_Q931_CAUSE_RESTART_GIVEN_UP}});
  EXPECT_EQ(channelState(24, 2), QVL_Q931_CHAN_IN_USE);

  // Span 2 was a member when the group came up, so its D channel is now built by hand from the
  // link upwards. Its data link can be configured only now that it is its own primary.
  const SpanConfig& span = config.spans[2];
  ASSERT_EQ(configure(span.link), kConfirmed);
  ASSERT_EQ(configure(span.lapdSap), kConfirmed);
  ASSERT_EQ(
      control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_BIND, .lnkNmb = span.link.lnkNmb}),
      kConfirmed);
  ASSERT_EQ(configure(span.dataLinks[0]), kConfirmed);
  peer(2).mode = Q921Peer::Mode::Automatic;
  ASSERT_EQ(onInterface(QVL_ACTION_BIND, 2), kConfirmed);
  ASSERT_EQ(onInterface(QVL_ACTION_ENABLE, 2), kConfirmed);
  settle();
  expectQ931Alarms({{2, 260, 285}});  // the new D channel's link up
  advanceTicks(100);
  // The restart that was given up must not go out again on the new D channel.
  expectSent({}, {2});
  expectQ931Alarms({});
}

TEST_F(RegroupingTest, TheDChannelsSwapRolesAndThenOneIsGivenUp) {
  configureGroup(true);
  // Each side is given the new roles in its own record, so for a moment the two records disagree;
  // the swap has to survive that and keep the link of 0.
  EXPECT_EQ(configure(regrouped(1, 1, 0)), kConfirmed);
  EXPECT_EQ(configure(regrouped(0, 1, 0)), kConfirmed);
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_DOWN);

  // Interface 0 takes the primary role back without naming a backup, and 1 then loses its link as
  // a mere member.
  EXPECT_EQ(configure(regrouped(0, 0)), kConfirmed);
  EXPECT_EQ(configure(regrouped(1, 0)), kConfirmed);
  EXPECT_EQ(linkState(1), kMissing);
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_DOWN);
}

}  // namespace
}  // namespace qvl::test
