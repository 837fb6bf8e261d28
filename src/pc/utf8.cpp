/*
 * Turns bytes into code points and back. The decoder carries the bytes still due, the value so far
 * and the next byte's range from one feed to the next; utf8At runs a fresh decoder over a string
 * and turns its outcome into a new position. appendUtf8 goes the other way and checks nothing.
 */
#include "pc/utf8.h"

namespace pc {

Utf8Decoder::Step Utf8Decoder::feed(std::uint8_t byte) {
  if (need_ == 0) {
    low_ = 0x80;
    high_ = 0xBF;
    if (byte < 0x80) {
      value_ = byte;
      return Step::kCharacter;
    }
    // C0 and C1 are left out: they could only spell values below 0x80, which have a one-byte form.
    if (byte >= 0xC2 && byte <= 0xDF) {
      need_ = 1;
      value_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      need_ = 2;
      value_ = byte & 0x0F;
      if (byte == 0xE0) low_ = 0xA0;   // shorter forms are overlong
      if (byte == 0xED) high_ = 0x9F;  // surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      need_ = 3;
      value_ = byte & 0x07;
      if (byte == 0xF0) low_ = 0x90;
      if (byte == 0xF4) high_ = 0x8F;  // past U+10FFFF
    } else {
      return Step::kInvalid;
    }
    return Step::kMore;
  }
  // After ED, A0 is above 9F and cuts the character; fed again, A0 gives kInvalid.
  if (byte < low_ || byte > high_) {
    need_ = 0;
    return Step::kCut;
  }
  // Six bits a byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
  value_ = (value_ << 6) | (byte & 0x3F);
  low_ = 0x80;
  high_ = 0xBF;
  return --need_ > 0 ? Step::kMore : Step::kCharacter;
}

std::optional<char32_t> utf8At(std::string_view text, std::size_t& at) {
  Utf8Decoder decoder;
  for (std::size_t i = at; i < text.size(); ++i) {
    switch (decoder.feed(static_cast<std::uint8_t>(text[i]))) {
      case Utf8Decoder::Step::kMore:
        continue;
      case Utf8Decoder::Step::kCharacter:
        at = i + 1;
        return decoder.value();
      case Utf8Decoder::Step::kInvalid:
        at = i + 1;
        return std::nullopt;
      case Utf8Decoder::Step::kCut:
        at = i;
        return std::nullopt;
    }
  }
  at = text.size();
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The shift binds before the or: 0xE9 gives C3 A9.
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace pc
