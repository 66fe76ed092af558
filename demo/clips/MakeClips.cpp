// Makes the demo's sound clips as Ogg Vorbis files: the button click and the chime of the Widgets
// screen and the menu's background music, all synthesised here (short tones and a chord loop).
//   make_demo_clips OUT   writes OUT/bundles/widgets_ui/{Btn,chime}.ogg and OUT/bundles/ui_main/music.ogg
// The output is the same on every run (the encoder's stream serial is fixed).
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/clips/OggVorbisWriter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Writes the clip's file; false when it cannot.
bool WriteOgg(const std::string& path, int channels, int rate, int frames, float quality, double (*wave)(double, int)) {
  std::vector<uint8_t> bytes;
  try {
    bytes = vantaro::clips::EncodeOggVorbis({channels, rate, quality, 20270104}, size_t(frames),
                                            [&](size_t frame, int c) { return float(wave(double(frame) / rate, c)); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo_clips: %s\n", e.what());
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// A rise of 1 ms, so no clip starts with a step.
double Attack(double t) { return std::min(1.0, t / 0.001); }

// The button: a 50 ms tick at 1.5 kHz, mono 48 kHz.
double Tick(double t, int) { return 0.6 * Attack(t) * std::exp(-t / 0.012) * std::sin(2 * kPi * 1500 * t); }

// The chime: a bell of three partials dying away over 1.5 s, mono 44.1 kHz (played resampled).
double Chime(double t, int) {
  const double partials[][3] = {{880, 0.45, 0.5}, {2217, 0.22, 0.25}, {3520, 0.1, 0.15}};
  double v = 0;
  for (const auto& p : partials) v += p[1] * std::exp(-t / p[2]) * std::sin(2 * kPi * p[0] * t);
  return Attack(t) * v * std::min(1.0, (1.5 - t) / 0.05);
}

// The music: four chords of 4 s (C, Am, F, G) crossfaded by overlapping raised-cosine windows
// that sum to one, in a 16 s loop. Every partial makes whole cycles in 16 s, so the loop's end
// meets its start without a seam; the right channel is a little detuned for width.
constexpr double kLoop = 16.0;
double Music(double t, int channel) {
  const double chords[4][3] = {{261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63},
                               {196.0, 246.94, 293.66}};
  double v = 0;
  for (int i = 0; i < 4; ++i) {
    // Window of chord i: centred at 4i + 2 s, 8 s wide, wrapping around the loop.
    double d = std::fmod(t - (4.0 * i + 2.0) + 2 * kLoop, kLoop);
    if (d > kLoop / 2) d -= kLoop;
    if (std::abs(d) >= 4.0) continue;
    const double w = std::cos(kPi * d / 8.0) * std::cos(kPi * d / 8.0);
    for (double f : chords[i]) {
      const double hz = std::round((f + (channel ? 0.25 : 0.0)) * kLoop) / kLoop;
      v += w * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * 2 * hz * t));
    }
  }
  return 0.09 * v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: make_demo_clips OUT\n  writes the demo's Ogg clips under OUT/bundles/\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out / "bundles" / "widgets_ui", ec);
  std::filesystem::create_directories(out / "bundles" / "ui_main", ec);
  struct Clip {
    std::filesystem::path path;
    int channels, rate;
    double seconds;
    float quality;
    double (*wave)(double, int);
  };
  const Clip clips[] = {
      {out / "bundles" / "widgets_ui" / "Btn.ogg", 1, 48000, 0.05, 0.5f, &Tick},
      {out / "bundles" / "widgets_ui" / "chime.ogg", 1, 44100, 1.5, 0.5f, &Chime},
      {out / "bundles" / "ui_main" / "music.ogg", 2, 48000, kLoop, 0.3f, &Music},
  };
  for (const Clip& c : clips) {
    if (!WriteOgg(c.path.string(), c.channels, c.rate, int(std::lround(c.seconds * c.rate)), c.quality, c.wave)) {
      std::fprintf(stderr, "make_demo_clips: cannot write %s\n", c.path.string().c_str());
      return 1;
    }
  }
  return 0;
}
