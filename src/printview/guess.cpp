// Which printer a stream was written for, from its first decisive command.
#include <algorithm>
#include <optional>
#include <string>

#include "printview/interpreter.h"
#include "printview/printer.h"
#include "printview/printer_codes.h"

namespace printview {
namespace {

using namespace codes;

// Where an LQ reading of ESC & at offset i ends, if its spacing is plausible.
std::optional<std::size_t> lqDefineEnd(InputWindow& b, std::size_t i) {
  std::size_t p = i + 2;
  if (!b.ensure(p, 3) || b.at(p) != 0 || b.at(p + 1) > b.at(p + 2)) return std::nullopt;
  const int count = b.at(p + 2) - b.at(p + 1) + 1;
  p += 3;
  for (int k = 0; k < count; ++k) {
    if (!b.ensure(p, 3)) return std::nullopt;
    const int width = b.at(p + 1);
    if (width > kLqMaxWidth || b.at(p) + width + b.at(p + 2) > kLqProportionalLimit) {
      return std::nullopt;
    }
    const auto len = static_cast<std::size_t>(3 + 3 * width);
    if (!b.ensure(p, len)) return std::nullopt;
    p += len;
  }
  return p;
}

std::optional<std::size_t> fxDefineEnd(InputWindow& b, std::size_t i) {
  std::size_t p = i + 2;
  if (!b.ensure(p, 3) || b.at(p) != 0 || b.at(p + 1) > b.at(p + 2)) return std::nullopt;
  const auto len = static_cast<std::size_t>(3 + 12 * (b.at(p + 2) - b.at(p + 1) + 1));
  if (!b.ensure(p, len)) return std::nullopt;
  return p + len;
}

// A command boundary: the end of the stream or a byte that starts a command or a line.
bool landsWell(InputWindow& b, std::size_t p) {
  if (b.endsAt(p)) return true;
  const std::uint8_t c = b.at(p);
  return c == kEsc || c == kCarriageReturn || c == kLineFeed || c == kEndOfFile;
}

// The LQ editor prints its codes right after the define commands.
bool landsWellLq(InputWindow& b, std::size_t p) {
  return landsWell(b, p) || (b.at(p) >= 32 && b.at(p) < kDelete);
}

std::string at(std::size_t offset) {
  return " at offset " + std::to_string(offset);
}

// The stream as far as the guess may read it.
class Bounded : public ByteSource {
 public:
  Bounded(ByteSource& inner, std::size_t limit) : inner_(inner), left_(limit) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    if (left_ == 0) return 0;
    const std::size_t n = inner_.read(into, std::min(size, left_));
    left_ -= n;
    return n;
  }
  bool spent() const { return left_ == 0; }

 private:
  ByteSource& inner_;
  std::size_t left_;
};

}  // namespace

Guess guessFamily(ByteSource& source) {
  Bounded bounded(source, kGuessLookAhead);
  InputWindow bytes(bounded);
  std::size_t i = 0;
  int line_feeds = 0;
  // One byte at a time is asked for, so that a pipe is never waited on past the byte decided by.
  while (bytes.ensure(i, 1)) {
    bytes.release(i);
    const std::uint8_t b = bytes.at(i);
    if (b == kFormFeed || (b == kLineFeed && ++line_feeds == kGuessLineFeeds)) {
      return {Family::kFx, "no LQ-1500 or Proprinter command on the first page"};
    }
    if (b != kEsc || !bytes.ensure(i + 1, 1)) {
      ++i;
      continue;
    }
    const std::uint8_t c = bytes.at(i + 1);
    const int arg = bytes.ensure(i + 2, 1) ? bytes.at(i + 2) : -1;
    if ((c == kQuality || c == kProportional) &&
        (arg == 0 || arg == 1 || arg == '0' || arg == '1')) {
      return {Family::kLq1500, "an LQ mode command " + commandName(c) + at(i)};
    }
    if (c == kDownload) return {Family::kProprinter, "a download command ESC =" + at(i)};
    if (c == kDefineCharacters) {
      const auto lq_end = lqDefineEnd(bytes, i);
      const bool lq_fits = lq_end && landsWellLq(bytes, *lq_end);
      const auto fx_end = fxDefineEnd(bytes, i);
      const bool fx_fits = fx_end && landsWell(bytes, *fx_end);
      if (lq_fits && !fx_fits) {
        return {Family::kLq1500, "3-byte columns in ESC &" + at(i)};
      }
      if (fx_end) {
        i = *fx_end;
        continue;
      }
    }
    if ((c == kImage60 || c == kImage120 || c == kImage120Fast || c == kImage240) &&
        bytes.ensure(i, 4)) {
      // Column data may hold any byte: step over it.
      i += 4 + static_cast<std::size_t>(bytes.at(i + 2) + 256 * bytes.at(i + 3));
      continue;
    }
    i += 2;
  }
  if (bounded.spent()) {
    return {Family::kFx, "no LQ-1500 or Proprinter command in the first " +
                             std::to_string(kGuessLookAhead >> 10) + " KiB"};
  }
  return {Family::kFx, "no LQ-1500 or Proprinter command in the stream"};
}

Guess guessFamily(Bytes bytes) {
  SpanSource source(bytes);
  return guessFamily(source);
}

}  // namespace printview
