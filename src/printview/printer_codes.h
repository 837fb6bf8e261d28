#pragma once
// Byte values of the printer commands printview reads.
#include <cstdint>

namespace printview::codes {

inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kVerticalTab = 11;
inline constexpr std::uint8_t kFormFeed = 12;
inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kShiftOut = 14;        // double width to the end of the line
inline constexpr std::uint8_t kShiftIn = 15;         // condensed
inline constexpr std::uint8_t kDeviceControl2 = 18;  // condensed off (Proprinter: 10 cpi)
inline constexpr std::uint8_t kDeviceControl4 = 20;  // SO's double width off
inline constexpr std::uint8_t kCancel = 24;
inline constexpr std::uint8_t kEndOfFile = 26;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kDelete = 127;

inline constexpr std::uint8_t kDefineCharacters = '&';  // FX and LQ: ESC & 0 n m ...
inline constexpr std::uint8_t kSelectSet = '%';         // ESC % n 0: ROM or download set
inline constexpr std::uint8_t kCopyRom = ':';           // FX and LQ: ESC : 0 0 0
inline constexpr std::uint8_t kHighCodesOn = '6';       // FX: codes 128-159 printable
inline constexpr std::uint8_t kHighCodesOff = '7';
inline constexpr std::uint8_t kLowCodes = 'I';  // FX: ESC I n; Proprinter: print mode
inline constexpr std::uint8_t kDownload = '=';  // Proprinter: ESC = n1 n2 ...
inline constexpr std::uint8_t kImage60 = 'K';
inline constexpr std::uint8_t kImage120 = 'L';
inline constexpr std::uint8_t kImage120Fast = 'Y';
inline constexpr std::uint8_t kImage240 = 'Z';
inline constexpr std::uint8_t kImageMode = '*';   // ESC * m n1 n2
inline constexpr std::uint8_t kSpacing216 = '3';  // ESC 3 n (LQ: n/180 inch)
inline constexpr std::uint8_t kSpacingEighth = '0';
inline constexpr std::uint8_t kSpacing7of72 = '1';
inline constexpr std::uint8_t kSpacingSixth = '2';
inline constexpr std::uint8_t kSpacing72 = 'A';          // ESC A n
inline constexpr std::uint8_t kFeedNow = 'J';            // ESC J n
inline constexpr std::uint8_t kAbsolutePosition = '$';   // ESC $ n1 n2, 1/60 inch
inline constexpr std::uint8_t kRelativePosition = '\\';  // FX, LQ: ESC \ n1 n2
inline constexpr std::uint8_t kReset = '@';
inline constexpr std::uint8_t kFormLength = 'C';      // ESC C n lines, ESC C 0 n inches
inline constexpr std::uint8_t kTopOfForm = '4';       // Proprinter: top of form here
inline constexpr std::uint8_t kQuality = 'x';         // LQ: ESC x 0 draft, 1 letter quality
inline constexpr std::uint8_t kProportional = 'p';    // ESC p n
inline constexpr std::uint8_t kSetLeftMargin = 'l';   // FX, LQ: ESC l n
inline constexpr std::uint8_t kSetRightMargin = 'Q';  // FX, LQ: ESC Q n
inline constexpr std::uint8_t kMargins = 'X';         // Proprinter: ESC X left right
inline constexpr std::uint8_t kHorizontalTabs = 'D';  // ESC D n1 n2 ... 0
inline constexpr std::uint8_t kVerticalTabs = 'B';    // ESC B n1 n2 ... 0
inline constexpr std::uint8_t kChannelTabs = 'b';     // Epson: ESC b c n1 n2 ... 0
inline constexpr std::uint8_t kSelectChannel = '/';   // Epson: ESC / c
inline constexpr std::uint8_t kReverseFeed = 'j';     // FX: ESC j n, n/216 inch back

// Print modes.
inline constexpr std::uint8_t kMasterSelect = '!';     // Epson: ESC ! n
inline constexpr std::uint8_t kDoubleWidth = 'W';      // ESC W n
inline constexpr std::uint8_t kEliteOn = 'M';          // Epson: ESC M; Proprinter: ESC :
inline constexpr std::uint8_t kEliteOff = 'P';         // Epson: ESC P
inline constexpr std::uint8_t kProprinterElite = ':';  // Proprinter: 12 characters an inch
inline constexpr std::uint8_t kEmphasizedOn = 'E';
inline constexpr std::uint8_t kEmphasizedOff = 'F';
inline constexpr std::uint8_t kDoubleStrikeOn = 'G';
inline constexpr std::uint8_t kDoubleStrikeOff = 'H';
inline constexpr std::uint8_t kItalicOn = '4';  // Epson
inline constexpr std::uint8_t kItalicOff = '5';
inline constexpr std::uint8_t kUnderline = '-';  // ESC - n
inline constexpr std::uint8_t kOverscore = '_';  // Proprinter: ESC _ n
inline constexpr std::uint8_t kScript = 'S';     // ESC S 0 superscript, 1 subscript
inline constexpr std::uint8_t kScriptOff = 'T';
inline constexpr std::uint8_t kCharacterSpace = ' ';  // Epson: ESC SP n
inline constexpr std::uint8_t kDoubleHeight = 'w';    // LQ: ESC w n
inline constexpr std::uint8_t kCountry = 'R';         // Epson: ESC R n
inline constexpr std::uint8_t kCodeTable = 't';       // Epson: ESC t 0 italic, 1 graphics
inline constexpr std::uint8_t kSet2 = '6';            // Proprinter: character set 2
inline constexpr std::uint8_t kSet1 = '7';            // Proprinter: character set 1
inline constexpr std::uint8_t kPrintAll = '\\';  // Proprinter: ESC \ n1 n2, codes as characters
inline constexpr std::uint8_t kPrintOne = '^';   // Proprinter: ESC ^ n

// Proprinter ESC = data that holds character definitions starts with this byte.
inline constexpr std::uint8_t kProprinterCharacters = 20;

}  // namespace printview::codes
