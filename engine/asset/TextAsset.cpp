/*
 * Stores a file's bytes unchanged and offers them as text through a view.
 */
#include "engine/asset/TextAsset.h"
#include "engine/asset/SceneSources.h"

namespace engine {
namespace {
// Any program that uses assets gets the scene asset resolver.
[[maybe_unused]] const bool kSceneHooksTextAsset = detail::InstallSceneHooks();
}  // namespace

TextAsset::TextAsset(std::string text) : bytes_(text.begin(), text.end()) {}

TextAsset::TextAsset(std::string name, std::vector<uint8_t> bytes)
    : Object(std::move(name)), bytes_(std::move(bytes)) {}

std::string_view TextAsset::text() const {
  std::string_view view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  // Only the view skips the mark; bytes() and dataSize() still include it. The view points into
  // this asset's buffer and must not outlive it.
  if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
  return view;
}

Object* TextAsset::CloneObject() const { return New<TextAsset>(name(), bytes_); }

}  // namespace engine
