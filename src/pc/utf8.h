#pragma once
// UTF-8 as the Unicode standard's table of well-formed byte sequences has it: no overlong
// forms, no surrogates, nothing past U+10FFFF. One reader for typed keys, font tables and text
// to print.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// A character a byte at a time, for bytes that come as they come (a terminal's).
class Utf8Decoder {
 public:
  enum class Step : std::uint8_t {
    kMore,       // the byte is taken, the character goes on
    kCharacter,  // the byte ends the character: value()
    kInvalid,    // the byte starts no character; it is taken and stands for nothing
    kCut,        // the character in progress is broken off before the byte, which is not
                 // taken: it may start one of its own
  };
  Step feed(std::uint8_t byte);
  char32_t value() const { return value_; }
  bool inProgress() const { return need_ > 0; }
  void reset() { need_ = 0; }

 private:
  int need_ = 0;  // bytes still to come
  char32_t value_ = 0;
  // The next byte's range: narrower than 80-BF only just after some first bytes.
  std::uint8_t low_ = 0x80;
  std::uint8_t high_ = 0xBF;
};

// The character at `at` of `text`, moving `at` past what it used; nothing when the bytes
// there are no character, `at` then past the byte that starts none or up to the byte that broke
// the character off (at the end when the text ends inside it), so that going on from `at`
// reads the rest afresh. Nothing, `at` unchanged, at the end of the text.
std::optional<char32_t> utf8At(std::string_view text, std::size_t& at);

// `c` (at most U+10FFFF) as UTF-8 at the end of `out`.
void appendUtf8(std::string& out, char32_t c);

}  // namespace pc
