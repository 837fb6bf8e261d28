/*
 * These tests pin down how a byte stream from a terminal becomes PC keys, refused characters and
 * replies to queries. Two routes are exercised: the plain one, where feed, take and expire are
 * called directly and a pause is an explicit expire, and the timed one, where receive and next
 * carry a clock in milliseconds. Table-driven cases go through the helpers decode, hear and
 * intake, each of which builds a new decoder, so no held byte or queued key leaks from one case
 * into another. Many inputs end in an ordinary letter, which shows that the sequence before it was
 * finished and took nothing that followed.
 */
#include "term/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace term {
namespace {

using pc::Key;
namespace k = pc::keys;

// The escape delay in milliseconds given to the decoders here. Times in the timed cases are chosen
// around it: 30 is just past the delay of an Esc received at 0, and 10 is well within it.
constexpr int kDelay = 25;

Input key(Key k) {
  return Input{Input::Kind::kKey, k, 0};
}
// Takes the PC's own character code, not the Unicode one: e acute is 130 here, although it arrives
// as U+00E9.
Input ch(std::uint8_t code) {
  return key(Key::ordinary(code));
}
Input alt(Key k) {
  return key(Key::withAlt(k));
}
// A refused input carries the Unicode character and an empty key, because there is no PC code to
// put into the key.
Input refused(char32_t c) {
  return Input{Input::Kind::kRefused, Key{}, c};
}

// Feeds each chunk as one burst; between chunks (and at the end) the wait for more runs out.
std::vector<Input> decode(const std::vector<std::string>& chunks, bool utf8 = true,
                          const KeySequences* table = nullptr) {
  // With a null table the decoder has only its built-in sequences to go by.
  InputDecoder decoder(utf8, kDelay, table);
  std::vector<Input> out;
  // Draining after each byte shows that a finished key is available at once, without waiting for
  // the rest of the burst.
  auto takeAll = [&] {
    while (auto in = decoder.take()) out.push_back(*in);
  };
  for (const std::string& chunk : chunks) {
    for (const char c : chunk) {
      decoder.feed(static_cast<std::uint8_t>(c));
      takeAll();
    }
    // This stands for the pause after a chunk, so the split into chunks matters: {"\033", "1"}
    // gives Esc and then 1, while {"\0331"} gives Alt+1.
    decoder.expire();
    takeAll();
    // A time-out must settle whatever is held, as a key or as nothing; bytes kept beyond it would
    // swallow part of the next chunk.
    EXPECT_FALSE(decoder.holding());
  }
  return out;
}

// One row of a table: the chunks are separated by time-outs, and the expected inputs are those of
// all chunks in one list.
struct Case {
  const char* what;
  std::vector<std::string> chunks;
  std::vector<Input> expected;
};

// Runs each row on a decoder of its own. The trace names the row that failed, and EXPECT lets the
// later rows run all the same.
void check(const std::vector<Case>& cases, bool utf8, const KeySequences* table = nullptr) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.chunks, utf8, table), c.expected);
  }
}

// Expected codes are those of code page 437. For example, C3 A9 decodes to U+00E9, which is 130
// there, and E2 96 88 to U+2588, which is 219. The zero byte needs the counted string constructor,
// because a plain literal would end at it.
TEST(InputDecoder, CharactersInUtf8) {
  check(
      {
          {"letters", {"aZ "}, {ch('a'), ch('Z'), ch(' ')}},
          {"enter and line feed", {"\r\n"}, {ch(k::kEnter), ch(k::kEnter)}},
          {"delete byte is backspace", {"\x7f\b"}, {ch(k::kBackspace), ch(k::kBackspace)}},
          {"ctrl C and tab", {"\x03\t"}, {ch(3), ch(9)}},
          {"ctrl space has no key", {std::string(1, '\0') + "a"}, {ch('a')}},
          {"e acute", {"\xc3\xa9"}, {ch(130)}},
          {"plus-minus from 8-bit meta", {"\xc2\xb1"}, {ch(241)}},
          {"three-byte character", {"\xe2\x96\x88"}, {ch(219)}},
          {"character the PC lacks", {"\xe2\x82\xacx"}, {refused(0x20AC), ch('x')}},
          {"four-byte character the PC lacks", {"\xf0\x9f\x98\x80"}, {refused(0x1F600)}},
          {"C1 control is no key", {"\xc2\x85z"}, {ch('z')}},
      },
      true);
}

// A bad character is dropped without taking the good byte that exposed it. ED A0 80 would be
// U+D800, a surrogate, and F4 90 80 80 would be U+110000, one past the last code point. Some
// literals are split because a hex escape takes in every hex digit after it: "\x80abc" would be
// read as a single escape.
TEST(InputDecoder, BadBytesAreDroppedAndWhatFollowsCountsAtOnce) {
  check(
      {
          {"stray continuation byte",
           {"\x80"
            "abc"},
           {ch('a'), ch('b'), ch('c')}},
          {"truncated character before text",
           {"\xc3"
            "abc"},
           {ch('a'), ch('b'), ch('c')}},
          {"truncated character at the end", {"\xc3"}, {}},
          {"truncated character, then Esc", {"\xe2\x82\033"}, {ch(k::kEscape)}},
          {"overlong form",
           {"\xe0\x80\x80"
            "a"},
           {ch('a')}},
          {"surrogate",
           {"\xed\xa0\x80"
            "a"},
           {ch('a')}},
          {"past the last code point",
           {"\xf4\x90\x80\x80"
            "a"},
           {ch('a')}},
          {"bytes that never start a character",
           {"\xc0\xc1\xf5\xff"
            "a"},
           {ch('a')}},
          {"control code inside a sequence", {"\033[1\x03"}, {ch(3)}},
          {"8-bit byte inside a sequence", {"\033[1\xc3\xa9"}, {ch(130)}},
          {"unknown sequence", {"\033[99~x"}, {ch('x')}},
          {"overlong sequence", {"\033[" + std::string(40, '1') + "~x"}, {ch('x')}},
          {"unfinished sequence, then text", {"\033[1;5", "x"}, {ch('x')}},
          {"unfinished mouse report, then text", {"\033[M ", "x"}, {ch('x')}},
      },
      true);
}

// Each byte is a whole character here, so nothing waits for a continuation byte. C3 A9, one
// character in UTF-8, becomes two, and code page 437 has neither of them.
TEST(InputDecoder, Latin1WhenTheLocaleIsNotUtf8) {
  check(
      {
          {"e acute", {"\xe9"}, {ch(130)}},
          {"plus-minus from 8-bit meta", {"\xb1"}, {ch(241)}},
          {"C1 controls are no keys", {"\x80\x9fq"}, {ch('q')}},
          {"character the PC lacks", {"\xa4"}, {refused(0xA4)}},
          {"UTF-8 bytes are two Latin-1 characters", {"\xc3\xa9"}, {refused(0xC3), refused(0xA9)}},
          {"Alt and a Latin-1 character", {"\033\xe9"}, {alt(Key::ordinary(130))}},
      },
      false);
}

// Esc joins the next key as Alt only when that key arrives before the time-out; Enter, Ctrl-C and
// a lone second Esc stay separate keys. Alt+F1 has two outcomes: xterm's modified form gives the
// PC's extended code 104, while an Esc in front of a plain F1 gives F1 with the Alt mark.
TEST(InputDecoder, EscAloneAndAltKeys) {
  check(
      {
          {"lone Esc", {"\033"}, {ch(k::kEscape)}},
          {"Esc, a pause, a key", {"\033", "1"}, {ch(k::kEscape), ch('1')}},
          {"Alt+1 as Esc 1", {"\0331"}, {alt(Key::ordinary('1'))}},
          {"Alt+z", {"\033z"}, {alt(Key::ordinary('z'))}},
          {"Alt+e acute", {"\033\xc3\xa9"}, {alt(Key::ordinary(130))}},
          {"Esc before a broken character", {"\033\xc3z"}, {ch(k::kEscape), ch('z')}},
          {"Alt+[ and Alt+O",
           {"\033[", "\033O"},
           {alt(Key::ordinary('[')), alt(Key::ordinary('O'))}},
          {"Esc and Enter stay two keys", {"\033\r"}, {ch(k::kEscape), ch(k::kEnter)}},
          {"Esc and Ctrl-C stay two keys", {"\033\x03"}, {ch(k::kEscape), ch(3)}},
          {"two Escs", {"\033\033"}, {ch(k::kEscape), ch(k::kEscape)}},
          {"Esc then Alt+x", {"\033\033x"}, {ch(k::kEscape), alt(Key::ordinary('x'))}},
          {"Alt+Up as xterm sends it", {"\033[1;3A"}, {alt(Key::ext(k::kUp))}},
          {"Alt+Left with an Esc of its own", {"\033\033[D"}, {alt(Key::ext(k::kLeft))}},
          {"Alt+Right in keypad mode", {"\033\033OC"}, {alt(Key::ext(k::kRight))}},
          {"Alt+F1 is the PC's own key", {"\033[1;3P"}, {key(Key::ext(104))}},
          {"Esc, then F1 at once", {"\033\033OP"}, {alt(Key::ext(k::f(1)))}},
      },
      true);
}

// In the modified forms the second number is one more than a sum of Shift 1, Alt 2 and Ctrl 4. So
// 1;2P is Shift+F1, 1;5D is Ctrl+Left, and 1;8A is Up with all three, which yields no key. The x
// at the end of that last row shows that such sequences are still consumed whole.
TEST(InputDecoder, FunctionAndCursorKeysOfCommonTerminals) {
  check(
      {
          {"cursor keys, normal and keypad mode",
           {"\033[A\033[B\033OC\033OD"},
           {key(Key::ext(k::kUp)), key(Key::ext(k::kDown)), key(Key::ext(k::kRight)),
            key(Key::ext(k::kLeft))}},
          {"home and end, three forms",
           {"\033[H\033OF\033[1~\033[4~\033[7~\033[8~"},
           {key(Key::ext(k::kHome)), key(Key::ext(k::kEnd)), key(Key::ext(k::kHome)),
            key(Key::ext(k::kEnd)), key(Key::ext(k::kHome)), key(Key::ext(k::kEnd))}},
          {"insert and delete",
           {"\033[2~\033[3~"},
           {key(Key::ext(k::kInsert)), key(Key::ext(k::kDelete))}},
          {"F1 to F4: SS3, VT220, Linux console",
           {"\033OP\033[12~\033[[C\033OS"},
           {key(Key::ext(k::f(1))), key(Key::ext(k::f(2))), key(Key::ext(k::f(3))),
            key(Key::ext(k::f(4)))}},
          {"F5 to F10",
           {"\033[15~\033[17~\033[21~\033[[E"},
           {key(Key::ext(k::f(5))), key(Key::ext(k::f(6))), key(Key::ext(k::f(10))),
            key(Key::ext(k::f(5)))}},
          {"Shift+F keys",
           {"\033[1;2P\033[15;2~\033[21;2~"},
           {key(Key::ext(k::shiftF(1))), key(Key::ext(k::shiftF(5))),
            key(Key::ext(k::shiftF(10)))}},
          {"Ctrl+F keys",
           {"\033[1;5S\033[20;5~"},
           {key(Key::ext(k::ctrlF(4))), key(Key::ext(k::ctrlF(9)))}},
          {"Shift+F1 of old xterm", {"\033O2P"}, {key(Key::ext(k::shiftF(1)))}},
          {"F11 and F12", {"\033[23~\033[24~"}, {key(Key::ext(133)), key(Key::ext(134))}},
          {"Ctrl+Left, Ctrl+Home",
           {"\033[1;5D\033[1;5H"},
           {key(Key::ext(115)), key(Key::ext(119))}},
          {"rxvt's Shift+Insert", {"\033[2$"}, {key(Key::ext(k::kInsert))}},
          {"rxvt's Ctrl+F1", {"\033[11^"}, {key(Key::ext(k::ctrlF(1)))}},
          {"Shift+Tab", {"\033[Z"}, {key(Key::ext(15))}},
          {"keypad in application mode", {"\033Ow\033OM\033Ok"}, {ch('7'), ch(k::kEnter), ch('+')}},
          {"combinations the PC lacks", {"\033[1;8A\033[15;6~\033[23;2~x"}, {ch('x')}},
      },
      true);
}

// Answers to queries that come after their asker stopped waiting reach the keyboard.
TEST(InputDecoder, TerminalReportsAreNoKeys) {
  // Only the keys are compared here. A string runs until BEL or Esc backslash, and byte 030 (CAN)
  // cancels it. Any other Esc abandons the string and begins a new sequence, so the cursor key
  // typed after an unfinished one survives. With nothing after the introducer, the time-out turns
  // it back into Alt and a letter.
  check(
      {
          {"cursor position", {"\033[12;40Rx"}, {ch('x')}},
          {"device attributes", {"\033[?62;4;22c\033[>0;1;2cy"}, {ch('y')}},
          {"window and cell size", {"\033[6;16;8t\033[4;400;640tz"}, {ch('z')}},
          {"graphics attributes", {"\033[?2;0;1024;768Sq"}, {ch('q')}},
          {"mode report with '$'", {"\033[?2026;2$y\033[12;2$yr"}, {ch('r')}},
          {"kitty graphics answer", {"\033_Gi=31;OK\033\\s"}, {ch('s')}},
          {"colour answer ended by BEL", {"\033]11;rgb:0000/0000/0000\007t"}, {ch('t')}},
          {"status string", {"\033P1$r0m\033\\u"}, {ch('u')}},
          {"string cancelled", {"\033Pabc\030v"}, {ch('v')}},
          {"Esc inside a string starts afresh", {"\033]abc\033[A"}, {key(Key::ext(k::kUp))}},
          {"Alt and a string's letter alone",
           {"\033P", "\033]"},
           {alt(Key::ordinary('P')), alt(Key::ordinary(']'))}},
          {"Esc, then Alt and a string's letter",
           {"\033\033X"},
           {ch(k::kEscape), alt(Key::ordinary('X'))}},
      },
      true);
}

// Builds an expected reply. The numbers go into the reply's own storage with no check on their
// count, so a list must not be longer than Reply::kMaxNumbers.
Reply reply(Reply::Kind kind, std::vector<int> numbers, bool ok = false) {
  Reply r;
  r.kind = kind;
  for (const int n : numbers) r.values[r.count++] = n;
  r.ok = ok;
  return r;
}

// Keys and replies are kept in separate lists, so a case checks the order within each list but not
// how the two were interleaved.
struct Heard {
  std::vector<Input> keys;
  std::vector<Reply> replies;
};

// The console's intake over `bytes`, in one read or in reads of `piece` bytes 1 ms apart, the
// keys taken once every wait has run out.
Heard hear(std::string_view bytes, std::size_t piece) {
  // No table is given, so the cases depend on the built-in sequences alone.
  InputDecoder decoder(true, kDelay);
  Heard heard;
  Millis now = 0;
  // Reads 1 ms apart are well inside the escape delay, so a sequence cut into single bytes still
  // counts as one. Ten bytes read singly arrive at 0 to 9 and leave `now` at 10, and the keys are
  // then taken at 1010. `piece` must not be 0, or the loop would not advance.
  for (std::size_t at = 0; at < bytes.size(); at += piece, ++now) {
    decoder.receive(bytes.substr(at, piece), now);
    while (auto r = decoder.takeReply()) heard.replies.push_back(*r);
  }
  while (auto in = decoder.next(Wait::kPrompt, now + 1000)) heard.keys.push_back(*in);
  while (auto r = decoder.takeReply()) heard.replies.push_back(*r);
  // The late time passed to next must have settled an unfinished sequence too, even when it yields
  // neither a key nor a reply.
  EXPECT_FALSE(decoder.holding());
  return heard;
}

// Replies come out through takeReply while the keys around them keep their order. Small
// differences decide the outcome: 1;5S without the question mark is Ctrl+F4, not graphics
// attributes; a mode report needs its dollar sign; a window report needs three numbers. Kitty's
// answer sets `ok` only when its text is OK, so the ENOTSUPPORTED one is still a reply, with `ok`
// false.
TEST(InputDecoder, RepliesToQuestionsAmongKeys) {
  using R = Reply::Kind;
  // Thirteen numbers in 38 bytes: any limit on the length of a sequence or on the numbers in a
  // reply has to leave room for this.
  const std::string xterm_attributes = "\033[?64;1;2;6;9;15;16;17;18;21;22;28;29c";
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Input> keys;
    std::vector<Reply> replies;
  } cases[] = {
      {"device attributes, the longest xterm sends",
       xterm_attributes + "a",
       {ch('a')},
       {reply(R::kDeviceAttributes, {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28, 29})}},
      {"device attributes with an empty last feature",
       "\033[?62;c",
       {},
       {reply(R::kDeviceAttributes, {62})}},
      {"a mode's state", "\033[?1016;2$y", {}, {reply(R::kMode, {1016, 2})}},
      {"graphics attributes", "\033[?2;0;1024;768S", {}, {reply(R::kGraphics, {2, 0, 1024, 768})}},
      {"window reports",
       "\033[6;16;8t\033[4;400;640t",
       {},
       {reply(R::kWindow, {6, 16, 8}), reply(R::kWindow, {4, 400, 640})}},
      {"kitty's answers, BEL ending one",
       "\033_Gi=31;OK\033\\\033_Gi=31,p=7;ENOTSUPPORTED:no\033\\\033_Gi=5;OK\007",
       {},
       {reply(R::kKittyGraphics, {31}, true), reply(R::kKittyGraphics, {31}),
        reply(R::kKittyGraphics, {5}, true)}},
      {"replies between keys, none lost",
       "a\033[?62;4cb\033[A\033_Gi=31;OK\033\\c\033[6;20;10t\003",
       {ch('a'), ch('b'), key(Key::ext(k::kUp)), ch('c'), ch(k::kCtrlC)},
       {reply(R::kDeviceAttributes, {62, 4}), reply(R::kKittyGraphics, {31}, true),
        reply(R::kWindow, {6, 20, 10})}},
      {"an Esc typed just before a reply stays a key",
       "\033\033[?62c",
       {ch(k::kEscape)},
       {reply(R::kDeviceAttributes, {62})}},
      {"answers to questions never asked take no key with them",
       "\033[>0;1;2cq\033[12;40Rr\033[?99zs\033[?1016;2yt\033[5;6tu",
       {ch('q'), ch('r'), ch('s'), ch('t'), ch('u')},
       {}},
      {"Ctrl+F4 and F1 are keys, not graphics attributes",
       "\033[1;5S\033OP",
       {key(Key::ext(k::ctrlF(4))), key(Key::ext(k::f(1)))},
       {}},
      {"Alt+_ alone", "\033_", {alt(Key::ordinary('_'))}, {}},
      {"Alt+_ and keys after it are no kitty answer",
       "\033_x\r\033_\033[A",
       {alt(Key::ordinary('_')), ch('x'), ch(k::kEnter), alt(Key::ordinary('_')),
        key(Key::ext(k::kUp))},
       {}},
      {"a reply cut off at the time-out yields no key", "x\033[?2;0;10", {ch('x')}, {}},
      {"so does kitty's", "x\033_Gi=31;O", {ch('x')}, {}},
      {"a control key cuts kitty's answer short and is kept",
       "\033_Gi=31\003y",
       {ch(k::kCtrlC), ch('y')},
       {}},
  };
  for (const auto& c : cases) {
    // The result must not depend on how the bytes are split among reads, so each case runs once
    // whole and once a byte at a time.
    for (const std::size_t piece : {c.bytes.size(), std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.what) + (piece == 1 ? ", a byte a read" : ", in one read"));
      const Heard heard = hear(c.bytes, piece);
      EXPECT_EQ(heard.keys, c.keys);
      EXPECT_EQ(heard.replies, c.replies);
    }
  }
}

TEST(InputDecoder, LateRepliesCostNothing) {
  // Nobody takes them: the newest are kept, and the keys go on.
  InputDecoder decoder(true, kDelay);
  // Twelve replies are queued and none is taken. The oldest one left is number 5, so 1 to 4 were
  // pushed out and the eight from 5 to 12 remain.
  for (int n = 1; n <= 12; ++n) {
    decoder.receive("\033[?" + std::to_string(n) + "c", 0);
  }
  decoder.receive("k", 0);
  EXPECT_EQ(decoder.next(Wait::kPrompt, 0), ch('k'));
  // Replies are handed out oldest first, so the first one taken shows where the dropping stopped.
  const std::optional<Reply> oldest = decoder.takeReply();
  ASSERT_TRUE(oldest);
  EXPECT_EQ(oldest->numbers()[0], 5);
}

// While a question is open, a held "Esc [" may be the start of its answer cut by a slow line. The
// longer wait keeps it from becoming Alt+[ with the rest of the answer arriving as typed text.
TEST(KeyIntake, AwaitedRepliesMayComeSlowly) {
  // Without an answer awaited, "Esc [" alone is Alt+[ after the escape delay...
  InputDecoder decoder(true, kDelay);
  decoder.receive("\033[", 0);
  EXPECT_EQ(decoder.next(Wait::kPrompt, 100), alt(Key::ordinary('[')));
  // ...with one awaited it waits as long as the question does, and its rest is a reply.
  decoder.expectReplies(800);
  decoder.receive("\033[", 100);
  // The wait runs to the awaited time, not from the last byte: 800 - 300 = 500, although the bytes
  // came at 100.
  EXPECT_EQ(decoder.waitMs(300), 500);
  EXPECT_EQ(decoder.next(Wait::kPrompt, 300), std::nullopt);
  // At 700 the question is still open, so these bytes join the "Esc [" held since 100.
  decoder.receive("?62c", 700);
  ASSERT_TRUE(decoder.takeReply());
  // Past the awaited time, a held Esc is a key by the ordinary rule.
  decoder.receive("\033", 790);
  // The Esc came at 790 and its delay ends at 815, after the question's 800, so by 820 both limits
  // have passed.
  EXPECT_EQ(decoder.next(Wait::kPrompt, 820), ch(k::kEscape));
  // A negative time means that no reply is awaited, so the next Esc gets the ordinary delay in
  // full.
  decoder.expectReplies(-1);
  decoder.receive("\033", 900);
  EXPECT_EQ(decoder.waitMs(900), kDelay);
}

// The terminal's own table is consulted before the built-in sequences. "\033[23~" is F11 (133)
// without a table and Shift+F1 with this one, while "\033[24~", which the table lacks, still gives
// 134.
TEST(InputDecoder, TheTerminalsOwnNamesComeFirst) {
  KeySequences table;
  // rxvt: Shift+F1 sends what xterm sends for F11.
  ASSERT_TRUE(table.add("\033[23~", Key::ext(k::shiftF(1))));
  ASSERT_TRUE(table.add("\033[26~", Key::ext(k::shiftF(4))));
  EXPECT_FALSE(table.add("x", Key::ext(k::f(1)))) << "only escape sequences are keys";
  // This sequence is 23 bytes long. add refuses one of that length and says so through its result.
  EXPECT_FALSE(table.add("\033[" + std::string(20, '1') + "~", Key::ext(k::f(1))));
  check(
      {
          {"named sequences",
           {"\033[23~\033[26~"},
           {key(Key::ext(k::shiftF(1))), key(Key::ext(k::shiftF(4)))}},
          {"others as usual", {"\033[24~\033OP"}, {key(Key::ext(134)), key(Key::ext(k::f(1)))}},
          {"named sequence after Esc is Alt", {"\033\033[23~"}, {alt(Key::ext(k::shiftF(1)))}},
      },
      true, &table);
}

// SGR reports count columns and rows from 1 and the PC's mouse from 0, so 5;3 becomes column 4,
// row 2. The final letter tells a press (M) from a release (m).
TEST(InputDecoder, MouseReportsAmongKeys) {
  pc::Mouse press{pc::Mouse::kLeft, pc::Mouse::kPress, 4, 2};
  pc::Mouse release{pc::Mouse::kLeft, pc::Mouse::kRelease, 4, 2};
  // X10 adds 32 to the button and 33 to a zero-based coordinate: the quote mark is 34, button 2,
  // the right one; BF is 191, column 158; the exclamation mark is 33, row 0. BF would be a stray
  // continuation byte if it were read as UTF-8.
  pc::Mouse x10{pc::Mouse::kRight, pc::Mouse::kPress, 158, 0};
  check(
      {
          {"SGR press and release around a key",
           {"\033[<0;5;3Ma\033[<0;5;3m"},
           {key(Key::mouseReport(press)), ch('a'), key(Key::mouseReport(release))}},
          // X10 coordinates are raw bytes, however the locale encodes characters.
          {"X10 report with 8-bit coordinates",
           {"\033[M\"\xbf!b"},
           {key(Key::mouseReport(x10)), ch('b')}},
          {"wheel is no key", {"\033[<64;5;3Mc"}, {ch('c')}},
      },
      true);
}

// waitLimitMs is -1 when nothing is held, which lets a caller block without a time-out. Otherwise
// it depends on what is held: short where the bytes may already be a whole key, longer once only a
// sequence can explain them.
TEST(InputDecoder, WaitsOnlyWhileSomethingIsHeld) {
  InputDecoder decoder(true, kDelay);
  EXPECT_EQ(decoder.waitLimitMs(), -1);
  decoder.feed('a');
  EXPECT_EQ(decoder.waitLimitMs(), -1);
  decoder.feed(0x1B);
  EXPECT_EQ(decoder.waitLimitMs(), kDelay) << "Esc waits for the escape delay only";
  decoder.feed('[');
  EXPECT_EQ(decoder.waitLimitMs(), kDelay) << "Esc [ may still be Alt+[";
  decoder.feed('1');
  EXPECT_GT(decoder.waitLimitMs(), kDelay) << "a sequence under way may come slowly";
  // The unfinished "Esc [1" is dropped here, not turned into keys.
  decoder.expire();
  EXPECT_FALSE(decoder.holding());
  EXPECT_EQ(decoder.waitLimitMs(), -1);
  // E2 opens a three-byte character, so it is held too. Only the presence of a limit is checked,
  // not its length.
  decoder.feed(0xE2);
  EXPECT_GT(decoder.waitLimitMs(), 0);
}

// The key intake as the console drives it: bytes arriving at given times, keys taken at a
// wait of a given kind at the same times.
struct Step {
  // Absolute milliseconds from the start of the case, not a distance from the step before.
  Millis at;
  std::string bytes;  // arriving at `at`; empty: only the time passes
  Wait wait;          // the kind of wait that takes the keys at `at`
};
struct IntakeCase {
  const char* what;
  std::vector<Step> steps;
  std::vector<Input> keys;
  // Has a default so that only the Latin-1 case needs to name it.
  bool utf8 = true;
};

// Nothing is expired after the last step. A case that ends in a lone Esc therefore needs a further
// empty step past the escape delay, such as the one at 30, to bring it out.
std::vector<Input> intake(const IntakeCase& c) {
  InputDecoder decoder(c.utf8, kDelay);
  std::vector<Input> out;
  for (const Step& step : c.steps) {
    // An empty step also goes through receive, which then only learns the time.
    decoder.receive(step.bytes, step.at);
    while (auto in = decoder.next(step.wait, step.at)) out.push_back(*in);
  }
  return out;
}

constexpr Wait kP = Wait::kPrompt;
constexpr Wait kE = Wait::kEditing;
constexpr Wait kN = Wait::kNoScreen;

// At the editing loop an Esc is delivered at once and also marks the next key as Alt. The two
// seconds count from its delivery at 30, not from its arrival at 0, so 2030 is still in time and
// 2031 is not. 8-bit meta is the character less 0x80: B1 gives 31, the digit 1, and E8 gives 68,
// the letter h. At a prompt the same B1 is the plus-minus character, 241.
TEST(KeyIntake, EachWaitGetsFinishedKeys) {
  const Key left = Key::ext(k::kLeft);
  const Key click = Key::mouseReport({pc::Mouse::kLeft, pc::Mouse::kPress, 4, 5});
  const IntakeCase cases[] = {
      {"Esc and a key within the escape delay are one keystroke at any wait",
       {{0, "\0331", kP}, {100, "\033z", kE}},
       {alt(Key::ordinary('1')), alt(Key::ordinary('z'))}},
      {"at a prompt an Esc is a key of its own",
       {{0, "\x1b", kP}, {30, "", kP}, {500, "1", kP}},
       {ch(k::kEscape), ch('1')}},
      {"at the editing loop an Esc arrives and is Alt on the next key",
       {{0, "\x1b", kE}, {30, "", kE}, {500, "1", kE}},
       {ch(k::kEscape), alt(Key::ordinary('1'))}},
      {"the Esc waits two seconds from when it was taken",
       {{0, "\x1b", kE}, {30, "", kE}, {2030, "m", kE}},
       {ch(k::kEscape), alt(Key::ordinary('m'))}},
      {"and is forgotten after them",
       {{0, "\x1b", kE}, {30, "", kE}, {2031, "m", kE}},
       {ch(k::kEscape), ch('m')}},
      {"two Escs: the second is the first's key",
       {{0, "\x1b", kE}, {30, "", kE}, {100, "\x1b", kE}, {130, "", kE}, {200, "1", kE}},
       {ch(k::kEscape), alt(Key::ordinary(k::kEscape)), ch('1')}},
      {"Esc and an arrow",
       {{0, "\x1b", kE}, {30, "", kE}, {90, "\x1b[D", kE}},
       {ch(k::kEscape), alt(left)}},
      {"Esc and a mouse report",
       {{0, "\x1b", kE}, {30, "", kE}, {90, "\x1b[<0;5;6M", kE}},
       {ch(k::kEscape), alt(click)}},
      {"Ctrl-C after an Esc is Ctrl-C",
       {{0, "\x1b", kE}, {30, "", kE}, {90, "\x03", kE}},
       {ch(k::kEscape), ch(k::kCtrlC)}},
      {"a prompt forgets an Esc left waiting",
       {{0, "\x1b", kE}, {30, "", kE}, {100, "", kP}, {200, "1", kE}},
       {ch(k::kEscape), ch('1')}},
      {"8-bit meta at the editing loop, for characters the PC has and lacks",
       {{0, "\xc2\xb1", kE}, {10, "\xc2\xb3", kE}, {20, "\xc3\xba", kE}},
       {alt(Key::ordinary('1')), alt(Key::ordinary('3')), alt(Key::ordinary('z'))}},
      {"the same characters at a prompt",
       {{0, "\xc2\xb1", kP}, {10, "\xc2\xb3", kP}},
       {ch(241), refused(0xB3)}},
      {"8-bit meta from a Latin-1 terminal",
       {{0, "\xb1\xe8", kE}},
       {alt(Key::ordinary('1')), alt(Key::ordinary('h'))},
       false},
      {"a refused character leaves an Esc waiting for its key",
       {{0, "\x1b", kE}, {30, "", kE}, {100, "\xe2\x82\xac", kE}, {200, "1", kE}},
       {ch(k::kEscape), refused(0x20AC), alt(Key::ordinary('1'))}},
      {"too small a screen passes only Ctrl-C",
       {{0, "a\x1b[D\x03\xe2\x82\xac", kN}, {10, "b", kP}},
       {ch(3), ch('b')}},
  };
  for (const IntakeCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(intake(c), c.keys);
  }
  // Typed ahead, the Esc and its key are taken together at the editing loop.
  InputDecoder decoder(true, kDelay);
  // The z comes 40 ms after the Esc, past the delay, so they are two inputs. Both are taken at
  // 5000, long after they arrived, and z is still Alt+z because the two seconds start when the Esc
  // is taken.
  decoder.receive("\x1b", 0);
  decoder.receive("z", 40);
  EXPECT_EQ(decoder.next(kE, 5000), ch(k::kEscape));
  EXPECT_EQ(decoder.next(kE, 5000), alt(Key::ordinary('z')));
  EXPECT_EQ(decoder.next(kE, 5000), std::nullopt);
}

TEST(KeyIntake, TheEscapeDelayRunsFromTheLastByte) {
  InputDecoder decoder(true, kDelay);
  EXPECT_EQ(decoder.waitMs(0), -1);
  decoder.receive("\x1b", 100);
  // 25 - (110 - 100) = 15 ms are left.
  EXPECT_EQ(decoder.waitMs(110), kDelay - 10);
  EXPECT_EQ(decoder.next(kP, 110), std::nullopt) << "still maybe Alt and a key";
  // 0 means that the delay is over and a key is ready to be taken, unlike -1, which means that
  // nothing is held.
  EXPECT_EQ(decoder.waitMs(400), 0);
  EXPECT_EQ(decoder.next(kP, 400), ch(k::kEscape));
  EXPECT_EQ(decoder.waitMs(400), -1);
}

TEST(KeyIntake, CtrlCBreaksAndDropsWhatWasTypedAhead) {
  EXPECT_TRUE(isBreak(Key::ordinary(k::kCtrlC)));
  EXPECT_TRUE(isBreak(Key::withAlt(Key::ordinary(k::kCtrlC))));
  // Code 3 breaks only as an ordinary character; the same number as an extended code is a
  // different key.
  EXPECT_FALSE(isBreak(Key::ext(k::kCtrlC)));
  EXPECT_FALSE(isBreak(Key::ordinary('c')));

  InputDecoder decoder(true, kDelay);
  decoder.receive("ab", 0);
  // A failed check must leave the queue alone, because the caller may make it while keys are being
  // typed ahead.
  EXPECT_FALSE(decoder.takeBreak(10));
  EXPECT_EQ(decoder.next(kP, 10), ch('a')) << "keys are kept when no Ctrl-C came";
  decoder.receive("x\x03y", 20);
  // The queue holds b, x, Ctrl-C and y at this point. The break discards all four, including the y
  // typed after it and the Ctrl-C itself, so the next wait starts empty.
  EXPECT_TRUE(decoder.takeBreak(20));
  EXPECT_EQ(decoder.next(kP, 20), std::nullopt);
  // An Esc held past its delay is a key by the check's time, and no break.
  decoder.receive("\x1b", 30);
  EXPECT_FALSE(decoder.takeBreak(100));
  EXPECT_EQ(decoder.next(kP, 100), ch(k::kEscape));
}

}  // namespace
}  // namespace term
