#pragma once
// Command lines read the GNU way (getopt_long): --opt VALUE, --opt=VALUE, unique prefixes of
// the long names, -h, and "--" ending the options. Each program says what it accepts and
// words its own messages.
#include <span>
#include <string>
#include <vector>

namespace pc {

struct OptionSpec {
  const char* name;  // the long name, without "--"
  bool takes_value;
  int id;  // 'h' for --help (also -h); other options a number of 256 or more
};

struct GivenOption {
  // The option's id, or kMissingValue / kUnknownOption for a word that could not be used.
  int id = 0;
  std::string value;  // the option's value
  std::string word;   // the command-line word it came from, as typed
  char letter = 0;    // an unknown short option: its letter
};

inline constexpr int kMissingValue = -1;
inline constexpr int kUnknownOption = -2;

struct GivenArguments {
  std::vector<GivenOption> options;   // in the order given, problems among them
  std::vector<std::string> operands;  // the words that are not options, in order
};

// `args` without the program's name.
GivenArguments readOptions(const std::vector<std::string>& args, std::span<const OptionSpec> specs);

}  // namespace pc
