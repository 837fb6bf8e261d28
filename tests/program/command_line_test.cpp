/*
 * Turns argument lists into a parsed command line and checks what follows from it: the text and
 * exit status given without a terminal, the editor selector and the printer time-out. Bad
 * arguments do not throw in these cases; the parser leaves a message in error, which
 * answerWithoutTerminal then prints. The selector and time-out steps also take an environment
 * string, where null stands for a variable that is not set.
 */
#include <gtest/gtest.h>

#include "program/program.h"

namespace {

TEST(CommandLine, OptionsTheGnuWay) {
  auto line = program::parseCommandLine(
      {"--editor", "two-pass", "--printer=|lp -o raw", "--printer-timeout", "2.5"}, true);
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.editor, "two-pass");
  EXPECT_EQ(line.printer, "|lp -o raw");
  // The value stays text in the parsed line; printerTimeoutFrom later turns such seconds into
  // milliseconds.
  EXPECT_EQ(line.printer_timeout, "2.5");
  line = program::parseCommandLine({"--help", "--version"}, false);
  EXPECT_TRUE(line.help);
  EXPECT_TRUE(line.version);
  // After "--" nothing is an option, and the programs take no other arguments.
  line = program::parseCommandLine({"--", "--help"}, false);
  EXPECT_FALSE(line.help);
  EXPECT_EQ(line.error, "unexpected argument '--help'");
  // A value that looks like an option is still the value.
  line = program::parseCommandLine({"--printer", "--help"}, false);
  EXPECT_EQ(line.printer, "--help");
  EXPECT_FALSE(line.help);
}

TEST(CommandLine, ErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    // The second argument to the parser: when it is false, --editor is refused like an unknown
    // option, even with a valid name.
    bool with_editor;
    const char* error;
    // False for an unknown editor name, where the message already lists the choices;
    // answerWithoutTerminal then leaves out the line that points to --help.
    bool suggest_help;
  };
  const Case cases[] = {
      {{"--printer"}, false, "option '--printer' requires an argument", true},
      {{"--editor", "normal"}, false, "unrecognized option '--editor'", true},
      {{"--colour"}, true, "unrecognized option '--colour'", true},
      {{"-x"}, true, "invalid option -- 'x'", true},
      {{"font.fnt"}, true, "unexpected argument 'font.fnt'", true},
      {{"--printer-timeout=soon"},
       false,
       "invalid printer time-out 'soon' (seconds; 0 waits for ever)",
       true},
      {{"--editor", "foo"}, true, "unknown editor 'foo' (normal, two-pass, sideways)", false},
      {{"--editor=3"}, true, "unknown editor '3' (normal, two-pass, sideways)", false},
      // The first error is the one shown.
      {{"--bad", "--editor", "foo"}, true, "unrecognized option '--bad'", true},
  };
  for (const Case& c : cases) {
    const auto line = program::parseCommandLine(c.args, c.with_editor);
    EXPECT_EQ(line.error, c.error) << c.args.front();
    EXPECT_EQ(line.suggest_help, c.suggest_help) << c.args.front();
  }
  // Parsing again starts afresh.
  EXPECT_EQ(program::parseCommandLine({"--editor=normal"}, true).error, "");
}

TEST(CommandLine, AnswersWithoutATerminal) {
  const program::ProgramText text{"pinfont", "Usage: pinfont\n", "1.0"};
  struct Case {
    std::vector<std::string> args;
    // Empty when there is nothing to answer and nothing is printed; 0 after help or version, 2
    // after an error.
    std::optional<int> status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: pinfont\n", ""},
      {{"--version"}, 0, "pinfont 1.0\n", ""},
      {{"--bogus"},
       2,
       "",
       "pinfont: unrecognized option '--bogus'\nTry 'pinfont --help' for more information.\n"},
      {{"--editor", "foo"}, 2, "", "pinfont: unknown editor 'foo' (normal, two-pass, sideways)\n"},
      {{"--editor", "normal"}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto status =
        program::answerWithoutTerminal(text, program::parseCommandLine(c.args, true));
    // Reading the captured text also ends the capture, so both streams are released before the
    // expectations print and before the next case captures again.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.args.front();
    EXPECT_EQ(out, c.out) << c.args.front();
    EXPECT_EQ(err, c.err) << c.args.front();
  }
}

TEST(CommandLine, SelectorFromEditorNameOrEnvironment) {
  struct Case {
    std::optional<std::string> editor;
    const char* env;
    // An editor given by name or number beats the environment: "two-pass" with "4" gives 2. From
    // the environment, 2 and 255 pass unchanged, "x" and 300 give 0, and an empty or unset
    // variable gives no selector.
    std::optional<int> selector;
  };
  const Case cases[] = {
      {"normal", nullptr, 1},
      {"two-pass", "4", 2},
      {"sideways", nullptr, 4},
      {"1", nullptr, 1},
      {"2", nullptr, 2},
      {"4", "1", 4},
      {std::nullopt, "2", 2},
      {std::nullopt, "255", 255},
      {std::nullopt, "x", 0},
      {std::nullopt, "300", 0},
      {std::nullopt, "", std::nullopt},
      {std::nullopt, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(program::selectorFrom(c.editor, c.env), c.selector)
        << c.editor.value_or("-") << " " << (c.env ? c.env : "null");
  }
}

TEST(CommandLine, PrinterTimeoutFromOptionEnvironmentOrDefault) {
  const auto with = [](std::vector<std::string> args) {
    return program::parseCommandLine(args, false);
  };
  // The option wins over the environment, and seconds become milliseconds: 0.25 * 1000 = 250.
  // Without the option an empty or unset variable means 10000, while text that is no number gives
  // no value instead of the default.
  EXPECT_EQ(program::printerTimeoutFrom(with({"--printer-timeout=0.25"}), "5"), 250);
  EXPECT_EQ(program::printerTimeoutFrom(with({"--printer-timeout", "0"}), nullptr), 0);
  EXPECT_EQ(program::printerTimeoutFrom(with({}), "5"), 5000);
  EXPECT_EQ(program::printerTimeoutFrom(with({}), ""), 10000);
  EXPECT_EQ(program::printerTimeoutFrom(with({}), nullptr), 10000);
  EXPECT_EQ(program::printerTimeoutFrom(with({}), "later"), std::nullopt);
}

}  // namespace
