#include "term/input_decoder.h"

#include <algorithm>
#include <cstring>

#include "pc/charset.h"
#include "pc/utf8.h"

namespace term {
namespace {

using pc::Key;
namespace k = pc::keys;

constexpr std::uint8_t kEsc = 0x1B;
// A sequence that has got past its first bytes is from the terminal, not typed: its rest may
// come a little later over a slow line.
constexpr int kSequenceDelayMs = 150;

using k::kAltF1, k::kBackTab, k::kCentre, k::kF11, k::kF12, k::kPageDown, k::kPageUp;

// The Ctrl+cursor keys of the enhanced keyboard.
struct CtrlCode {
  std::uint8_t key;
  std::uint8_t with_ctrl;
};
constexpr CtrlCode kCtrlCodes[] = {{k::kLeft, 115},   {k::kRight, 116}, {k::kEnd, 117},
                                   {kPageDown, 118},  {k::kHome, 119},  {kPageUp, 132},
                                   {k::kUp, 141},     {kCentre, 143},   {k::kDown, 145},
                                   {k::kInsert, 146}, {k::kDelete, 147}};

// Modifier bits as xterm counts them (its parameter minus one).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

std::optional<Key> cursorKey(std::uint8_t code, int mods) {
  switch (mods) {
    case 0:
    case kShift:  // the PC's own Shift+cursor keys move as the plain ones
      return Key::ext(code);
    case kAlt:
      return Key::withAlt(Key::ext(code));
    case kCtrl:
      for (const CtrlCode& c : kCtrlCodes) {
        if (c.key == code) return Key::ext(c.with_ctrl);
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<Key> functionKey(int n, int mods) {
  if (n == 11 || n == 12) {
    if (mods != 0) return std::nullopt;
    return Key::ext(n == 11 ? kF11 : kF12);
  }
  if (n < 1 || n > 10) return std::nullopt;
  switch (mods) {
    case 0:
      return Key::ext(k::f(n));
    case kShift:
      return Key::ext(k::shiftF(n));
    case kCtrl:
      return Key::ext(k::ctrlF(n));
    case kAlt:
      return Key::ext(static_cast<std::uint8_t>(kAltF1 + n - 1));
    default:
      return std::nullopt;
  }
}

// The key a final letter names in "CSI 1;m X" and "SS3 X"; 0 when none.
std::uint8_t letterCursorKey(char final) {
  switch (final) {
    case 'A':
      return k::kUp;
    case 'B':
      return k::kDown;
    case 'C':
      return k::kRight;
    case 'D':
      return k::kLeft;
    case 'H':
      return k::kHome;
    case 'F':
      return k::kEnd;
    case 'E':
    case 'G':
      return kCentre;
    default:
      return 0;
  }
}

// The key a number names in "CSI n ~": a cursor key (its code), or a function key
// (-1..-12); 0 when none.
int tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return k::kHome;
    case 2:
      return k::kInsert;
    case 3:
      return k::kDelete;
    case 4:
    case 8:
      return k::kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return -(n - 10);
  if (n >= 17 && n <= 21) return -(n - 11);
  if (n == 23 || n == 24) return -(n - 12);
  return 0;
}

// The keypad's keys in application mode, "SS3 j" to "SS3 y".
constexpr std::string_view kKeypadChars = "*+,-./0123456789";

// Up to two numbers separated by ';'; false for anything else (private markers, more numbers).
bool parseParams(std::string_view text, int& count, int (&values)[2]) {
  count = 0;
  values[0] = values[1] = 0;
  if (text.empty()) return true;
  int current = 0;
  bool digits = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      current = std::min(current * 10 + (c - '0'), 10000);
      digits = true;
    } else if (c == ';') {
      if (count == 1) return false;
      values[count++] = digits ? current : 1;
      current = 0;
      digits = false;
    } else {
      return false;
    }
  }
  values[count++] = digits ? current : 1;
  return true;
}

bool plainNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool KeySequences::add(std::string_view sequence, Key key) {
  if (count_ >= kCapacity || sequence.size() < 2 || sequence.size() > kMaxLength ||
      sequence[0] != '\033') {
    return false;
  }
  Entry& e = entries_[count_++];
  std::copy(sequence.begin(), sequence.end(), e.bytes.begin());
  e.length = static_cast<std::uint8_t>(sequence.size());
  e.key = key;
  return true;
}

std::optional<Key> KeySequences::find(std::string_view sequence) const {
  for (std::size_t i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (std::string_view(e.bytes.data(), e.length) == sequence) return e.key;
  }
  return std::nullopt;
}

std::optional<Key> characterKey(char32_t c) {
  switch (c) {
    case 0:  // Ctrl+Space: the PC has no ordinary key 0
      return std::nullopt;
    case 127:
    case 8:
      return Key::ordinary(k::kBackspace);
    case 10:
    case 13:
      return Key::ordinary(k::kEnter);
    default:
      break;
  }
  if (c < 32) return Key::ordinary(static_cast<std::uint8_t>(c));
  if (c >= 0x80 && c < 0xA0) return std::nullopt;  // C1 controls
  if (auto pc = pc::unicodeToCp437(c)) return Key::ordinary(*pc);
  return std::nullopt;
}

std::optional<Key> commonSequenceKey(std::string_view seq) {
  if (seq.size() < 3 || seq[0] != '\033') return std::nullopt;
  const char intro = seq[1];
  const char final = seq.back();
  std::string_view params = seq.substr(2, seq.size() - 3);
  if (intro == '[' && !params.empty() && params[0] == '[') {
    // The Linux console's F1-F5: "CSI [ A" to "CSI [ E".
    if (params.size() == 1 && final >= 'A' && final <= 'E') return functionKey(final - 'A' + 1, 0);
    return std::nullopt;
  }
  int count = 0;
  int values[2];
  if (!parseParams(params, count, values)) return std::nullopt;
  if (intro == 'O') {
    // SS3 carries at most a modifier, alone or after a 1.
    int mods = 0;
    if (count == 1) mods = values[0] - 1;
    if (count == 2) {
      if (values[0] != 1) return std::nullopt;
      mods = values[1] - 1;
    }
    if (mods < 0) return std::nullopt;
    if (const std::uint8_t code = letterCursorKey(final)) return cursorKey(code, mods);
    if (final >= 'P' && final <= 'S') return functionKey(final - 'P' + 1, mods);
    if (mods != 0) return std::nullopt;
    if (final == 'M') return Key::ordinary(k::kEnter);
    if (final == 'X') return Key::ordinary('=');
    if (final >= 'j' && final <= 'y') {
      return Key::ordinary(static_cast<std::uint8_t>(kKeypadChars[final - 'j']));
    }
    return std::nullopt;
  }
  if (intro != '[') return std::nullopt;
  const int mods = count == 2 ? values[1] - 1 : 0;
  if (mods < 0) return std::nullopt;
  if (const std::uint8_t code = letterCursorKey(final)) {
    if (count >= 1 && values[0] != 1) return std::nullopt;
    return cursorKey(code, mods);
  }
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // xterm's modified F1-F4, "CSI 1;m P"; without a modifier these are other reports.
      if (count != 2 || values[0] != 1) return std::nullopt;
      return functionKey(final - 'P' + 1, mods);
    case 'Z':
      return count == 0 ? std::optional<Key>(Key::ext(kBackTab)) : std::nullopt;
    case '~':
    case '$':
    case '^':
    case '@': {
      if (count == 0) return std::nullopt;
      // rxvt marks Shift, Ctrl and both with the final byte instead of a parameter.
      int m = mods;
      if (final == '$') m |= kShift;
      if (final == '^') m |= kCtrl;
      if (final == '@') m |= kShift | kCtrl;
      const int key = tildeKey(values[0]);
      if (key > 0) return cursorKey(static_cast<std::uint8_t>(key), m);
      if (key < 0) return functionKey(-key, m);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

InputDecoder::InputDecoder(bool utf8, int escape_delay_ms, const KeySequences* sequences)
    : utf8_(utf8), escape_delay_ms_(std::max(escape_delay_ms, 1)), sequences_(sequences) {}

void InputDecoder::emitKey(Key key, char32_t typed) {
  if (queue_count_ == kQueue) return;
  queue_[(queue_head_ + queue_count_) % kQueue] = Slot{Input{Input::Kind::kKey, key, 0}, typed};
  ++queue_count_;
}

void InputDecoder::emitCharacter(char32_t c, bool alt) {
  if (auto key = characterKey(c)) {
    emitKey(alt ? Key::withAlt(*key) : *key, c);
    return;
  }
  // Control codes the PC has no key for are not typed text: they go without a word.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return;
  if (queue_count_ == kQueue) return;
  queue_[(queue_head_ + queue_count_) % kQueue] = Slot{Input{Input::Kind::kRefused, Key{}, c}, c};
  ++queue_count_;
}

std::optional<Input> InputDecoder::take() {
  if (queue_count_ == 0) return std::nullopt;
  const Input in = queue_[queue_head_].input;
  queue_head_ = (queue_head_ + 1) % kQueue;
  --queue_count_;
  return in;
}

void InputDecoder::receive(std::string_view bytes, Millis now) {
  expireIfDue(now);
  for (const char c : bytes) feed(static_cast<std::uint8_t>(c));
  if (!bytes.empty()) last_byte_ = now;
}

int InputDecoder::waitMs(Millis now) const {
  const int limit = waitLimitMs();
  if (limit < 0) return -1;
  const Millis until = std::max(last_byte_ + limit, replies_until_);
  return until <= now ? 0 : static_cast<int>(until - now);
}

void InputDecoder::pushReply(const Reply& reply) {
  if (replies_count_ == kReplies) {
    replies_head_ = (replies_head_ + 1) % kReplies;
    --replies_count_;
  }
  replies_[(replies_head_ + replies_count_) % kReplies] = reply;
  ++replies_count_;
}

std::optional<Reply> InputDecoder::takeReply() {
  if (replies_count_ == 0) return std::nullopt;
  const Reply reply = replies_[replies_head_];
  replies_head_ = (replies_head_ + 1) % kReplies;
  --replies_count_;
  return reply;
}

void InputDecoder::expireIfDue(Millis now) {
  if (holding() && waitMs(now) == 0) expire();
}

std::optional<Input> InputDecoder::next(Wait wait, Millis now) {
  expireIfDue(now);
  if (wait != Wait::kEditing) prefix_until_ = -1;
  while (queue_count_ > 0) {
    const Slot slot = queue_[queue_head_];
    queue_head_ = (queue_head_ + 1) % kQueue;
    --queue_count_;
    Input in = slot.input;
    if (wait == Wait::kNoScreen) {
      if (in.kind == Input::Kind::kKey && isBreak(in.key)) return in;
      continue;
    }
    if (wait == Wait::kPrompt) return in;
    if (slot.typed >= 0xA0 && slot.typed <= 0xFF) {
      in = Input{Input::Kind::kKey,
                 Key::withAlt(Key::ordinary(static_cast<std::uint8_t>(slot.typed & 0x7F))), 0};
    } else if (in.kind == Input::Kind::kRefused) {
      return in;  // refused; an Esc before it still waits for its key
    }
    const bool prefixed = prefix_until_ >= 0 && now <= prefix_until_;
    prefix_until_ = -1;
    // Ctrl-C breaks whatever came before it.
    if (prefixed && !isBreak(in.key)) {
      in.key = Key::withAlt(in.key);
      return in;
    }
    // The Esc itself still arrives: a wait that has no use for it as Alt sees a key it knows.
    if (in.key == Key::ordinary(k::kEscape)) prefix_until_ = now + kEscapePrefixMs;
    return in;
  }
  return std::nullopt;
}

bool InputDecoder::takeBreak(Millis now) {
  expireIfDue(now);
  for (std::size_t i = 0; i < queue_count_; ++i) {
    const Input& in = queue_[(queue_head_ + i) % kQueue].input;
    if (in.kind == Input::Kind::kKey && isBreak(in.key)) {
      queue_count_ = 0;
      prefix_until_ = -1;
      return true;
    }
  }
  return false;
}

int InputDecoder::waitLimitMs() const {
  switch (state_) {
    case State::kIdle:
      return -1;
    case State::kEsc:
    case State::kEscEsc:
      return escape_delay_ms_;
    case State::kCsi:
    case State::kSs3:
      // "Esc [" and "Esc O" alone may still be Alt+[ and Alt+O.
      if (len_ == 2) return escape_delay_ms_;
      return std::max(escape_delay_ms_, kSequenceDelayMs);
    case State::kString:
      if (string_len_ == 0) return escape_delay_ms_;  // still Alt and the letter
      return std::max(escape_delay_ms_, kSequenceDelayMs);
    default:
      return std::max(escape_delay_ms_, kSequenceDelayMs);
  }
}

void InputDecoder::expire() {
  switch (state_) {
    case State::kEsc:
      emitKey(Key::ordinary(k::kEscape));
      break;
    case State::kEscEsc:
      emitKey(Key::ordinary(k::kEscape));
      emitKey(Key::ordinary(k::kEscape));
      break;
    case State::kCsi:
    case State::kSs3:
      if (len_ == 2) {
        if (alt_) emitKey(Key::ordinary(k::kEscape));
        emitCharacter(static_cast<unsigned char>(seq_[1]), true);
      }
      break;
    case State::kUtf8:
      if (alt_) emitKey(Key::ordinary(k::kEscape));
      break;
    case State::kString:
      if (string_len_ == 0) emitCharacter(static_cast<unsigned char>(string_intro_), true);
      break;
    default:
      break;  // an unfinished report or sequence: nothing that can be told
  }
  state_ = State::kIdle;
  alt_ = false;
  len_ = 0;
}

void InputDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::kIdle:
      start(byte);
      return;
    case State::kEsc:
      afterEsc(byte);
      return;
    case State::kEscEsc:
      if (byte == '[' || byte == 'O') {
        beginSequence(static_cast<char>(byte), true);
        return;
      }
      // The first Esc was a key of its own; the second starts afresh.
      emitKey(Key::ordinary(k::kEscape));
      state_ = State::kEsc;
      afterEsc(byte);
      return;
    case State::kCsi:
    case State::kCsiBracket:
    case State::kSs3:
    case State::kX10:
    case State::kSkip:
      sequenceByte(byte);
      return;
    case State::kString:
    case State::kStringEsc:
      stringByte(byte);
      return;
    case State::kUtf8:
      utf8Byte(byte);
      return;
  }
}

void InputDecoder::stringByte(std::uint8_t byte) {
  if (state_ == State::kStringEsc) {
    if (byte == '\\') {
      endString();  // the string terminator
      return;
    }
    // An Esc that does not end the string ends it anyway and starts what follows.
    state_ = State::kEsc;
    afterEsc(byte);
    return;
  }
  if (string_intro_ == '_' && !commandByte(byte)) return;
  switch (byte) {
    case 0x07:  // BEL, the short terminator of OSC
      endString();
      return;
    case 0x18:  // CAN and SUB cancel the string
    case 0x1A:
      state_ = State::kIdle;
      return;
    case kEsc:
      state_ = State::kStringEsc;
      return;
    default:
      ++string_len_;
      return;
  }
}

bool InputDecoder::commandByte(std::uint8_t byte) {
  // The one command string a terminal sends is kitty's graphics answer, "G" and printable
  // characters: anything else after "Esc _" was typed, Alt+_ and the keys after it.
  if (string_len_ == 0 && byte != 'G') {
    emitCharacter('_', true);
    start(byte);
    return false;
  }
  if (byte == kEsc || byte == 0x07 || byte == 0x18 || byte == 0x1A) return true;
  if (byte < 0x20 || byte > 0x7E) {
    start(byte);  // a reply cut short: its beginning tells no key, the byte is one
    return false;
  }
  if (len_ < kMaxSequence) push(byte);
  return true;
}

void InputDecoder::endString() {
  state_ = State::kIdle;
  if (string_intro_ == '_' && string_len_ <= len_) {
    if (auto reply = commandReply(std::string_view(seq_.data(), len_))) pushReply(*reply);
  }
  len_ = 0;
}

void InputDecoder::start(std::uint8_t byte) {
  alt_ = false;
  len_ = 0;
  state_ = State::kIdle;
  if (byte == kEsc) {
    state_ = State::kEsc;
    return;
  }
  if (byte < 0x80) {
    emitCharacter(byte, false);
  } else if (utf8_) {
    startUtf8(byte);  // a byte that cannot start a character is dropped
  } else if (byte >= 0xA0) {
    emitCharacter(byte, false);  // Latin-1
  }
}

void InputDecoder::beginSequence(char intro, bool alt) {
  state_ = intro == '[' ? State::kCsi : State::kSs3;
  alt_ = alt;
  len_ = 0;
  push(kEsc);
  push(static_cast<std::uint8_t>(intro));
}

void InputDecoder::afterEsc(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    beginSequence(static_cast<char>(byte), false);
    return;
  }
  if (byte == kEsc) {
    state_ = State::kEscEsc;
    return;
  }
  if (byte == 'P' || byte == ']' || byte == '_' || byte == '^' || byte == 'X') {
    // The start of a report string the terminal sends (DCS, OSC, APC, PM, SOS), or Alt and
    // that letter when nothing follows within the escape delay.
    state_ = State::kString;
    string_intro_ = static_cast<char>(byte);
    string_len_ = 0;
    len_ = 0;
    return;
  }
  state_ = State::kIdle;
  if (byte < 0x20 || byte == 0x7F) {
    // Esc and a control key (Enter, Ctrl-C) stay two keys, so that neither changes meaning.
    emitKey(Key::ordinary(k::kEscape));
    start(byte);
    return;
  }
  if (byte < 0x80) {
    emitCharacter(byte, true);
    return;
  }
  if (utf8_) {
    alt_ = true;
    if (!startUtf8(byte)) {
      alt_ = false;
      emitKey(Key::ordinary(k::kEscape));
    }
    return;
  }
  if (byte >= 0xA0) {
    emitCharacter(byte, true);  // Latin-1
    return;
  }
  emitKey(Key::ordinary(k::kEscape));
}

void InputDecoder::abandon(std::uint8_t byte) {
  state_ = State::kIdle;
  len_ = 0;
  alt_ = false;
  start(byte);
}

void InputDecoder::sequenceByte(std::uint8_t byte) {
  const bool final_byte = byte >= 0x40 && byte <= 0x7E;
  const bool middle_byte = byte >= 0x20 && byte <= 0x3F;
  switch (state_) {
    case State::kX10:
      push(byte);
      if (len_ == 6) {
        if (auto m = mouse_.decode(std::string_view(seq_.data(), len_))) {
          emitKey(Key::mouseReport(*m));
        }
        state_ = State::kIdle;
        len_ = 0;
        alt_ = false;
      }
      return;
    case State::kSkip:
      if (final_byte) {
        state_ = State::kIdle;
      } else if (!middle_byte) {
        abandon(byte);
      }
      return;
    case State::kCsiBracket:
      if (!final_byte) {
        abandon(byte);
        return;
      }
      push(byte);
      finishSequence();
      return;
    case State::kCsi:
      if (len_ == 2 && byte == '[') {
        push(byte);
        state_ = State::kCsiBracket;
        return;
      }
      if (len_ == 2 && byte == 'M') {
        push(byte);
        state_ = State::kX10;
        return;
      }
      // rxvt ends Shift+key sequences with '$' after a plain number, where it is otherwise an
      // intermediate byte (as in the terminal's reports "CSI ? n ; m $ y").
      if (final_byte || (byte == '$' && plainNumber(std::string_view(seq_.data() + 2, len_ - 2)))) {
        push(byte);
        finishSequence();
        return;
      }
      break;
    case State::kSs3:
      if (final_byte) {
        push(byte);
        finishSequence();
        return;
      }
      break;
    default:
      return;
  }
  if (!middle_byte) {
    abandon(byte);  // a control code or an 8-bit byte cannot be inside a sequence
    return;
  }
  if (len_ + 1 >= kMaxSequence) {
    state_ = State::kSkip;  // longer than any key's: skipped to its end
    len_ = 0;
    return;
  }
  push(byte);
}

void InputDecoder::finishSequence() {
  const std::string_view seq(seq_.data(), len_);
  std::optional<Key> key;
  if (sequences_ != nullptr) key = sequences_->find(seq);
  if (!key && len_ > 3 && seq_[1] == '[' && seq_[2] == '<') {
    if (auto m = mouse_.decode(seq)) emitKey(Key::mouseReport(*m));
  } else {
    if (!key) key = commonSequenceKey(seq);
    if (key) {
      emitKey(alt_ ? Key::withAlt(*key) : *key);
    } else if (auto reply = sequenceReply(seq)) {
      // An Esc before a reply was typed: it stays a key.
      if (alt_) emitKey(Key::ordinary(k::kEscape));
      pushReply(*reply);
    }
  }
  state_ = State::kIdle;
  len_ = 0;
  alt_ = false;
}

bool InputDecoder::startUtf8(std::uint8_t byte) {
  utf8_char_.reset();
  if (utf8_char_.feed(byte) != pc::Utf8Decoder::Step::kMore) {
    state_ = State::kIdle;
    return false;
  }
  state_ = State::kUtf8;
  return true;
}

void InputDecoder::utf8Byte(std::uint8_t byte) {
  switch (utf8_char_.feed(byte)) {
    case pc::Utf8Decoder::Step::kMore:
      return;
    case pc::Utf8Decoder::Step::kCharacter: {
      state_ = State::kIdle;
      const bool alt = alt_;
      alt_ = false;
      emitCharacter(utf8_char_.value(), alt);
      return;
    }
    default:
      // A broken character: what came of it is dropped, the byte starts afresh.
      if (alt_) emitKey(Key::ordinary(k::kEscape));
      abandon(byte);
      return;
  }
}

}  // namespace term
