#include "ocr.h"

#include <gtest/gtest.h>

namespace {

TEST(OcrAccuracy, CountsEditsOverTheCharactersSent) {
  struct Case {
    const char* sent;
    const char* read;
    double expected;
  };
  const Case cases[] = {
      {"für Wärme", "für Wärme", 1.0},
      {"für Wärme", "  für\n\nWärme \n", 1.0},    // blanks and line ends fold
      {"für Wärme", "fur Warme", 1.0 - 2.0 / 9},  // an accent lost is a character wrong
      {"╔══╗", "+--+", 0.0},
      {"abcd", "abd", 0.75},
      {"abcd", "abcde", 0.75},
      {"ab", "xxxxxxxx", 0.0},  // never below nothing
      {"", "", 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ocr::accuracy(c.sent, c.read), c.expected, 1e-9) << c.sent << " / " << c.read;
  }
}

}  // namespace
