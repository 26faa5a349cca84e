// The command line in the process: what the option library is given and
// what comes back, for the cases its own reading differs from ours (an
// empty "=value", a flag given a value, a value that looks like an option,
// an option given twice, arguments that are no options).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

// One declaration of each kind, recording what they were given.
struct Line {
  // The callbacks registered on it capture this, and its options write straight into the fields
  // below, so a Line has to stay where it was built: a copy would go on recording into the first
  // one.
  tools::CommandLine line{"prog", "[OPTIONS]", "A program.", "footer\n"};
  std::vector<std::string> files, operands;
  std::string out;
  int count = 0;
  bool flag = false;

  // Without operands declared, a bare word such as "stray" is an error; with them it is collected
  // in order.
  explicit Line(bool withOperands) {
    // A callback refuses a value by setting error and returning false, and parse gives that text
    // back unchanged, as the "bad file 'bad'" row expects.
    line.option("--file", "F", "a file", [this](const std::string& v, std::string& error) {
      if (v.empty()) {
        error = "empty file name";
        return false;
      }
      if (v == "bad") {
        error = "bad file 'bad'";
        return false;
      }
      files.push_back(v);
      return true;
    });
    line.flag("--flag", "a flag", flag);
    line.file("--out", "OUT", "an output file", out);
    // The lower bound is negative on purpose for the rows below: "-5" looks like an option but
    // must be taken as the value.
    line.wholeNumber("--count", "N", "a count", -5, 99, count);
    if (withOperands)
      line.operands("THING", "things", [this](const std::string& v, std::string&) {
        operands.push_back(v);
        return true;
      });
  }
  tools::CommandLine::Result parse(std::vector<std::string> args, std::string& error) {
    // Stands in for the program name at argv[0]. It has to go in before the pointers are
    // collected, because inserting moves the strings. args is a copy owned by this call, so the
    // pointers stay good, and the characters writable, until parse returns.
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return line.parse(static_cast<int>(argv.size()), argv.data(), error);
  }
};

using Result = tools::CommandLine::Result;

// Every row is parsed by a Line of its own. For an Error only the message is compared, not what
// the callbacks had recorded by then; for Ok, Help and Version the recorded files, operands and
// flag must match as well. In the row with "bad" followed by a second --file the repetition is
// reported and not the bad value, so repeats must be found before a value's own error is returned.
TEST(CommandLine, EachArgumentMeansWhatItSaysAndARefusalIsOneLine) {
  struct Case {
    std::vector<std::string> args;
    bool operands;
    Result result;
    std::string error;  // exact, for Error
    std::vector<std::string> files, things;
    bool flag;
  } cases[] = {
      {{"--file", "a", "--file=b"}, false, Result::Error, "option --file given more than once", {}, {}, false},
      {{"--file", "--flag"}, false, Result::Ok, "", {"--flag"}, {}, false},  // the next argument is the value
      {{"--file", ""}, false, Result::Error, "empty file name", {}, {}, false},
      {{"--file="}, false, Result::Error, "empty file name", {}, {}, false},
      {{"--file=", "x"}, false, Result::Error, "empty file name", {}, {}, false},
      {{"--file"}, false, Result::Error, "option --file needs a value", {}, {}, false},
      {{"--file", "bad", "--file", "a"}, false, Result::Error, "option --file given more than once", {}, {}, false},
      {{"--file", "bad"}, false, Result::Error, "bad file 'bad'", {}, {}, false},
      {{"--flag"}, false, Result::Ok, "", {}, {}, true},
      {{"--out="}, false, Result::Error, "empty file name for --out", {}, {}, false},
      {{"--count", "-5"}, false, Result::Ok, "", {}, {}, false},
      {{"--count=99"}, false, Result::Ok, "", {}, {}, false},
      {{"--count", "-5", "--count=99"}, false, Result::Error, "option --count given more than once", {}, {}, false},
      {{"--count", "100"},
       false,
       Result::Error,
       "option --count takes a whole number from -5 to 99, not '100'",
       {},
       {},
       false},
      {{"--count", "1.5"},
       false,
       Result::Error,
       "option --count takes a whole number from -5 to 99, not '1.5'",
       {},
       {},
       false},
      {{"--count="}, false, Result::Error, "option --count takes a whole number from -5 to 99, not ''", {}, {}, false},
      {{"--flag=true"}, false, Result::Error, "option --flag takes no value", {}, {}, false},
      {{"--flag="}, false, Result::Error, "option --flag takes no value", {}, {}, false},
      {{"--file", "--flag=x"}, false, Result::Ok, "", {"--flag=x"}, {}, false},
      {{"--fil", "a"}, false, Result::Error, "unknown option '--fil'", {}, {}, false},
      {{"-x"}, false, Result::Error, "unknown option '-x'", {}, {}, false},
      {{"--"}, false, Result::Error, "unknown option '--'", {}, {}, false},
      {{"stray"}, false, Result::Error, "unexpected argument 'stray'", {}, {}, false},
      {{"-"}, false, Result::Error, "unexpected argument '-'", {}, {}, false},
      {{"one", "--flag", "two"}, true, Result::Ok, "", {}, {"one", "two"}, true},
      {{"one", "--bogus"}, true, Result::Error, "unknown option '--bogus'", {}, {"one"}, false},
      {{"--help"}, false, Result::Help, "", {}, {}, false},
      {{"-h"}, false, Result::Help, "", {}, {}, false},
      {{"--version"}, false, Result::Version, "", {}, {}, false},
      {{"--version=1"}, false, Result::Error, "option --version takes no value", {}, {}, false},
  };
  for (const Case& c : cases) {
    std::string trace;
    // The brackets make an empty argument visible: "--file" with "" after it is traced as [--file]
    // [].
    for (const std::string& a : c.args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    // Recorded values pile up in a Line, so reusing one would carry a row's files and flag into
    // the next.
    Line l(c.operands);
    std::string error;
    ASSERT_EQ(l.parse(c.args, error), c.result) << error;
    if (c.result == Result::Error) {
      EXPECT_EQ(error, c.error);
      // The fields may be half filled after a refusal, depending on how far the parsing got, so
      // they are not compared.
      continue;
    }
    EXPECT_EQ(l.files, c.files);
    EXPECT_EQ(l.operands, c.things);
    EXPECT_EQ(l.flag, c.flag);
  }
}

// An option whose value may be left out ("--gdb" alone: the default port):
// the next argument is its value only when it looks like one.
TEST(CommandLine, AnOptionalValueTakesTheNextArgumentOnlyWhenItFits) {
  // ports holds what the callback is given, so the default shows up there as "3333" just as a
  // typed value would.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> ports, things;
    bool flag;
  } cases[] = {
      {{"--port"}, {"3333"}, {}, false},
      {{"--port", "1234"}, {"1234"}, {}, false},
      {{"--port=1234"}, {"1234"}, {}, false},
      {{"--port", "image.elf"}, {"3333"}, {"image.elf"}, false},
      {{"image.elf", "--port", "--flag"}, {"3333"}, {"image.elf"}, true},
      {{"--file", "--port", "--port"}, {"3333"}, {}, false},  // the first is --file's value
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    // Operands are allowed, so that a word --port does not take has somewhere to go: "image.elf"
    // after it ends up in things while the port falls back to "3333".
    Line l(true);
    std::vector<std::string> ports;
    l.line.optionalValue(
        "--port", "P", "a port", "3333",
        [](const std::string& v) { return !v.empty() && v.find_first_not_of("0123456789") == std::string::npos; },
        [&ports](const std::string& v, std::string&) {
          ports.push_back(v);
          return true;
        });
    std::string error;
    ASSERT_EQ(l.parse(c.args, error), Result::Ok) << error;
    // Comparing the whole list also shows that the callback ran exactly once. In the last row the
    // first --port is the value of --file, so only the second one counts and no repetition is
    // reported.
    EXPECT_EQ(ports, c.ports);
    EXPECT_EQ(l.operands, c.things);
    EXPECT_EQ(l.flag, c.flag);
  }
}

TEST(CommandLine, TheHelpPageIsMadeFromTheDeclarations) {
  Line l(true);
  const std::string help = l.line.help();
  // rfind with position 0 can match only at the very start, so this checks the beginning of the
  // page without searching the rest.
  EXPECT_EQ(help.rfind("usage: prog [OPTIONS]\nA program.\n", 0), 0u) << help;
  // Line declares neither -h,--help nor --version; CommandLine has to add these two by itself. The
  // other parts come from the declarations in Line's constructor.
  for (const char* part : {"THING", "things", "--file F", "a file", "--flag", "a flag", "-h,--help", "--version"})
    EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
  // "footer\n" is 7 characters long, so this compares the very end of the page: nothing may follow
  // the footer.
  EXPECT_EQ(help.substr(help.size() - 7), "footer\n") << help;
}

}  // namespace
