// The fixture for the interface codecs: a sender, and a receiver that notes what is posted to it.
#pragma once

#include <utility>
#include <vector>

#include "support/message_octets.h"
#include "support/services_fixture.h"

namespace qvl::test {

struct Posted {
  int event;
  Octets octets;

  bool operator==(const Posted&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Posted& posted) {
  return out << "event " << posted.event << ": " << ::testing::PrintToString(posted.octets);
}

// The code of each octet of a message, given as the octet count and code of each item in turn.
inline std::vector<int> codesOfOctets(std::initializer_list<std::pair<std::size_t, int>> items) {
  std::vector<int> codes;
  for (const auto& [octets, code] : items) codes.insert(codes.end(), octets, code);
  return codes;
}

class CodecTest : public ServicesTest {
 protected:
  using Posts = std::vector<Posted>;

  // What has been posted on `pst` since the last take.
  static Posts takePosts() {
    waitUntilIdle();
    return std::exchange(posts, {});
  }

  // The packer must post exactly `expected`. So must the unpacker when it is given those octets
  // and the packer as its handler, which shows that every field arrives where it belongs.
  template <typename Handler, typename... Args>
  void expectPosted(const Posted& expected, Handler* pack,
                    Result (*unpack)(Handler*, Pst*, Buffer*), Args... args) {
    EXPECT_EQ(pack(&pst, args...), kOk);
    EXPECT_EQ(takePosts(), Posts{expected});
    EXPECT_EQ(unpack(pack, &pst, messageOf(expected.octets).release()), kOk);
    EXPECT_EQ(takePosts(), Posts{expected}) << "after unpacking";
  }

  // Unpacks the first 0 to size - 1 of the octets, each of which must be reported once and not
  // reach the handler. Returns the error code for each length.
  template <typename Handler>
  std::vector<int> truncationCodes(std::span<const U8> octets, Handler* pack,
                                   Result (*unpack)(Handler*, Pst*, Buffer*)) {
    std::vector<int> codes;
    for (std::size_t size = 0; size < octets.size(); ++size) {
      SCOPED_TRACE(size);
      EXPECT_EQ(unpack(pack, &pst, messageOf(octets.first(size)).release()), kNothingThere);
      codes.push_back(takeFailure(pst.dstEnt, "ERRCLS_DEBUG", kNothingThere, "Unpacking failure"));
    }
    EXPECT_EQ(takePosts(), Posts{});
    return codes;
  }

  // Packs in front of messages that have room for 0 to size - 1 of the primitive's octets, each of
  // which must be refused, reported once and not posted. Returns the error code for each room.
  template <typename Pack>
  std::vector<int> overflowCodes(std::size_t size, Pack pack) {
    std::vector<int> codes;
    for (std::size_t room = 0; room < size; ++room) {
      SCOPED_TRACE(room);
      const Octets filler(QVL_MAX_MESSAGE_LENGTH - room, 0x5A);
      const Result result = pack(messageOf(filler).release());
      EXPECT_NE(result, kOk);
      codes.push_back(takePackingFailure(result));
    }
    EXPECT_EQ(takePosts(), Posts{});
    return codes;
  }

  // The code of the one packing failure that must have been reported.
  int takePackingFailure(Result result) {
    return takeFailure(pst.srcEnt, "ERRCLS_ADD_RES", result, "Packing failure");
  }

  Pst pst{.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = QVL_POOL_128};

 private:
  static int takeFailure(int ent, const char* errorClass, Result result, const char* text) {
    std::vector<ErrorBlock> blocks = takeErrors();
    std::erase_if(blocks, [](const ErrorBlock& block) { return block.ent == ENT_NS; });
    if (blocks.size() != 1) {
      ADD_FAILURE() << blocks.size() << " reports in place of one";
      return -1;
    }
    const ErrorBlock& block = blocks.front();
    EXPECT_TRUE(block.ent == ent && block.errorClass == errorClass && block.value == result &&
                block.text == text)
        << block;
    return block.code;
  }

  static Result note(Pst* received, Buffer* mBuf) {
    posts.push_back({received->event, octetsOf(mBuf)});
    return SPutMsg(mBuf);
  }

  static inline Posts posts;
  ScopedTask sender_{ENT_CC, note};
  ScopedTask receiver_{ENT_IN, note};
};

}  // namespace qvl::test
