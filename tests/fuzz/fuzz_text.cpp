// Texts that script authors and servers hand the app. The first byte picks the reader:
//   0 rich-text tags: the text renderer's parser and the typewriter's step-by-step walk
//   1 the date format patterns of Tools (and tick texts), at a few instants
//   2 the sensitive-word list and a text it checks (the bytes before the first NUL are the list,
//     "}"-separated): the indexed check must agree with the word-by-word reference in every mode
// Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzHost.h"
#include "core/GameLaunch.h"
#include "core/MaskWordMgr.h"
#include "engine/math/Color.h"
#include "engine/text/TextLayout.h"
#include "engine/time/DateTime.h"
#include "tools/Tools.h"
#include "widgets/TypeWriterText.h"

namespace {

void RichText(std::string_view text) {
  (void)engine::ParseRichText(text, true, engine::Color::white());
  (void)engine::ParseRichText(text, false, engine::Color::white());
  vantaro::TypeWriterText::Typer typer(text);
  // Each step shows one more visible character: at most one step per input byte, plus the end.
  size_t steps = 0;
  while (typer.Next()) {
    if (++steps > text.size() + 1) std::abort();
  }
}

void DatePatterns(std::string_view pattern) {
  const engine::DateTime instants[] = {
      engine::DateTime(2024, 2, 29, 23, 59, 59, engine::DateTimeKind::Local),
      engine::DateTime::MinValue(),
      engine::DateTime::MaxValue(),
      engine::DateTime(1, 1, 1, 0, 0, 0, engine::DateTimeKind::Utc),
  };
  // A pattern that is not one raises DateTimeError (a Lua error for scripts); nothing else may.
  try {
    for (const engine::DateTime& dt : instants) (void)vantaro::Tools::DateTimeFormat(dt, pattern);
  } catch (const engine::DateTimeError&) {
  }
  try {
    (void)vantaro::Tools::DateTimeFormat(int64_t{0}, pattern);
    (void)vantaro::Tools::DateTimeFormat(int64_t{4102444800}, pattern);  // 2100-01-01
  } catch (const engine::DateTimeError&) {
  }
  try {
    (void)vantaro::Tools::GetDateTimeFromTicks(pattern);
  } catch (const std::exception&) {
  }
}

void MaskWords(std::string_view input) {
  vantaro::GameLaunch::Instance()->isNeedMaskWord = true;
  const size_t nul = input.find('\0');
  const std::string_view list = input.substr(0, nul);
  const std::string content(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));
  vantaro::MaskWordMgr::SetFilters(vantaro::MaskWordMgr::Split(list));
  const uint8_t mode = list.empty() ? 0 : static_cast<uint8_t>(list[0]);
  const int32_t deep = mode % 4;
  for (bool checkOnly : {true, false}) {
    for (bool trim : {true, false}) {
      const bool fast = vantaro::MaskWordMgr::filter(content, deep, checkOnly, trim, "*");
      const bool plain = vantaro::MaskWordMgr::FilterPlain(content, deep, checkOnly, trim, "*");
      if (fast != plain) std::abort();  // the indexed form must answer as the reference does
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    (void)fuzzhost::Host::Get();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: RichText(text); break;
    case 1: DatePatterns(text); break;
    case 2: MaskWords(text); break;
  }
  return 0;
}
