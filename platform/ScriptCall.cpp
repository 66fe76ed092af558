/*
 * Builds the Lua call text that RunScript executes, passing each argument through
 * QuoteScriptString so that quotes and line breaks inside it stay part of one literal.
 */
#include "platform/ScriptCall.h"

namespace vantaro {

std::string QuoteScriptString(std::string_view text) {
  std::string out;
  // Room for the text and its two outer quotes; escapes may grow it further, as a"b takes 6 bytes.
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      // A two-digit hex escape: "\0" would swallow a digit that follows.
      case '\0': out += "\\x00"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

std::string ScriptCallLine(std::string_view function, std::initializer_list<std::string_view> args) {
  std::string line(function);
  line += '(';
  bool first = true;
  for (std::string_view arg : args) {
    if (!first) line += ',';
    first = false;
    line += QuoteScriptString(arg);
  }
  line += ')';
  return line;
}

}  // namespace vantaro
