// Error records and their print-out, and the way into and out of a message buffer.
#include <gmock/gmock.h>

#include "q931/codec/codec_cases.h"
#include "support/log_capture.h"
#include "support/message_octets.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

using CodecTest = ServicesTest;

TEST_F(CodecTest, OnlyTheFirstErrorOfARunIsRecorded) {
  // The callback counts its calls through errArg, so the test can tell a recorded error from one
  // that is only passed back.
  const MfProf counting{0, [](MfCb&, void* calls) { ++*static_cast<int*>(calls); }};
  int calls = 0;
  MfCb cb{.prof = &counting, .errArg = &calls};
  // Only the low octet of the identifier reaches the diagnostic: 0x618 is expected as 18.
  cb.err[0].elmtId = 0x618;
  EXPECT_EQ(mfMsgRet(cb, MfErrCode::Ok), MfErrCode::Ok);
  mfMsgRet(cb, MfErrCode::InvalidContents);
  // The code comes back unchanged although err[0] keeps the 100 of the call before.
  EXPECT_EQ(mfMsgRet(cb, MfErrCode::InvalidMessage), MfErrCode::InvalidMessage);
  // This one lands in err[1], without the present mark and without another callback.
  mfSetErr(cb, 0x70, MfErrCode::UnknownElement);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(causeOf(cb.err[0]), "!100 18");
  EXPECT_EQ(causeOf(cb.err[1]), "99 70");

  mfResetCb(cb);
  EXPECT_EQ(causeOf(cb.err[0]) + causeOf(cb.err[1]), "");
}

TEST_F(CodecTest, ErrorsArePrinted) {
  LogCapture log;
  // After the four header octets the type is octet 4, so octIdx 0x08 points at the final 80.
  mfPrntErr(decode("45 08 02 81 80").cb);
  // An unused second record prints 0xff indices and stops after its absent present flag.
  EXPECT_THAT(log.take(), ::testing::AllOf(::testing::HasSubstr("mfMsgRet: err: 0100, line: 0"),
                                           ::testing::EndsWith(R"(
mfPrntErr: errCnt  0x01,   mandCnt:  0x00
mfPrntErr: msgType 0x45,   msgIdx:   0x0e
mfPrntErr: octIdx: 0x08
mfPrntErr: elmtId: 0x08,   elmtIdx:  0x0c
mfPrntErr: tknId:    ??,   tknIdx:   0x03
mfPrntErr: mfCauseDgn.eh.pres:       0x01
mfPrntErr: mfCauseDgn.causeVal.pres: 0x01
mfPrntErr: mfCauseDgn.causeVal.val:  0x64
mfPrntErr: mfCauseDgn.dgnVal.pres:   0x01
mfPrntErr: mfCauseDgn.dgnVal.len:    0x01
mfPrntErr: mfCauseDgn.dgnVal.val[0]: 0x08
mfPrntErr: elmtId: 0xff,   elmtIdx:  0xff
mfPrntErr: tknId:    ??,   tknIdx:   0xff
mfPrntErr: mfCauseDgn.eh.pres:       0x00

)")));
}

TEST_F(CodecTest, FlatCopiesEndAtTheirCapacity) {
  Octets octets(MfOctets::kCapacity + 1);
  // 251 is no power of two, so octets displaced by a block of 256 would differ.
  for (std::size_t at = 0; at < octets.size(); ++at) octets[at] = static_cast<U8>(at % 251);
  const MfOctets flat(messageOf(octets).get());
  const Message copy = messageOf({});
  ASSERT_TRUE(flat.appendTo(copy.get()));
  // The one octet beyond the capacity is dropped, yet appendTo succeeds.
  octets.pop_back();
  EXPECT_EQ(octetsOf(copy.get()), octets);
}

}  // namespace
}  // namespace qvl::test
