// The calling party's name in the contents of a Facility element, coded as facility.asn1 says.
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "interfaces/host_log.h"
#include "platform/immortal.h"
#include "platform/types.h"
#include "qvl_isdn/element_values.h"
#include "qvl_isdn/facility.h"

#include <InterpretationComponent.h>
#include <NetworkFacilityExtension.h>
#include <NetworkProtocolProfile.h>
#include <ROS.h>

namespace qvl {
namespace {

// Encoding writes a profile octet and then three DER components: the network facility extension,
// the interpretation component and an invoke that carries the name. Retrieval checks the first
// octet and takes the components off in the same order, allowing for a protocol profile between
// the first two. Both hold one mutex while the ASN.1 run time works on their data. The caller's
// buffer for the octets or the name is written only once the whole sequence has been coded or
// decoded.
constexpr U8 kLastOctet = 0x80;
constexpr U8 kProfileOctet = kLastOctet | QVL_PROFILE_NETWORKING_EXTENSIONS;
constexpr long kInvokeId = 1732;
constexpr long kCallingNameOperation = 0;

// The run time completes a type's descriptor at its first use and formats tags in a static buffer,
// so only one thread may be inside it.
std::mutex& runTimeMutex() {
  static Immortal<std::mutex> mutex;
  return *mutex;
}

// Contents under construction. The profile octet is in place from the start, so `len` begins at 1
// and is also the offset at which the next chunk goes.
struct FacEncBuf {
  std::array<U8, QVL_CALLER_NAME_FACILITY_MAX> buf{kProfileOctet};
  U32 len = 1;
};

// The encoder's output callback, which may run several times for one component. A negative return
// stops the encoding, and der_encode then reports -1 as its encoded size.
int appendChunk(const void* chunk, size_t size, void* key) {
  FacEncBuf& contents = *static_cast<FacEncBuf*>(key);
  // `len` never exceeds the buffer's size, so the subtraction cannot wrap.
  if (size > contents.buf.size() - contents.len) return -1;
  std::copy_n(static_cast<const U8*>(chunk), size, contents.buf.begin() + contents.len);
  contents.len += size;
  return 0;
}

// Components follow one another because `contents` keeps its length between calls. After a failure
// it may hold part of a component and must be discarded.
bool append(FacEncBuf& contents, asn_TYPE_descriptor_t& type, void* value) {
  return der_encode(&type, value, appendChunk, &contents).encoded >= 0;
}

// The result borrows `text`, and so has nothing to release.
ROS_t callingNameInvoke(std::span<U8> text) {
  ROS_t ros{};
  ros.present = ROS_PR_invoke;
  Invoke_t& invoke = ros.choice.invoke;
  invoke.invokeId.present = InvokeId_PR_present;
  invoke.invokeId.choice.present = kInvokeId;
  invoke.opcode.present = CODE_PR_local;
  invoke.opcode.choice.local = kCallingNameOperation;
  invoke.argument.present = NameArg_PR_name;

  Name_t& name = invoke.argument.choice.name;
  name.present = Name_PR_namePresentationAllowed;
  NamePresentationAllowed_t& allowed = name.choice.namePresentationAllowed;
  allowed.present = NamePresentationAllowed_PR_namePresentationAllowedSimple;
  // Only the pointer is stored, so the octets must stay alive until the invoke has been encoded.
  allowed.choice.namePresentationAllowedSimple.buf = text.data();
  allowed.choice.namePresentationAllowedSimple.size = static_cast<int>(text.size());
  return ros;
}

bool encodeName(std::string_view name, FacEncBuf& contents) {
  // The generated string type wants a pointer to mutable octets, hence a local copy. A name of 1
  // to QVL_CALLER_NAME_MAX octets is accepted; a longer one is refused, not cut.
  std::array<U8, QVL_CALLER_NAME_MAX> text{};
  if (name.empty() || name.size() > text.size()) return false;
  std::ranges::copy(name, text.begin());

  NetworkFacilityExtension_t extension{.sourceEntity = EntityType_endPINX,
                                       .destinationEntity = EntityType_endPINX};
  InterpretationComponent_t interpretation =
      InterpretationComponent_discardAnyUnrecognisedInvokePdu;
  ROS_t ros = callingNameInvoke(std::span(text).first(name.size()));

  const std::lock_guard lock(runTimeMutex());
  // The && chain fixes the order of the components and stops at the first that fails.
  return append(contents, asn_DEF_NetworkFacilityExtension, &extension) &&
         append(contents, asn_DEF_InterpretationComponent, &interpretation) &&
         append(contents, asn_DEF_ROS, &ros);
}

// Frees a decoded structure together with all that it points to, which needs the type's
// descriptor.
struct Release {
  asn_TYPE_descriptor_t* type;
  void operator()(void* value) const { ASN_STRUCT_FREE(*type, value); }
};
using Decoded = std::unique_ptr<void, Release>;

// Takes one component off the front of `rest`; null if it does not decode. A component that is not
// there consumes nothing.
Decoded take(asn_TYPE_descriptor_t& type, std::span<const U8>& rest) {
  // 255 octets cannot nest deeply, and the stack guard misjudges AddressSanitizer's frames.
  asn_codec_ctx_t noStackGuard{.max_stack_size = 0};
  // Null makes the decoder allocate the structure itself.
  void* value = nullptr;
  const asn_dec_rval_t result = ber_decode(&noStackGuard, &type, &value, rest.data(), rest.size());
  // Owned before the result code is looked at, since a failed decode can leave a partly filled
  // structure behind.
  Decoded decoded(value, Release{&type});
  rest = rest.subspan(std::min(result.consumed, rest.size()));
  if (result.code != RC_OK) decoded.reset();
  return decoded;
}

// `text` needs room for QVL_CALLER_NAME_MAX + 1 octets: a longer name is cut to the maximum, and
// the terminator follows. Of the extended form only the name's octets are used.
void copyName(const NamePresentationAllowed_t& allowed, char* text) {
  const NameData_t& data =
      allowed.present == NamePresentationAllowed_PR_namePresentationAllowedSimple
          ? allowed.choice.namePresentationAllowedSimple
          : allowed.choice.namePresentationAllowedExtended.nameData;
  *std::copy_n(data.buf, std::min<int>(data.size, QVL_CALLER_NAME_MAX), text) = '\0';
}

// The operation is not examined: any invoke whose argument is a name will do.
const Name_t* nameOf(const ROS_t& ros) {
  if (ros.present != ROS_PR_invoke) return nullptr;
  const NameArg_t& argument = ros.choice.invoke.argument;
  return argument.present == NameArg_PR_name ? &argument.choice.name : nullptr;
}

// `complaint` is a string literal or null, so it can be logged after the lock and the decoded data
// are gone.
struct Outcome {
  int result;
  const char* complaint = nullptr;
};

Outcome retrieveName(std::span<const U8> components, char* text) {
  // Declared before the decoded components, so they are freed while the lock is still held.
  const std::lock_guard lock(runTimeMutex());
  // This component and the next may be absent, so their results are dropped, and freed at once;
  // the calls serve to move `components` past them.
  take(asn_DEF_NetworkFacilityExtension, components);
  take(asn_DEF_NetworkProtocolProfile, components);
  if (!take(asn_DEF_InterpretationComponent, components)) return {QVL_CALLER_NAME_FAILED};

  const Decoded ros = take(asn_DEF_ROS, components);
  if (!ros) return {QVL_CALLER_NAME_FAILED, "Failed to decode Facility IE\n"};

  // Points into `ros`, which has to live until the name is copied.
  const Name_t* name = nameOf(*static_cast<const ROS_t*>(ros.get()));
  if (name != nullptr && name->present == Name_PR_argumentTagType)
    return {QVL_CALLER_NAME_TAG_ONLY};
  if (name == nullptr || name->present != Name_PR_namePresentationAllowed) {
    return {QVL_CALLER_NAME_FAILED,
            "Failed to retrieve Calling Name from Facility IE because it is not present\n"};
  }
  copyName(name->choice.namePresentationAllowed, text);
  return {QVL_CALLER_NAME_OK};
}

}  // namespace
}  // namespace qvl

// `out` needs room for up to QVL_CALLER_NAME_FACILITY_MAX octets. Once `outLen` is known not to be
// null it is zeroed, so later failures leave a length of 0.
int qvl_isdn_encode_facility_caller_name(const char* name, uint8_t* out, uint8_t* outLen) {
  if (outLen == nullptr) return QVL_CALLER_NAME_FAILED;
  *outLen = 0;
  if (name == nullptr || out == nullptr) return QVL_CALLER_NAME_FAILED;
  qvl::FacEncBuf contents;
  if (!qvl::encodeName(name, contents)) return QVL_CALLER_NAME_FAILED;
  std::copy_n(contents.buf.begin(), contents.len, out);
  *outLen = contents.len;
  return QVL_CALLER_NAME_OK;
}

int qvl_isdn_retrieve_facility_caller_name(const uint8_t* data, uint8_t len, char* name) {
  if (data == nullptr || name == nullptr) return QVL_CALLER_NAME_FAILED;
  // The length is tested first, as an empty element has no octet to read. Only the bits of
  // kProfileOctet are compared.
  if (len == 0 || (data[0] & qvl::kProfileOctet) != qvl::kProfileOctet)
    return QVL_CALLER_NAME_FAILED;
  const auto [result, complaint] = qvl::retrieveName(std::span(data, len).subspan(1), name);
  // The lock is free again by now, so the host's callback may use these calls itself.
  if (complaint != nullptr) qvl::logMsg(QVL_LOG_NOTICE, complaint);
  return result;
}
