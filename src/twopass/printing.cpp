// F1 Print Font and F2 Print Current Char On Printer: two head passes in quadruple-density
// bit-image mode, the second 1/216 inch below the first.
#include <array>
#include <string_view>

#include "twopass/twopass_editor.h"

namespace twopass {
namespace {

using namespace std::string_view_literals;

constexpr int kBandCodes = 64;
constexpr int kBandColumns = kBandCodes * kColumns;  // 1536
static_assert(kBandColumns == 6 * 256);

// ESC "Z" with the column count of one band.
constexpr std::string_view kBandImage = "\x1b\x5a\x00\x06"sv;
// ESC "Z" for the 24 columns of one character.
constexpr std::string_view kCharImage = "\x1b\x5a\x18\x00"sv;
// A CR, then ESC "3" 36 and a line end: the next band starts 36/216 inch lower.
constexpr std::string_view kBandEnd = "\r\x1b\x33\x24\r"sv;
// ESC "3" 8 with a line feed, then the bytes 27, 3, 0.
constexpr std::string_view kCharStart = "\x1b\x33\x08\n\x1b\x03\x00"sv;

}  // namespace

void TwoPassEditor::printFont() {
  pc::Printer& printer = machine().printer;
  std::array<char, kBandColumns> columns{};
  const auto sendPass = [&](int band, int first_position) {
    printer.text(kBandImage);
    std::size_t i = 0;
    for (int code = band * kBandCodes; code < (band + 1) * kBandCodes; ++code) {
      for (int j = 0; j < kColumns; ++j) {
        columns[i++] = static_cast<char>(font_.at(code, first_position + j) & 0xFF);
      }
    }
    printer.sendBytes({columns.data(), columns.size()});
  };
  for (int band = 0; band < kCodes / kBandCodes; ++band) {
    sendPass(band, record::kFirstPass);
    printer.sendBytes(kPassSeparator);
    sendPass(band, record::kSecondPass);
    printer.text(kBandEnd);
  }
  printer.endLine();
}

void TwoPassEditor::printCurrentCharOnPrinter() {
  pc::Printer& printer = machine().printer;
  std::array<char, kColumns> columns{};
  printer.text(kCharStart);
  for (Pass pass : {Pass::kFirst, Pass::kSecond}) {
    for (int j = 0; j < kColumns; ++j) {
      columns[static_cast<std::size_t>(j)] = static_cast<char>(passByte(matrix(), j, pass));
    }
    printer.text(kCharImage);
    // Unchanged, so that a column of value 13 gets no 10 and the image count stays true.
    printer.sendBytes({columns.data(), columns.size()});
    printer.sendBytes(kPassSeparator);
  }
  printer.endLine();
}

}  // namespace twopass
