#pragma once
// The program's one option parser. A sub-command declares its operands and options once
// (CommandSpec); the same declaration parses and checks its command line and prints its usage.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantaro::app {

// What an option's value must be. A value that does not fit is a usage error.
enum class ValueKind {
  Flag,      // no value
  Text,      // any text
  Path,      // a non-empty text
  Count,     // a positive whole number in decimal digits: "12", not "1e3", "-5", "0", "12abc"
  Seconds,   // a positive finite number: "0.5", "1e3", not "nan", "inf", "-1", "0"
};

struct OptionSpec {
  std::string_view name;   // "--frames"
  ValueKind kind;
  std::string_view value;  // the value's name in the usage ("N"); empty for a flag
  std::string_view help;
};

struct OperandSpec {
  std::string_view name;   // "SCRIPT"
  std::string_view help;
};

// A command line that does not fit its command's declaration (the program exits with status 2).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ParsedArgs;

struct CommandSpec {
  std::string_view name;
  std::string_view summary;  // one line, for the list of commands
  std::string_view details;  // what the command does, for its usage
  std::vector<OperandSpec> operands;  // all required, in this order
  std::vector<OptionSpec> options;    // "--help" is implicit
  int (*run)(const ParsedArgs&);      // returns the exit status
};

// A command line checked against its CommandSpec: each option's value already converted.
class ParsedArgs {
 public:
  // Whether "--help" (or "-h") was given; nothing else is checked then.
  bool help() const { return help_; }
  const std::vector<std::string>& operands() const { return operands_; }
  const std::string& operand(size_t index) const { return operands_.at(index); }

  bool Flag(std::string_view option) const;
  std::optional<std::string> Text(std::string_view option) const;  // Text and Path options
  std::optional<int64_t> Count(std::string_view option) const;
  std::optional<double> Seconds(std::string_view option) const;

 private:
  friend ParsedArgs Parse(const CommandSpec& command, std::span<const std::string> args);
  using Value = std::variant<bool, std::string, int64_t, double>;
  const Value* Find(std::string_view option) const;

  const CommandSpec* command_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  std::vector<std::string> operands_;
  bool help_ = false;
};

// Options and operands may come in any order; "--name=value" is the same as "--name value", and
// after "--" every argument is an operand. Throws UsageError.
ParsedArgs Parse(const CommandSpec& command, std::span<const std::string> args);

// "usage: vantaro run [--data DIR] ..." followed by the summary and one line per operand and option.
std::string Usage(const CommandSpec& command);

}  // namespace vantaro::app
