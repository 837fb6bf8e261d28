/*
 * Checks the conversions between numbers and the text that is shown, written to files or read from
 * replies, largely as tables of input and expected result. Two readers of numbers behave
 * differently: numberReply takes as much of a reply as makes a number and gives 0 for letters,
 * while questionInteger returns false for them. Calls that must fail are run through errorOf,
 * which yields the error number to compare.
 */
#include "textio/forms.h"

#include <gtest/gtest.h>

#include "error_of.h"
#include "pc/error.h"
#include "textio/error_handler.h"

namespace {

using textio::numberReply;

using test_support::errorOf;

TEST(Forms, PrintFormAndNumberText) {
  struct Case {
    int value;
    const char* print_form;
    const char* number_text;
  };
  const Case cases[] = {
      {0, " 0 ", " 0"},
      {5, " 5 ", " 5"},
      {65, " 65 ", " 65"},
      {-1, "-1 ", "-1"},
      {-7, "-7 ", "-7"},
      {-32768, "-32768 ", "-32768"},
      {32767, " 32767 ", " 32767"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textio::printForm(c.value), c.print_form);
    EXPECT_EQ(textio::numberText(c.value), c.number_text);
  }
  // Two blanks show before 65: one ends the literal, the other is the sign column of a number that
  // is not negative.
  EXPECT_EQ("CHARACTER VALUE IS " + textio::printForm(65), "CHARACTER VALUE IS  65 ");
}

TEST(Forms, WriteFormRecords) {
  EXPECT_EQ(textio::writeForm(27), "27\r\n");
  EXPECT_EQ(textio::writeForm(-3), "-3\r\n");
  EXPECT_EQ(textio::writeForm(0), "0\r\n");
  EXPECT_EQ(textio::writeForm("I"), "\"I\"\r\n");
}

TEST(Forms, ByteItemRejectsValuesOutsideAByte) {
  EXPECT_EQ(textio::byteItem(13), "\r");
  // Built by length, because a plain literal would end at the zero byte and compare as empty.
  EXPECT_EQ(textio::byteItem(0), std::string(1, '\0'));
  EXPECT_EQ(errorOf([] { textio::byteItem(256); }), 5);
  EXPECT_EQ(errorOf([] { textio::byteItem(-1); }), 5);
}

TEST(NumberReply, Conversions) {
  struct Case {
    const char* reply;
    int value;
  };
  // Blanks are skipped, and reading ends at the first character that cannot continue the number.
  // Halves round away from zero, so -2.5 gives -3. A bare & means octal like &O: 101 is 64 + 1 =
  // 65.
  const Case cases[] = {
      {"65", 65},         {"6 5", 65},   {"65abc", 65}, {"abc", 0},   {"", 0},
      {"2.5", 3},         {"-2.5", -3},  {"0.4", 0},    {"&H41", 65}, {"&h41", 65},
      {"&O101", 65},      {"&101", 65},  {"1E2", 100},  {"1d2", 100}, {"+7", 7},
      {" \t-12\n", -12},  {"12,3", 12},  {"-", 0},      {".", 0},     {"32767", 32767},
      {"-32768", -32768}, {"1.5E1", 15}, {"3E", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(numberReply(c.reply), c.value) << '"' << c.reply << '"';
}

TEST(NumberReply, ValuesOutside16BitsAreError6) {
  // &HFFFF counts as 65535 and is out of range; it does not wrap to -1.
  for (const char* reply : {"32768", "-32769", "99999999999999999999", "1E999", "&HFFFF"}) {
    EXPECT_EQ(errorOf([&] { numberReply(reply); }), 6) << reply;
  }
}

TEST(QuestionAnswers, TextAndIntegerParsing) {
  std::string text;
  EXPECT_TRUE(textio::questionText("  abc ", text));
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(textio::questionText(R"( "a, b" )", text));
  EXPECT_EQ(text, "a, b");
  EXPECT_FALSE(textio::questionText("a,b", text));
  EXPECT_FALSE(textio::questionText(R"("a" b)", text));

  // Starts at -1 so that the 0 from an empty answer is seen to be stored.
  int n = -1;
  EXPECT_TRUE(textio::questionInteger("", n));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(textio::questionInteger(" 4 ", n));
  EXPECT_EQ(n, 4);
  EXPECT_FALSE(textio::questionInteger("12,3", n));
  EXPECT_FALSE(textio::questionInteger("x", n));
  EXPECT_FALSE(textio::questionInteger("4x", n));
}

TEST(Forms, ACountTakesItsNounInTheSingularForOneOnly) {
  EXPECT_EQ(textio::countText(1, "BYTE", "BYTES"), "1 BYTE");
  EXPECT_EQ(textio::countText(0, "BYTE", "BYTES"), "0 BYTES");
  EXPECT_EQ(textio::countText(2, "character", "characters"), "2 characters");
  EXPECT_EQ(textio::countText(-1, "DOT", "DOTS"), "-1 DOTS");
  EXPECT_EQ(textio::countText(1LL << 40, "byte", "bytes"), "1099511627776 bytes");
}

TEST(Forms, CutTextEndsInTheMarkAndAFileNameKeepsItsStart) {
  struct Case {
    std::string_view text;
    std::size_t room;
    const char* end_cut;
    const char* name_fitted;
  };
  // fitName cuts in the middle: of 16 columns the mark takes 3, and the other 13 are split 7 and
  // 6. For the path in 25, the last part (17) and the mark leave 5 for /tmp/; in 20 they leave
  // none, so the whole path is cut, 9 and 8. At 3 columns it keeps letters instead of the mark.
  const Case cases[] = {
      {"own_ztxt_bomb.png", 17, "own_ztxt_bomb.png", "own_ztxt_bomb.png"},
      {"own_ztxt_bomb.png", 16, "own_ztxt_bomb...", "own_ztx...mb.png"},
      // A path keeps its last part whole beside as much of its start as fits.
      {"/tmp/fuzz/crashes/own_ztxt_bomb.png", 25, "/tmp/fuzz/crashes/own_...",
       "/tmp/...own_ztxt_bomb.png"},
      {"/tmp/fuzz/crashes/own_ztxt_bomb.png", 20, "/tmp/fuzz/crashes...", "/tmp/fuzz...bomb.png"},
      {"abcdef", 3, "...", "abc"},
      {"abcdef", 4, "a...", "a..."},
      {"abcdef", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.room));
    EXPECT_EQ(textio::cutEnd(c.text, c.room), c.end_cut);
    EXPECT_EQ(textio::fitName(c.text, c.room), c.name_fitted);
    EXPECT_LE(textio::fitName(c.text, c.room).size(), c.room);
  }
}

TEST(ErrorHandler, MessagesOfEachEditor) {
  using textio::HandlerStyle;
  struct Case {
    HandlerStyle style;
    int number;
    const char* message;
  };
  // The number keeps the blanks of printForm around it. For error 53 only kSideways shows the
  // number as well as the text.
  const Case cases[] = {
      {HandlerStyle::kNormal, 53, "   FILE NOT FOUND"},
      {HandlerStyle::kNormal, 61, "   ERROR  61 "},
      {HandlerStyle::kTwoPass, 53, "   NO CHARACTERS IN FONT"},
      {HandlerStyle::kTwoPass, 5, "    ERROR 5 "},
      {HandlerStyle::kSideways, 53, "   FILE NOT FOUND   ERROR  53 "},
      {HandlerStyle::kSideways, 6, "   ERROR  6 "},
      {HandlerStyle::kLq, 53, "   NO CHARACTERS IN FONT"},
      {HandlerStyle::kLq, 61, "    ERROR 61 "},
  };
  for (const Case& c : cases) EXPECT_EQ(textio::handlerMessage(c.style, c.number), c.message);
}

}  // namespace
