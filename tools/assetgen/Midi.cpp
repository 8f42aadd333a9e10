/*
 * Collects MIDI channel events with absolute ticks and insertion order, then Write sorts them and
 * streams a single format-0 track. The track holds a tempo and a time-signature meta event, the
 * events as delta times, and an end-of-track marker.
 */
#include "tools/assetgen/Midi.h"

#include <algorithm>
#include <fstream>

namespace vorn2 {

// Microseconds per quarter note: 120 beats per minute gives 500000.
MidiTune::MidiTune(int beatsPerMinute) : tempo(60000000 / beatsPerMinute) {}

void MidiTune::Add(int tick, std::vector<uint8_t> bytes) {
  // order records insertion position, so Write can keep events on the same tick in the order they
  // were added.
  events.push_back(Event{tick, int(events.size()), std::move(bytes)});
}

void MidiTune::Program(int channel, int program) { Add(0, {uint8_t(0xC0 | channel), uint8_t(program)}); }

void MidiTune::Note(int channel, int tick, int durationTicks, int key, int velocity) {
  Add(tick, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)});
  // Note-off as a note-on of velocity 0, sorted before notes starting on the same tick.
  Add(tick + durationTicks, {uint8_t(0x90 | channel), uint8_t(key), 0});
}

int MidiTune::Melody(int channel, int tick, int durationTicks, const std::vector<int>& keys, int velocity) {
  for (int key : keys) {
    // Each note sounds for seven eighths of its slot: 768 ticks sound for 672, with 96 ticks of
    // silence.
    if (key != kRest) Note(channel, tick, durationTicks - durationTicks / 8, key, velocity);
    tick += durationTicks;
  }
  return tick;
}

bool MidiTune::Write(const std::filesystem::path& path) const {
  std::vector<Event> sorted = events;
  // At equal ticks, note-offs sort first, then insertion order decides; stable_sort with the order
  // key makes the output repeatable.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    bool aOff = a.bytes.size() == 3 && (a.bytes[0] & 0xF0) == 0x90 && a.bytes[2] == 0;
    bool bOff = b.bytes.size() == 3 && (b.bytes[0] & 0xF0) == 0x90 && b.bytes[2] == 0;
    if (aOff != bOff) return aOff;
    return a.order < b.order;
  });
  std::vector<uint8_t> track;
  // Variable-length quantity with seven bits a byte and the high bit on all bytes but the last:
  // 768 becomes 0x86 0x00.
  auto delta = [&](uint32_t value) {
    uint8_t buffer[5];
    int n = 0;
    buffer[n++] = uint8_t(value & 0x7F);
    while (value >>= 7) buffer[n++] = uint8_t(0x80 | (value & 0x7F));
    while (n > 0) track.push_back(buffer[--n]);
  };
  delta(0);
  // Tempo meta event, three big-endian bytes.
  track.insert(track.end(), {0xFF, 0x51, 0x03, uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
  delta(0);
  // Time signature 4/4, with 24 clocks per click and 8 thirty-seconds per quarter.
  track.insert(track.end(), {0xFF, 0x58, 0x04, 4, 2, 24, 8});
  int last = 0;
  for (const Event& event : sorted) {
    // Deltas are taken from the previous sorted event, so the sort must come first.
    delta(uint32_t(event.tick - last));
    last = event.tick;
    track.insert(track.end(), event.bytes.begin(), event.bytes.end());
  }
  delta(0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  // The header has length 6, format 0, one track and the tick division; the big-endian track
  // length follows the chunk name.
  std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                uint8_t(kTicksPerQuarter >> 8), uint8_t(kTicksPerQuarter & 0xFF),
                                'M', 'T', 'r', 'k'};
  uint32_t size = uint32_t(track.size());
  bytes.insert(bytes.end(), {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
  bytes.insert(bytes.end(), track.begin(), track.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

} // namespace vorn2
