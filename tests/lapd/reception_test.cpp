// Frames that are malformed, misaddressed or hostile.
#include "lapd/lapd_fixture.h"

namespace qvl::test {
namespace {

using Reception = LapdTest;

// Puts a space before each copy, so the result can be appended straight after an octet: ("80", 2)
// gives " 80 80", and a count of 0 gives an empty string.
std::string repeated(const std::string& octet, int count) {
  std::string text;
  while (count-- > 0) text += ' ' + octet;
  return text;
}

TEST_F(Reception, ReestablishesOnFrameErrorsAndDropsWhatIsNotOurs) {
  // Dropped leaves the connection silent and without alarms. The other two make it send one new
  // SABME, or SABM modulo 8. FrameError raises alarm 16 ahead of 17, Undefined raises 17 alone.
  enum Verdict { Dropped, FrameError, Undefined };
  struct Case {
    const char* what;
    const char* frame;
    Verdict verdict;
    U8 modulus = 128;
  };
  const std::vector<Case> cases{
      {"first extension bit", "03 01 7F", Dropped},
      {"second extension bit", "02 00 7F", Dropped},
      {"unknown SAPI", "0A 01 7F", Dropped},
      {"SAPI without a DLSAP", "42 01 7F", Dropped},
      {"another TEI", "02 03 7F", Dropped},
      {"SABME to the group TEI", "02 FF 7F", Dropped},
      {"I frame cut short", "02 01 00", Dropped},
      {"UI without information", "02 01 03", Dropped},
      {"S frame cut short", "02 01 01", Undefined},
      {"S frame with information", "02 01 01 00 00", Undefined},
      {"fourth kind of S frame", "02 01 0D 00", Undefined},
      {"SABM modulo 128", "02 01 3F", Undefined},
      {"SABME modulo 8", "02 01 7F", Undefined, 8},
      {"long RR modulo 8", "00 01 01 00", FrameError, 8},
      {"I response", "00 01 00 00 A0", FrameError},
      {"I frame beyond N201", "02 01 00 00 01 02 03 04 05 06", FrameError},
      {"I frame with a bad N(R)", "02 01 00 02 A0", FrameError},
      {"UI frame beyond N201", "02 01 03 01 02 03", FrameError},
      {"UI response", "00 01 03 A0", FrameError},
      {"SABME response", "00 01 7F", FrameError},
      {"DISC with information", "02 01 53 00", FrameError},
      {"UA command", "02 01 73", FrameError},
      {"DM command", "02 01 1F", FrameError},
      {"short FRMR", "00 01 87 00 00 00", FrameError},
      {"XID outside management", "02 01 AF 00", FrameError},
  };
  span().lapdSap.n201 = 5;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // Set before startEstablished(), which begins each case on a fresh connection, so no case
    // inherits the reestablishment of the one before.
    span().lapdSap.modulus = each.modulus;
    startEstablished();
    // The comparison serves as the element count: no frame when dropped, otherwise one.
    onFrame(each.frame,
            Patterns(each.verdict != Dropped, each.modulus == 8 ? "00 01 3F" : "00 01 7F"));
    std::vector<Alarm> alarms;
    if (each.verdict == FrameError) alarms.push_back({1, 16, 0});
    if (each.verdict != Dropped) alarms.push_back({1, 17, 264});
    expectLapdAlarms(alarms);
    expectNothingHeld();
  }
}

TEST_F(Reception, TakesFramesOfExactlyN201) {
  span().lapdSap.n201 = 5;
  startEstablished();
  onFrame("02 01 00 00 01 02 03 04 05", {"02 01 01 02"}, {"DatInd 01 02 03 04 05"});
  onFrame("02 01 03 01 02", {}, {"UDatInd 01 02"});
}

TEST_F(Reception, LeavesATerminalUnharmedByHostileFrames) {
  // Gives the management DLSAP TEI 0, which the frames beginning FE 01 address.
  config.addSpan({.side = Side::User, .autoTei = true}).otherLapdSaps[0].tei[0] = 0;
  start();
  onFrame("00 FF 73", {});
  onFrame("02 FF 03 A0", {}, {"ces 127: UDatInd A0"});

  // SAPI 63 has no layer 3.
  onFrame("FE 01 7F", {"FE 01 73"});
  onFrame("FE 01 03 A0", {});

  // With no TEI yet, B0 waits and an identity request goes out. Its Ri, octets 4 and 5, must be
  // echoed for the assignment of TEI 64 (81) to be taken.
  sendUnitData("B0");
  const Octets ask = takeFrames().at(0);
  onFrame("FE FF 03 0F " + toHex({ask[4], ask[5]}) + " 02 81", {"00 81 03 B0"});
  establish();
  // The SABME expected here is the one establish() sent; the UA draws nothing.
  onFrame("00 81 63", {"00 81 7F"});  // UA, F = 0: only a network has a TEI to check
  onFrame("00 81 73", {}, {"ConCfm"});

  // Removals that are no valid message.
  for (const std::string& message :
       Texts{"0F 00 00 06" + repeated("80", 199) + " 81", "0F 00 00 06", "0E 00 00 06 81",
             "0F 00 00 06 80", "0F 00 00 06 81 81"}) {
    // In turn: too many Ai octets, none at all, a wrong first octet, a list whose last octet lacks
    // the extension bit, and an octet after the one that ends the list.
    onFrame("FE FF 03 " + message, {});
  }
  // 127 Ai octets are still valid: 126 name TEI 65, and the last names TEI 64, which releases the
  // connection.
  onFrame("FE FF 03 0F 00 00 06" + repeated("82", 126) + " 81", {}, {"DiscInd 1"});
  expectNothingHeld();
  expectErrors({});
}

TEST_F(Reception, AnswersForATeiWithoutAConnectionOnTheNetworkSide) {
  config.addSpan({.autoTei = true});
  start();
  // 0B is TEI 5. The DM copies P into F: SABME with P = 1 draws 1F, DISC with P = 0 draws 0F.
  onFrame("00 0B 7F", {"00 0B 1F"});
  onFrame("00 0B 43", {"00 0B 0F"});
  onFrame("00 0B 7F 00", {});
  onFrame("00 81 7F", {});  // automatic, but not assigned
  onFrame("FC FF 03 0F 00 00 05 80 FF", {});
  expectNothingHeld();
}

}  // namespace
}  // namespace qvl::test
