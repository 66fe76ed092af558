#pragma once
// MaskWordMgr: whether a typed text contains a word of the app's sensitive-word list. A word counts
// as present when its characters occur in the text in order, ignoring case, with at most
// `filter_deep` other characters between neighbours; each character is matched at its earliest
// place after the previous one (greedy), and a failed gap abandons the word.
//
// The list is the built-in text resource "MaskWord", split at every "}" (pieces kept exactly).
// Positions count UTF-16 code units, as the app's texts do on the phone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MonoSingleton.h"

namespace vantaro {

class MaskWordMgr : public MonoSingleton<MaskWordMgr> {
 public:
  static constexpr std::string_view kClassName = "MaskWordMgr";
  static constexpr std::string_view kResource = "MaskWord";

  // The sensitive words; none until a component has started.
  static const std::optional<std::vector<std::string>>& filters() { return s_filters; }
  static void SetFilters(std::optional<std::vector<std::string>> words);

  // True when some listed word occurs in `content`. Off (false) unless the launch component's
  // isNeedMaskWord is set. An empty `replace_str` is an error to the caller.
  static bool filter(const std::string& content, int32_t filter_deep, bool check_only, bool bTrim,
                     const std::string& replace_str);

  // The list algorithm word by word, masking each match in a working copy and searching again, as
  // the plain form does; `filter` gives the same answer by indexing the list instead. Kept as the
  // reference the fast form is checked and measured against.
  static bool FilterPlain(const std::string& content, int32_t filter_deep, bool check_only, bool bTrim,
                          const std::string& replace_str);

  // Splits a list text at every "}".
  static std::vector<std::string> Split(std::string_view text);
  // Loads the list from the built-in store (the start step); false when it is missing.
  static bool LoadList();

 protected:
  void Start() override;

 private:
  static inline std::optional<std::vector<std::string>> s_filters;
  static inline uint64_t s_generation = 0;  // changes with every new list
  friend struct MaskWordIndex;
};

}  // namespace vantaro
