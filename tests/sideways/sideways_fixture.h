#pragma once
// A fake PC with the sideways editor, driven either through its whole start-up dialogue or
// constructed directly so that a test can look at its font table.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_pc.h"
#include "sideways/sideways_editor.h"

namespace sideways_test {

struct SidewaysTest : ::testing::Test {
  // A fresh PC for each case of a table.
  void reset() { pc_ = std::make_unique<fake::Pc>(); }
  fake::Pc& pc() { return *pc_; }

  // Answers the display question and the font-type menu.
  fake::Pc& startUp(int font_type, bool graphics = false) {
    return pc().line(graphics ? "Y" : "N").line(std::to_string(font_type));
  }
  // Runs the whole program until the typed keys run out.
  void run() {
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { sideways::runEditor(pc().machine); }));
  }
  // An editor on a drawn screen with an empty matrix, as after start-up.
  std::unique_ptr<sideways::SidewaysEditor> editor(int font_type, bool graphics = false) {
    auto e = std::make_unique<sideways::SidewaysEditor>(pc().machine, graphics, font_type);
    e->drawEditorScreen();
    e->eraseMatrix();
    return e;
  }
  // Runs one command key with the dialogue keys queued so far; all of them must be used.
  void command(sideways::SidewaysEditor& e, std::uint8_t code) {
    e.handleKey(code);
    EXPECT_TRUE(pc().console.keys.empty()) << "keys left over";
  }
  // `width` cells of a screen row from the matrix's column 49, code 250 shown as ".".
  std::string cells(int row, int width) {
    std::string text = pc().row(row);
    text.resize(80, ' ');
    return text.substr(48, static_cast<std::size_t>(width));
  }
  static void fill(sideways::SidewaysEditor& e, std::int16_t value) {
    for (int c = 0; c < sideways::kCodes; ++c) {
      for (int j = 0; j < sideways::kMaxColumns; ++j) e.table().at(c, j) = value;
    }
  }

 private:
  std::unique_ptr<fake::Pc> pc_ = std::make_unique<fake::Pc>();
};

}  // namespace sideways_test
