// WAVE files: any bytes are refused or read, and what is read is plain PCM
// whose samples came from the file.

#include "sound/WaveFile.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace vorn2;

namespace {

fuzz::ScratchGame& TheGame()
{
    static fuzz::ScratchGame game(false);
    return game;
}

} // namespace

// Set-up outside the timed inputs: a timeout then measures the reader alone.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ScratchGame& game = TheGame();
    game.Write("Sound/fuzz.wav", data, size);

    WaveFile wave;
    if (!wave.Open("Sound/fuzz.wav")) {
        fuzz::Check(wave.Samples().empty(), "a refused file keeps samples");
        return 0;
    }
    const WaveFormat& format = wave.Format();
    fuzz::Check(format.channels > 0 && format.samplesPerSec > 0, "a file read without channels or rate");
    fuzz::Check(format.bitsPerSample >= 8 && format.bitsPerSample % 8 == 0, "a file read with partial-byte samples");
    fuzz::Check(format.blockAlign == format.channels * (format.bitsPerSample / 8), "a file read with a wrong block");
    fuzz::Check(wave.Samples().size() + 20 <= size, "more samples than the file holds");
    return 0;
}
