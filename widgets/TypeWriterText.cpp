#include "widgets/TypeWriterText.h"

#include "engine/object/GameObject.h"
#include "engine/text/Utf16.h"

namespace vantaro {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

TypeWriterText::Typer::Typer(std::string_view content) : content_(engine::utf16::FromUtf8(content)) {}

// For "<b>Hi</b>" the steps are "<b>H</b>" and "<b>Hi</b>"; the real closing tag is then consumed
// without a step of its own and the result is empty.
std::optional<std::string> TypeWriterText::Typer::Next() {
  const size_t length = content_.size();
  while (i_ < length) {
    // The length test comes first because length - 2 would wrap around for shorter texts. A "<" in
    // last place counts as a visible character.
    if (length >= 2 && i_ <= length - 2 && content_[i_] == u'<') {
      const bool closing = content_[i_ + 1] == u'/';
      if (closing) {
        // Forget the innermost open tag.
        while (!typeStack.empty()) {
          const char16_t popped = typeStack.back();
          typeStack.pop_back();
          if (popped == u'<') break;
        }
      }
      // The tag goes in whole, taking no time; without a ">" what was taken stays and the walk
      // goes on from the next character.
      size_t j = i_;
      for (; j < length; ++j) {
        stringBuilder.push_back(content_[j]);
        if (!closing) typeStack.push_back(content_[j]);
        if (content_[j] == u'>') break;
      }
      i_ = j < length ? j + 1 : i_ + 1;
      continue;
    }
    // A visible character (a surrogate pair counts as one, so no step shows half a character).
    stringBuilder.push_back(content_[i_]);
    if (IsHighSurrogate(content_[i_]) && i_ + 1 < length && IsLowSurrogate(content_[i_ + 1])) {
      stringBuilder.push_back(content_[++i_]);
    }
    ++i_;
    std::u16string shown = stringBuilder;
    if (!typeStack.empty()) {
      // Close the open tags for this step, innermost first.
      std::vector<std::u16string_view> pieces;
      // Splitting at ">" leaves one piece per open tag: "<color=red><b>" gives "<color=red" and
      // "<b", and walking them backwards appends "</b></color>". Only the local copy gets these
      // endings, so stringBuilder can go on growing inside the tags.
      std::u16string_view open(typeStack);
      for (size_t from = 0; from < open.size();) {
        const size_t at = open.find(u'>', from);
        const size_t end = at == std::u16string_view::npos ? open.size() : at;
        if (end > from) pieces.push_back(open.substr(from, end - from));
        from = end + 1;
      }
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->find(u"<color") != std::u16string_view::npos) shown += u"</color>";
        else if (it->find(u"<size") != std::u16string_view::npos) shown += u"</size>";
        else if (it->find(u"<i") != std::u16string_view::npos) shown += u"</i>";
        else if (it->find(u"<b") != std::u16string_view::npos) shown += u"</b>";
      }
    }
    return engine::utf16::ToUtf8(shown);
  }
  return std::nullopt;
}

void TypeWriterText::Awake() { text = engine::Ref<engine::Text>(GetComponent<engine::Text>()); }

void TypeWriterText::Show(const std::string& shown) {
  if (engine::Text* t = text.get()) t->text = shown;
}

void TypeWriterText::SetText(const std::string& content, Done _onComplete) {
  // The old run is stopped before the new callback is stored, so it cannot report to that
  // callback.
  if (isTyping_) {
    StopAllCoroutines();
    isTyping_ = false;
  }
  onComplete = std::move(_onComplete);
  desc = content;
  StartCoroutine(TypeWriterString(content));
}

engine::Task TypeWriterText::TypeWriterString(std::string content) {
  isTyping_ = true;
  Typer typer(content);
  while (std::optional<std::string> shown = typer.Next()) {
    Show(*shown);
    const float wait = typerSpaceTime;
    co_await engine::WaitForSeconds{wait};
  }
  // Done before the callback, which may start the next line (typing again) or destroy this
  // component; nothing here is touched after it.
  isTyping_ = false;
  if (!onComplete.empty()) {
    Done done = onComplete;
    done();
  }
}

void TypeWriterText::SetTextDirectly() {
  Show(desc);
  // Stopped before the callback, so that a line it starts keeps typing.
  isTyping_ = false;
  StopAllCoroutines();
  if (!onComplete.empty()) {
    Done done = onComplete;
    done();
  }
}

}  // namespace vantaro
