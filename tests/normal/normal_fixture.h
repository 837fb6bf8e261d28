#pragma once
// A fake PC with the normal editor on its drawn screen, driven by typed dialogues through the
// editing loop, so that failures reach the error handler as they do for the user.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "fake_pc.h"
#include "normal/normal_editor.h"

namespace normal_test {

using normal::PrinterKind;
using Bytes = std::vector<int>;
using Columns = std::array<int, 11>;

inline constexpr PrinterKind kFx = PrinterKind::kFx;
inline constexpr PrinterKind kPro = PrinterKind::kProprinter;

// Joins byte groups, so that expectations read like the printer commands they list.
inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
inline Bytes toBytes(const std::string& s) {
  Bytes b;
  for (char c : s) b.push_back(static_cast<unsigned char>(c));
  return b;
}
inline std::string toString(const Bytes& b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}
inline Bytes columnBytes(const Columns& c) {
  return Bytes(c.begin(), c.end());
}

struct NormalTest : ::testing::Test {
  // A fresh PC and editor, for each case of a table.
  void reset(PrinterKind kind = kFx) {
    editor_.reset();
    pc_ = std::make_unique<fake::Pc>();
    editor_ = std::make_unique<normal::NormalEditor>(pc_->machine, false, kind);
    editor_->drawEditorScreen();
    editor_->eraseMatrix();
  }
  fake::Pc& pc() { return *pc_; }
  normal::NormalEditor& editor() { return *editor_; }

  // Types a command key and its replies.
  fake::Pc& command(std::uint8_t code, std::initializer_list<std::string_view> replies = {}) {
    pc().key(code);
    for (std::string_view r : replies) pc().line(r);
    return pc();
  }
  // The editing loop until the typed keys run out.
  void run() {
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { editor().run(); }));
  }
  // A record put straight into the font table, as a store or a load leaves it.
  void addChar(int code, int attribute, const Columns& columns = {}) {
    auto& state = editor().state();
    ++state.last_slot;
    auto& r = editor().font().record(state.last_slot);
    const Bytes head = {27, 38, 0, code, code, attribute};
    for (std::size_t p = 0; p < head.size(); ++p) r[p] = static_cast<std::int16_t>(head[p]);
    for (std::size_t j = 0; j < columns.size(); ++j) {
      r[6 + j] = static_cast<std::int16_t>(columns[j]);
    }
  }
  // Positions 0 to 16 of a slot.
  Bytes record(int slot) {
    const auto& r = editor().font().record(slot);
    return Bytes(r.begin(), r.begin() + 17);
  }
  Bytes codes() {
    Bytes c;
    for (int s = 0; s <= editor().state().last_slot; ++s) c.push_back(editor().font().at(s, 3));
    return c;
  }
  // Sets the matrix cells whose column bytes are `columns` (row 0 in bit 7).
  void drawMatrix(const Columns& columns) {
    for (int j = 0; j < 11; ++j) {
      for (int i = 0; i < 8; ++i) editor().matrix().set(i, j, (columns[j] >> (7 - i)) & 1);
    }
  }
  Bytes printed() { return toBytes(pc().printer_device.bytes); }
  Bytes file(const std::string& name) { return toBytes(pc().fs.files.at(name)); }
  std::string prompt() { return pc().row(25); }

 private:
  std::unique_ptr<fake::Pc> pc_ = std::make_unique<fake::Pc>();
  std::unique_ptr<normal::NormalEditor> editor_;

 protected:
  void SetUp() override { reset(); }
};

// Columns with a distinct byte in each position, 13 and 26 among them.
inline constexpr Columns kMixedColumns = {128, 13, 26, 255, 1, 0, 64, 10, 27, 38, 3};

}  // namespace normal_test
