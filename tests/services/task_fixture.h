// Tasks that write down what they receive.
#pragma once

#include <gmock/gmock.h>

#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "services/message/message.h"
#include "services/task/post.h"
#include "services/task/task.h"
#include "support/services_fixture.h"

namespace qvl::test {

constexpr U8 kAlice = 40;
constexpr U8 kBob = 41;

class TaskTest : public ServicesTest {
 protected:
  // The event that keeps its receiver in the activation until `gate` is opened.
  static constexpr char kHold = '#';

  static inline Gate gate;
  static inline Pst lastPost;
  static inline std::thread::id lastThread;

  static void note(char mark) {
    const std::lock_guard lock(mutex_);
    notes_ += mark;
    lastThread = std::this_thread::get_id();
  }

  // What has been noted since the last call, once the stack is idle.
  static std::string received() {
    waitUntilIdle();
    const std::lock_guard lock(mutex_);
    return std::exchange(notes_, {});
  }

  static Result record(Pst* pst, Buffer* mBuf) {
    const Message message(mBuf);
    if (pst->event == kHold) {
      gate.hold();
    } else {
      lastPost = *pst;
      note(static_cast<char>(pst->event));
    }
    return kOk;
  }

  static Pst postTo(U8 ent, char event, U8 prior = 0) {
    return {.dstEnt = ent, .srcEnt = ENT_NS, .prior = prior, .event = static_cast<U8>(event)};
  }

  static Result send(const Pst& pst) {
    return SPostTsk(&pst, Message::create(kDefaultRegion, kDefaultPool).release());
  }
  // A message that carries the octets in a data buffer, which its receiver's thread may keep.
  static Result send(const Pst& pst, std::span<const U8> octets) {
    return SPostTsk(&pst, Message::create(kDefaultRegion, kDefaultPool, octets).release());
  }

  static void hold(U8 ent) {
    ASSERT_EQ(send(postTo(ent, kHold)), kOk);
    waitUntilIdle();
  }

 private:
  static inline std::mutex mutex_;
  static inline std::string notes_;
};

}  // namespace qvl::test
