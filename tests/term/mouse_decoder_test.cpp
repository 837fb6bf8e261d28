/*
 * Feeds whole mouse reports to the decoder and compares the button, action and zero-based position
 * it returns. The reports of a case share one decoder, because an X10 release is understood only
 * from the press before it.
 */
#include "term/mouse_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace term {
namespace {

using pc::Mouse;

struct Report {
  std::string bytes;
  std::optional<Mouse> expected;
};

struct Case {
  const char* what;
  std::vector<Report> reports;  // through one decoder, in order
};

// Positions count from 0 here but from 1 in the report, and X10 adds 32 to each value, hence 33:
// column 9 is sent as 42, '*'. The largest byte, 255, gives 222.
std::string x10(int code, int col, int row) {
  return std::string("\033[M") + static_cast<char>(code + 32) + static_cast<char>(col + 33) +
         static_cast<char>(row + 33);
}

// The low two bits of the code are the button, 4 and 16 are modifiers and 32 marks motion: 34 is
// 32 + 2, a right drag, while 35 is motion with no button and gives nothing. The report with a NUL
// states its length, 6, because the literal would otherwise end there.
TEST(MouseDecoder, ReportsOfBothEncodings) {
  const Case cases[] = {
      {"SGR left press at the top-left",
       {{"\033[<0;1;1M", Mouse{Mouse::kLeft, Mouse::kPress, 0, 0}}}},
      {"SGR middle and right press",
       {{"\033[<1;3;3M", Mouse{Mouse::kMiddle, Mouse::kPress, 2, 2}},
        {"\033[<2;80;25M", Mouse{Mouse::kRight, Mouse::kPress, 79, 24}}}},
      {"SGR drag with the left and right button",
       {{"\033[<32;4;2M", Mouse{Mouse::kLeft, Mouse::kDrag, 3, 1}},
        {"\033[<34;5;2M", Mouse{Mouse::kRight, Mouse::kDrag, 4, 1}}}},
      {"SGR release names its button",
       {{"\033[<2;4;2m", Mouse{Mouse::kRight, Mouse::kRelease, 3, 1}}}},
      {"SGR far past 223 columns",
       {{"\033[<0;300;1M", Mouse{Mouse::kLeft, Mouse::kPress, 299, 0}}}},
      {"modifier keys do not change the button",
       {{"\033[<4;1;1M", Mouse{Mouse::kLeft, Mouse::kPress, 0, 0}},
        {"\033[<16;2;1M", Mouse{Mouse::kLeft, Mouse::kPress, 1, 0}}}},
      {"wheel, extra buttons and bare motion are nothing",
       {{"\033[<64;1;1M", std::nullopt},
        {"\033[<65;1;1M", std::nullopt},
        {"\033[<128;1;1M", std::nullopt},
        {"\033[<35;5;5M", std::nullopt}}},
      {"malformed SGR reports",
       {{"\033[<0;1M", std::nullopt},
        {"\033[<0;0;1M", std::nullopt},
        {"\033[<0;1;1x", std::nullopt},
        {"\033[<;1;1M", std::nullopt},
        {"\033[<0;99999;1M", std::nullopt},
        {"\033[<0;1;1;1M", std::nullopt}}},
      {"X10 press, drag and release of the left button",
       {{x10(0, 0, 0), Mouse{Mouse::kLeft, Mouse::kPress, 0, 0}},
        {x10(32, 1, 2), Mouse{Mouse::kLeft, Mouse::kDrag, 1, 2}},
        {x10(3, 1, 2), Mouse{Mouse::kLeft, Mouse::kRelease, 1, 2}}}},
      {"X10 release after the right button",
       {{x10(2, 9, 4), Mouse{Mouse::kRight, Mouse::kPress, 9, 4}},
        {x10(3, 9, 4), Mouse{Mouse::kRight, Mouse::kRelease, 9, 4}},
        {x10(3, 9, 4), Mouse{Mouse::kNoButton, Mouse::kRelease, 9, 4}}}},
      {"X10 wheel and a coordinate past its range",
       {{x10(64, 1, 1), std::nullopt}, {std::string("\033[M \000!", 6), std::nullopt}}},
      {"X10 largest coordinate",
       {{"\033[M \xff\xff", Mouse{Mouse::kLeft, Mouse::kPress, 222, 222}}}},
      {"X10 report of the wrong length", {{"\033[M !", std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New for each case but kept for all its reports. X10 code 3 names no button, so the first
    // release reports the right button pressed before it, and a second one has only kNoButton
    // left.
    MouseDecoder decoder;
    for (const Report& r : c.reports) {
      // Leaves out the leading Esc, so that a failure message does not send a live escape sequence
      // to the terminal showing it.
      SCOPED_TRACE(r.bytes.substr(1));
      EXPECT_EQ(decoder.decode(r.bytes), r.expected);
    }
  }
}

}  // namespace
}  // namespace term
