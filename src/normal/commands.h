#pragma once
// The normal editor's command keys, grouped by what they move: characters between the matrix
// and the font, the font to the printer or a file, and printed samples.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "font/download_output.h"
#include "normal/normal_editor.h"

namespace normal {

// A printer command of at most 24 bytes, built without allocating.
class CommandBytes {
 public:
  void push(int value) { data_.at(size_++) = static_cast<char>(value & 0xFF); }
  std::string_view view() const { return {data_.data(), size_}; }

 private:
  std::array<char, 24> data_{};
  std::size_t size_ = 0;
};

// Where the download stream goes. The printer takes the settings on its text channel and the
// counted character commands unchanged; a file takes every byte unchanged.
using font::DownloadOutput;

// The FX define command of a record: positions 0 to width + 5.
CommandBytes fxCommand(const font::FontStorage& table, int slot);
// The Proprinter define command of a record: 19 bytes.
CommandBytes proCommand(const font::FontStorage& table, int slot);
// Proprinter codes are 33 to 126; the other records are left out of its stream.
inline bool proprinterCode(int code) {
  return code >= 33 && code <= 126;
}

// The download questions, their settings and the character commands of the sorted font.
void downloadFont(NormalEditor& editor, DownloadOutput& out);

void saveCharacterToFont(NormalEditor& editor);       // F6
void displayCharacterFromFont(NormalEditor& editor);  // F4
void downloadFontToPrinter(NormalEditor& editor);     // F1
void saveFontToDisk(NormalEditor& editor);            // F5
void loadFontFromDisk(NormalEditor& editor);          // F3
void printCurrentChar(NormalEditor& editor);          // F2
void printCurrentCharGraphics(NormalEditor& editor);  // Shift+F2
void printFont(NormalEditor& editor);                 // Shift+F1
void printFontGraphics(NormalEditor& editor);         // Shift+F4

}  // namespace normal
