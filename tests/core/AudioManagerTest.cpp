/*
 * Checks how the audio manager plays cues and music, from C++ and from Lua. The fixture puts the
 * manager on an object beside a music source: PlayBGM drives that source, while PlayEvent gives
 * each clip name one source of its own on a child object and reuses it from then on. Time moves
 * through Step, so a test can let a clip run for a while and then see whether it was restarted.
 */
#include "core/AudioManager.h"

#include <gtest/gtest.h>

#include "core/register_lua.h"
#include "engine/object/GameObject.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tests/script/ScriptTesting.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

using engine::AudioClip;
using engine::AudioSource;

class AudioManagerTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  AudioManagerTest() {
    // As a scene places it: on an object with a music source.
    auto* go = engine::GameObject::Create("AudioManager");
    music = go->AddComponent<AudioSource>();
    manager = go->AddComponent<AudioManager>();
    Step();
  }
  AudioSource* music = nullptr;
  AudioManager* manager = nullptr;
  // 4000 samples in one channel at 1000 Hz last 4 seconds, the length the Lua test reads. The
  // clips are built after the Harness base and before the constructor body.
  AudioClip* btn = AudioClip::Create("Btn", 4000, 1, 1000);
  AudioClip* ding = AudioClip::Create("ding", 4000, 1, 1000);
};

TEST_F(AudioManagerTest, ACueRestartsItsOneSourceAndBtnPlaysQuieter) {
  AudioSource* first = manager->PlayEvent(btn);
  ASSERT_NE(first, nullptr);
  Step(0.5);
  // Half a second has been played by now, so a time of 0 below can only come from a restart.
  AudioSource* again = manager->PlayEvent(btn);
  EXPECT_EQ(again, first) << "no second source";
  EXPECT_EQ(again->time(), 0.0f) << "restarted";
  EXPECT_FLOAT_EQ(again->volume(), 0.3f);
  EXPECT_FALSE(again->loop);
  EXPECT_EQ(again->gameObject()->name(), "Btn");
  EXPECT_EQ(again->transform()->parent(), manager->transform());

  AudioSource* other = manager->PlayEvent(ding);
  EXPECT_NE(other, first);
  EXPECT_FLOAT_EQ(other->volume(), 1.0f);
  // Btn was played twice and ding once, which leaves one entry per name.
  EXPECT_EQ(manager->musicDic.size(), 2u);
  EXPECT_EQ(manager->PlayEvent(std::string("ding")), other);
}

// Cues are matched by the clip's name, not by the clip object. A second clip called Btn finds the
// existing source but does not replace its clip while the first one is alive.
TEST_F(AudioManagerTest, ACueWhoseClipWasDestroyedTakesTheNewClipOfItsName) {
  AudioSource* cue = manager->PlayEvent(btn);
  AudioClip* other = AudioClip::Create("Btn", 2000, 1, 1000);
  EXPECT_EQ(manager->PlayEvent(other), cue);
  EXPECT_EQ(cue->clip(), btn) << "a live first clip stays";

  // No Step follows, so the clip has to be gone at once for the next PlayEvent to meet a source
  // whose clip is dead.
  engine::Object::DestroyImmediate(btn);  // as an unloaded bundle takes its clips along
  AudioClip* reloaded = AudioClip::Create("Btn", 4000, 1, 1000);
  EXPECT_EQ(manager->PlayEvent(reloaded), cue) << "still the one source";
  EXPECT_EQ(cue->clip(), reloaded);
  EXPECT_TRUE(cue->isPlaying());
  EXPECT_FLOAT_EQ(cue->volume(), 0.3f);
}

TEST_F(AudioManagerTest, ByNameBeforeAnyPlayThereIsNoCueAndForeignSourcesAreNotStopped) {
  EXPECT_EQ(manager->PlayEvent(std::string("Btn")), nullptr);
  AudioSource* cue = manager->PlayEvent(ding);
  // First without a clip, then below with the same clip as the ding cue: sharing a clip does not
  // make the music source a cue.
  manager->StopEvent(music);
  music->SetClip(ding);
  music->Play();
  manager->StopEvent(music);
  EXPECT_TRUE(music->isPlaying()) << "not one of the cue sources";
  manager->StopEvent(cue);
  EXPECT_FALSE(cue->isPlaying());
  // Nothing is read back here; the call only has to return.
  manager->SetRTPC("anything", 1.5f);
}

TEST_F(AudioManagerTest, MusicLoopsAndANewClipReplacesIt) {
  manager->PlayBGM(ding);
  EXPECT_EQ(music->clip(), ding);
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(music->isPlaying());
  Step(0.3);
  // The music has run for 0.3 seconds, so a time of 0 shows that the new clip starts from its
  // beginning.
  manager->PlayBGM(btn);
  EXPECT_EQ(music->clip(), btn);
  EXPECT_EQ(music->time(), 0.0f);
}

TEST_F(AudioManagerTest, ScriptsPlayCuesByClipAndByName) {
  InstallCore();
  script::State lua;
  script::Bindings::RegisterAll(lua);
  lua.DoString("m = AudioManager.Instance");
  EXPECT_SCRIPT_OK(lua, "assert(m:PlayEvent('Btn') == nil)");
  EXPECT_SCRIPT_OK(lua,
                   "local clip = Resources and nil; local s = m:PlayEvent('nothing'); assert(s == nil);"
                   "m:SetRTPC('x', 2)");
  // Played from C++ first, because a name finds a cue only after its clip has been played once.
  manager->PlayEvent(btn);
  // The volume is a float, about 0.30000001 as a Lua number, so comparing it with 0.3 for equality
  // would fail.
  EXPECT_SCRIPT_OK(lua,
                   "local s = m:PlayEvent('Btn'); assert(s.isPlaying and math.abs(s.volume - 0.3) < 1e-6);"
                   "m:StopEvent(s); assert(not s.isPlaying); s:Play(); assert(s.isPlaying);"
                   "s.loop = true; assert(s.loop); assert(s.clip.length == 4)");
}

}  // namespace
}  // namespace vantaro
