#pragma once

#include <string>
#include <vector>

namespace vorn2 {

// One line of an input file:
//   FRAME mouse TYPE X Y   (TYPE a mouse event code 0-11, X Y client pixels)
//   FRAME key VK [repeat]  (Windows virtual-key number; repeat: an auto-repeated press)
//   FRAME drop PATH        (the rest of the line, a path in the game folder)
// FRAME counts from 0 at the start of the --frames action that plays the file.
// Blank lines and lines starting with '#' are skipped.
struct InputEvent {
    enum class Kind { Mouse, Key, Drop };

    int frame = 0;
    Kind kind = Kind::Mouse;
    int mouseType = 0;
    int x = 0;
    int y = 0;
    int key = 0;
    bool repeat = false;
    std::string path;
};

// The events of the text in frame order (events of one frame keep their
// order); false with the line and its fault in error.
bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error);

} // namespace vorn2
