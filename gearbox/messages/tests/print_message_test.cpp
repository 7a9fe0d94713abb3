// The console writer: text passes unchanged; a stream that raises gets the report line.
#include "messages/print_message.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

namespace gearbox {
namespace {

TEST(PrintMessage, WritesTextUnchanged) {
  std::ostringstream out;
  WriteMessage(out, "totalLen(Event): ");
  WriteMessage(out, std::string_view("a\0b\n", 4));
  EXPECT_EQ(out.str(), std::string("totalLen(Event): a\0b\n", 21));
}

// A buffer that refuses one character after the first `room` and takes all others.
class FailOnceBuffer : public std::streambuf {
 public:
  explicit FailOnceBuffer(size_t room) : room_(room) {}
  std::string taken;

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    if (!failed_ && taken.size() == room_) {
      failed_ = true;
      return traits_type::eof();
    }
    taken.push_back(traits_type::to_char_type(ch));
    return ch;
  }

 private:
  size_t room_;
  bool failed_ = false;
};

TEST(PrintMessage, ReportsTheExceptionOfAStreamThatRaises) {
  FailOnceBuffer buffer(20);
  std::ostream out(&buffer);
  out.exceptions(std::ios::badbit);
  WriteMessage(out, std::string(30, 'x'));
  const std::string expectedStart =
      std::string(20, 'x') + "a standard exception was caught, with message '";
  ASSERT_EQ(buffer.taken.substr(0, expectedStart.size()), expectedStart) << buffer.taken;
  EXPECT_GT(buffer.taken.size(), expectedStart.size() + 2) << "the exception's text follows";
  EXPECT_EQ(buffer.taken.substr(buffer.taken.size() - 2), "'\n");
  EXPECT_TRUE(out.good());
}

}  // namespace
}  // namespace gearbox
