// Shared libraries and threads of this process, on Linux and on Windows.
#include "exports/process.h"

#ifdef _WIN32

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace qvl::test {

// Wraps the system's library loader and thread list behind one set of functions, written once for
// Windows and once for Linux. Library handles pass through callers as plain pointers. Asking
// whether a library is loaded leaves its reference count as it was, so the answer after an unload
// is true.
void* loadLibrary(const char* path) { return LoadLibraryA(path); }
void unloadLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
// GetModuleHandle adds no reference, so there is nothing to free.
bool isLoaded(const char* path) { return GetModuleHandleA(path) != nullptr; }

AnyFunction findExport(void* library, const char* name) {
  return reinterpret_cast<AnyFunction>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::set<unsigned long> threadIds() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  // Thread32First fails unless the size is set.
  THREADENTRY32 thread{.dwSize = sizeof thread};
  std::set<unsigned long> ids;
  for (bool more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread)) {
    // The snapshot lists the threads of all processes.
    if (thread.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(thread.th32ThreadID);
  }
  CloseHandle(snapshot);
  return ids;
}

unsigned long ownThreadId() { return GetCurrentThreadId(); }

void checkForLeaks() {}

}  // namespace qvl::test

#else

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace qvl::test {

void* loadLibrary(const char* path) { return dlopen(path, RTLD_NOW); }
void unloadLibrary(void* library) { dlclose(library); }

bool isLoaded(const char* path) {
  // RTLD_NOLOAD loads nothing, but a handle it returns counts as a reference and must be closed,
  // or the library would stay loaded.
  void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

AnyFunction findExport(void* library, const char* name) {
  return reinterpret_cast<AnyFunction>(dlsym(library, name));
}

std::set<unsigned long> threadIds() {
  std::set<unsigned long> ids;
  // Holds one directory for each thread, named by the id that gettid returns.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(std::stoul(entry.path().filename().string()));
  }
  return ids;
}

unsigned long ownThreadId() { return static_cast<unsigned long>(gettid()); }

void checkForLeaks() {
  // Looked up at run time, so that a build without the sanitizer links and does nothing here.
  if (const AnyFunction check = findExport(RTLD_DEFAULT, "__lsan_do_leak_check")) check();
}

}  // namespace qvl::test

#endif
