#pragma once
// TypeWriterText: reveals a rich text on its object's Text one visible character at a time. A tag
// shows whole with the next visible character, and every tag open at a step is closed for the
// moment at the end of the shown text (color, size, i and b), so each step is valid rich text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/task/Task.h"
#include "engine/ui/Text.h"
#include "script/Callback.h"

namespace vantaro {

class TypeWriterText : public engine::MonoBehaviour {
 public:
  using Done = script::Callback<void()>;

  bool IsTyping() const { return isTyping_; }
  float typerSpaceTime = 0.5f;
  std::string desc;
  Done onComplete;

  void SetText(const std::string& content, Done _onComplete);
  engine::Task TypeWriterString(std::string content);
  void SetTextDirectly();

  // Walks a content step by step: each Next() is the text one more visible character shows, tags
  // included and the open ones closed; nothing once the content is done.
  class Typer {
   public:
    explicit Typer(std::string_view content);
    std::optional<std::string> Next();

   private:
    std::u16string content_;
    size_t i_ = 0;
    std::u16string stringBuilder;
    std::u16string typeStack;  // the characters of the open tags, in the order met
  };

 protected:
  void Awake() override;

 private:
  void Show(const std::string& shown);

  engine::Ref<engine::Text> text;
  bool isTyping_ = false;
};

}  // namespace vantaro
