/*
 * Turns an HTML colour text into a Color. A leading '#' selects the hexadecimal path, where the
 * digit count decides the format; other text is looked up in a fixed table of names. The output is
 * written just before returning true, so a failure leaves it alone.
 */
#include "engine/math/ColorUtility.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace engine {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Named {
  const char* name;
  uint8_t r, g, b;
};

// Names must be lower case here, because the input is lowered before comparing. Values differ from
// the Color constants in places: "green" is 128, while Color::green() is full green, called "lime"
// here.
constexpr Named kNames[] = {
    {"red", 255, 0, 0},        {"cyan", 0, 255, 255},       {"blue", 0, 0, 255},      {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128},  {"yellow", 255, 255, 0},  {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},  {"white", 255, 255, 255},    {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"gray", 128, 128, 128},   {"black", 0, 0, 0},          {"orange", 255, 165, 0},  {"brown", 165, 42, 42},
    {"maroon", 128, 0, 0},     {"green", 0, 128, 0},        {"olive", 128, 128, 0},   {"navy", 0, 0, 128},
    {"teal", 0, 128, 128},     {"aqua", 0, 255, 255},       {"magenta", 255, 0, 255},
};

}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
  if (text.empty()) return false;
  if (text[0] == '#') {
    const std::string_view digits = text.substr(1);
    int v[8];
    for (size_t i = 0; i < digits.size(); ++i) {
      // The index test runs first and stops a ninth digit from writing past v.
      if (i >= 8 || (v[i] = Hex(digits[i])) < 0) return false;
    }
    // Alpha stays 255 when the text gives none.
    uint8_t c[4] = {0, 0, 0, 255};
    switch (digits.size()) {
      case 3:
      case 4:
        // Times 17 doubles the digit: f is 15 * 17 = 255, 8 is 136, the same as writing 88.
        for (size_t i = 0; i < digits.size(); ++i) c[i] = static_cast<uint8_t>(v[i] * 17);
        break;
      case 6:
      case 8:
        for (size_t i = 0; i < digits.size() / 2; ++i) c[i] = static_cast<uint8_t>(v[2 * i] * 16 + v[2 * i + 1]);
        break;
      default:
        return false;
    }
    color = Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    return true;
  }
  std::string lower(text);
  // The unsigned char cast matters: tolower is undefined for negative values other than EOF.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const Named& n : kNames) {
    if (lower == n.name) {
      color = Color(n.r / 255.0f, n.g / 255.0f, n.b / 255.0f, 1.0f);
      return true;
    }
  }
  return false;
}

}  // namespace engine
