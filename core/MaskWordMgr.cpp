/*
 * Decides whether a text contains a listed word by a greedy, in-order character search with
 * bounded gaps. Both entry points begin with Prepare, which folds the text to upper case and
 * settles the cases that need no search. From there filter picks candidate words from a shared
 * index, while FilterPlain walks the list and masks a working copy. SetFilters replaces the list
 * and bumps a generation number, which is how the index learns that it is stale.
 */
#include "core/MaskWordMgr.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "core/GameLaunch.h"
#include "engine/asset/Resources.h"
#include "engine/asset/TextAsset.h"
#include "engine/log/Log.h"
#include "engine/text/Utf16.h"

namespace vantaro {

namespace {

constexpr std::string_view kNoList = "没有屏蔽字库！";

bool IsWhiteSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsWhiteSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhiteSpace(s.back())) s.remove_suffix(1);
  return s;
}

// `entry` with every occurrence of `remove` taken out (ordinal), folded to upper case.
std::u16string Word(std::string_view entry, std::string_view remove) {
  std::string kept;
  for (size_t i = 0; i < entry.size();) {
    // An empty `remove` would match here without advancing i, so the loop depends on Prepare
    // having rejected that case. The comparison is on raw bytes before folding: with "*" taken
    // out, "a*b" becomes "AB".
    if (entry.compare(i, remove.size(), remove) == 0) {
      i += remove.size();
    } else {
      kept.push_back(entry[i++]);
    }
  }
  return engine::utf16::ToUpperInvariant(engine::utf16::FromUtf8(kept));
}

// The common first steps; nullopt when the answer is already known (false).
std::optional<std::u16string> Prepare(const std::string& content, bool bTrim, const std::string& replace_str) {
  // Comes before the launch check, so an empty masking text is an error even while masking is
  // switched off.
  if (replace_str.empty()) throw std::invalid_argument("MaskWordMgr.filter: replace_str must not be empty");
  const GameLaunch* launch = GameLaunch::Existing();
  if (!launch || !launch->isNeedMaskWord) return std::nullopt;
  std::u16string text = engine::utf16::ToUpperInvariant(engine::utf16::FromUtf8(content));
  if (bTrim) text = std::u16string(Trim(text));
  // A list that was never set is logged; a list that is set but empty gives the same answer
  // silently.
  if (!MaskWordMgr::filters()) {
    engine::Log::Info(kNoList);
    return std::nullopt;
  }
  if (MaskWordMgr::filters()->empty()) return std::nullopt;
  return text;
}

// The greedy search over a folded text; on a match, [first, last] is the span.
bool Find(std::u16string_view text, std::u16string_view word, int32_t deep, size_t& first, size_t& last) {
  // Starting at -1 makes the first search begin at index 0.
  long pos = -1;
  long begin = -1;
  for (size_t k = 0; k < word.size(); ++k) {
    const size_t start = static_cast<size_t>(pos + 1);
    if (start >= text.size()) return false;
    const size_t found = text.find(word[k], start);
    if (found == std::u16string_view::npos) return false;
    // With deep 1, neighbours at 2 and 4 pass (4 - 2 is not above 2), while 2 and 5 fail. The
    // first character has no limit. The search does not start over from a later first character:
    // "AB" in "AXXAB" with deep 0 takes A at 0 and B at 4, then gives up.
    if (k > 0 && static_cast<long>(found) - pos > static_cast<long>(deep) + 1) return false;
    pos = static_cast<long>(found);
    if (begin < 0) begin = pos;
  }
  first = static_cast<size_t>(begin);
  last = static_cast<size_t>(pos);
  return true;
}

// The list indexed for one masking text: words by their first character, each with its distinct
// characters, so a check only looks at words that can occur in the text at all.
}  // namespace

struct MaskWordIndex {
  // Differs from the initial s_generation of 0, so a fresh index does not fit and gets built on
  // first use.
  uint64_t generation = ~uint64_t{0};
  std::string replace;
  // Parallel to `distinct`: the same position describes the same word, and byFirst stores those
  // positions.
  std::vector<std::u16string> words;
  std::vector<std::u16string> distinct;
  std::unordered_map<char16_t, std::vector<uint32_t>> byFirst;

  // The masking text is part of the key because Word strips it from each entry, so another one can
  // yield other words.
  bool Fits(const std::string& r) const { return generation == MaskWordMgr::s_generation && replace == r; }
  void Build(const std::vector<std::string>& l, const std::string& r) {
    generation = MaskWordMgr::s_generation;
    replace = r;
    words.clear();
    distinct.clear();
    byFirst.clear();
    for (const std::string& entry : l) {
      std::u16string w = Word(entry, r);
      // Splitting can leave empty pieces, and front() below needs a character.
      if (w.empty()) continue;
      std::u16string d = w;
      // std::unique drops only adjacent repeats, hence the sort.
      std::sort(d.begin(), d.end());
      d.erase(std::unique(d.begin(), d.end()), d.end());
      // Must run before the moves: it reads w, and words.size() is still the position w is about
      // to take.
      byFirst[w.front()].push_back(static_cast<uint32_t>(words.size()));
      words.push_back(std::move(w));
      distinct.push_back(std::move(d));
    }
  }
};

namespace {

MaskWordIndex& SharedIndex() {
  static MaskWordIndex index;
  return index;
}

}  // namespace

void MaskWordMgr::SetFilters(std::optional<std::vector<std::string>> words) {
  s_filters = std::move(words);
  ++s_generation;
}

std::vector<std::string> MaskWordMgr::Split(std::string_view text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    // "a}b}" gives "a", "b" and "", and an empty text gives one empty piece.
    const size_t at = text.find('}', from);
    out.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return out;
}

bool MaskWordMgr::LoadList() {
  auto* asset = engine::Resources::Load<engine::TextAsset>(kResource);
  // A missing resource leaves the current list and its generation as they were.
  if (!asset) {
    engine::Log::Warning("MaskWordMgr: no built-in text resource \"MaskWord\"");
    return false;
  }
  SetFilters(Split(asset->text()));
  return true;
}

void MaskWordMgr::Start() { LoadList(); }

bool MaskWordMgr::filter(const std::string& content, int32_t filter_deep, bool check_only, bool bTrim,
                         const std::string& replace_str) {
  (void)check_only;  // the answer is the same either way: the first match makes it true
  const std::optional<std::u16string> prepared = Prepare(content, bTrim, replace_str);
  if (!prepared) return false;
  const std::u16string& text = *prepared;
  if (text.empty()) return false;

  MaskWordIndex& index = SharedIndex();
  // Prepare returned a text only because s_filters holds a non-empty list, so the dereference has
  // a value.
  if (!index.Fits(replace_str)) index.Build(*s_filters, replace_str);

  // Where each character of the text occurs, in order.
  std::unordered_map<char16_t, std::vector<uint32_t>> at;
  // Positions are added in rising order, which the binary search below requires.
  for (uint32_t i = 0; i < text.size(); ++i) at[text[i]].push_back(i);

  std::vector<uint32_t> candidates;
  // A word sits under one first character and each character is one key here, so no candidate is
  // listed twice.
  for (const auto& [c, _] : at) {
    if (auto it = index.byFirst.find(c); it != index.byFirst.end())
      candidates.insert(candidates.end(), it->second.begin(), it->second.end());
  }
  for (uint32_t w : candidates) {
    const std::u16string& word = index.words[w];
    const std::u16string& chars = index.distinct[w];
    // Besides saving work, this guarantees that at.find in the loop below finds an entry for each
    // character.
    if (!std::all_of(chars.begin(), chars.end(), [&](char16_t c) { return at.count(c) != 0; })) continue;
    long pos = -1;
    bool matched = true;
    for (size_t k = 0; k < word.size() && matched; ++k) {
      const std::vector<uint32_t>& places = at.find(word[k])->second;
      // The earliest place after pos: with places 1, 4, 7 and pos 4 it is 7. This mirrors Find,
      // including its gap limit.
      const auto next = std::lower_bound(places.begin(), places.end(), static_cast<uint32_t>(pos + 1));
      if (next == places.end() || (k > 0 && static_cast<long>(*next) - pos > static_cast<long>(filter_deep) + 1)) {
        matched = false;
      } else {
        pos = static_cast<long>(*next);
      }
    }
    if (matched) return true;
  }
  return false;
}

bool MaskWordMgr::FilterPlain(const std::string& content, int32_t filter_deep, bool check_only, bool bTrim,
                              const std::string& replace_str) {
  const std::optional<std::u16string> prepared = Prepare(content, bTrim, replace_str);
  if (!prepared) return false;
  std::u16string text = *prepared;
  // Folded like the text, so the working copy stays in upper case after a replacement.
  const std::u16string mask = engine::utf16::ToUpperInvariant(engine::utf16::FromUtf8(replace_str));
  bool found = false;
  for (const std::string& entry : *s_filters) {
    const std::u16string word = Word(entry, replace_str);
    if (word.empty()) continue;
    size_t first = 0, last = 0;
    // A masking text holding a character of the word would match again for ever: bounded.
    for (size_t rounds = 0; Find(text, word, filter_deep, first, last) && rounds <= text.size(); ++rounds) {
      if (check_only) return true;
      found = true;
      std::u16string masked;
      // One mask per code unit of the span, skipped characters included: a span of 2 to 4 with "*"
      // becomes "***".
      for (size_t i = first; i <= last; ++i) masked += mask;
      text.replace(first, last - first + 1, masked);
    }
  }
  return found;
}

}  // namespace vantaro
