// UTF-8 from a whole text: each character, and where reading goes on after bytes that are
// none, so that one bad byte costs one character and no more.
#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char32_t kNone = 0xFFFFFFFF;

// Every character of `text`, kNone for each stretch of bytes that is none.
std::vector<char32_t> readAll(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t before = at;
    out.push_back(pc::utf8At(text, at).value_or(kNone));
    if (at <= before) {
      ADD_FAILURE() << "no progress at " << before;
      break;
    }
  }
  return out;
}

TEST(Utf8, WellFormedCharactersAndWhatIsNone) {
  const struct {
    const char* what;
    std::string text;
    std::vector<char32_t> chars;
  } cases[] = {
      {"one to four bytes", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}},
      {"the ends of each length",
       "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
       {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}},
      {"a stray continuation byte", "\x80z", {kNone, 'z'}},
      {"bytes that never start one", "\xc0\xc1\xf5\xffz", {kNone, kNone, kNone, kNone, 'z'}},
      {"overlong forms", "\xe0\x80\x80z", {kNone, kNone, kNone, 'z'}},
      {"a surrogate", "\xed\xa0\x80z", {kNone, kNone, kNone, 'z'}},
      {"past U+10FFFF", "\xf4\x90\x80\x80z", {kNone, kNone, kNone, kNone, 'z'}},
      {"broken off by a letter, which stays", "\xe2\x82z", {kNone, 'z'}},
      {"broken off by another character's start", "\xc3\xc3\xa9", {kNone, 0xE9}},
      {"cut by the end of the text", "z\xf0\x9f\x98", {'z', kNone}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readAll(c.text), c.chars);
  }
  std::size_t at = 3;
  EXPECT_EQ(pc::utf8At("abc", at), std::nullopt) << "at the end";
  EXPECT_EQ(at, 3u);
}

// Writing gives the shortest form, which reading takes back, at each length's edges.
TEST(Utf8, WrittenCharactersReadBack) {
  const std::pair<char32_t, std::string> cases[] = {
      {U'z', "z"},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& [c, bytes] : cases) {
    std::string out = "<";
    pc::appendUtf8(out, c);
    EXPECT_EQ(out, "<" + bytes) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(readAll(bytes), std::vector<char32_t>{c});
  }
}

}  // namespace
