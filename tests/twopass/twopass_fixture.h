#pragma once
// A fake PC with the two-pass editor, driven through its whole run from start-up, or built
// directly so that a test can fill its font table and read it back.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "fake_pc.h"
#include "twopass/twopass_editor.h"

namespace twopass_test {

using Columns = std::array<int, twopass::kColumns>;

struct TwoPassTest : ::testing::Test {
  // A fresh PC and editor for each case of a table.
  void reset() {
    editor_.reset();
    pc_ = std::make_unique<fake::Pc>();
    editor_ = std::make_unique<twopass::TwoPassEditor>(pc_->machine);
    editor_->drawEditorScreen();
    editor_->eraseMatrix();
  }
  fake::Pc& pc() { return *pc_; }
  twopass::TwoPassEditor& editor() { return *editor_; }

  // The editing loop until the typed keys run out.
  void run() {
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { editor().run(); }));
  }
  // The whole program from its start-up until the typed keys run out.
  void runProgram() {
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { twopass::runEditor(pc().machine); }));
  }

  // Puts a character straight into slot `code`, as a store or a load leaves it.
  void putChar(int code, const Columns& first, const Columns& second) {
    auto& f = editor().font();
    f.at(code, twopass::record::kCode) = static_cast<std::int16_t>(code);
    for (int j = 0; j < twopass::kColumns; ++j) {
      f.at(code, twopass::record::kFirstPass + j) = static_cast<std::int16_t>(first[j]);
      f.at(code, twopass::record::kSecondPass + j) = static_cast<std::int16_t>(second[j]);
    }
  }
  // The 48 column bytes of a slot, first pass then second pass, as a file holds them.
  std::string slotBytes(int code) {
    std::string bytes;
    for (int p = 0; p < 2 * twopass::kColumns; ++p) {
      bytes.push_back(static_cast<char>(editor().font().at(code, twopass::record::kFirstPass + p)));
    }
    return bytes;
  }
  bool slotCodeSet(int code) { return editor().font().at(code, twopass::record::kCode) == code; }

  // `width` cells of a screen row from the matrix's column 49, code 250 shown as ".".
  std::string cells(int row, int width = twopass::kColumns) {
    std::string text = pc().row(row);
    text.resize(80, ' ');
    return text.substr(48, static_cast<std::size_t>(width));
  }
  // The matrix as 16 strings of "*" and ".", for comparing whole characters.
  std::array<std::string, twopass::kRows> cellsOfMatrix() {
    std::array<std::string, twopass::kRows> rows;
    for (int i = 0; i < twopass::kRows; ++i) {
      for (int j = 0; j < twopass::kColumns; ++j) rows[i] += editor().matrix().on(i, j) ? '*' : '.';
    }
    return rows;
  }
  std::string prompt() { return pc().row(25); }
  const std::string& printed() { return pc().printer_device.bytes; }

 private:
  std::unique_ptr<fake::Pc> pc_;
  std::unique_ptr<twopass::TwoPassEditor> editor_;

 protected:
  void SetUp() override { reset(); }
};

// A character that uses every row and column differently: column j has the bytes below.
inline Columns patternColumns(int seed) {
  Columns c{};
  for (int j = 0; j < twopass::kColumns; ++j) c[j] = (seed + 37 * j) % 256;
  return c;
}

}  // namespace twopass_test
