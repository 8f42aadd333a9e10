/*
 * Mixes tones into a buffer of double samples and writes it as a mono 16-bit PCM WAV file. Each
 * AddTone adds into the buffer, so overlapping tones sum, and WriteWave clamps that sum only when
 * writing.
 */
#include "tools/assetgen/Sound.h"

#include <algorithm>
#include <fstream>

namespace vorn2 {

double SineOfTurns(double turns) {
  // The cast truncates toward zero, so a negative phase such as -0.25 stays -0.25 here and is
  // lifted to 0.75.
  double t = turns - double(int64_t(turns));
  if (t < 0) t += 1.0;
  // x in [-pi, pi) mapped to [-1, 1); parabola refined once.
  double x = t < 0.5 ? 2.0 * t : 2.0 * t - 2.0;
  double y = 4.0 * x - 4.0 * x * (x < 0 ? -x : x);
  // At a quarter turn, t = 0.25, x = 0.5 and y = 2 - 1 = 1, so the correction 0.225 * (1 - 1) is
  // zero and the result is exactly 1.
  return 0.225 * (y * (y < 0 ? -y : y) - y) + y;
}

// The product is taken in 64 bits, so 500 ms gives 500 * 22050 / 1000 = 11025 zeroed samples.
SoundClip::SoundClip(int lengthMs) : mix(size_t(int64_t(lengthMs) * kSampleRate / 1000), 0.0) {}

void SoundClip::AddTone(int startMs, int durationMs, double fromHz, double toHz, Waveform waveform, double volume,
                        int attackMs) {
  const int64_t first = int64_t(startMs) * kSampleRate / 1000;
  const int64_t count = int64_t(durationMs) * kSampleRate / 1000;
  // At least one sample, so the envelope never divides by zero; the default 5 ms gives 110
  // samples.
  const int64_t attack = std::max<int64_t>(1, int64_t(attackMs) * kSampleRate / 1000);
  double phase = 0.0;
  for (int64_t i = 0; i < count && first + i < int64_t(mix.size()); ++i) {
    double progress = double(i) / double(count);
    double hz = fromHz + (toHz - fromHz) * progress;
    double value = 0.0;
    switch (waveform) {
    case Waveform::Sine: value = SineOfTurns(phase); break;
    case Waveform::Square: value = phase - double(int64_t(phase)) < 0.5 ? 0.6 : -0.6; break;
    case Waveform::Triangle: {
      double t = phase - double(int64_t(phase));
      value = t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
      break;
    }
    case Waveform::Noise:
      // noiseState persists across calls, so the noise repeats from clip to clip but differs
      // between one clip's noise tones.
      noiseState = noiseState * 1103515245u + 12345u;
      value = double((noiseState >> 16) & 0x7FFF) / 16383.5 - 1.0;
      break;
    }
    double envelope = std::min(1.0, double(i) / double(attack)) * (1.0 - progress);
    mix[size_t(first + i)] += value * envelope * volume;
    // Phase accumulates sample by sample, so a glide changes pitch without jumps in the wave.
    phase += hz / kSampleRate;
  }
}

bool SoundClip::WriteWave(const std::filesystem::path& path) const {
  std::vector<uint8_t> bytes;
  auto put = [&](uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  };
  auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
  const uint32_t dataBytes = uint32_t(mix.size() * 2);
  tag("RIFF");
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);                   // PCM
  put(1, 2);                   // mono
  put(kSampleRate, 4);
  put(kSampleRate * 2, 4);     // bytes a second
  put(2, 2);                   // block align
  put(16, 2);                  // bits a sample
  tag("data");
  put(dataBytes, 4);
  for (double sample : mix) {
    // Summed tones can pass ±1; clamping saturates them instead of wrapping the 16-bit value.
    double clamped = std::clamp(sample, -1.0, 1.0);
    int32_t value = int32_t(clamped * 32767.0);
    put(uint32_t(uint16_t(int16_t(value))), 2);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

} // namespace vorn2
