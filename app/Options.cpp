/*
 * Turns a command line into typed values by following the command's declaration, and prints the
 * usage from the same declaration. Parse looks up each option, converts its text by kind and
 * stores the result under the option's name; operands are collected in order and counted at the
 * end. The typed getters then read the stored values through one lookup that also checks that the
 * option was declared. Bad input from the user ends in UsageError, a wrong option name in the
 * program's own code in std::logic_error.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vantaro::app {
namespace {

const OptionSpec* FindOption(const CommandSpec& command, std::string_view name) {
  for (const OptionSpec& option : command.options)
    if (option.name == name) return &option;
  return nullptr;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The digit test comes first because from_chars would accept a leading minus and stop quietly at
// trailing text: "12abc" would give 12. "0" passes that test but fails value > 0, and
// 99999999999999999999 is reported as too large.
int64_t ToCount(const OptionSpec& option, const std::string& text) {
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  int64_t value = 0;
  if (digits) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range)
      throw UsageError(std::string(option.name) + " " + Quoted(text) + " is too large");
    if (value > 0) return value;
  }
  throw UsageError(std::string(option.name) + " takes a positive whole number, not " + Quoted(text));
}

double ToSeconds(const OptionSpec& option, const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses "5s", where from_chars stops after the 5. It also reads "inf" and "nan"
  // as numbers, hence isfinite.
  if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value > 0) return value;
  throw UsageError(std::string(option.name) + " takes a positive number of seconds, not " + Quoted(text));
}

}  // namespace

ParsedArgs Parse(const CommandSpec& command, std::span<const std::string> args) {
  ParsedArgs parsed;
  // Only the address is kept, so the CommandSpec must outlive the result.
  parsed.command_ = &command;
  // Asking for help is never a usage error, whatever else the line holds.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      parsed.help_ = true;
      return parsed;
    }
  }
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are operands; "-5" is looked up as an option unless it
    // follows "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.operands_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Split at the first "=": "--data=a=b" gives the name "--data" and the value "a=b". Without
    // one, substr takes the whole argument.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionSpec* option = FindOption(command, name);
    if (option == nullptr) throw UsageError("unknown option " + name);
    // Both spellings share one key, so "--data x --data=y" is refused as well.
    if (parsed.values_.count(name) != 0) throw UsageError(name + " is given twice");

    if (option->kind == ValueKind::Flag) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
      parsed.values_.emplace(name, true);
      continue;
    }
    std::string text;
    if (equals != std::string::npos) {
      text = arg.substr(equals + 1);
    } else {
      // A following option is taken for a forgotten value, not for the value itself.
      if (i + 1 >= args.size() || args[i + 1].starts_with("--"))
        throw UsageError(name + " needs its value " + std::string(option->value));
      // Steps over the value so the loop does not read it again as an argument. A single dash gets
      // this far, so "--seconds -1" fails in ToSeconds; a value that starts with "--" has to be
      // written as "--name=value".
      text = args[++i];
    }
    // The stored type follows the kind, and the getters rely on it: std::get throws
    // std::bad_variant_access when a getter does not match the declared kind.
    switch (option->kind) {
      case ValueKind::Flag: break;
      case ValueKind::Text: parsed.values_.emplace(name, std::move(text)); break;
      case ValueKind::Path:
        if (text.empty()) throw UsageError(name + " needs a non-empty " + std::string(option->value));
        parsed.values_.emplace(name, std::move(text));
        break;
      case ValueKind::Count: parsed.values_.emplace(name, ToCount(*option, text)); break;
      case ValueKind::Seconds: parsed.values_.emplace(name, ToSeconds(*option, text)); break;
    }
  }
  // The count of operands given is also the index of the first missing one: with two declared and
  // one given, operands[1] is named.
  if (parsed.operands_.size() < command.operands.size())
    throw UsageError("missing " + std::string(command.operands[parsed.operands_.size()].name));
  if (parsed.operands_.size() > command.operands.size())
    throw UsageError("unexpected argument " + Quoted(parsed.operands_[command.operands.size()]));
  return parsed;
}

// Null means declared but not given. An undeclared name throws, so a misspelt option in a
// command's code does not pass for one the user left out.
const ParsedArgs::Value* ParsedArgs::Find(std::string_view option) const {
  if (command_ == nullptr || FindOption(*command_, option) == nullptr)
    throw std::logic_error("vantaro " + std::string(command_ ? command_->name : "") + " declares no option " +
                           std::string(option));
  auto it = values_.find(option);
  return it == values_.end() ? nullptr : &it->second;
}

bool ParsedArgs::Flag(std::string_view option) const {
  const Value* value = Find(option);
  return value != nullptr && std::get<bool>(*value);
}

std::optional<std::string> ParsedArgs::Text(std::string_view option) const {
  if (const Value* value = Find(option)) return std::get<std::string>(*value);
  return std::nullopt;
}

std::optional<int64_t> ParsedArgs::Count(std::string_view option) const {
  if (const Value* value = Find(option)) return std::get<int64_t>(*value);
  return std::nullopt;
}

std::optional<double> ParsedArgs::Seconds(std::string_view option) const {
  if (const Value* value = Find(option)) return std::get<double>(*value);
  return std::nullopt;
}

std::string Usage(const CommandSpec& command) {
  auto label = [](const OptionSpec& option) {
    std::string text(option.name);
    if (!option.value.empty()) text += " " + std::string(option.value);
    return text;
  };
  std::string usage = "usage: vantaro " + std::string(command.name);
  for (const OperandSpec& operand : command.operands) usage += " " + std::string(operand.name);
  for (const OptionSpec& option : command.options) usage += " [" + label(option) + "]";
  usage += "\n" + std::string(command.details) + "\n\n";

  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const OperandSpec& operand : command.operands) rows.emplace_back(operand.name, operand.help);
  for (const OptionSpec& option : command.options) rows.emplace_back(label(option), option.help);
  rows.emplace_back("-h, --help", "show this usage");
  // Column width comes from the longest label. With "-h, --help" (10 characters) as the longest,
  // "SCRIPT" is followed by 10 - 6 + 2 = 6 spaces, and each help text starts after 14 characters.
  size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [name, help] : rows)
    usage += "  " + name + std::string(width - name.size() + 2, ' ') + std::string(help) + "\n";
  return usage;
}

}  // namespace vantaro::app
