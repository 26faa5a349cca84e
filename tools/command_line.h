// A program's command line, declared once: each option with its value's
// name, its help text and what it does with the value, in one call. The
// help page is made from these declarations; the parsing and its errors are
// the option library's (CLI11), put into this system's words: one line,
// "option --seconds needs a value", "unknown option '--bogus'".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
class Formatter;
}  // namespace CLI

namespace tools {

// Takes an option's text: stores what it means, or returns false with a
// one-line reason in `error`.
using TakeValue = std::function<bool(const std::string& value, std::string& error)>;

// The check of wholeNumber: `text` a decimal number in [lo, hi], or false
// with the one-line reason.
bool parseWholeNumber(const std::string& option, const std::string& text, long long lo, long long hi, long long& out,
                      std::string& error);

class CommandLine {
 public:
  // `usage` follows the program's name on the first line of the help page;
  // `description` and `footer` come before and after the options.
  CommandLine(std::string program, std::string usage, std::string description, std::string footer);
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // "--name VALUE" or "--name=VALUE", once: given twice, it is refused.
  void option(const std::string& name, const std::string& valueName, const std::string& help, TakeValue take);
  // An option whose value is a file name, refused when empty ("empty file
  // name for --name").
  void file(const std::string& name, const std::string& valueName, const std::string& help, std::string& to);
  // An option whose value is a whole decimal number from `lo` to `hi`
  // ("option --name takes a whole number from lo to hi, not 'x'").
  template <typename T>
  void wholeNumber(const std::string& name, const std::string& valueName, const std::string& help, long long lo,
                   long long hi, T& to) {
    option(name, valueName, help, [&to, name, lo, hi](const std::string& v, std::string& error) {
      long long n = 0;
      if (!parseWholeNumber(name, v, lo, hi, n, error)) return false;
      to = static_cast<T>(n);
      return true;
    });
  }
  // "--name VALUE", "--name=VALUE" or "--name" alone, which means
  // "--name=`alone`": the next argument is its value only when
  // `isValue` says it looks like one.
  void optionalValue(const std::string& name, const std::string& valueName, const std::string& help,
                     const std::string& alone, std::function<bool(const std::string&)> isValue, TakeValue take);
  // "--name", no value.
  void flag(const std::string& name, const std::string& help, bool& set);
  // The arguments that are no options, each in turn (for a program that
  // takes any; otherwise such an argument is refused).
  void operands(const std::string& valueName, const std::string& help, TakeValue take);

  enum class Result { Ok, Help, Version, Error };
  // Parses argv[1..argc-1]; on Error, `error` is one line.
  Result parse(int argc, char** argv, std::string& error);

  std::string help() const;
  const std::string& program() const { return program_; }

 private:
  std::string program_, usage_, footer_;
  std::unique_ptr<CLI::App> app_;
  std::shared_ptr<CLI::Formatter> formatter_;
  std::vector<std::string> flagNames_, valueNames_;
  struct Optional {
    std::string name, alone;
    std::function<bool(const std::string&)> isValue;
  };
  std::vector<Optional> optionals_;
  bool version_ = false;
};

}  // namespace tools
