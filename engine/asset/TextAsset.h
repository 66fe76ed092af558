#pragma once
// TextAsset: the bytes of a text or binary file, with the text view of them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

class TextAsset final : public Object {
 public:
  TextAsset() = default;
  explicit TextAsset(std::string text);
  TextAsset(std::string name, std::vector<uint8_t> bytes);

  // The bytes as UTF-8 text, without a leading byte-order mark.
  std::string_view text() const;
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t dataSize() const { return bytes_.size(); }

  Object* CloneObject() const override;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace engine
