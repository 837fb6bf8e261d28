/*
 * Turns a list of words into the argument array getopt_long expects, then sorts its results into
 * options, problems and operands. A bad word is recorded in its place and the scan goes on.
 */
#include "pc/host/options.h"

#include <getopt.h>

namespace pc {

GivenArguments readOptions(const std::vector<std::string>& args,
                           std::span<const OptionSpec> specs) {
  std::vector<std::string> words = {"program"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of words, which must not grow or change from here on.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<option> options;
  for (const OptionSpec& s : specs) {
    options.push_back({s.name, s.takes_value ? required_argument : no_argument, nullptr, s.id});
  }
  options.push_back({nullptr, 0, nullptr, 0});

  GivenArguments given;
  const int argc = static_cast<int>(words.size());
  opterr = 0;  // the messages are the program's
  optind = 0;  // a fresh scan each time (0 also resets GNU's state)
  for (;;) {
    // The leading colon makes a missing value come back as ':' instead of '?'.
    const int c = ::getopt_long(argc, argv.data(), ":h", options.data(), nullptr);
    if (c == -1) break;
    GivenOption o;
    o.word = optind > 0 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
    if (c == ':') {
      o.id = kMissingValue;
    } else if (c == '?') {
      o.id = kUnknownOption;
      if (optopt > 0 && optopt < 256) o.letter = static_cast<char>(optopt);
    } else {
      o.id = c;
      if (optarg != nullptr) o.value = optarg;
    }
    given.options.push_back(std::move(o));
  }
  // GNU getopt has moved the operands behind the options by now, so they start at optind.
  for (int i = optind; i < argc; ++i) given.operands.push_back(argv[static_cast<std::size_t>(i)]);
  return given;
}

}  // namespace pc
