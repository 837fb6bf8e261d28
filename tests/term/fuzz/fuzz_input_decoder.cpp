// Any bytes from a terminal end in a finite sequence of keys and replies: the decoder never
// holds bytes past a time-out, never makes more results than bytes, only delivers keys the PC
// has, and replies of the shapes their kinds promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pc/charset.h"
#include "term/input_decoder.h"
#include "term/mouse_decoder.h"

namespace {

using pc::Key;

bool knownExtendedCode(std::uint8_t code) {
  if (code == 15 || code == pc::keys::kMouse) return true;
  if (code >= 59 && code <= 68) return true;    // F1-F10
  if (code >= 71 && code <= 83) return true;    // cursor keys, Insert, Delete
  if (code >= 84 && code <= 113) return true;   // Shift, Ctrl, Alt + F1-F10
  if (code >= 115 && code <= 119) return true;  // Ctrl + cursor keys
  switch (code) {
    case 132:
    case 133:
    case 134:
    case 141:
    case 143:
    case 145:
    case 146:
    case 147:
      return true;
    default:
      return false;
  }
}

void checkInput(const term::Input& in) {
  if (in.kind == term::Input::Kind::kRefused) {
    // Only typed characters are refused, and only those the PC lacks.
    if (in.character < 0x20 || (in.character >= 0x7F && in.character < 0xA0)) std::abort();
    if (in.character > 0x10FFFF || (in.character >= 0xD800 && in.character <= 0xDFFF)) std::abort();
    if (pc::unicodeToCp437(in.character)) std::abort();
    return;
  }
  const Key& k = in.key;
  if (!k.extended) {
    if (k.code == 0) std::abort();  // the zero byte announces an extended key on the PC
    return;
  }
  if (!knownExtendedCode(k.code)) std::abort();
  if (k.code == pc::keys::kMouse) {
    if (k.mouse.col < 0 || k.mouse.row < 0) std::abort();
    if (k.mouse.action > pc::Mouse::kRelease || k.mouse.button > pc::Mouse::kRight) std::abort();
    if (k.mouse.button == pc::Mouse::kNoButton && k.mouse.action != pc::Mouse::kRelease) {
      std::abort();
    }
  }
}

void checkReply(const term::Reply& r) {
  if (r.count > term::Reply::kMaxNumbers) std::abort();
  switch (r.kind) {
    case term::Reply::Kind::kWindow:
      if (r.count != 3) std::abort();
      break;
    case term::Reply::Kind::kKittyGraphics:
      if (r.count != 1) std::abort();
      break;
    default:
      if (r.ok) std::abort();
      break;
  }
  for (const int n : r.numbers()) {
    if (n < 0) std::abort();
  }
}

std::size_t takeReplies(term::InputDecoder& decoder) {
  std::size_t n = 0;
  while (const auto r = decoder.takeReply()) {
    checkReply(*r);
    ++n;
  }
  return n;
}

std::size_t takeAll(term::InputDecoder& decoder) {
  std::size_t n = 0;
  while (const auto in = decoder.take()) {
    checkInput(*in);
    ++n;
  }
  return n + takeReplies(decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: the locale's encoding (bit 0), the terminal's own key names (bit 1) and a
  // question's answers awaited for the first 800 ms of the key intake (bit 2); second:
  // after how many bytes the wait runs out (0: only at the end), so that sequences are cut at every
  // place.
  const bool utf8 = (data[0] & 1) != 0;
  const bool named = (data[0] & 2) != 0;
  const bool awaited = (data[0] & 4) != 0;
  const std::size_t gap = data[1];
  data += 2;
  size -= 2;

  static term::KeySequences table = [] {
    term::KeySequences t;
    t.add("\033[23~", Key::ext(pc::keys::shiftF(1)));
    t.add("\033[[A", Key::ext(pc::keys::f(1)));
    t.add("\033Oa", Key::withAlt(Key::ext(pc::keys::kUp)));
    return t;
  }();
  term::InputDecoder decoder(utf8, 25, named ? &table : nullptr);
  std::size_t results = 0;
  for (std::size_t i = 0; i < size; ++i) {
    decoder.feed(data[i]);
    results += takeAll(decoder);
    const int wait = decoder.waitLimitMs();
    if (decoder.holding() != (wait >= 0)) std::abort();
    if (wait == 0 || wait > 1000) std::abort();  // every wait is short and bounded
    if (gap != 0 && (i + 1) % gap == 0) {
      decoder.expire();
      results += takeAll(decoder);
      if (decoder.holding()) std::abort();
    }
  }
  decoder.expire();
  results += takeAll(decoder);
  if (decoder.holding() || decoder.waitLimitMs() != -1) std::abort();
  if (results > size) std::abort();  // every result used up at least one byte
  // Nothing is left over to swallow the next key.
  decoder.feed('x');
  const auto next = decoder.take();
  if (!next || next->key != Key::ordinary('x') || decoder.take() || decoder.holding()) {
    std::abort();
  }

  // The key intake over the same bytes: one byte a millisecond (a time-out every `gap` of
  // them), each taken at a wait the byte's low bits pick. Every key is one the PC has, only
  // Ctrl-C passes while the screen is too small, and afterwards nothing is held or queued.
  term::InputDecoder intake(utf8, 25, named ? &table : nullptr);
  term::Millis now = 0;
  std::size_t taken = 0;
  if (awaited) intake.expectReplies(800);
  for (std::size_t i = 0; i < size; ++i) {
    now += (gap != 0 && (i + 1) % gap == 0) ? 3000 : 1;
    intake.receive(std::string_view(reinterpret_cast<const char*>(data + i), 1), now);
    const auto wait = static_cast<term::Wait>(data[i] % 3);
    while (const auto in = intake.next(wait, now)) {
      checkInput(*in);
      if (wait == term::Wait::kNoScreen &&
          (in->kind != term::Input::Kind::kKey || !term::isBreak(in->key))) {
        std::abort();
      }
      ++taken;
    }
    taken += takeReplies(intake);
    if (intake.waitMs(now) > 1000) std::abort();
  }
  now += 3000;
  while (const auto in = intake.next(term::Wait::kPrompt, now)) {
    checkInput(*in);
    ++taken;
  }
  taken += takeReplies(intake);
  if (intake.holding() || intake.waitMs(now) != -1 || taken > size) std::abort();

  // The mouse decoder on its own, with the bytes as one report.
  term::MouseDecoder mouse;
  if (const auto m = mouse.decode(std::string_view(reinterpret_cast<const char*>(data), size))) {
    if (m->col < 0 || m->row < 0) std::abort();
  }
  return 0;
}
