// The system services without the host layer. Link qvl_bare_services, which brings its own tst.
#pragma once

#include "qvl_isdn/services.h"
#include "services/task/task.h"

namespace qvl::test {

// Runs SInit, the first time it is called; aborts if that fails.
void startServices();

// Instance 0 of an entity on a thread of its own, for a scope: a stand-in for a layer.
class ScopedTask {
 public:
  ScopedTask(U8 ent, ActvFn actvFn);
  ScopedTask(const ScopedTask&) = delete;
  ScopedTask& operator=(const ScopedTask&) = delete;
  ~ScopedTask();

  U8 systemTask() const { return systemTask_; }

 private:
  U8 ent_;
  U8 systemTask_ = 0;
};

}  // namespace qvl::test
