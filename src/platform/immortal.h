// Storage for an object that is never destroyed.
#pragma once

#include <cstddef>
#include <new>

namespace qvl {

// A host may exit while the library's threads still run, so no static object may have a
// destructor. This holds one that would.
template <typename T>
class Immortal {
 public:
  Immortal() noexcept { new (storage_) T(); }
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& operator*() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() { return &**this; }

 private:
  alignas(T) std::byte storage_[sizeof(T)];
};

}  // namespace qvl
