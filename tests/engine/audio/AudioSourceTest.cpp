/*
 * Checks an audio source's playback clock and state by stepping the harness through frames of
 * known length. The fixture gives each test its own one-second clip and a speaker without a clip,
 * so a test must call SetClip before Play can have an effect. After each Step the tests read
 * time() and isPlaying().
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // A one-second clip.
  AudioClip* clip = AudioClip::Create("tone", 1000, 1, 1000);
  AudioSource* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, PlaysForItsLengthThenStopsUnlessLooped) {
  source->SetClip(clip);
  source->Play();
  ASSERT_TRUE(source->isPlaying());
  Step(0.5);
  EXPECT_NEAR(source->time(), 0.5f, 1e-4);
  // 0.5 + 0.3 + 0.3 = 1.1 seconds runs past the end, which stops the source and rewinds it to 0.
  Step(0.3);
  Step(0.3);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);

  source->loop = true;
  source->Play();
  Step(0.3);
  Step(0.3);
  Step(0.3);
  Step(0.3);
  EXPECT_TRUE(source->isPlaying());
  // Four steps make 1.2 seconds, less the clip's length of 1.
  EXPECT_NEAR(source->time(), 0.2f, 1e-3) << "wrapped around the end";
}

TEST_F(AudioSourceTest, PausedTimeStandsAndPlayRestarts) {
  source->SetClip(clip);
  source->Play();
  Step(0.25);
  source->Pause();
  Step(0.25);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.25f, 1e-4);
  source->UnPause();
  Step(0.25);
  EXPECT_NEAR(source->time(), 0.5f, 1e-4);
  source->Play();
  EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipAndVolumeStaysInRange) {
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  source->SetVolume(3.0f);
  EXPECT_EQ(source->volume(), 1.0f);
  source->SetVolume(-1.0f);
  EXPECT_EQ(source->volume(), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsASourceThatHasItsClipWhenItWakes) {
  auto* go = GameObject::Create("later");
  // Deactivated before the component is added, so that it wakes only after SetClip.
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(clip);
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
}

}  // namespace
}  // namespace engine
