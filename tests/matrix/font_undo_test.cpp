// Ctrl-Z and Ctrl-Y over every command that changes the font, in each of the four editors,
// typed on the in-memory PC.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_pc.h"
#include "lq/lq_editor.h"
#include "normal/normal_editor.h"
#include "sideways/sideways_editor.h"
#include "twopass/twopass_editor.h"

namespace {

using namespace pc::keys;

// The font as the history must give it back: the table byte for byte, and its values.
struct FontView {
  std::string table;
  int last_slot = 0;
  int current = 0;  // the sideways editor's code last stored
  bool operator==(const FontView&) const = default;
};

template <typename Table>
std::string bytesOf(Table& table) {
  const std::span<std::byte> b = matrix::tableBytes(table);
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// One editor: how to make it, read its font and store a character in it.
struct Rig {
  const char* name;
  std::function<std::unique_ptr<matrix::Editor>(pc::Machine&)> make;
  std::function<std::string(matrix::Editor&)> table;
  std::function<int(matrix::Editor&)> current;
  std::function<std::string(matrix::Editor&)> rescue;  // the font as a file F3 loads
  std::function<bool(matrix::Editor&)> unsaved;        // a hang-up would rescue the font
  // The keys of F6 storing the matrix as `code`; `stored`: the code is in the font already.
  std::function<void(fake::Pc&, int code, bool stored)> store;
};

template <typename E>
E& as(matrix::Editor& e) {
  return static_cast<E&>(e);
}

const std::vector<Rig>& rigs() {
  static const std::vector<Rig> all = {
      {"normal",
       [](pc::Machine& m) {
         return std::make_unique<normal::NormalEditor>(m, false, normal::PrinterKind::kFx);
       },
       [](matrix::Editor& e) { return bytesOf(as<normal::NormalEditor>(e).font()); },
       [](matrix::Editor&) { return 0; },
       [](matrix::Editor& e) { return as<normal::NormalEditor>(e).rescueBytes(); },
       [](matrix::Editor& e) { return as<normal::NormalEditor>(e).fontChanged(); },
       [](fake::Pc& pc, int code, bool stored) {
         pc.key(f(6)).line(std::to_string(code)).line("").line("N");
         if (stored) pc.line("Y");
       }},
      {"two-pass", [](pc::Machine& m) { return std::make_unique<twopass::TwoPassEditor>(m); },
       [](matrix::Editor& e) { return bytesOf(as<twopass::TwoPassEditor>(e).font()); },
       [](matrix::Editor&) { return 0; },
       [](matrix::Editor& e) { return as<twopass::TwoPassEditor>(e).rescueBytes(); },
       [](matrix::Editor& e) { return as<twopass::TwoPassEditor>(e).fontChanged(); },
       [](fake::Pc& pc, int code, bool stored) {
         pc.key(f(6)).line(std::to_string(code));
         if (stored) pc.line("Y");
       }},
      {"sideways",
       [](pc::Machine& m) { return std::make_unique<sideways::SidewaysEditor>(m, false, 4); },
       [](matrix::Editor& e) { return bytesOf(as<sideways::SidewaysEditor>(e).table()); },
       [](matrix::Editor& e) { return as<sideways::SidewaysEditor>(e).currentCode(); },
       [](matrix::Editor& e) { return as<sideways::SidewaysEditor>(e).rescueBytes(); },
       [](matrix::Editor& e) { return as<sideways::SidewaysEditor>(e).fontChanged(); },
       [](fake::Pc& pc, int code, bool) { pc.key(f(6)).line(std::to_string(code)); }},
      {"LQ",
       [](pc::Machine& m) {
         return std::make_unique<lq::LqEditor>(m, lq::FontType::kLetterQuality);
       },
       [](matrix::Editor& e) { return bytesOf(as<lq::LqEditor>(e).font()); },
       [](matrix::Editor&) { return 0; },
       [](matrix::Editor& e) { return as<lq::LqEditor>(e).rescueBytes(); },
       [](matrix::Editor& e) { return as<lq::LqEditor>(e).fontChanged(); },
       [](fake::Pc& pc, int code, bool stored) {
         pc.key(f(6)).line(std::to_string(code));
         if (stored) pc.line("Y");
         pc.line("5").line("0").line("0");
       }},
  };
  return all;
}

// Cells of a small drawing, inside the smallest matrix of the four (sideways, 5 by 15).
using Glyph = std::vector<std::pair<int, int>>;
const Glyph kOld = {{0, 0}, {1, 1}, {2, 2}};
const Glyph kLoaded = {{0, 4}, {1, 3}, {3, 0}};
const Glyph kNew = {{3, 3}, {3, 4}, {0, 2}};

// An editor on its own PC, driven by keys through the editing loop.
struct Session {
  explicit Session(const Rig& r) : rig(r), editor(r.make(pc.machine)) {
    editor->drawEditorScreen();
    editor->eraseMatrix();
  }
  void run() {
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { editor->run(); }));
  }
  void draw(const Glyph& g) {
    pc.key(f(8));
    for (auto [row, col] : g) {
      pc.key(kHome);
      for (int i = 0; i < row; ++i) pc.key(kDown);
      for (int j = 0; j < col; ++j) pc.key(kRight);
      pc.key(kInsert);
    }
  }
  // The font this test starts from: 65 and 67 stored, and a file B.FNT that holds them as
  // other drawings; the matrix shows a drawing of its own, not yet stored.
  void setUp() {
    draw(kLoaded);
    rig.store(pc, 65, false);
    rig.store(pc, 67, false);
    run();
    pc.fs.files["B.FNT"] = rig.rescue(*editor);
    draw(kOld);
    rig.store(pc, 65, true);
    draw(kNew);
    run();
  }
  FontView font() const {
    return {rig.table(*editor), editor->state().last_slot, rig.current(*editor)};
  }
  // What F4 (display or load character) shows of `code`: the matrix and row 25.
  std::pair<matrix::Snapshot, std::string> shown(int code) {
    pc.key(f(4)).line(std::to_string(code));
    run();
    return {editor->matrix().snapshot(), pc.row(25)};
  }
  void keys(std::initializer_list<pc::Key> ks) {
    for (const pc::Key& k : ks) pc.console.keys.push_back(k);
    run();
  }

  const Rig& rig;
  fake::Pc pc;
  std::unique_ptr<matrix::Editor> editor;
};

const pc::Key kUndo = pc::Key::ordinary(kCtrlZ);
const pc::Key kRedo = pc::Key::ordinary(kCtrlY);

struct Command {
  const char* what;
  int code;  // the character whose view it changes
  std::function<void(const Rig&, fake::Pc&)> keys;
};

const std::vector<Command> kCommands = {
    {"F6 of a new code", 66, [](const Rig& r, fake::Pc& pc) { r.store(pc, 66, false); }},
    {"F6 over a stored code", 65, [](const Rig& r, fake::Pc& pc) { r.store(pc, 65, true); }},
    {"F3", 65, [](const Rig&, fake::Pc& pc) { pc.key(f(3)).line("B.FNT"); }},
};

TEST(FontUndoInEveryEditor, UndoGivesTheFontBackByteForByteAndRedoTheChangedOne) {
  for (const Rig& rig : rigs()) {
    for (const Command& c : kCommands) {
      SCOPED_TRACE(std::string(rig.name) + ", " + c.what);
      // The views of the character without the command and with it, each in an editor of its
      // own.
      Session plain(rig);
      plain.setUp();
      const auto view_before = plain.shown(c.code);
      Session changed(rig);
      changed.setUp();
      c.keys(rig, changed.pc);
      changed.run();
      const auto view_after = changed.shown(c.code);
      ASSERT_NE(view_before, view_after);

      Session s(rig);
      s.setUp();
      const FontView before = s.font();
      const std::string rescue_before = rig.rescue(*s.editor);
      const matrix::Snapshot drawing = s.editor->matrix().snapshot();
      c.keys(rig, s.pc);
      s.run();
      const FontView after = s.font();
      ASSERT_NE(after, before);
      s.keys({kUndo});
      EXPECT_EQ(s.font(), before);
      EXPECT_EQ(s.pc.row(25), matrix::kFontUndone);
      EXPECT_EQ(s.editor->matrix().snapshot(), drawing);
      // The font put back was never saved: a hang-up now would rescue it.
      EXPECT_TRUE(rig.unsaved(*s.editor));
      EXPECT_EQ(rig.rescue(*s.editor), rescue_before);
      s.keys({kRedo});
      EXPECT_EQ(s.font(), after);
      EXPECT_EQ(s.pc.row(25), matrix::kFontRedone);
      s.keys({kUndo});
      EXPECT_EQ(s.shown(c.code), view_before);
      // Well under a megabyte for the whole history, whatever the editor's font.
      EXPECT_LT(s.editor->historyBytes(), 1u << 20);
    }
  }
}

TEST(FontUndoInEveryEditor, ACommandThatLeavesTheFontAsItWasIsNoStep) {
  const std::vector<std::pair<const char*, std::function<void(fake::Pc&)>>> cases = {
      {"F3 of a missing file", [](fake::Pc& pc) { pc.key(f(3)).line("NONE.FNT"); }},
      {"F3 cancelled", [](fake::Pc& pc) { pc.key(f(3)).line("\\"); }},
      {"F6 cancelled", [](fake::Pc& pc) { pc.key(f(6)).line("\\"); }},
  };
  for (const Rig& rig : rigs()) {
    for (const auto& [what, keys] : cases) {
      SCOPED_TRACE(std::string(rig.name) + ", " + what);
      Session s(rig);
      s.setUp();
      const FontView font = s.font();
      const matrix::Snapshot drawing = s.editor->matrix().snapshot();
      keys(s.pc);
      s.run();
      ASSERT_EQ(s.font(), font);
      // The undo takes back the last dot drawn, and the font stays.
      s.keys({kUndo});
      EXPECT_NE(s.editor->matrix().snapshot(), drawing);
      EXPECT_EQ(s.font(), font);
      EXPECT_NE(s.pc.row(25), matrix::kFontUndone);
    }
  }
}

TEST(FontUndoInEveryEditor, DotsAndFontChangesComeBackInTheOrderTheyWereMade) {
  for (const Rig& rig : rigs()) {
    SCOPED_TRACE(rig.name);
    Session s(rig);
    s.setUp();
    using State = std::pair<FontView, matrix::Snapshot>;
    const auto now = [&] { return State{s.font(), s.editor->matrix().snapshot()}; };
    std::vector<State> seen{now()};
    const auto step = [&](const std::function<void()>& keys) {
      keys();
      s.run();
      seen.push_back(now());
      ASSERT_NE(seen.back(), seen[seen.size() - 2]);
    };
    step([&] { rig.store(s.pc, 66, false); });
    step([&] { s.pc.key(kEnd).key(kInsert); });
    step([&] { s.pc.key(f(3)).line("B.FNT"); });
    step([&] { s.pc.key(kHome).key(kRight).key(kRight).key(kDelete); });
    step([&] { rig.store(s.pc, 65, true); });
    step([&] { rig.store(s.pc, 67, true); });
    for (std::size_t n = seen.size() - 1; n-- > 0;) {
      s.keys({kUndo});
      ASSERT_EQ(now(), seen[n]) << "undo to " << n;
    }
    for (std::size_t n = 1; n < seen.size(); ++n) {
      s.keys({kRedo});
      ASSERT_EQ(now(), seen[n]) << "redo to " << n;
    }
  }
}

TEST(FontUndoInEveryEditor, OnlyTheLastFontChangesCanBeTakenBack) {
  constexpr int kFont = matrix::UndoHistory::kFontSteps;
  for (const Rig& rig : rigs()) {
    SCOPED_TRACE(rig.name);
    Session s(rig);
    s.draw(kNew);
    s.run();
    // Each store a character of its own.
    std::vector<FontView> seen{s.font()};
    for (int n = 0; n < kFont + 4; ++n) {
      rig.store(s.pc, 70 + n, false);
      s.run();
      seen.push_back(s.font());
    }
    for (int n = 0; n <= kFont; ++n) s.pc.console.keys.push_back(kUndo);
    s.run();
    EXPECT_EQ(s.font(), seen[seen.size() - 1 - kFont]);
    for (int n = 0; n <= kFont; ++n) s.pc.console.keys.push_back(kRedo);
    s.run();
    EXPECT_EQ(s.font(), seen.back());
  }
}

}  // namespace
