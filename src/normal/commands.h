#pragma once
// The normal editor's command keys, grouped by what they move: characters between the matrix
// and the font, the font to the printer or a file, and printed samples.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "font/download_output.h"
#include "normal/font_codec.h"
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
// counted character commands unchanged.
using font::DownloadOutput;

// A slot of the font table as the font file's codec sees it, and back.
codec::Character characterAt(const font::FontStorage& table, int slot);
void putCharacter(font::FontStorage& table, int slot, const codec::Character& c);
// The occupied slots in table order.
std::vector<codec::Character> fontCharacters(NormalEditor& editor);
using codec::proprinterCode;

// The download questions of each printer kind, asked on the prompt line. With a sink, each
// chosen setting goes to it as soon as its question is answered.
codec::FxSettings askFxSettings(NormalEditor& editor, DownloadOutput* sink);
codec::ProprinterSettings askProprinterSettings(NormalEditor& editor, DownloadOutput* sink);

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
