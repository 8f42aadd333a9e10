/*
 * Checks the pure helpers that turn SDL input into what the game reads: SDL key codes into Windows
 * virtual keys, SDL button presses with their click counts into window mouse messages, and those
 * messages with the held buttons and wheel delta into the game's event codes. It also checks the
 * filter that lets one file of each drop through. The mapping tests are tables, so a new mapping
 * needs only one more row. The drop filter test walks a single filter through a sequence of calls,
 * because each answer depends on the calls before it.
 */
#include "platform/window/Window.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

// SDL key codes are part of SDL's stable interface: printable keys are
// their character, the others the scan code with bit 30 set.
constexpr int32_t SdlScan(int scanCode)
{
    // For example, SdlScan(58) is 58 | 0x40000000, which is 1073741882.
    return scanCode | (1 << 30);
}

// Letters map to upper-case virtual keys: 'a' (97) must give 65, and the table also pins digits,
// function keys, arrows, the keypad and punctuation.
TEST(WindowInput, SdlKeysBecomeWindowsVirtualKeys)
{
    struct Case {
        int32_t sdl;
        int virtualKey;
    };
    // Several SDL keys can share one virtual key: both Enters give 13, both Shifts give 16 and
    // both Ctrls give 17. A key with no counterpart must give 0.
    const Case cases[] = {
        {'a', 65},          {'z', 90},          {'0', 48},          {'9', 57},
        {SdlScan(58), 112},  // F1
        {SdlScan(59), 113},  // F2
        {SdlScan(62), 116},  // F5
        {SdlScan(69), 123},  // F12
        {27, 27},            // Esc
        {'\r', 13},          {SdlScan(88), 13}, // Enter and keypad Enter
        {' ', 32},          {'\t', 9},          {'\b', 8},
        {SdlScan(225), 16}, {SdlScan(229), 16}, // left and right Shift
        {SdlScan(224), 17}, {SdlScan(228), 17}, // left and right Ctrl
        {SdlScan(80), 37},  {SdlScan(82), 38},  {SdlScan(79), 39}, {SdlScan(81), 40}, // arrows
        {SdlScan(98), 96},  {SdlScan(89), 97},  {SdlScan(97), 105}, // keypad 0, 1, 9
        {127, 46},           // Delete
        {',', 188},         {'[', 219},
        {SdlScan(127), 0},   // mute: no virtual key the game knows
    };
    // The SDL code is streamed so that a failure names its row.
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSdlKey(c.sdl), c.virtualKey) << "SDL key " << c.sdl;
}

// Button numbers 1, 2 and 3 give left, middle and right. A press with a click count above 1
// becomes a double click in place of a Down, while a release stays Up whatever its count.
TEST(WindowInput, SecondPressWithinDoubleClickTimeIsADoubleClickInstead)
{
    struct Case {
        uint8_t button;
        bool pressed;
        uint8_t clicks;
        WindowMouseMessage expected;
    };
    // A third click (clicks 3) still maps to LeftDoubleClick, so every count above 1 is treated
    // alike.
    const Case cases[] = {
        {1, true, 1, WindowMouseMessage::LeftDown},   {1, false, 1, WindowMouseMessage::LeftUp},
        {1, true, 2, WindowMouseMessage::LeftDoubleClick}, {1, false, 2, WindowMouseMessage::LeftUp},
        {1, true, 3, WindowMouseMessage::LeftDoubleClick}, {3, true, 1, WindowMouseMessage::RightDown},
        {3, true, 2, WindowMouseMessage::RightDoubleClick}, {3, false, 2, WindowMouseMessage::RightUp},
        {2, true, 1, WindowMouseMessage::MiddleDown},
    };
    for (const Case& c : cases) {
        WindowMouseMessage message;
        // ASSERT stops at a refused button, because message would then hold no value set by the
        // call.
        ASSERT_TRUE(MouseMessageForButton(c.button, c.pressed, c.clicks, message));
        EXPECT_EQ(message, c.expected) << int(c.button) << " " << c.pressed << " " << int(c.clicks);
    }
    WindowMouseMessage message;
    // Button 4 returns false, and message is not read afterwards.
    EXPECT_FALSE(MouseMessageForButton(4, true, 1, message)); // side buttons are not the game's
}

// The code depends on the held buttons as well as the message. LeftDown and RightDown both give 5
// when both buttons are held. LeftUp with the right button still held gives 3. Refresh and
// MiddleDown both give 0. Wheel gives 10 only for a positive delta, and gives 11 for both zero and
// negative deltas.
TEST(WindowInput, MouseMessagesGiveTheGameCodes)
{
    struct Case {
        WindowMouseMessage message;
        bool left;
        bool right;
        int wheel;
        int code;
    };
    const Case cases[] = {
        {WindowMouseMessage::Refresh, false, false, 0, 0},
        {WindowMouseMessage::MiddleDown, false, false, 0, 0},
        {WindowMouseMessage::LeftDown, true, false, 0, 1},
        {WindowMouseMessage::RightDown, false, true, 0, 2},
        {WindowMouseMessage::LeftUp, false, true, 0, 3},
        {WindowMouseMessage::RightUp, false, false, 0, 4},
        {WindowMouseMessage::LeftDown, true, true, 0, 5},
        {WindowMouseMessage::RightDown, true, true, 0, 5},
        {WindowMouseMessage::LeftDoubleClick, true, false, 0, 6},
        {WindowMouseMessage::RightDoubleClick, false, true, 0, 7},
        {WindowMouseMessage::Move, true, false, 0, 9},
        {WindowMouseMessage::Wheel, false, false, 120, 10},
        {WindowMouseMessage::Wheel, false, false, 0, 11},
        {WindowMouseMessage::Wheel, false, false, -120, 11},
    };
    // The message is cast to int so that gtest can print it.
    for (const Case& c : cases)
        EXPECT_EQ(MouseEventTypeFor(c.message, c.left, c.right, c.wheel), c.code) << static_cast<int>(c.message);
}

// The filter keeps state between calls. After Begin, only the first Accept returns true until
// Complete is called.
TEST(WindowInput, OnlyTheFirstFileOfADropRuns)
{
    DropFilter filter;
    filter.Begin();
    EXPECT_TRUE(filter.Accept());
    EXPECT_FALSE(filter.Accept());
    EXPECT_FALSE(filter.Accept());
    // Complete ends the drop, so the next Begin admits a new first file.
    filter.Complete();
    filter.Begin();
    EXPECT_TRUE(filter.Accept());
    filter.Complete();
    // A file that arrives without an announced drop is a drop of its own.
    EXPECT_TRUE(filter.Accept());
    // Unannounced files are not counted against each other: each one keeps returning true.
    EXPECT_TRUE(filter.Accept());
}

} // namespace
} // namespace vorn2
