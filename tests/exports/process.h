// Shared libraries and threads of this process, on Linux and on Windows.
#pragma once

#include <set>

namespace qvl::test {

using AnyFunction = void (*)();

// Null when it cannot be loaded, or has no such export.
void* loadLibrary(const char* path);
AnyFunction findExport(void* library, const char* name);
void unloadLibrary(void* library);
bool isLoaded(const char* path);

// The ids of this process's threads as the system lists them, and the calling thread's among them.
std::set<unsigned long> threadIds();
unsigned long ownThreadId();

// Under LeakSanitizer, makes its check now in place of at exit.
void checkForLeaks();

}  // namespace qvl::test
