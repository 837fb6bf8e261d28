#pragma once
// The text forms that screens, files and printer lines are built from.
#include <cstddef>
#include <string>
#include <string_view>

namespace textio {

// Sign position (blank or "-"), digits, one trailing blank: 65 -> " 65 ".
std::string printForm(int value);
// A print-form number without its trailing blank: 9 -> " 9".
std::string numberText(int value);
// Write-form records of one item, each ending in 13, 10: 27 -> "27\r\n"; "I" -> "\"I\"\r\n".
std::string writeForm(int value);
std::string writeForm(std::string_view text);
// One byte item; a value outside 0-255 is error 5.
std::string byteItem(int value);

// A count and its noun: `one` for exactly one thing, `many` for any other count, so that
// countText(1, "BYTE", "BYTES") is "1 BYTE" and countText(0, "BYTE", "BYTES") "0 BYTES".
constexpr std::string_view countNoun(long long count, std::string_view one, std::string_view many) {
  return count == 1 ? one : many;
}
std::string countText(long long count, std::string_view one, std::string_view many);

// Marks where a line was cut. Code page 437, which the PC screen shows, has no ellipsis.
inline constexpr std::string_view kCutText = "...";
// `text` in at most `room` characters: whole when it fits, else its start and the cut mark.
std::string cutEnd(std::string_view text, std::size_t room);
// A file name in at most `room` characters: whole when it fits, else its middle gives way to
// the cut mark, so that its start stays, and so does its end: a path's last part whole where
// that leaves room for the path's start, else as much as the start keeps.
std::string fitName(std::string_view name, std::size_t room);

// Number reply conversion: signs, decimals, exponents, &H and &O; blanks, tabs and line feeds
// ignored; no number gives 0; rounded halves away from zero; outside -32768..32767 error 6.
int numberReply(std::string_view reply);

// Question prompt text answer: leading blanks skipped; a quoted text or the text up to a comma.
// Returns false when anything but blanks follows the answer ("?Redo from start").
bool questionText(std::string_view line, std::string& answer);
// Question prompt integer answer; false when the line holds no single number.
bool questionInteger(std::string_view line, int& answer);

}  // namespace textio
