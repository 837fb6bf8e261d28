// Asking the terminal what it shows: the replies' meaning, and the exchange over a pty.
#include "graphics/terminal_query.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace graphics_test {
namespace {

struct ReplyCase {
  const char* replies;
  bool sixel, kitty, complete;
  int cell_width, cell_height;
};

TEST(TerminalReplies, SayWhatTheTerminalShows) {
  const ReplyCase kCases[] = {
      // xterm -ti vt340: feature 4 is sixel.
      {"\033[6;20;10t\033[?63;1;2;4;6;9;15;16;22;28;29c", true, false, true, 10, 20},
      // A terminal without graphics; 14 among the features is not 4.
      {"\033[?62;14;22c", false, false, true, 0, 0},
      // Only the first parameter is the class: "?4;..." is not feature 4.
      {"\033[?4;6c", false, false, true, 0, 0},
      // kitty answers its query OK.
      {"\033_Gi=31;OK\033\\\033[6;36;18t\033[?62;c", false, true, true, 18, 36},
      // A terminal that knows the protocol but refuses the format.
      {"\033_Gi=31;ENOTSUPPORTED:no\033\\\033[?62;4c", true, false, true, 0, 0},
      // The device attributes have not arrived yet.
      {"\033_Gi=31;OK\033\\\033[6;20;10t", false, true, false, 10, 20},
      // Cut in the middle of a reply.
      {"\033[?63;4", false, false, false, 0, 0},
      // Typed keys before the replies are skipped.
      {"ab\033[A\033[?64;4c", true, false, true, 0, 0},
  };
  for (const ReplyCase& c : kCases) {
    bool complete = false;
    const graphics::TerminalGraphics t = graphics::parseReplies(c.replies, &complete);
    SCOPED_TRACE(testing::PrintToString(std::string(c.replies)));
    EXPECT_EQ(t.sixel, c.sixel);
    EXPECT_EQ(t.kitty, c.kitty);
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(t.cell.width, c.cell_width);
    EXPECT_EQ(t.cell.height, c.cell_height);
  }
}

TEST(TerminalReplies, PixelReportsAreKnownWhenTheModeHasAState) {
  const struct {
    const char* reply;
    bool known;
  } cases[] = {
      {"\033[?1016;1$y\033[?63c", true},   // set
      {"\033[?1016;2$y\033[?63c", true},   // reset
      {"\033[?1016;3$y\033[?63c", true},   // permanently set
      {"\033[?1016;0$y\033[?63c", false},  // not recognised
      {"\033[?1016;4$y\033[?63c", false},  // permanently reset
      {"\033[?1006;2$y\033[?63c", false},  // another mode
      {"\033[?63c", false},                // no answer to the question
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graphics::parseReplies(c.reply).pixel_pointer, c.known)
        << testing::PrintToString(std::string(c.reply));
  }
}

// A terminal in memory: what it was sent, and its answers, each given once the bytes it
// answers have been sent.
class FakeLink : public term::QueryLink {
 public:
  struct Answer {
    std::string after;  // sent bytes that end with this get `reply`
    std::string reply;
  };
  // `piece`: how many bytes one read brings (0: all there are); `gap_ms`: how long each takes.
  explicit FakeLink(std::vector<Answer> answers, std::size_t piece = 0, int gap_ms = 1)
      : answers_(std::move(answers)), piece_(piece), gap_ms_(gap_ms) {}
  bool ready() const override { return true; }
  void send(std::string_view bytes) override {
    sent += bytes;
    for (Answer& a : answers_) {
      if (!a.after.empty() && sent.size() >= a.after.size() &&
          sent.compare(sent.size() - a.after.size(), a.after.size(), a.after) == 0) {
        ready_ += a.reply;
        a.after.clear();
      }
    }
  }
  bool receive(std::string& into, int timeout_ms) override {
    if (ready_.empty()) {
      now_ += timeout_ms;  // a silent terminal: the whole wait passes
      return false;
    }
    const std::size_t n = piece_ == 0 ? ready_.size() : std::min(piece_, ready_.size());
    into += ready_.substr(0, n);
    ready_.erase(0, n);
    now_ += gap_ms_;
    return true;
  }
  term::Millis now() const override { return now_; }
  Cell cellPixels() const override { return {}; }

  std::string sent;

 private:
  std::vector<Answer> answers_;
  std::size_t piece_;
  int gap_ms_;
  std::string ready_;
  term::Millis now_ = 0;
};

// The keys left queued in `input` once every wait has run out, as text: an ordinary key as its
// character, Alt+key as "<alt c>", any other as "<ext n>".
std::string keysLeft(term::InputDecoder& input, term::Millis now) {
  std::string keys;
  while (const auto in = input.next(term::Wait::kPrompt, now + 10000)) {
    const pc::Key& k = in->key;
    if (k.extended) {
      keys += "<ext " + std::to_string(k.code) + ">";
    } else if (k.alt) {
      keys += std::string("<alt ") + static_cast<char>(k.code) + ">";
    } else {
      keys += static_cast<char>(k.code);
    }
  }
  return keys;
}

TEST(TerminalQuestions, TheAttributesFirstAndTheRestOnlyForAVt220OrLater) {
  struct Case {
    const char* what;
    std::vector<FakeLink::Answer> answers;
    std::string sent;
    bool answered, sixel, pixel_pointer;
    std::string keys;
  };
  const std::string attributes(graphics::kAttributesQuery);
  const std::string all(graphics::kQueries);
  const Case cases[] = {
      {"the Linux console answers as a VT102",
       {{"\033[c", "\033[?6c"}},
       attributes,
       true,
       false,
       false,
       ""},
      {"a terminal that answers nothing is asked nothing more",
       {},
       attributes,
       false,
       false,
       false,
       ""},
      {"a VT340 is asked the rest",
       {{"\033[c", "\033[?63;4c"}, {"\033[?1016$p\033[c", "\033[6;16;8t\033[?1016;2$y\033[?63;4c"}},
       attributes + all,
       true,
       true,
       true,
       ""},
      {"keys typed meanwhile are kept",
       {{"\033[c", "a\033[?62;22cb"}, {"\033[?1016$p\033[c", "c\033[?62;22c"}},
       attributes + all,
       true,
       false,
       false,
       "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLink link(c.answers);
    term::InputDecoder input(true, 25);
    const graphics::TerminalGraphics t = graphics::queryTerminal(link, input, 800, true);
    EXPECT_EQ(link.sent, c.sent);
    EXPECT_EQ(t.answered, c.answered);
    EXPECT_EQ(t.sixel, c.sixel);
    EXPECT_EQ(t.pixel_pointer, c.pixel_pointer);
    EXPECT_EQ(keysLeft(input, link.now()), c.keys);
  }
}

// The whole exchange with replies arriving among typed keys, all in one read and a byte at a
// time: the replies count, every key stays queued in order, a reply cut off is no key.
TEST(TerminalQuestions, KeysTypedMeanwhileAreKeptInOrder) {
  struct Case {
    const char* what;
    std::string answer;  // to kQueries
    std::string keys;
    graphics::CellSize limit, cell;
    bool answered, kitty;
  };
  const Case cases[] = {
      {"xterm's sixel geometry between a key and an arrow",
       "a\033[?2;0;1000;1000Sb\033[A\033[?63;4c",
       "ab<ext 72>",
       {1000, 1000},
       {},
       true,
       false},
      {"a refused geometry question and the colour registers say no size",
       "\033[?2;3;0S\033[?1;0;256S\033[?62c",
       "",
       {},
       {},
       true,
       false},
      {"Ctrl+F4 ends in S too, but without the '?'; F1 and a mouse report pass",
       "\033[1;5S\033OP\033[<0;5;7M\033[?62c",
       "<ext 97><ext 59><ext 250>",
       {},
       {},
       true,
       false},
      {"kitty's answer among keys, and the cell size",
       "x\033_Gi=31;OK\033\\y\033[6;20;10tz\033[?62c",
       "xyz",
       {},
       {10, 20},
       true,
       true},
      {"Alt+_ typed is no kitty answer", "\033_x\033[?62c", "<alt _>x", {}, {}, true, false},
      {"Ctrl-C typed between the replies is kept",
       "\033[6;20;10t\003\033[?62c",
       "\003",
       {},
       {10, 20},
       true,
       false},
      {"an unknown reply takes no key with it",
       "\033[?99zq\033[12;40Rr\033[?62c",
       "qr",
       {},
       {},
       true,
       false},
      {"a reply cut off at the time-out is no key", "x\033[?2;0;10", "x", {}, {}, false, false},
      {"an Esc typed before the time-out is", "q\033", "q\033", {}, {}, false, false},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.what) + (piece == 1 ? ", a byte at a time" : ", in one read"));
      FakeLink link({{std::string(graphics::kQueries), c.answer}}, piece);
      term::InputDecoder input(true, 25);
      const graphics::TerminalGraphics t = graphics::queryTerminal(link, input, 800);
      EXPECT_EQ(t.answered, c.answered);
      EXPECT_EQ(t.kitty, c.kitty);
      EXPECT_EQ(t.sixel_limit, c.limit);
      EXPECT_EQ(t.cell, c.cell);
      EXPECT_EQ(keysLeft(input, link.now()), c.keys);
    }
  }
}

// A terminal whose answer comes in pieces over a slow line: the pieces wait for each other
// within the question's time, where a key's would not.
TEST(TerminalQuestions, AReplyInSlowPiecesIsStillAReply) {
  FakeLink link({{std::string(graphics::kQueries), "\033[?63;4c"}}, 1, 200);
  term::InputDecoder input(true, 25);
  const graphics::TerminalGraphics t = graphics::queryTerminal(link, input, 3000);
  EXPECT_TRUE(t.answered);
  EXPECT_TRUE(t.sixel);
  EXPECT_EQ(keysLeft(input, link.now()), "");
  // Afterwards an Esc is a key again after the escape delay.
  input.receive("\033", link.now());
  EXPECT_EQ(input.waitMs(link.now()), 25);
}

// A console's decoder for a query through the terminal's descriptors.
struct TestSink : term::InputSink {
  term::InputDecoder decoder{true, 25};
  void unread(std::string_view bytes) override { decoder.receive(bytes, term::monotonicMs()); }
  term::InputDecoder& input() override { return decoder; }
};

class PtyTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
  }
  // The terminal's side: reads the queries, then answers after `delay`.
  std::thread answer(std::string reply, std::chrono::milliseconds delay, std::string* got) {
    return std::thread([this, reply, delay, got] {
      char buffer[256];
      while (got->find("\033[c") == std::string::npos) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        got->append(buffer, static_cast<std::size_t>(n));
      }
      std::this_thread::sleep_for(delay);
      if (!reply.empty()) {
        [[maybe_unused]] ssize_t n = ::write(master_, reply.data(), reply.size());
      }
    });
  }
  int master_ = -1, slave_ = -1;
};

TEST_F(PtyTerminal, TheRepliesAreReadAndTheTerminalSettingsComeBack) {
  termios before{};
  ::tcgetattr(slave_, &before);
  std::string queries;
  std::thread terminal = answer("\033[6;16;8t\033[?63;4c", std::chrono::milliseconds(20), &queries);
  const graphics::TerminalGraphics t = graphics::queryTerminal(slave_, slave_, 2000);
  terminal.join();
  EXPECT_EQ(queries, graphics::kQueries);
  EXPECT_TRUE(t.answered);
  EXPECT_TRUE(t.sixel);
  EXPECT_FALSE(t.kitty);
  EXPECT_EQ(t.cell, (graphics::CellSize{8, 16}));
  termios after{};
  ::tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST_F(PtyTerminal, WindowSizeInPixelsWinsOverTheReply) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  size.ws_xpixel = 800;
  size.ws_ypixel = 500;
  ASSERT_EQ(::ioctl(slave_, TIOCSWINSZ, &size), 0);
  std::string queries;
  std::thread terminal = answer("\033[6;16;8t\033[?62c", std::chrono::milliseconds(0), &queries);
  const graphics::TerminalGraphics t = graphics::queryTerminal(slave_, slave_, 2000);
  terminal.join();
  EXPECT_EQ(t.cell, (graphics::CellSize{10, 20}));
  EXPECT_FALSE(t.sixel);
}

TEST_F(PtyTerminal, KeysTypedDuringTheWaitComeBackInOrder) {
  std::string queries;
  // Keys before, between and after the replies; the reply cut by the wait's end stays typed.
  std::thread terminal = answer("F\033[?2;0;960;624S3\033[6;24;12t\033[?63;4cz\033[B",
                                std::chrono::milliseconds(0), &queries);
  TestSink sink;
  sink.unread("earlier");
  const graphics::TerminalGraphics t = graphics::queryTerminal(slave_, slave_, 2000, &sink);
  terminal.join();
  EXPECT_EQ(t.sixel_limit, (graphics::CellSize{960, 624}));
  EXPECT_TRUE(t.sixel);
  // What came after the last reply is either queued already or still the console's to read.
  char buffer[16];
  pollfd input{slave_, POLLIN, 0};
  while (::poll(&input, 1, 200) > 0) {
    const ssize_t n = ::read(slave_, buffer, sizeof buffer);
    if (n <= 0) break;
    sink.unread(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  EXPECT_EQ(keysLeft(sink.decoder, term::monotonicMs()), "earlierF3z<ext 80>");
}

TEST_F(PtyTerminal, ASilentTerminalEndsTheWaitAtTheTimeout) {
  std::string queries;
  std::thread terminal = answer("", std::chrono::milliseconds(0), &queries);
  const auto start = std::chrono::steady_clock::now();
  const graphics::TerminalGraphics t = graphics::queryTerminal(slave_, slave_, 200);
  const auto took = std::chrono::steady_clock::now() - start;
  terminal.join();
  EXPECT_FALSE(t.sixel);
  EXPECT_FALSE(t.kitty);
  EXPECT_FALSE(t.answered);
  EXPECT_GE(took, std::chrono::milliseconds(190));
  EXPECT_LT(took, std::chrono::milliseconds(1500));
}

}  // namespace
}  // namespace graphics_test
