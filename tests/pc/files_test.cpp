/*
 * Runs pc::Files against an in-memory fake file system, opening numbered files, moving bytes or
 * numbers through them, and then checking return values, DOS error numbers and the fake's stored
 * contents. Writing tests look at the stored file after a close or an abandoned save, while
 * reading tests plant the contents first. Byte 26 is the thread through most of this: a close
 * appends it, byte and end tests stop at it, and raw reads pass it through as data.
 */
#include "pc/files.h"

#include <gtest/gtest.h>

#include "error_of.h"
#include "fake_pc.h"
#include "pc/error.h"

namespace {

using test_support::errorOf;

struct FilesTest : ::testing::Test {
  fake::FileSystem fs;
  // Built from fs, so it has to stay declared after it: members are constructed in order.
  pc::Files files{fs};
};

TEST_F(FilesTest, WrittenFileEndsWithByte26EvenWhenEmpty) {
  files.openForWriting(1, "EMPTY");
  files.close(1);
  EXPECT_EQ(fs.files["EMPTY"], "\x1a");
  files.openForWriting(1, "ESC");
  files.write(1, "2");
  files.write(1, "7\r\n");
  files.close(1);
  EXPECT_EQ(fs.files["ESC"], "27\r\n\x1a");
}

TEST_F(FilesTest, OpeningAnOpenNumberIsError55) {
  fs.files["A"] = "x";
  files.openForReading(1, "A");
  EXPECT_EQ(errorOf([&] { files.openForWriting(1, "B"); }), 55);
  EXPECT_EQ(errorOf([&] { files.openForReading(2, "MISSING"); }), 53);
  EXPECT_FALSE(files.isOpen(2));
}

TEST_F(FilesTest, BlanksAroundANameAreNotPartOfIt) {
  files.openForWriting(1, "  FONT.FNT   ");
  files.close(1);
  EXPECT_EQ(fs.files.count("FONT.FNT"), 1u);
  files.openForReading(2, " FONT.FNT");
  EXPECT_EQ(files.byteRead(2), 26);
  files.close(2);
  fs.files["MY FONT"] = "x";  // blanks inside a name stay
  files.openForReading(1, " MY FONT ");
  EXPECT_EQ(files.byteRead(1), 'x');
  files.close(1);
  EXPECT_EQ(errorOf([&] { files.openForReading(1, "   "); }), 53);  // the fake has no ""
}

TEST_F(FilesTest, ByteReadStopsAtTheFirst26ForGood) {
  // The length of 3 is given and the literal is split because B is a hex digit, which would
  // otherwise join the escape before it.
  fs.files["F"] = std::string(
      "A\x1a"
      "B",
      3);
  files.openForReading(1, "F");
  EXPECT_FALSE(files.endTest(1));
  EXPECT_EQ(files.byteRead(1), 'A');
  // True although B still follows, and the test does not use up the 26: the next read returns it.
  EXPECT_TRUE(files.endTest(1));
  EXPECT_EQ(files.byteRead(1), 26);
  EXPECT_EQ(files.byteRead(1), 26);
  EXPECT_TRUE(files.endTest(1));
}

TEST_F(FilesTest, ByteReadPastThePhysicalEndGives26) {
  fs.files["F"] = "Z";
  files.openForReading(1, "F");
  EXPECT_EQ(files.byteRead(1), 'Z');
  EXPECT_TRUE(files.endTest(1));
  EXPECT_EQ(files.byteRead(1), 26);
  EXPECT_EQ(files.byteRead(1), 26);
}

TEST_F(FilesTest, RawBytesReadA26AsDataAndTellThePhysicalEnd) {
  fs.files["F"] = std::string("\x1a\x0d", 2);
  files.openForReading(1, "F");
  EXPECT_EQ(files.rawByte(1), 26);
  EXPECT_EQ(files.rawByte(1), 13);
  EXPECT_EQ(files.rawByte(1), std::nullopt);
}

TEST_F(FilesTest, NumberItemsAndError62) {
  fs.files["F"] = " 27 \r\n-5\r\n";
  files.openForReading(1, "F");
  EXPECT_EQ(files.readNumberItem(1), 27);
  EXPECT_EQ(files.readNumberItem(1), -5);
  EXPECT_EQ(errorOf([&] { files.readNumberItem(1); }), 62);
}

TEST_F(FilesTest, NumberItemsSeparatedByCommasAndBlanks) {
  // Blank, comma and blank between 2 and 3 count as one separator, and the empty line before 4
  // gives no item.
  fs.files["F"] = "1,2 , 3\r\n\n4";
  files.openForReading(1, "F");
  EXPECT_EQ(files.readNumberItem(1), 1);
  EXPECT_EQ(files.readNumberItem(1), 2);
  EXPECT_EQ(files.readNumberItem(1), 3);
  EXPECT_EQ(files.readNumberItem(1), 4);
}

TEST_F(FilesTest, FailedSaveLeavesTheEarlierFileAndNothingOpen) {
  fs.files["FONT"] = "old";
  files.openForWriting(1, "FONT");
  fs.disk_free = 3;
  EXPECT_EQ(errorOf([&] { files.write(1, "newer"); }), 61);
  files.abandonAll();
  EXPECT_EQ(fs.files["FONT"], "old");
  EXPECT_FALSE(files.isOpen(1));
  // The full disk also fails the close's byte 26; the file number is free afterwards.
  fs.disk_free = 2;
  files.openForWriting(1, "FONT");
  // These two bytes use up the free space of 2 exactly, so the write succeeds and the failure
  // waits for the close.
  files.write(1, "ab");
  EXPECT_EQ(errorOf([&] { files.close(1); }), 61);
  EXPECT_FALSE(files.isOpen(1));
  EXPECT_EQ(fs.files["FONT"], "old");
}

}  // namespace
