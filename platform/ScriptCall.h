#pragma once
// Lines of script source that forward a platform result to a script function.
#include <initializer_list>
#include <string>
#include <string_view>

namespace vantaro {

// `text` as a double-quoted Lua string literal that reads back as exactly the same bytes:
// backslash, double quote, CR and LF (and NUL) are written as escapes.
std::string QuoteScriptString(std::string_view text);

// "name()" without arguments; "name(\"a\",\"b\")" with each argument quoted, commas, no spaces.
std::string ScriptCallLine(std::string_view function, std::initializer_list<std::string_view> args = {});

}  // namespace vantaro
