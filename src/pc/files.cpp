/*
 * Gives numbered access to files, one slot per number, counted from 1. A slot holds either an
 * input or an output from opening until it is closed or abandoned. Text reads go through a
 * one-byte look-ahead and end at the end mark or the real end, while raw reads take the mark as
 * data. Output counts as finished only when closing commits it.
 */
#include "pc/files.h"

#include "pc/error.h"
#include "pc/number.h"

namespace pc {

std::size_t InputFile::read(std::uint8_t* into, std::size_t size) {
  std::size_t n = 0;
  // Stops early only when next() has no more bytes, so a short count means the end.
  while (n < size) {
    const std::optional<std::uint8_t> b = next();
    if (!b) break;
    into[n++] = *b;
  }
  return n;
}

Files::Slot& Files::slot(int number) {
  if (number < 1 || number > kMaxNumber) raise(ErrorNumber::kBadFileName);
  return slots_[number - 1];
}

const Files::Slot& Files::slot(int number) const {
  if (number < 1 || number > kMaxNumber) raise(ErrorNumber::kBadFileName);
  return slots_[number - 1];
}

bool Files::isOpen(int number) const {
  const Slot& s = slot(number);
  return s.in || s.out;
}

namespace {

// Blanks before and after a name were never part of it.
std::string withoutBlanks(const std::string& name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // "  A.FNT " has its first letter at 2 and its last at 6, so 5 characters are kept.
  return name.substr(first, name.find_last_not_of(' ') + 1 - first);
}

}  // namespace

void Files::openForWriting(int number, const std::string& name) {
  if (isOpen(number)) raise(ErrorNumber::kFileAlreadyOpen);
  Slot& s = slot(number);
  s = Slot{};
  s.out = fs_.openWrite(withoutBlanks(name));
}

void Files::openForReading(int number, const std::string& name) {
  if (isOpen(number)) raise(ErrorNumber::kFileAlreadyOpen);
  Slot& s = slot(number);
  s = Slot{};
  s.in = fs_.openRead(withoutBlanks(name));
}

void Files::close(int number) {
  finish(number, true);
}

void Files::closeEnded(int number) {
  finish(number, false);
}

void Files::finish(int number, bool add_end_mark) {
  Slot& s = slot(number);
  if (s.out) {
    // Taken out of the slot first, so that a failing commit leaves nothing open.
    auto out = std::move(s.out);
    s = Slot{};
    if (add_end_mark) {
      const char mark = static_cast<char>(kEndOfFile);
      out->write(std::string_view(&mark, 1));
    }
    out->commit();
    return;
  }
  s = Slot{};
}

void Files::abandonAll() {
  // Outputs go without an end mark or a commit.
  for (Slot& s : slots_) s = Slot{};
}

void Files::write(int number, std::string_view bytes) {
  Slot& s = slot(number);
  if (!s.out) raise(ErrorNumber::kBadFileName);
  s.out->write(bytes);
}

std::optional<std::uint8_t> Files::peek(Slot& s) {
  if (!s.in) raise(ErrorNumber::kBadFileName);
  // An end of input is kept as an empty look-ahead, so repeated peeks do not call next() again.
  if (!s.peek_valid) {
    s.peeked = s.in->next();
    s.peek_valid = true;
  }
  return s.peeked;
}

std::optional<std::uint8_t> Files::take(Slot& s) {
  auto b = peek(s);
  s.peek_valid = false;
  return b;
}

std::optional<std::uint8_t> Files::rawByte(int number) {
  return take(slot(number));
}

std::optional<std::uint64_t> Files::size(int number) const {
  const Slot& s = slot(number);
  return s.in ? s.in->size() : std::nullopt;
}

std::uint8_t Files::byteRead(int number) {
  Slot& s = slot(number);
  // Once the end is met it stays: the mark has been taken, and reading on would return bytes
  // behind it.
  if (s.ended) return kEndOfFile;
  auto b = take(s);
  if (!b || *b == kEndOfFile) {
    s.ended = true;
    return kEndOfFile;
  }
  return *b;
}

bool Files::endTest(int number) {
  Slot& s = slot(number);
  if (s.ended) return true;
  auto b = peek(s);
  return !b || *b == kEndOfFile;
}

int Files::readNumberItem(int number) {
  if (endTest(number)) raise(ErrorNumber::kInputPastEnd);
  Slot& s = slot(number);
  auto next_is = [&](char c) {
    auto b = peek(s);
    return b && *b == static_cast<std::uint8_t>(c);
  };
  while (next_is(' ') || next_is('\n')) take(s);
  std::string item;
  for (;;) {
    auto b = peek(s);
    // The end mark is left unread for the next endTest to see.
    if (!b || *b == kEndOfFile || *b == ' ' || *b == ',' || *b == '\r') break;
    take(s);
    if (*b != '\n') item.push_back(static_cast<char>(*b));
  }
  // "12 , 34\r\n" gives 12, then 34: blanks and one comma or line end after an item go with it, so
  // the next call starts at the next item. Two commas in a row give an empty item between them.
  if (next_is(' ')) {
    while (next_is(' ')) take(s);
    if (next_is(',')) {
      take(s);
    } else if (next_is('\r')) {
      take(s);
      if (next_is('\n')) take(s);
    }
  } else if (next_is(',')) {
    take(s);
  } else if (next_is('\r')) {
    take(s);
    if (next_is('\n')) take(s);
  }
  return numberValue(item);
}

}  // namespace pc
