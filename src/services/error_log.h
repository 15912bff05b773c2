// Error blocks on standard output, and the log output that traces and reports go to.
#pragma once

#include <source_location>

#include "platform/types.h"

namespace qvl {

constexpr S32 ERRCLS_ADD_RES = 1;  // out of memory, a queue or a table full
constexpr S32 ERRCLS_INT_PAR = 2;  // a caller passed an invalid argument
constexpr S32 ERRCLS_DEBUG = 4;    // an internal error; the caller goes on all the same

// Prints an error block. Takes no lock of the stack and allocates nothing.
S32 SLogError(U8 ent, U8 inst, U16 procId, const char* file, S32 line, S32 errCls, S32 errCode,
              S32 errVal, const char* errDesc);

// The name of the source file, relative to src/.
const char* sourceFile(const std::source_location& where);

// Who reports an error or writes a trace line.
struct Reporter {
  U8 ent;
  U8 inst;
  U16 procId;
};

// SLogError with the caller's file and line.
void logError(Reporter who, S32 errCls, S32 errCode, S32 errVal, const char* errDesc,
              std::source_location where = std::source_location::current());

// An error of the system services (entity 1, instance 0, the own processor id). Returns kFailed.
Result ssLogError(S32 errCls, S32 errCode, S32 errVal, const char* errDesc,
                  std::source_location where = std::source_location::current());

// An error of their port (entity 1, instance 255, processor 0). Returns kFailed.
Result nsLogError(S32 errCls, S32 errCode, S32 errVal, const char* errDesc,
                  std::source_location where = std::source_location::current());

Result SError(S16 code, S16 reason);

// The log output is a file only when nsMain is given "-o". Otherwise it discards everything.
bool openLogOutput(const char* path);
bool hasLogOutput();
Result nsWriteLog(const char* text);
Result SPrint(const char* text);

// SPrint of a formatted text of at most 1023 characters. Formats nothing without a log file.
[[gnu::format(printf, 1, 2)]] void printLog(const char* format, ...);

// printLog behind the prefix "[tag 0xent:inst] file:line ".
[[gnu::format(printf, 4, 5)]] void printTrace(const char* tag, Reporter who,
                                              std::source_location where, const char* format, ...);

}  // namespace qvl
