#pragma once
// Bytes from the terminal as PC keystrokes: characters in the locale's encoding, the escape
// sequences of function and cursor keys, Alt+key, mouse reports; the terminal's answers to
// the program's questions are no keys but replies, kept apart for whoever asked. Every rule of
// the keyboard is here: an Esc that stands for Alt, a character with the eighth bit set that
// stands for Alt, Ctrl-C. Pure logic over bytes and times; the console feeds it what it reads,
// with the time it came.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/console.h"
#include "pc/utf8.h"
#include "term/mouse_decoder.h"
#include "term/terminal_reply.h"
#include "term/tty.h"

namespace term {

// Escape sequences named by the terminal's own description, tried before the common forms.
class KeySequences {
 public:
  static constexpr std::size_t kCapacity = 192;
  static constexpr std::size_t kMaxLength = 15;
  // False (and nothing kept) when the table is full, or the sequence is too long or does not
  // start with Esc and one more byte.
  bool add(std::string_view sequence, pc::Key key);
  std::optional<pc::Key> find(std::string_view sequence) const;

 private:
  struct Entry {
    std::array<char, kMaxLength> bytes{};
    std::uint8_t length = 0;
    pc::Key key{};
  };
  std::array<Entry, kCapacity> entries_{};
  std::size_t count_ = 0;
};

// The ordinary key for a typed character: control codes, Backspace and Enter as the PC has
// them; nothing for a character the PC lacks or a control code it has no key for.
std::optional<pc::Key> characterKey(char32_t c);

// The PC key for an escape sequence of the forms common terminals send (xterm, VT220, the
// Linux console, rxvt), modifiers included; nothing for anything else.
std::optional<pc::Key> commonSequenceKey(std::string_view sequence);

// One result of decoding: a key, or a typed character that the PC has no code for (the
// console refuses it with a beep).
struct Input {
  enum class Kind : std::uint8_t { kKey, kRefused };
  Kind kind = Kind::kKey;
  pc::Key key{};
  char32_t character = 0;
  bool operator==(const Input&) const = default;
};

// An Esc typed at the editing loop stands for Alt on the key that follows it within this long.
// The Esc itself is still delivered, so that a wait that calls itself idle without being the
// editing loop (the menu) loses no key.
inline constexpr int kEscapePrefixMs = 2000;

// What the program is waiting for, which decides what some keys mean.
enum class Wait : std::uint8_t {
  kPrompt,    // a prompt or a menu: every key as typed
  kEditing,   // the editing loop: Esc and 8-bit characters stand for Alt
  kNoScreen,  // the terminal is too small to show the screen: only Ctrl-C counts
};

// Ctrl-C, with or without Alt: it breaks off whatever the program is doing.
constexpr bool isBreak(const pc::Key& key) {
  return !key.extended && key.code == pc::keys::kCtrlC;
}

class InputDecoder {
 public:
  // `utf8`: the locale's encoding is UTF-8; otherwise a byte 160-255 is that Latin-1
  // character. `escape_delay_ms`: how long an Esc waits for the rest of its sequence; an Esc
  // and a key within it are one keystroke, Alt+key. `sequences` (may be null) must outlive
  // the decoder.
  InputDecoder(bool utf8, int escape_delay_ms, const KeySequences* sequences = nullptr);

  // One byte as it arrived. A byte that cannot belong where it stands is dropped at once,
  // and what follows it is decoded afresh.
  void feed(std::uint8_t byte);
  // No byte came within waitLimitMs(): what is held is complete as it stands. Afterwards
  // nothing is held.
  void expire();
  // -1 when nothing is held; else how long to wait for the next byte before expire().
  int waitLimitMs() const;
  bool holding() const { return state_ != State::kIdle; }
  // The next result as decoded, oldest first, without the rules of any wait.
  std::optional<Input> take();

  // Bytes as they arrived at `now`: held bytes that waited past their limit are complete
  // first, then `bytes` go in.
  void receive(std::string_view bytes, Millis now);
  // -1 when nothing is held; else how long from `now` the next byte may take before what is
  // held is complete as it stands.
  int waitMs(Millis now) const;
  // The next key for a wait of `wait` at `now`, oldest first; a refused character only at a
  // prompt or the editing loop. At the editing loop an Esc makes the key after it, within
  // kEscapePrefixMs, Alt and that key (Ctrl-C excepted), and a Latin-1 character from a
  // terminal that sends Alt as the eighth bit (Alt+1 as U+00B1) is Alt and the key of its low
  // seven bits. Any other wait forgets an Esc left waiting.
  std::optional<Input> next(Wait wait, Millis now);
  // True, and every key not yet taken dropped, when a Ctrl-C is among them.
  bool takeBreak(Millis now);

  // The oldest reply not yet taken. Past kReplies untaken the oldest go, so that answers
  // nobody waits for (late ones) cost nothing.
  std::optional<Reply> takeReply();
  // Answers are awaited until `until` (-1: no longer): until then what is held waits for the
  // rest of its sequence, however slowly the line brings it, so that a reply in pieces is not
  // taken for keys. Keys typed meanwhile stay queued.
  void expectReplies(Millis until) { replies_until_ = until; }

 private:
  enum class State : std::uint8_t {
    kIdle,
    kEsc,
    kEscEsc,
    kCsi,
    kCsiBracket,
    kSs3,
    kX10,
    kSkip,
    kString,     // a terminal's report string (DCS, OSC, APC, PM, SOS) up to its terminator
    kStringEsc,  // an Esc inside one: the terminator's first half
    kUtf8
  };
  // Room for the longest device attributes a terminal sends; a longer sequence is skipped.
  static constexpr std::size_t kMaxSequence = 80;
  // Past this many keys typed ahead the newest are lost rather than memory grown.
  static constexpr std::size_t kQueue = 512;
  static constexpr std::size_t kReplies = 8;

  // A result and, for a typed character, the character itself.
  struct Slot {
    Input input;
    char32_t typed = 0;
  };

  void start(std::uint8_t byte);
  void afterEsc(std::uint8_t byte);
  void sequenceByte(std::uint8_t byte);
  void utf8Byte(std::uint8_t byte);
  bool startUtf8(std::uint8_t byte);
  void finishSequence();
  void beginSequence(char intro, bool alt);
  void push(std::uint8_t byte) { seq_[len_++] = static_cast<char>(byte); }
  void abandon(std::uint8_t byte);
  void stringByte(std::uint8_t byte);
  bool commandByte(std::uint8_t byte);
  void endString();
  void pushReply(const Reply& reply);
  void emitKey(pc::Key key, char32_t typed = 0);
  void emitCharacter(char32_t c, bool alt);
  void expireIfDue(Millis now);

  bool utf8_;
  int escape_delay_ms_;
  const KeySequences* sequences_;
  MouseDecoder mouse_;
  State state_ = State::kIdle;
  bool alt_ = false;  // the sequence came after an Esc of its own: Alt held
  std::array<char, kMaxSequence> seq_{};
  std::size_t len_ = 0;
  char string_intro_ = 0;
  std::size_t string_len_ = 0;  // bytes of a report string after its introducer
  pc::Utf8Decoder utf8_char_;   // a character in progress
  std::array<Slot, kQueue> queue_{};
  std::size_t queue_head_ = 0;
  std::size_t queue_count_ = 0;
  std::array<Reply, kReplies> replies_{};
  std::size_t replies_head_ = 0;
  std::size_t replies_count_ = 0;
  Millis replies_until_ = -1;
  Millis last_byte_ = 0;
  // When an Esc taken at the editing loop stops waiting for its key; -1: none waits.
  Millis prefix_until_ = -1;
};

}  // namespace term
