// The documents' examples run: the task fragments to their end, the Blinker component blinking,
// the scene example loading with every component it names, the declared fields read from a scene.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "generated/Modules.h"
#include "tests/docs/DocContext.h"

namespace {

using engine::LogLevel;

// Runs examples kept outside this file against the engine. Task fragments come from the list that
// TaskExample constructors fill; scene texts are written below the harness's packaged folder,
// loaded by name through SceneManager and checked with GameObject::Find. Each test also reads the
// harness's log, where one error is enough to fail it.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteScene(const testsupport::Harness& h, const std::string& name, const std::string& text) {
  const std::string path = h.packaged() + "/Scenes/" + name + ".scene.json";
  engine::fs::CreateDirectories(engine::fs::Parent(path));
  engine::fs::WriteText(path, text);
}

TEST(Examples, TaskFragmentsRunToTheirEnd) {
  // With an empty list the loop would run nothing and the test would still pass.
  ASSERT_FALSE(docs::TaskExample::All().empty());
  for (const auto& example : docs::TaskExample::All()) {
    testsupport::Harness h;
    const std::string file = h.packaged() + "/answer.txt";
    engine::fs::WriteText(file, "answer");
    docs::TaskContext* context = example.make(engine::GameObject::Create("context"));
    // TaskContext gives url no value of its own, so it is set before the coroutine starts and may
    // read it.
    context->url = file;
    // RunToTheEnd sets finished only after awaiting Run, so a fragment stuck half-way never counts
    // as done.
    context->StartCoroutine(context->RunToTheEnd());
    EXPECT_TRUE(h.RunUntil([&] { return context->finished; }, 60)) << example.name;
    EXPECT_EQ(h.log().Count(LogLevel::Error), 0u) << example.name;
  }
}

TEST(Examples, BlinkerTurnsItsTargetOffAndOnAgain) {
  testsupport::Harness h;
  WriteScene(h, "blink", R"({"objects": [
    {"name": "Lamp"},
    {"name": "Switch", "components": [{"type": "Blinker", "fields": {"target": "Lamp", "period": 0.5}}]}]})");
  engine::SceneManager::LoadScene("blink");
  engine::GameObject* lamp = engine::GameObject::Find("Lamp");
  ASSERT_NE(lamp, nullptr);
  std::string seen;
  for (int i = 0; i < 40; ++i) {
    h.Step(0.1);
    const char state = lamp->activeSelf() ? '1' : '0';
    // Only changes are recorded: a lamp seen as 1, 1, 1, 0, 0 adds just "10". Five characters
    // therefore need four switches.
    if (seen.empty() || seen.back() != state) seen += state;
  }
  EXPECT_EQ(seen.substr(0, 5), "10101") << "on, off, on again, ...";
  EXPECT_EQ(h.log().Count(LogLevel::Error), 0u);
}

TEST(Examples, TheSceneExampleLoadsWithEveryComponentItNames) {
  testsupport::Harness h;
  // The component types the program registers at start-up.
  vantaro::InstallAllModules();
  const std::string text = Read(std::string(DOC_EXAMPLES) + "/scene-format_1_scene.json");
  // Read gives an empty text for a file it cannot open, so a missing example stops here.
  ASSERT_FALSE(text.empty());
  WriteScene(h, "example", text);
  engine::SceneManager::LoadScene("example");
  h.RunFrames(2);
  for (const char* name : {"UI Camera", "Launch", "Canvas", "EventSystem"})
    EXPECT_NE(engine::GameObject::Find(name), nullptr) << name;
  for (const auto& line : h.log().Lines())
    EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST(Examples, DeclaredFieldsAreReadFromAScene) {
  testsupport::Harness h;
  vantaro::InstallAllModules();
  // The object names itself as "content", and "nothing" is the one undeclared key: it must neither
  // cost the component nor log an error.
  WriteScene(h, "panel", R"({"objects": [{"name": "P", "transform": {"type": "RectTransform"},
    "components": [{"type": "Panel", "fields": {"content": "P", "startHidden": true, "nothing": 1}}]}]})");
  engine::SceneManager::LoadScene("panel");
  engine::GameObject* p = engine::GameObject::Find("P");
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->GetComponent("Panel"), nullptr);
  EXPECT_EQ(h.log().Count(LogLevel::Error), 0u);
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "nothing")) << "an undeclared field is a warning";
}

}  // namespace
