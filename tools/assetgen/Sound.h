#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vorn2 {

enum class Waveform { Sine, Square, Triangle, Noise };

// Short mono sound built from tones, 16-bit PCM at 22050 Hz.
class SoundClip {
public:
  static constexpr int kSampleRate = 22050;

  explicit SoundClip(int lengthMs);

  // A tone from startMs lasting durationMs whose pitch glides from fromHz to
  // toHz, with a linear attack of attackMs and a linear fade to its end.
  void AddTone(int startMs, int durationMs, double fromHz, double toHz, Waveform waveform, double volume,
               int attackMs = 5);

  bool WriteWave(const std::filesystem::path& path) const;

private:
  std::vector<double> mix;
  uint32_t noiseState = 0x1234567u;
};

// Sine of a phase given in turns, from a polynomial: no libm, so every
// machine computes the same samples.
double SineOfTurns(double turns);

} // namespace vorn2
