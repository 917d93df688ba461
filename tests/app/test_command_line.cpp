/*
 * Feeds argument lists to the option parser and compares the fields it sets, or the message of the
 * UsageError it throws, with the expected ones. Rows of the tables go through two helpers: parse()
 * builds the argument array, and usageError() calls it and turns the exception into plain text.
 * The last tests pass no arguments and measure the help, synopsis and version texts instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace vokar::test {
namespace {

// Puts the program name in front, where main() would find it. Unlike main's argv, the array has no
// closing null pointer, so its count is the sole limit.
Options parse(std::vector<const char*> args) {
  args.insert(args.begin(), "vokar");
  return parseOptions(static_cast<int>(args.size()), args.data());
}

// A list that parses without an error yields "(accepted)", which matches no expected message, so
// the comparison fails visibly. Exceptions of other types escape and fail the test.
std::string usageError(std::vector<const char*> args) {
  try {
    parse(std::move(args));
  } catch (const UsageError& e) {
    return e.message;
  }
  return "(accepted)";
}

// Leading zeros do not mean octal: "0100" is 100, not 64.
TEST(CommandLine, VolumeTakesAnyDecimalFormOfZeroToHundred) {
  const struct {
    const char* text;
    int volume;
  } cases[] = {{"0", 0},     {"7", 7},      {"007", 7},
               {"100", 100}, {"0100", 100}, {"000000000000050", 50}};
  for (const auto& c : cases) {
    EXPECT_EQ(parse({"--volume", c.text}).frontend.volume, c.volume) << c.text;
    // Kept in a named string, because the pointer handed to parse() must outlive the call.
    const std::string inlineForm = std::string("--volume=") + c.text;
    EXPECT_EQ(parse({inlineForm.c_str()}).frontend.volume, c.volume) << inlineForm;
  }
  // "0101" would pass as 65 if read in octal, and "99999999999" does not fit 32 bits, so a wrapped
  // value must not slip through.
  for (const char* bad : {"101", "0101", "1000", "-1", "+5", "5.0", "", " 5", "5x", "99999999999"})
    EXPECT_EQ(usageError({"--volume", bad}),
              std::string("'--volume' wants a whole number from 0 to 100, not '") + bad + "'")
        << bad;
}

TEST(CommandLine, EachOptionSetsItsField) {
  const Options o = parse({"--terminal", "--mute", "--printer", "/tmp/p", "--fullscreen",
                           "--record=/tmp/r.script", "-h", "--version"});
  EXPECT_EQ(o.where, Where::Terminal);
  EXPECT_TRUE(o.frontend.mute);
  EXPECT_EQ(o.frontend.printerPath, "/tmp/p");
  EXPECT_TRUE(o.frontend.fullscreen);
  EXPECT_EQ(o.recordPath, "/tmp/r.script");
  EXPECT_TRUE(o.help);
  EXPECT_TRUE(o.version);
  EXPECT_EQ(parse({"--script", "-"}).scriptPath, "-");
  // "08" is no valid octal number, so it parses only if the digits are read as decimal.
  const Options solve = parse({"--solve", "08", "1", "2", "003"});
  EXPECT_EQ(solve.where, Where::Solve);
  EXPECT_EQ(solve.solveDeal, (std::array<int, 4>{8, 1, 2, 3}));
  EXPECT_EQ(parse({}).where, Where::Automatic);
}

TEST(CommandLine, BadArgumentsAreNamed) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"foo"}, "stray argument 'foo': vokar takes options only (try --help)"},
      {{"-"}, "stray argument '-': vokar takes options only (try --help)"},
      {{"--mute", "extra"}, "stray argument 'extra': vokar takes options only (try --help)"},
      {{"--bogus"}, "unknown option '--bogus' (try --help)"},
      {{"-x"}, "unknown option '-x' (try --help)"},
      {{"--mute=1"}, "'--mute' takes no value"},
      {{"--printer"}, "'--printer' needs a value"},
      {{"--printer="}, "'--printer' needs a path"},
      {{"--script", ""}, "'--script' needs a file name or -"},
      {{"--window", "--terminal"}, "'--terminal' conflicts with an earlier choice of where to run"},
      {{"--solve", "1", "2", "3"}, "'--solve' needs A B C D"},
      {{"--solve", "1", "2", "3", "0"}, "'--solve' wants four whole numbers from 1 to 8, not '0'"},
      {{"--solve", "9", "2", "3", "4"}, "'--solve' wants four whole numbers from 1 to 8, not '9'"},
      {{"--solve", "1", "2", "3", "x"}, "'--solve' wants four whole numbers from 1 to 8, not 'x'"},
      {{"--solve=1"}, "'--solve' takes its A B C D as separate arguments"},
      {{"--solve", "1", "2", "3", "4", "5"},
       "stray argument '5': vokar takes options only (try --help)"},
      {{"--solve", "1", "2", "3", "4", "--terminal"},
       "'--terminal' conflicts with an earlier choice of where to run"},
      {{"--script", "x", "--record", "y"},
       "'--record' records the window or the terminal, not a script"},
  };
  // The first argument labels a failing row, so each row needs at least one.
  for (const auto& c : cases) EXPECT_EQ(usageError(c.args), c.message) << c.args[0];
}

// The help is read in 80-column terminals, and the README's block in
// Markdown's code blocks: a line too long for them breaks its table.
TEST(CommandLine, HelpAndSynopsisFitEightyColumns) {
  for (const std::string& text : {helpText(), readmeSynopsis()}) {
    for (std::size_t start = 0; start < text.size();) {
      // A last line without a newline gives npos, cut here to the text's size; start then becomes
      // size + 1 and ends the loop.
      const std::size_t end = std::min(text.find('\n', start), text.size());
      EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
      start = end + 1;
    }
  }
}

TEST(CommandLine, VersionFollowsTheGnuForm) {
  const std::string text = versionText();
  const auto firstEnd = text.find('\n');
  // Must stop the test: with npos, firstEnd + 1 below would wrap round to 0.
  ASSERT_NE(firstEnd, std::string::npos);
  EXPECT_TRUE(text.starts_with("vokar ")) << text;
  const auto secondEnd = text.find('\n', firstEnd + 1);
  EXPECT_EQ(text.substr(firstEnd + 1, secondEnd - firstEnd - 1),
            "Copyright (c) 2026 the VOKAR developers");
  EXPECT_NE(text.find("License MIT"), std::string::npos);
}

}  // namespace
}  // namespace vokar::test
