// Takes the place of a layer by intercepting everything that is posted to it.
#pragma once

#include <string>
#include <vector>

#include "services/task/post.h"
#include "support/host_fixture.h"
#include "support/message_octets.h"

namespace qvl::test {

using Posts = std::vector<std::string>;

// There is one at a time.
class PostTap {
 public:
  explicit PostTap(U8 layer) : layer_(layer) { SRegCbTsk(layer, 0, intercept); }
  ~PostTap() {
    SRegCbTsk(layer_, 0, [](Pst*, Buffer*) { return kOk; });
  }

  // Each as its event code in decimal and its octets: "13: 07 00".
  static Posts take() { return posts_.take(); }

 private:
  static Result intercept(Pst* pst, Buffer* mBuf) {
    const Message message(mBuf);
    posts_.add(std::to_string(pst->event) + ": " + toHex(octetsOf(mBuf)));
    return kFailed;
  }

  static inline Journal<std::string> posts_;
  U8 layer_;
};

}  // namespace qvl::test
