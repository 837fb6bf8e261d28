// F1 Print Font and F2 Test Char On Printer: double-density bit images of the columns.
#include <array>
#include <string_view>

#include "sideways/sideways_editor.h"

namespace sideways {
namespace {

constexpr int kCodesPerBand = 32;
constexpr int kBands = kCodes / kCodesPerBand;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBitImage = 'L';  // ESC L: double-density bit image

}  // namespace

// Sends the matrix as it stands on screen, packed column by column, without looking at table_. The
// array starts zeroed and only 4 + columns bytes of it are sent.
void SidewaysEditor::testCharOnPrinter() {
  std::array<char, 4 + kMaxColumns> image{};
  const auto columns = static_cast<std::size_t>(type_.columns());
  image[0] = static_cast<char>(kEscape);
  image[1] = static_cast<char>(kBitImage);
  image[2] = static_cast<char>(type_.columns());
  image[3] = 0;
  for (std::size_t j = 0; j < columns; ++j) {
    image[4 + j] = static_cast<char>(packColumn(static_cast<int>(j)));
  }
  pc::Printer& printer = machine().printer;
  // The length is given explicitly because blank columns and the high count byte are zeros, which
  // would end a C string early.
  printer.text(std::string_view(image.data(), 4 + columns));
  printer.endLine();
}

void SidewaysEditor::printFont() {
  clearPromptLine();
  dialog().say("PRINTING...");
  pc::Printer& printer = machine().printer;
  const char prefix[] = {static_cast<char>(kEscape), static_cast<char>(kBitImage)};
  // The byte count goes out low byte first: 11 columns would give 32 * 11 = 352, sent as 96 and
  // then 1.
  const int count = kCodesPerBand * type_.columns();
  int code = 0;
  for (int band = 0; band < kBands; ++band) {
    printer.text(std::string_view(prefix, sizeof prefix));
    printer.sendByte(count % 256);
    printer.sendByte(count / 256);
    // code is not reset between bands, so band 1 starts at code 32 and the last band ends at 255.
    for (int k = 0; k < kCodesPerBand; ++k, ++code) {
      for (int j = 0; j < type_.columns(); ++j) printer.sendByte(table_.at(code, j));
    }
    printer.endLine();
  }
  printer.endLine();
  printer.endLine();
  clearPromptLine();
}

}  // namespace sideways
