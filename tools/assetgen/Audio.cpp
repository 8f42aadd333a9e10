/*
 * Generates the sound effects and three short tunes into an output folder. Each kSounds entry
 * names a WAV file and gives its length in milliseconds and a function that layers tones onto a
 * SoundClip of that length. WriteSounds builds and writes the entries in table order and stops at
 * the first failed write. WriteMusic writes three MIDI tunes built from MidiTune calls using the
 * note numbers and tick lengths below. Both create their subfolder first and ignore a failure
 * there, which then shows up as a failed write.
 */
#include "tools/assetgen/Audio.h"

#include "tools/assetgen/Midi.h"
#include "tools/assetgen/Sound.h"

#include <functional>
#include <string>

namespace vorn2 {
namespace {

struct SoundRecipe {
  const char* name;
  int lengthMs;
  // Called once on a clip already sized to lengthMs.
  std::function<void(SoundClip&)> build;
};

// In every recipe, the first two AddTone arguments add up to no more than the recipe's lengthMs,
// for example 110 + 190 = 300 for sysinfo. Noise tones pass 0 for both frequency arguments.
const SoundRecipe kSounds[] = {
    {"sysinfo", 300, [](SoundClip& s) {
       s.AddTone(0, 140, 880, 880, Waveform::Sine, 0.45);
       s.AddTone(110, 190, 1320, 1320, Waveform::Sine, 0.45);
     }},
    {"test", 200, [](SoundClip& s) { s.AddTone(0, 200, 440, 440, Waveform::Sine, 0.5); }},
    {"cursor", 40, [](SoundClip& s) { s.AddTone(0, 40, 1500, 1500, Waveform::Square, 0.15, 1); }},
    {"click", 60, [](SoundClip& s) { s.AddTone(0, 60, 1000, 700, Waveform::Triangle, 0.5, 1); }},
    {"msg", 160, [](SoundClip& s) {
       s.AddTone(0, 80, 660, 660, Waveform::Sine, 0.35);
       s.AddTone(70, 90, 990, 990, Waveform::Sine, 0.35);
     }},
    {"money", 200, [](SoundClip& s) {
       s.AddTone(0, 70, 1320, 1320, Waveform::Square, 0.2, 1);
       s.AddTone(60, 140, 1760, 1760, Waveform::Square, 0.2, 1);
     }},
    {"levup", 560, [](SoundClip& s) {
       const double keys[4] = {523.25, 659.26, 783.99, 1046.5};
       // The four notes start 110 apart, and the last one is held longer: 3 × 110 + 230 = 560, the
       // clip's full length.
       for (int i = 0; i < 4; ++i) s.AddTone(i * 110, i == 3 ? 230 : 130, keys[i], keys[i], Waveform::Triangle, 0.45);
     }},
    {"useitem", 220, [](SoundClip& s) { s.AddTone(0, 220, 400, 900, Waveform::Sine, 0.5); }},
    {"cancel", 160, [](SoundClip& s) { s.AddTone(0, 160, 600, 300, Waveform::Triangle, 0.45); }},
    {"question", 200, [](SoundClip& s) { s.AddTone(0, 200, 700, 1000, Waveform::Sine, 0.45); }},
    {"down", 280, [](SoundClip& s) {
       s.AddTone(0, 280, 200, 80, Waveform::Sine, 0.6);
       s.AddTone(0, 120, 0, 0, Waveform::Noise, 0.25, 1);
     }},
    {"fire", 320, [](SoundClip& s) {
       s.AddTone(0, 320, 0, 0, Waveform::Noise, 0.45, 20);
       s.AddTone(0, 320, 150, 60, Waveform::Square, 0.15);
     }},
    {"heal", 420, [](SoundClip& s) {
       s.AddTone(0, 200, 1200, 1200, Waveform::Sine, 0.3);
       s.AddTone(100, 200, 1500, 1500, Waveform::Sine, 0.3);
       s.AddTone(200, 220, 1800, 1800, Waveform::Sine, 0.3);
     }},
    {"swing", 150, [](SoundClip& s) { s.AddTone(0, 150, 0, 0, Waveform::Noise, 0.35, 40); }},
    {"hit", 140, [](SoundClip& s) {
       s.AddTone(0, 140, 160, 60, Waveform::Square, 0.35, 1);
       s.AddTone(0, 60, 0, 0, Waveform::Noise, 0.4, 1);
     }},
    {"kain", 260, [](SoundClip& s) {
       s.AddTone(0, 260, 2400, 1800, Waveform::Triangle, 0.35);
       s.AddTone(0, 90, 0, 0, Waveform::Noise, 0.3, 1);
     }},
    {"selfbomb", 600, [](SoundClip& s) {
       s.AddTone(0, 600, 0, 0, Waveform::Noise, 0.6, 30);
       s.AddTone(0, 600, 110, 35, Waveform::Square, 0.3);
     }},
    {"water", 380, [](SoundClip& s) {
       s.AddTone(0, 380, 0, 0, Waveform::Noise, 0.3, 60);
       s.AddTone(0, 380, 500, 250, Waveform::Sine, 0.3);
     }},
    {"suka", 120, [](SoundClip& s) {
       s.AddTone(0, 120, 0, 0, Waveform::Noise, 0.3, 10);
       s.AddTone(0, 120, 1800, 900, Waveform::Sine, 0.2);
     }},
    {"ray", 300, [](SoundClip& s) {
       s.AddTone(0, 300, 2200, 600, Waveform::Square, 0.2, 5);
       s.AddTone(0, 300, 1100, 300, Waveform::Sine, 0.3);
     }},
    {"ice", 360, [](SoundClip& s) {
       s.AddTone(0, 360, 2600, 2600, Waveform::Triangle, 0.3);
       s.AddTone(60, 300, 3300, 3300, Waveform::Sine, 0.25);
       s.AddTone(0, 80, 0, 0, Waveform::Noise, 0.3, 1);
     }},
    {"thunder", 700, [](SoundClip& s) {
       s.AddTone(0, 120, 0, 0, Waveform::Noise, 0.7, 1);
       s.AddTone(80, 620, 0, 0, Waveform::Noise, 0.4, 100);
       s.AddTone(0, 700, 70, 40, Waveform::Square, 0.25);
     }},
    {"bomb", 500, [](SoundClip& s) {
       s.AddTone(0, 500, 0, 0, Waveform::Noise, 0.6, 5);
       s.AddTone(0, 500, 90, 30, Waveform::Sine, 0.6);
     }},
    {"gao", 450, [](SoundClip& s) {
       s.AddTone(0, 450, 140, 90, Waveform::Square, 0.35, 40);
       s.AddTone(0, 450, 210, 130, Waveform::Triangle, 0.3, 40);
       s.AddTone(0, 450, 0, 0, Waveform::Noise, 0.15, 60);
     }},
    {"trap_dmg", 320, [](SoundClip& s) {
       s.AddTone(0, 320, 0, 0, Waveform::Noise, 0.55, 1);
       s.AddTone(0, 320, 120, 50, Waveform::Sine, 0.5);
     }},
    {"trap_mind", 420, [](SoundClip& s) { s.AddTone(0, 420, 800, 200, Waveform::Sine, 0.5); }},
    {"trap_down", 420, [](SoundClip& s) { s.AddTone(0, 420, 400, 150, Waveform::Square, 0.25); }},
    {"trap_mons", 520, [](SoundClip& s) {
       s.AddTone(0, 520, 90, 70, Waveform::Square, 0.3);
       s.AddTone(0, 520, 0, 0, Waveform::Noise, 0.15, 50);
     }},
    {"trap_cancel", 220, [](SoundClip& s) {
       s.AddTone(0, 110, 1000, 1000, Waveform::Triangle, 0.4);
       s.AddTone(100, 120, 1500, 1500, Waveform::Triangle, 0.4);
     }},
};

// Keys of the tunes (middle C is 60).
constexpr int C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71, C5 = 72, D5 = 74, E5 = 76;
// Lengths in ticks as multiples of a quarter: H is two quarters, W is four, and E is half of one.
constexpr int Q = MidiTune::kTicksPerQuarter, H = 2 * Q, W = 4 * Q, E = Q / 2;

bool WriteWorld(const std::filesystem::path& path) {
  MidiTune tune(96);
  tune.Program(0, 73);  // flute
  tune.Program(1, 48);  // strings
  tune.Program(2, 32);  // acoustic bass
  // Sixteen quarter steps fill the four bars the chords and bass cover.
  tune.Melody(0, 0, Q, {E4, G4, A4, G4, C5, B4, A4, G4, F4, A4, G4, E4, D4, E4, C4, kRest}, 90);
  // Subtracting 12 moves a note down one octave, keeping each chord close to middle C.
  const int chords[4][3] = {{C4, E4, G4}, {A4 - 12, C4, E4}, {F4 - 12, A4 - 12, C4}, {G4 - 12, B4 - 12, D4}};
  for (int bar = 0; bar < 4; ++bar) {
    // Chord notes are held for W - E, leaving an eighth of silence before the next bar.
    for (int key : chords[bar]) tune.Note(1, bar * W, W - E, key, 50);
    // Two half notes per bar: the chord root an octave lower, then the note five semitones above
    // that.
    tune.Melody(2, bar * W, H, {chords[bar][0] - 12, chords[bar][0] - 5}, 80);
  }
  return tune.Write(path);
}

bool WriteBattle(const std::filesystem::path& path) {
  MidiTune tune(144);
  tune.Program(0, 30);  // distortion guitar
  tune.Program(1, 38);  // synth bass
  // Thirty-two eighth steps make four bars.
  tune.Melody(0, 0, E, {A4, A4, C5, A4, D5, C5, A4, G4, A4, A4, C5, D5, E5, D5, C5, A4,
                        F4, F4, A4, F4, G4, F4, E4, D4, E4, E4, G4, A4, B4, A4, G4, E4}, 100);
  const int roots[4] = {A4 - 24, A4 - 24, F4 - 24, E4 - 24};
  for (int bar = 0; bar < 4; ++bar) {
    // Eight eighths of the root, two octaves down, with the fourth and eighth raised an octave.
    std::vector<int> line(8, roots[bar]);
    line[3] = line[7] = roots[bar] + 12;
    tune.Melody(1, bar * W, E, line, 95);
  }
  // Sixteen quarter beats alternate note 36 on even beats with 38 on odd beats.
  for (int beat = 0; beat < 16; ++beat) tune.Note(9, beat * Q, E, beat % 2 ? 38 : 36, 100);
  return tune.Write(path);
}

bool WriteTown(const std::filesystem::path& path) {
  MidiTune tune(84);
  tune.Program(0, 0);  // piano
  // Sixteen quarter steps, ending on a rest to fill the fourth bar.
  tune.Melody(0, 0, Q, {G4, E4, C4, E4, F4, D4, B4 - 12, D4, E4, C4, A4 - 12, C4, D4, G4 - 12, C4, kRest}, 80);
  const int bass[4] = {C4 - 12, G4 - 24, A4 - 24, G4 - 24};
  // The bass shares channel 0 with the melody and holds each note for W - E.
  for (int bar = 0; bar < 4; ++bar) tune.Note(0, bar * W, W - E, bass[bar], 60);
  return tune.Write(path);
}

} // namespace

bool WriteSounds(const std::filesystem::path& out) {
  std::error_code error;
  std::filesystem::create_directories(out / "Sound", error);
  for (const SoundRecipe& recipe : kSounds) {
    SoundClip clip(recipe.lengthMs);
    recipe.build(clip);
    // One failed write ends the run with false, and clips later in the table are not written.
    if (!clip.WriteWave(out / "Sound" / (std::string(recipe.name) + ".wav"))) return false;
  }
  return true;
}

bool WriteMusic(const std::filesystem::path& out) {
  std::error_code error;
  std::filesystem::create_directories(out / "Music", error);
  // The tunes are written in order, and && stops at the first one that fails.
  return WriteWorld(out / "Music/world.mid") && WriteBattle(out / "Music/battle.mid") && WriteTown(out / "Music/town.mid");
}

} // namespace vorn2
