// Running a handler, and the error block of each for a data link whose interface is missing.
#include <algorithm>
#include <array>
#include <cstdio>

#include "q931/call/call_timers.h"
#include "q931/call/common_handlers.h"
#include "q931/call/network/handlers.h"
#include "q931/call/user/handlers.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

struct HandlerFault {
  Handler* handler;
  S32 code;
  const char* name;  // as the log has it, which for a few is a neighbour's
};

constexpr HandlerFault kMissingInterface[] = {
    {inNetINVS00, 14466, "inNetINVS00"},
    {inUsrINVS00, 14467, "inUsrINVS00"},
    {inUsrMSGINV, 14468, "inUsrMSGINV"},
    {inNetMSGINV, 14469, "inNetMSGINV"},
    {inNetVioErr, 14470, "inNetVioErr"},
    {inNetE13DSC, 14471, "inNetE13DSC"},
    {inNetE13S04, 14472, "inNetE13S04"},
    {inNetE13SND, 14473, "inNetE13SND"},
    {inNetE15S00, 14474, "inNetE15S00"},
    {inNetE15SND, 14475, "inNetE15SND"},
    {inNetE15S19, 14476, "inNetE15S19"},
    {inNetE16S00, 14477, "inNetE16S00"},
    {inNetE16SND, 14478, "inNetE16SND"},
    {inNetE18S10, 14479, "inNetE18S10"},
    {inNetE20SND, 14480, "inNetE20SND"},
    {inNetE21SND, 14481, "inNetE21SND"},
    {inNetE21S07, 14482, "inNetE21S07"},
    {inNetE21S00, 14483, "inNetE21S00"},
    {inNetE21S19, 14484, "inNetE21S19"},
    {inNetE22SND, 14485, "inNetE22SND"},
    {inNetEVTINV, 14486, "inNetEVTINV"},
    {inNetINES00, 14487, "inNetINES00"},
    {inNetE31SND, 14488, "inNetE31SND"},
    {inNetE32S10, 14489, "inNetE32S10"},
    {inNetE37S10, 14490, "inNetE37S10"},
    {inNetE38SND, 14491, "inNetE38SND"},
    {inNetT303S06, 14492, "inNetT303S06"},
    {inNetT305S12, 14494, "inNetT305S12"},
    {inNetT308S19, 14495, "inNetT308S19"},
    {inNetT322S00, 14518, "inNetT322S00"},
    {inNetT301S07, 14520, "inNetT301S07"},
    {inNetT302S02, 14521, "inNetT302S02"},
    {inNetT304S25, 14523, "inNetT304S25"},
    {inNetT306S12, 14525, "inNetT306S12"},
    {inNetT306S18, 14526, "inNetT306S18"},
    {inNetT307S00, 14528, "inNetT307S00"},
    {inNetT310S09, 14530, "inNetT310S09"},
    {inNetT322S01, 14532, "inNetT322S01"},
    {inUsrT301S04, 14533, "inUsrT301S04"},
    {inUsrT302S25, 14535, "inUsrT302S25"},
    {inUsrT304S02, 14537, "inUsrT304S02"},
    {inUsrT310S03, 14539, "inUsrT310S03"},
    {inUsrT313S08, 14541, "inUsrT313S08"},
    {inUsrT322S01, 14546, "inUsrT322S01"},
    {inUsrTAnsSND, 14547, "inUsrTAnsSND"},
    {inUsrT396S01, 14548, "inUsrT396S01"},
    {inUsrT397S00, 14549, "inUsrT397S00"},
    {inNetE00S06, 14550, "inNetE00S06"},
    {inNetE00S07, 14551, "inNetE00S07"},
    {inNetE00S09, 14553, "inNetE00S09"},
    {inNetE00S25, 14554, "inNetE00S25"},
    {inNetE01S06, 14556, "inNetE01S06"},
    {inNetE01S25, 14557, "inNetE01S25"},
    {inNetE02S06, 14559, "inNetE02S06"},
    {inNetE02S07, 14560, "inNetE02S07"},
    {inNetE02S09, 14561, "inNetE02S09"},
    {inNetE02S25, 14562, "inNetE02S25"},
    {inNetE04S06, 14565, "inNetE04S06"},
    {inNetE04S07, 14567, "inNetE04S07"},
    {inNetE04S09, 14569, "inNetE04S09"},
    {inNetE04S25, 14572, "inNetE04S25"},
    {inNetE05S00, 14574, "inNetE05S00"},
    {inNetE06S06, 14579, "inNetE06S06"},
    {inNetE14S01, 14585, "inNetE14S01"},
    {inNetE14SND, 14586, "inNetE14SND"},
    {inNetE14S09, 14587, "inNetE14S09"},
    {inNetE14S12, 14588, "inNetE14S12"},
    {inNetE14S18, 14589, "inNetE14S18"},
    {inNetE15S12, 14591, "inNetE15S12"},
    {inNetE01S07, 14592, "inNetE01S07"},
    {inNetE06S07, 14593, "inNetE06S07"},
    {inNetENDS08, 14594, "inNetENDS08"},
    {inCallAbortAllStates, 14595, "inCallAbortAllStates"},
    {inNetE19S00, 14598, "inNetE19S00"},
    {inNetE19SND, 14600, "inNetE19SND"},
    {inNetE19S12, 14604, "inNetE19S12"},
    {inNetE19S02, 14605, "inNetE19S02"},
    {inNetE27S00, 14607, "inNetE27S00"},
    {inNetE28S01, 14610, "inNetE28S01"},
    {inNetE28S03, 14612, "inNetE28S03"},
    {inNetE28S02, 14613, "inNetE28S02"},
    {inNetE29S01, 14615, "inNetE29S01"},
    {inNetE29S04, 14621, "inNetE29S04"},
    {inNetE29S07, 14625, "inNetE29S07"},
    {inNetE29SND, 14627, "inNetE29SND"},
    {inNetE29S10, 14631, "inNetE29S10"},
    {inNetE29S15, 14633, "inNetE29S15"},
    {inNetE30SND, 14635, "inNetE30SND"},
    {inNetE30S01, 14636, "inNetE30S01"},
    {inNetE30S03, 14638, "inNetE30S03"},
    {inNetE30S11, 14640, "inNetE30S11"},
    {inNetE31S06, 14642, "inNetE31S06"},
    {inUsrE00S01, 14647, "inNetE00S01"},
    {inUsrE00S02, 14648, "inUsrE00S02"},
    {inUsrE00S03, 14650, "inUsrE00S03"},
    {inUsrE00S04, 14651, "inUsrE00S04"},
    {inUsrE00S12, 14653, "inUsrE00S12"},
    {inUsrE01S01, 14655, "inUsrE01S01"},
    {inUsrE01S02, 14656, "inUsrE01S02"},
    {inUsrE02S01, 14658, "inUsrE02S01"},
    {inUsrE02S02, 14659, "inUsrE02S02"},
    {inUsrE02S03, 14661, "inUsrE00S03"},
    {inUsrE02S04, 14662, "inUsrE02S04"},
    {inUsrE03S08, 14663, "inUsrE03S08"},
    {inUsrE03S10, 14664, "inUsrE03S10"},
    {inUsrE04S01, 14665, "inUsrE04S01"},
    {inUsrE04S02, 14667, "inUsrE04S02"},
    {inUsrE04S03, 14668, "inUsrE04S03"},
    {inUsrE04S04, 14669, "inUsrE04S04"},
    {inUsrE04S10, 14671, "inUsrE04S10"},
    {inUsrE05S00, 14673, "inUsrE05S00"},
    {inUsrE06S01, 14680, "inUsrE06S01"},
    {inUsrE13S12, 14692, "inUsrE13S12"},
    {inUsrE13S19, 14693, "inUsrE13S19"},
    {inUsrE14SND, 14694, "inUsrE14SND"},
    {inUsrE14S06, 14695, "inUsrE14S06"},
    {inUsrE14S09, 14696, "inUsrE14S09"},
    {inUsrE14S11, 14697, "inUsrE14S11"},
    {inUsrE15S11, 14698, "inUsrE15S11"},
    {inUsrE16S11, 14699, "inUsrE16S11"},
    {inUsrE18S04, 14700, "inUsrE18S04"},
    {inUsrE19S00, 14701, "inUsrE19S00"},
    {inUsrE19S02, 14703, "inUsrE19S02"},
    {inUsrE19S03, 14704, "inUsrE19S03"},
    {inUsrE19S07, 14705, "inUsrE19S07"},
    {inUsrE19S09, 14706, "inUsrE19S09"},
    {inUsrE19S10, 14707, "inUsrE19S10"},
    {inUsrE19S12, 14708, "inUsrE19S12"},
    {inUsrE19S19, 14709, "inUsrE19S19"},
    {inUsrE19S25, 14710, "inUsrE19S25"},
    {inUsrE21S11, 14711, "inUsrE21S11"},
    {inUsrE27S00, 14712, "inUsrE27S00"},
    {inUsrE28S06, 14713, "inUsrE28S06"},
    {inUsrE28S07, 14714, "inUsrE28S07"},
    {inUsrE28S25, 14715, "inUsrE28S25"},
    {inUsrE29S00, 14716, "inUsrE29S00"},
    {inUsrE29S03, 14717, "inUsrE29S03"},
    {inUsrE29S06, 14718, "inUsrE29S06"},
    {inUsrE29S07, 14719, "inUsrE29S07"},
    {inUsrE29S10, 14720, "inUsrE29S10"},
    {inUsrE29SND, 14721, "inUsrE29SND"},
    {inUsrE29S24, 14722, "inUsrE29S24"},
    {inUsrE30SND, 14723, "inUsrE30SND"},
    {inUsrE30S06, 14724, "inUsrE30S06"},
    {inUsrE30S09, 14725, "inUsrE30S09"},
    {inUsrE31S01, 14726, "inUsrE31S01"},
    {inUsrE31S02, 14727, "inUsrE31S02"},
    {inUsrE31S03, 14731, "inUsrE31S03"},
};

Result logMissingInterface(Handler& handler, S16 suId) {
  const auto* fault = std::ranges::find(kMissingInterface, &handler, &HandlerFault::handler);
  if (fault == std::end(kMissingInterface)) return kFailed;

  std::array<char, 64> text;
  std::snprintf(text.data(), text.size(), "%s() failed, unable to access DLSAP.", fault->name);
  return logFault(fault->code, suId, text.data());
}

}  // namespace

Result runHandler(Handler& handler, InNtc& call, InCb& link) {
  if (findInterface(link.suId) == nullptr) return logMissingInterface(handler, link.suId);
  return handler(Call(call, link));
}

}  // namespace qvl
