// The README's examples, run as written: every command of the fenced blocks
// marked "sh test", one after the other in a scratch folder where build/host
// and build/board are this build's. A line "#> TEXT" after a command is what
// that command prints (lines compared without their trailing spaces).
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paths.h"
#include "tool_run.h"

namespace {

struct Example {
  int line;  // in the README
  std::string command;
  std::vector<std::string> prints;
};

std::vector<Example> markedExamples(const std::string& readme) {
  std::ifstream in(readme);
  std::vector<Example> out;
  std::string text;
  bool marked = false, inBlock = false;
  for (int n = 1; std::getline(in, text); ++n) {
    if (text.rfind("```", 0) == 0) {
      marked = !inBlock && text == "```sh test";
      inBlock = !inBlock;
      continue;
    }
    if (!marked || text.empty()) continue;
    if (text.rfind("#> ", 0) == 0) {
      if (!out.empty()) out.back().prints.push_back(text.substr(3));
      continue;
    }
    out.push_back({n, text, {}});
  }
  return out;
}

std::string withoutTrailingSpaces(std::string s) {
  std::istringstream lines(s);
  std::string line, out;
  while (std::getline(lines, line)) {
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

TEST(Readme, TheMarkedExamplesRunAsWrittenAndPrintWhatTheReadmeShows) {
  std::string why;
  if (!toolrun::available(toolrun::emulator(), why)) GTEST_SKIP() << why;
  const std::vector<Example> examples = markedExamples(std::string(testpaths::sourceDir()) + "/README.md");
  ASSERT_GE(examples.size(), 10u) << "the README's blocks marked sh test";
  toolrun::Workdir dir;
  const std::string elf = testpaths::firmwareElf();
  ASSERT_EQ(mkdir(dir.file("build").c_str(), 0755), 0);
  ASSERT_EQ(symlink(testpaths::binaryDir(), dir.file("build/host").c_str()), 0);
  ASSERT_EQ(symlink(elf.substr(0, elf.rfind('/')).c_str(), dir.file("build/board").c_str()), 0);
  for (const Example& e : examples) {
    SCOPED_TRACE("README.md:" + std::to_string(e.line) + ": " + e.command);
    const std::string cmd = "cd " + toolrun::quote(dir.path()) + " && (" + e.command + "\n) >out.txt 2>err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << toolrun::slurp(dir.file("err.txt"));
    if (e.prints.empty()) continue;
    std::string want;
    for (const std::string& p : e.prints) want += p + "\n";
    EXPECT_EQ(withoutTrailingSpaces(toolrun::slurp(dir.file("out.txt"))), want);
  }
}

}  // namespace
