#pragma once
// An LQ editor on the fake PC, with the dialogues the tests type most.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "fake_pc.h"
#include "lq/lq_editor.h"

namespace lqtest {

using lq::FontType;
using namespace pc::keys;

inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// A define command: ESC "&" 0 n n a0 a1 a2 and 3 w column bytes (zero where none are given).
inline std::string defineCommand(int code, int left, int width, int right,
                                 const std::vector<int>& columns = {}) {
  std::string s = bytes({27, 38, 0, code, code, left, width, right});
  for (int k = 0; k < 3 * width; ++k) {
    s.push_back(static_cast<char>(k < int(columns.size()) ? columns[k] : 0));
  }
  return s;
}

// Typed as one keystroke where a dialogue waits for any key.
inline const std::string kAnyKey = "<any key>";

// A fake PC with an editor past its start-up: the screen drawn and the matrix empty.
struct Session {
  fake::Pc pc;
  std::unique_ptr<lq::LqEditor> editor;

  explicit Session(FontType type) : editor(std::make_unique<lq::LqEditor>(pc.machine, type)) {
    editor->drawEditorScreen();
    editor->eraseMatrix();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reply lines, or kAnyKey for a single keystroke.
  Session& replies(const std::vector<std::string>& lines) {
    for (const auto& l : lines) {
      if (l == kAnyKey) {
        pc.type("k");
      } else {
        pc.line(l);
      }
    }
    return *this;
  }
  // The editing loop over the queued keys; false when it ended before they ran out.
  bool run() {
    return fake::runUntilKeysRunOut([&] { editor->run(); });
  }
  void dot(int row, int col) { editor->matrix().set(row, col, true); }
  // F6 with a code and the spacing replies of the type's questions.
  Session& store(const std::string& code, const std::vector<std::string>& spacing) {
    pc.key(f(6)).line(code);
    return replies(spacing);
  }
  // A record put straight into the next slot; `columns` are its triplets' bytes.
  void addRecord(int code, int left, int width, int right, const std::vector<int>& columns = {}) {
    auto& st = editor->state();
    const int slot = ++st.last_slot;
    auto& r = editor->font().record(slot);
    const int head[] = {27, 38, 0, code, code, left, width, right};
    for (int k = 0; k < 8; ++k) r.at(k) = static_cast<std::int16_t>(head[k]);
    for (int k = 0; k < 3 * width; ++k) {
      r.at(8 + k) = static_cast<std::int16_t>(k < int(columns.size()) ? columns[k] : 0);
    }
  }
  // Positions 0 to 7 + 3 w of a slot as bytes.
  std::string recordOf(int slot) const {
    const auto& f = editor->font();
    std::string s;
    for (int k = 0; k < lq::recordLength(f.at(slot, lq::record::kWidth)); ++k) {
      s.push_back(static_cast<char>(f.at(slot, k)));
    }
    return s;
  }
  int lastSlot() const { return editor->state().last_slot; }
  std::string prompt() const { return pc.row(25); }
};

}  // namespace lqtest
