// Shared libraries and threads of this process, on Linux and on Windows.
#include "exports/process.h"

#ifdef _WIN32

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace qvl::test {

void* loadLibrary(const char* path) { return LoadLibraryA(path); }
void unloadLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
bool isLoaded(const char* path) { return GetModuleHandleA(path) != nullptr; }

AnyFunction findExport(void* library, const char* name) {
  return reinterpret_cast<AnyFunction>(GetProcAddress(static_cast<HMODULE>(library), name));
}

int countThreads() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 thread{.dwSize = sizeof thread};
  int count = 0;
  for (bool more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread)) {
    count += thread.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
}

void checkForLeaks() {}

}  // namespace qvl::test

#else

#include <dlfcn.h>

#include <filesystem>

namespace qvl::test {

void* loadLibrary(const char* path) { return dlopen(path, RTLD_NOW); }
void unloadLibrary(void* library) { dlclose(library); }

bool isLoaded(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

AnyFunction findExport(void* library, const char* name) {
  return reinterpret_cast<AnyFunction>(dlsym(library, name));
}

int countThreads() {
  return static_cast<int>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}

void checkForLeaks() {
  if (const AnyFunction check = findExport(RTLD_DEFAULT, "__lsan_do_leak_check")) check();
}

}  // namespace qvl::test

#endif
