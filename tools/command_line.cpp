/*
 * Wraps the option library so that a program declares its options and then gets parsing, one-line
 * errors and a help page from them. Declarations register a callback with the library and also
 * record the option's name in lists of this class, which parse() uses to tidy the raw arguments
 * before the library sees them. All declarations must therefore come before parse(). The values
 * reach the program through the declared callbacks, which run inside the library's parse and may
 * throw a refusal out of it.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace tools {

namespace {

// A value that its option refused: carries the option's own reason out of
// the library's parse.
struct Refused {
  std::string reason;
};

// `once`: an option given twice is refused (which of the two was meant?).
CLI::callback_t takeEach(TakeValue take, std::string once = "") {
  // Values are taken in order and the first refusal stops the rest, so targets stored before it
  // keep their new values even though the parse fails.
  return [take = std::move(take), once](const CLI::results_t& values) {
    std::string error;
    if (!once.empty() && values.size() > 1) throw Refused{"option " + once + " given more than once"};
    for (const std::string& v : values)
      if (!take(v, error)) throw Refused{error};
    return true;
  };
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool parseWholeNumber(const std::string& option, const std::string& text, long long lo, long long hi, long long& out,
                      std::string& error) {
  // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  // Text is refused unless the whole of it is used up: "5s" leaves `end` at the 's', and "ten"
  // leaves it at the 't' with n = 0. Empty text needs its own test, because there `end` already
  // points at the terminator. `out` is untouched on failure.
  if (text.empty() || *end != '\0' || errno == ERANGE || n < lo || n > hi) {
    error = "option " + option + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
            ", not '" + text + "'";
    return false;
  }
  out = n;
  return true;
}

// The library's app is built from program_ after that member has been filled; this relies on
// program_ being declared before app_ in the class.
CommandLine::CommandLine(std::string program, std::string usage, std::string description, std::string footer)
    : program_(std::move(program)),
      usage_(std::move(usage)),
      footer_(std::move(footer)),
      app_(std::make_unique<CLI::App>(std::move(description), program_)),
      formatter_(std::make_shared<CLI::Formatter>()) {
  // Arguments no declaration takes are reported here, in our words.
  app_->allow_extras(true);
  app_->set_help_flag("-h,--help", "show this help");
  app_->add_flag("--version", version_, "show the program's version and exit");
  formatter_->column_width(22);
  app_->formatter(formatter_);
  // The built-in flags bypass flag(), so they are entered here; otherwise parse() would not refuse
  // "--help=x" itself.
  flagNames_ = {"--help", "--version"};
}

// Defined here because the header only forward-declares CLI::App, and destroying the unique_ptr
// needs the complete type.
CommandLine::~CommandLine() = default;

void CommandLine::option(const std::string& name, const std::string& valueName, const std::string& help,
                         TakeValue take) {
  // TakeAll hands every occurrence to the callback, which is what lets it count them: "--seconds 1
  // --seconds 2" arrives as two values and is refused by name.
  app_->add_option(name, takeEach(std::move(take), name), help)
      ->type_name(valueName)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  valueNames_.push_back(name);
}

void CommandLine::file(const std::string& name, const std::string& valueName, const std::string& help,
                       std::string& to) {
  // The callback keeps a reference to `to`, so the target must outlive the parse.
  option(name, valueName, help, [&to, name](const std::string& v, std::string& error) {
    if (v.empty()) {
      error = "empty file name for " + name;
      return false;
    }
    to = v;
    return true;
  });
}

void CommandLine::optionalValue(const std::string& name, const std::string& valueName, const std::string& help,
                                const std::string& alone, std::function<bool(const std::string&)> isValue,
                                TakeValue take) {
  option(name, "[" + valueName + "]", help, std::move(take));
  // The option is also in valueNames_ through option(); this second entry lets parse() supply
  // `alone` before the library would demand a value.
  optionals_.push_back({name, alone, std::move(isValue)});
}

void CommandLine::flag(const std::string& name, const std::string& help, bool& set) {
  app_->add_flag(name, set, help);
  flagNames_.push_back(name);
}

void CommandLine::operands(const std::string& valueName, const std::string& help, TakeValue take) {
  // No `once` name is passed, so any number of operands goes to `take`, one call for each.
  app_->add_option(valueName, takeEach(std::move(take)), help)
      ->type_name("")
      ->expected(0, CLI::detail::expected_max_vector_size)
      ->allow_extra_args(true)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

CommandLine::Result CommandLine::parse(int argc, char** argv, std::string& error) {
  // The library reads "--name=" as a name with no value at all, and lets a
  // flag take "=true"; here an empty value is a value, checked by its
  // option, and a flag takes none.
  std::vector<std::string> args;
  bool valueNext = false;  // this argument is the value of the option before it
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const size_t eq = arg.find('=');
    // An argument that is the value of the option before it is left alone, even if it starts with
    // "--" or contains '='.
    const bool named = !valueNext && arg.rfind("--", 0) == 0;
    if (named) {
      const auto opt = std::find_if(optionals_.begin(), optionals_.end(), [&](const Optional& o) { return o.name == arg; });
      // Used alone, at the end of the line or before something that is not its value, the option
      // is given `alone` as an explicit value. The next argument is not consumed and gets its own
      // turn in the loop.
      if (opt != optionals_.end() && (i + 1 == argc || !opt->isValue(argv[i + 1]))) {
        args.push_back(arg);
        args.push_back(opt->alone);
        valueNext = false;
        continue;
      }
    }
    valueNext = named && eq == std::string::npos && contains(valueNames_, arg);
    if (named && eq != std::string::npos) {
      const std::string name = arg.substr(0, eq);
      if (contains(flagNames_, name)) {
        error = "option " + name + " takes no value";
        return Result::Error;
      }
      // "--name=" becomes two arguments, the name and an empty string, so the option's own check
      // sees the empty value. "--name=x" passes through whole.
      if (eq + 1 == arg.size() && contains(valueNames_, name)) {
        args.push_back(name);
        args.emplace_back();
        continue;
      }
    }
    args.push_back(std::move(arg));
  }
  std::reverse(args.begin(), args.end());  // the library takes them last first
  try {
    app_->parse(args);
  } catch (const CLI::CallForHelp&) {
    return Result::Help;
  } catch (const Refused& r) {
    error = r.reason;
    return Result::Error;
  } catch (const CLI::ArgumentMismatch& e) {
    // The only mismatch left is a value option at the end of the line.
    const std::string what = e.what();
    // The library's message starts with the option's name, so the text before the first colon is
    // kept.
    error = "option " + what.substr(0, what.find(':')) + " needs a value";
    return Result::Error;
  } catch (const CLI::Error& e) {
    error = e.what();
    return Result::Error;
  }
  const std::vector<std::string> extra = app_->remaining();
  if (!extra.empty()) {
    const std::string& a = extra.front();
    // A lone "-" counts as an argument and not as an option, as it commonly stands for a standard
    // stream.
    error = (a.rfind("-", 0) == 0 && a != "-") ? "unknown option '" + a + "'" : "unexpected argument '" + a + "'";
    return Result::Error;
  }
  return version_ ? Result::Version : Result::Ok;
}

// Uses the same formatter as the app, so the column width set in the constructor applies here too.
std::string CommandLine::help() const {
  const CLI::Formatter& f = *formatter_;
  std::string out = "usage: " + program_ + " " + usage_ + "\n" + app_->get_description() + "\n";
  out += f.make_positionals(app_.get());
  out += f.make_groups(app_.get(), CLI::AppFormatMode::Normal);
  out += footer_;
  return out;
}

}  // namespace tools
