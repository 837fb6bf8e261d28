#pragma once
// Reading printed pages back with tesseract, for the tests that hold the paper to a legibility
// goal: what a reader of the page would make of it, not what the dots were meant to be.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ocr {

// Whether tesseract and its English data are installed.
bool available();

// Whether tesseract and the data of these languages ("eng", "deu+fra", ...) are installed.
bool available(const std::string& languages);

// The text tesseract reads on a picture (PNG) in these languages, one line of text a printed
// line; nothing when tesseract fails or takes longer than `seconds`. The text is UTF-8.
std::optional<std::string> read(const std::filesystem::path& picture, int seconds = 120,
                                const std::string& languages = "eng");

// The share of the characters sent that were read right: 1 - (edit distance / length of
// `sent`), counting Unicode characters, with every run of blanks and line ends taken as one
// blank and blanks at either end left out on both sides. 0 when nothing matches, 1 for the
// same text.
double accuracy(std::string_view sent, std::string_view read);

}  // namespace ocr
