#include <gtest/gtest.h>

#include "program/program.h"

namespace {

TEST(CommandLine, FlagsAndValues) {
  auto line = program::parseCommandLine({"--editor", "two-pass", "--printer=|lp -o raw"}, true);
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.editor, "two-pass");
  EXPECT_EQ(line.printer, "|lp -o raw");
  line = program::parseCommandLine({"--printer"}, false);
  EXPECT_EQ(line.error, "--printer needs a value");
  line = program::parseCommandLine({"--editor", "normal"}, false);
  EXPECT_EQ(line.error, "unknown argument: --editor");
  line = program::parseCommandLine({"--help", "--version"}, false);
  EXPECT_TRUE(line.help);
  EXPECT_TRUE(line.version);
}

TEST(CommandLine, SelectorFromEditorNameOrEnvironment) {
  struct Case {
    std::optional<std::string> editor;
    const char* env;
    std::optional<int> selector;
  };
  const Case cases[] = {
      {"normal", nullptr, 1},           {"two-pass", "4", 2},
      {"sideways", nullptr, 4},         {"other", nullptr, 0},
      {std::nullopt, "2", 2},           {std::nullopt, "255", 255},
      {std::nullopt, "x", 0},           {std::nullopt, "300", 0},
      {std::nullopt, "", std::nullopt}, {std::nullopt, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(program::selectorFrom(c.editor, c.env), c.selector)
        << c.editor.value_or("-") << " " << (c.env ? c.env : "null");
  }
}

}  // namespace
