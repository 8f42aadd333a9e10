#pragma once

#include <cstdint>

namespace vorn2 {

// Game time in milliseconds: it grows only when Advance is called, by the
// system time since the last Advance or Resync, so pauses, loading and an
// inactive window are left out. Main thread only.
class GameClock {
public:
    void Start();
    // Drops the time since the last advance from game time.
    void Resync();
    void Advance();

    double Accumulated() const { return accumulated_; }

    // The application's clock, which default GameTime readings read.
    static void SetCurrent(const GameClock* clock);
    static const GameClock* Current();

private:
    uint32_t last_ = 0;
    double accumulated_ = 0.0;
};

// A reading of the game clock, kept to measure intervals. Readings taken
// between two advances are equal.
class GameTime {
public:
    // Reads the application's clock; 0 when none is set.
    GameTime();
    explicit GameTime(const GameClock& clock) : milliseconds_(clock.Accumulated()) {}

    double Diff(const GameTime& earlier) const { return milliseconds_ - earlier.milliseconds_; }
    double Milliseconds() const { return milliseconds_; }

private:
    double milliseconds_;
};

} // namespace vorn2
