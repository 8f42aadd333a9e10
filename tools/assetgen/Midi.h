#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn2 {

// A Standard MIDI file of format 0 with 768 ticks to the quarter note.
class MidiTune {
public:
  static constexpr int kTicksPerQuarter = 768;

  explicit MidiTune(int beatsPerMinute);

  void Program(int channel, int program);
  // A note at an absolute tick; durations in ticks.
  void Note(int channel, int tick, int durationTicks, int key, int velocity);
  // One note per key (kRest leaves a gap), each lasting durationTicks;
  // returns the tick after the last one.
  int Melody(int channel, int tick, int durationTicks, const std::vector<int>& keys, int velocity);

  bool Write(const std::filesystem::path& path) const;

private:
  struct Event {
    int tick;
    int order;
    std::vector<uint8_t> bytes;
  };
  void Add(int tick, std::vector<uint8_t> bytes);

  int tempo;
  std::vector<Event> events;
};

constexpr int kRest = -1;

} // namespace vorn2
