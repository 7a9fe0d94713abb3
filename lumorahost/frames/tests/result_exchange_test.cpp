// The hand-over of finished results: the worker only ever sees whole results, the newest
// one, and never the buffer the processing thread is writing or the SDK still holds.
#include "frames/result_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>

namespace frames {
namespace {

ResultTag Tag(uint32_t frameSize) {
  ResultTag tag;
  tag.valid = true;
  tag.geometry = {64, 32, 64, 1};
  tag.frameSize = frameSize;
  return tag;
}

TEST(ResultExchange, TheWorkerGetsTheNewestResultAndKeepsItUntilANewerOne) {
  static ResultExchange exchange;
  exchange.Reset();
  EXPECT_FALSE(exchange.Newest().tag.valid);

  std::memset(exchange.WriteBuffer(), 1, 16);
  exchange.Publish(Tag(16));
  std::memset(exchange.WriteBuffer(), 2, 16);
  exchange.Publish(Tag(17));
  const ResultSlot& newest = exchange.Newest();
  EXPECT_EQ(newest.tag.frameSize, 17u);  // the first was overtaken before it was taken
  EXPECT_EQ(newest.bytes[0], 2);
  EXPECT_EQ(&exchange.Newest(), &newest);  // nothing newer: the same one again
  EXPECT_NE(exchange.WriteBuffer(), newest.bytes.data());

  // Withdrawn: the next result says there is nothing usable.
  exchange.Publish(ResultTag{});
  EXPECT_FALSE(exchange.Newest().tag.valid);
}

TEST(ResultExchange, ALentBufferIsNeitherWrittenNorHandedOutUntilItIsReturned) {
  static ResultExchange exchange;
  exchange.Reset();
  uint8_t* lent = exchange.WriteBuffer();
  ASSERT_TRUE(exchange.LendWriteBuffer());
  EXPECT_FALSE(exchange.LendWriteBuffer());  // one at a time
  std::set<const uint8_t*> seen;
  for (int i = 0; i < 20; ++i) {
    EXPECT_NE(exchange.WriteBuffer(), lent);
    seen.insert(exchange.WriteBuffer());
    exchange.Publish(Tag(1));
    const uint8_t* newest = exchange.Newest().bytes.data();
    EXPECT_NE(newest, lent);
    seen.insert(newest);
  }
  EXPECT_EQ(seen.size(), 3u);  // the other three keep changing hands
  exchange.ReturnLentBuffer();
  EXPECT_FALSE(exchange.HasLentBuffer());
  ASSERT_TRUE(exchange.LendWriteBuffer());  // the returned one is the spare again
  exchange.ReturnLentBuffer();
}

// A writer publishes results whose bytes all hold the result's number, until the reader
// has copied the newest one over many times. Every copy must be one whole result, never
// older than the one before; ThreadSanitizer watches the buffers.
TEST(ResultExchange, AReaderNeverSeesATornOrOlderResult) {
  static ResultExchange exchange;
  exchange.Reset();
  constexpr uint32_t kCopies = 20000;
  constexpr size_t kBytes = 2048;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (uint32_t n = 1; !stop.load(); ++n) {
      // Now and then the buffer about to be written is lent, and given back later.
      if (n % 97 == 0) exchange.LendWriteBuffer();
      if (n % 97 == 50) exchange.ReturnLentBuffer();
      std::memset(exchange.WriteBuffer(), static_cast<int>(n & 0xFF), kBytes);
      exchange.Publish(Tag(n));  // the number rides in the tag
    }
  });
  uint32_t last = 0, distinct = 0, torn = 0, older = 0;
  std::array<uint8_t, kBytes> copy{};
  for (uint32_t copies = 0; copies < kCopies;) {
    const ResultSlot& newest = exchange.Newest();
    if (!newest.tag.valid) continue;
    std::memcpy(copy.data(), newest.bytes.data(), kBytes);
    const uint32_t n = newest.tag.frameSize;
    ++copies;
    if (n < last) ++older;
    if (n != last) ++distinct;
    if (!std::all_of(copy.begin(), copy.end(), [n](uint8_t b) { return b == (n & 0xFF); })) ++torn;
    last = n;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(torn, 0u);
  EXPECT_EQ(older, 0u);
  EXPECT_GE(distinct, 2u);
}

}  // namespace
}  // namespace frames
