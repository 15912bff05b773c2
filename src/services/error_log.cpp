// Error blocks on standard output, and the log output that traces and reports go to.
#include "services/error_log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "services/system.h"

namespace qvl {
namespace {

constexpr const char* kPortLabel = "ss";

using Line = std::array<char, 1024>;

std::atomic<std::FILE*> logOutput{nullptr};

const char* className(S32 errCls) {
  switch (errCls) {
    case ERRCLS_ADD_RES: return "ERRCLS_ADD_RES";
    case ERRCLS_INT_PAR: return "ERRCLS_INT_PAR";
    case ERRCLS_DEBUG: return "ERRCLS_DEBUG";
    default: return "INVALID ERROR CLASS !";
  }
}

void writeDateLine() {
  if (!hasLogOutput()) return;
  const platform::CalendarTime now = platform::localTime();
  printLog("\n\ndate: %02d/%02d/%04d time: %02d:%02d:%02d\n", now.month, now.day, now.year,
           now.hour, now.minute, now.second);
}

}  // namespace

S32 SLogError(U8 ent, U8 inst, U16 procId, const char* file, S32 line, S32 errCls, S32 errCode,
              S32 errVal, const char* errDesc) {
  writeDateLine();
  Line block;
  const int length = std::snprintf(block.data(), block.size(),
                                   "\n%s: sw error:  ent: %03d  inst: %03d  proc id: %03d \n"
                                   "                file: %s line: %03d errcode: %05d errcls: %s\n"
                                   "                errval: %05d  errdesc: %s\n",
                                   kPortLabel, ent, inst, procId, file, line, errCode,
                                   className(errCls), errVal, errDesc);
  platform::printToConsole(block.data());
  return errCls == ERRCLS_DEBUG ? SExitTsk() : std::min<S32>(length, block.size() - 1);
}

const char* sourceFile(const std::source_location& where) {
  // The compiler spells the way to src/ alike in every file, so this file's name shows it.
  constexpr std::string_view kOwnPath = std::source_location::current().file_name();
  constexpr std::string_view kRoot = kOwnPath.substr(0, kOwnPath.rfind("services"));
  const char* path = where.file_name();
  return std::string_view(path).starts_with(kRoot) ? path + kRoot.size() : path;
}

void logError(Reporter who, S32 errCls, S32 errCode, S32 errVal, const char* errDesc,
              std::source_location where) {
  SLogError(who.ent, who.inst, who.procId, sourceFile(where), static_cast<S32>(where.line()),
            errCls, errCode, errVal, errDesc);
}

Result ssLogError(S32 errCls, S32 errCode, S32 errVal, const char* errDesc,
                  std::source_location where) {
  logError({ENT_NS, 0, SFndProcId()}, errCls, errCode, errVal, errDesc, where);
  return kFailed;
}

Result nsLogError(S32 errCls, S32 errCode, S32 errVal, const char* errDesc,
                  std::source_location where) {
  logError({ENT_NS, QVL_INST_NONE, 0}, errCls, errCode, errVal, errDesc, where);
  return kFailed;
}

Result SError(S16 code, S16 /*reason*/) {
  nsLogError(ERRCLS_DEBUG, 14, code, "SError() called");
  return kOk;
}

bool openLogOutput(const char* path) {
  std::FILE* file = std::fopen(path, "w+b");
  if (file == nullptr) return false;
  std::setvbuf(file, nullptr, _IONBF, 0);  // each text is one write
  logOutput = file;
  return true;
}

bool hasLogOutput() { return logOutput != nullptr; }

Result nsWriteLog(const char* text) {
  if (text == nullptr) return kFailed;
  std::FILE* file = logOutput;
  return file == nullptr || std::fputs(text, file) != EOF ? kOk : kFailed;
}

Result SPrint(const char* text) {
  nsWriteLog(text);
  return kOk;
}

void printLog(const char* format, ...) {
  if (!hasLogOutput()) return;
  Line line;
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line.data(), line.size(), format, arguments);
  va_end(arguments);
  SPrint(line.data());
}

void printTrace(const char* tag, Reporter who, std::source_location where, const char* format,
                ...) {
  if (!hasLogOutput()) return;
  Line text;
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  printLog("[%s 0x%x:%x] %s:%d %s", tag, who.ent, who.inst, sourceFile(where),
           static_cast<int>(where.line()), text.data());
}

}  // namespace qvl
