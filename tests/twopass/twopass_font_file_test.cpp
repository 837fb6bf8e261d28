#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "twopass_fixture.h"

namespace twopass_test {
namespace {

using namespace pc::keys;

constexpr std::size_t kDataBytes = 12288;

std::string withEnd(std::string data) {
  return data + '\x1a';
}

// Data bytes 1-251 in turn, so neighbouring positions differ and some bytes are 13 and 26.
std::string countingData(std::size_t size) {
  std::string data;
  for (std::size_t p = 0; p < size; ++p) data.push_back(static_cast<char>(p % 251 + 1));
  return data;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    all.push_back(text.substr(start, end - start));
  }
  all.push_back(text.substr(start));  // what follows the last line end
  return all;
}

const std::string kZeroLine = "     DB  0,0,0,0,0,0,0,0,0,0,0,0";

TEST_F(TwoPassTest, SaveFontRightAfterStartUpWritesZerosAndTheEndByte) {
  pc().key(f(5)).line("EMPTY.TPF");
  runProgram();
  EXPECT_EQ(pc().fs.files["EMPTY.TPF"], withEnd(std::string(kDataBytes, '\0')));
  EXPECT_EQ(prompt(), "");
}

TEST_F(TwoPassTest, CharacterStoredUnderCode65LandsAtItsOffsets) {
  // Row 0 of column 0 (first pass, offset 3120), row 1 of column 0 (second pass, 3144),
  // row 15 of column 23 (second pass, 3167).
  pc().key(kInsert).key(kDown).key(kInsert).key(kEnd).key(kInsert);
  pc().key(f(6)).line("65").key(f(5)).line("A:CODE65.TPF");
  runProgram();
  std::string expected(kDataBytes, '\0');
  expected[3120] = static_cast<char>(128);
  expected[3144] = static_cast<char>(128);
  expected[3167] = 1;
  EXPECT_EQ(pc().fs.files["A:CODE65.TPF"], withEnd(expected));
}

// A table whose slots all hold something, and whose code fields say "never stored".
void fillUnstored(twopass::TwoPassEditor& e) {
  for (int code = 0; code < 256; ++code) {
    e.font().at(code, twopass::record::kCode) = static_cast<std::int16_t>(code == 0 ? 1 : 0);
    for (int p = 0; p < 48; ++p) e.font().at(code, twopass::record::kFirstPass + p) = 0xEE;
  }
}

// Loads of files of each length; a short file stops after the records it holds.
TEST_F(TwoPassTest, LoadReadsRecordsByPositionUntilThePhysicalEnd) {
  struct Case {
    std::size_t size;
    bool end_byte;
    int last_slot;
    bool read_error;
  };
  const std::vector<Case> cases = {
      {0, false, 0, true},
      {100, false, 2, true},
      {48, false, 1, true},
      {12287, false, 255, true},
      {12288, false, 255, false},
      {12288, true, 255, false},
      // A short file's last byte 26 is its end mark, not data; one byte short of the full size,
      // the 26 is the last data byte.
      {0, true, 0, true},
      {100, true, 2, true},
      {12286, true, 255, true},
      {12287, true, 255, false},
  };
  for (const Case& c : cases) {
    reset();
    fillUnstored(editor());
    editor().state().last_slot = 17;
    editor().matrix().set(3, 3, true);
    const std::string file = c.end_byte ? withEnd(countingData(c.size)) : countingData(c.size);
    pc().fs.files["FONT.TPF"] = file;
    // What the file holds as data: all of it up to the full size, less a short file's end mark.
    const std::string data =
        file.size() >= kDataBytes ? file.substr(0, kDataBytes) : countingData(c.size);
    pc().key(f(3)).line("FONT.TPF");
    run();
    const std::string trace = std::to_string(c.size);
    EXPECT_EQ(prompt(), c.read_error
                            ? "TWO PASS FORMAT.....FILE NAME TO LOAD?FONT.TPF    FONT FILE "
                              "READ ERROR  5"
                            : "")
        << trace;
    EXPECT_EQ(editor().state().last_slot, c.last_slot) << trace;
    // Every slot up to the one the file ended in is stored and holds the file's bytes, then
    // what it held before; later slots are as they were.
    const int touched = c.read_error ? c.last_slot : 255;
    for (int code = 0; code < 256; ++code) {
      const std::size_t from = static_cast<std::size_t>(code) * 48;
      std::string expected(48, static_cast<char>(0xEE));
      if (from < data.size())
        expected.replace(0, std::min<std::size_t>(48, data.size() - from), data.substr(from, 48));
      ASSERT_EQ(slotBytes(code), expected) << trace << " code " << code;
      ASSERT_EQ(slotCodeSet(code), code <= touched) << trace << " code " << code;
    }
    // The file was closed: it can be loaded again at once. The matrix was left alone.
    EXPECT_TRUE(editor().matrix().on(3, 3)) << trace;
    EXPECT_FALSE(pc().files.isOpen(1)) << trace;
  }
}

// A file of the full data size holds nothing but data, a last byte 26 included.
TEST_F(TwoPassTest, AFullSizeFileEndingIn26LoadsThatByteAsData) {
  std::string data = countingData(kDataBytes);
  data.back() = '\x1a';
  pc().fs.files["FULL.TPF"] = data;
  pc().key(f(3)).line("FULL.TPF");
  run();
  EXPECT_EQ(prompt(), "");
  EXPECT_EQ(editor().state().last_slot, 255);
  EXPECT_EQ(slotBytes(255), data.substr(kDataBytes - 48));
}

TEST_F(TwoPassTest, SaveAndLoadBringBackEverySlotWithBytes13And26) {
  for (int code = 0; code < 256; ++code) {
    Columns first = patternColumns(code);
    Columns second = patternColumns(code + 100);
    first[code % 24] = 13;
    second[(code + 5) % 24] = 26;
    if (code % 3 == 0) putChar(code, first, second);
  }
  std::vector<std::string> saved;
  for (int code = 0; code < 256; ++code) saved.push_back(slotBytes(code));
  pc().key(f(5)).line("ROUND.TPF");
  run();
  ASSERT_EQ(pc().fs.files["ROUND.TPF"].size(), kDataBytes + 1);
  // Change stored characters, then load: every slot is back, now marked stored.
  editor().matrix().set(0, 5, true);
  pc().key(f(6)).line("0").line("Y").key(f(6)).line("1").key(f(3)).line("ROUND.TPF");
  run();
  EXPECT_EQ(prompt(), "");
  for (int code = 0; code < 256; ++code) {
    ASSERT_EQ(slotBytes(code), saved[static_cast<std::size_t>(code)]) << code;
    ASSERT_TRUE(slotCodeSet(code)) << code;
  }
  EXPECT_EQ(editor().state().last_slot, 255);
}

TEST_F(TwoPassTest, LoadingMissingFilesTwiceReportsBothAndChangesNothing) {
  editor().state().last_slot = 3;
  for (int attempt = 0; attempt < 2; ++attempt) {
    pc().key(f(3)).line("NONE.TPF");
    run();
    EXPECT_EQ(prompt(), "TWO PASS FORMAT.....FILE NAME TO LOAD?NONE.TPF   NO CHARACTERS IN FONT")
        << attempt;
  }
  EXPECT_EQ(editor().state().last_slot, 3);
  EXPECT_FALSE(slotCodeSet(1));
  // The editing loop goes on: the next command works.
  pc().key(f(5)).line("AFTER.TPF");
  run();
  EXPECT_EQ(pc().fs.files.count("AFTER.TPF"), 1u);
}

TEST_F(TwoPassTest, FileQuestionsCancelAndRefuseAnEmptyReply) {
  struct Case {
    std::uint8_t command;
    std::string question;
  };
  const std::vector<Case> cases = {
      {f(5), "TWO PASS FORMAT.....FILE NAME FOR SAVE?"},
      {f(3), "TWO PASS FORMAT.....FILE NAME TO LOAD?"},
      {shiftF(6), "ASM FORMAT.....FILE NAME FOR SAVE?"},
  };
  for (const Case& c : cases) {
    reset();
    pc().fs.files["\\X"] = "";
    pc().key(c.command).line("\\X");
    run();
    EXPECT_EQ(prompt(), "") << c.question;
    EXPECT_EQ(pc().fs.files.size(), 1u) << c.question;
    EXPECT_EQ(editor().state().last_slot, 255) << c.question;
    pc().key(c.command).line("");
    run();
    EXPECT_EQ(prompt(), c.question + "    ERROR 5") << c.question;
  }
}

TEST_F(TwoPassTest, DiskErrorsAbandonTheSaveAndKeepTheEarlierFile) {
  struct Case {
    std::uint8_t command;
    std::optional<std::size_t> disk_free;
    std::optional<int> fail_open_with;
    std::string message;
  };
  const std::vector<Case> cases = {
      {f(5), 1000, {}, "    ERROR 61"},    {shiftF(6), 1000, {}, "    ERROR 61"},
      {f(5), {}, 64, "    ERROR 64"},      {f(5), {}, 70, "    ERROR 70"},
      {shiftF(6), {}, 64, "    ERROR 64"},
  };
  for (const Case& c : cases) {
    reset();
    pc().fs.files["OLD.TPF"] = "old";
    pc().fs.disk_free = c.disk_free;
    pc().fs.fail_open_with = c.fail_open_with;
    pc().key(c.command).line("OLD.TPF");
    run();
    EXPECT_TRUE(prompt().ends_with("OLD.TPF" + c.message)) << prompt();
    EXPECT_EQ(pc().fs.files["OLD.TPF"], "old");
    // Nothing was left open: the same command succeeds once the disk is fine.
    pc().fs.disk_free.reset();
    pc().fs.fail_open_with.reset();
    pc().key(c.command).line("OLD.TPF");
    run();
    EXPECT_EQ(prompt(), "");
    EXPECT_GT(pc().fs.files["OLD.TPF"].size(), 12288u);
  }
}

TEST_F(TwoPassTest, AsmExportRightAfterStartUpHas1024LinesOfZeros) {
  pc().key(shiftF(6)).line("FONT.ASM");
  runProgram();
  const std::string& file = pc().fs.files["FONT.ASM"];
  EXPECT_EQ(file.size(), 34816u + 1);
  const auto all = lines(file);
  ASSERT_EQ(all.size(), 1025u);
  for (std::size_t i = 0; i < 1024; ++i) ASSERT_EQ(all[i], kZeroLine) << i;
  EXPECT_EQ(all[1024], "\x1a");
}

TEST_F(TwoPassTest, AsmExportWritesTheRecordsInFileOrder) {
  editor().matrix().set(0, 0, true);
  pc().key(f(6)).line("1");
  run();
  editor().handleKey(f(8));
  editor().matrix().set(15, 23, true);
  editor().matrix().set(14, 11, true);
  pc().key(f(6)).line("2");
  run();
  Columns first = patternColumns(3);
  first[4] = 255;
  putChar(3, first, patternColumns(4));
  pc().key(shiftF(6)).line("FONT.ASM");
  run();
  const auto all = lines(pc().fs.files["FONT.ASM"]);
  ASSERT_EQ(all.size(), 1025u);
  EXPECT_EQ(all[4], "     DB  128,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(all[5], kZeroLine);
  EXPECT_EQ(all[6], kZeroLine);
  EXPECT_EQ(all[7], kZeroLine);
  EXPECT_EQ(all[8], "     DB  0,0,0,0,0,0,0,0,0,0,0,1");
  EXPECT_EQ(all[9], kZeroLine);
  EXPECT_EQ(all[10], kZeroLine);
  EXPECT_EQ(all[11], "     DB  0,0,0,0,0,0,0,0,0,0,0,1");
  // Code 3: its 48 values in the font file's order, twelve a line.
  std::ostringstream want;
  for (int line = 0; line < 4; ++line) {
    want << "     DB  ";
    for (int i = 0; i < 12; ++i) {
      const int p = line * 12 + i;
      want << (i ? "," : "") << (p < 24 ? first[p] : patternColumns(4)[p - 24]);
    }
    want << "\r\n";
  }
  EXPECT_EQ(all[12] + "\r\n" + all[13] + "\r\n" + all[14] + "\r\n" + all[15] + "\r\n", want.str());
  EXPECT_EQ(prompt(), "");
}

TEST_F(TwoPassTest, AsmExportAfterAShortLoadWritesTheCodesLoaded) {
  struct Case {
    std::size_t size;
    std::size_t lines;
  };
  for (const Case& c : {Case{0, 4}, Case{100, 12}, Case{12288, 1024}}) {
    reset();
    pc().fs.files["SHORT.TPF"] = std::string(c.size, '\0');
    pc().key(f(3)).line("SHORT.TPF").key(shiftF(6)).line("SHORT.ASM");
    run();
    const auto all = lines(pc().fs.files["SHORT.ASM"]);
    EXPECT_EQ(all.size(), c.lines + 1) << c.size;
    EXPECT_EQ(all.back(), "\x1a") << c.size;
  }
}

}  // namespace
}  // namespace twopass_test
