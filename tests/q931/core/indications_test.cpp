// What call control is told of a call, and when.
#include "q931/core/indications.h"
#include "q931/core/calls.h"
#include "q931/core/door.h"
#include "q931/core/lookup.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

using Indications = HostTest;

// Once call control has had the release indication of a call, it hears nothing more of it but
// status confirms. A flow-control indication has the type of a status confirm, and must not pass
// for one. Call control drops a flow-control indication that is posted, so this one is direct.
TEST_F(Indications, OnlyStatusConfirmsFollowTheReleaseIndication) {
  config.addSpan();
  config.couple({.q931ToCc = true});
  bringUp();
  admit(+[] {
    InNtc& call = *inGetNtc(*inGetCBPtr(0, 0), 1);
    joinSap(call, *findSap(0), 7);
    RelEvnt release{};
    StaEvnt status{};
    tellCallControl(call, InUiIntFlcInd, &status);
    tellCallControl(call, InUiIntRelInd, &release);
    tellCallControl(call, InUiIntFlcInd, &status);
    tellCallControl(call, InUiIntRelInd, &release);
    tellCallControl(call, InUiIntStaCfm, &status);
    freeCall(call);
    return kOk;
  });
  const std::vector told = expectIndications({Cc::FlcInd, Cc::RelInd, Cc::StaCfm});
  for (const Indication& indication : told) EXPECT_EQ(indication.spInstId, 7U);
  expectNothingHeld();
}

}  // namespace
}  // namespace qvl::test
