/*
 * Tracks the lasting state of one MIDI channel by following its messages through Apply, and can
 * emit the messages that turn one such state into another. Five kept controllers live in a fixed
 * array indexed in step with the KeptControllers table. Bank selects are held back until a program
 * change picks the instrument. Pitch-bend range is set through registered parameter data entry, so
 * the parameter selection is tracked too. AppendChangesFrom replays each message it emits on a
 * copy, so the order of its steps matters.
 */
#include "platform/music/ChannelSettings.h"

#include <cstddef>

namespace vorn2::music {

namespace {

// Status kinds in the top four bits; the low four bits carry the channel, masked off in Apply and
// put back in AppendChangesFrom.
constexpr uint8_t ControlChange = 0xB0;
constexpr uint8_t ProgramChange = 0xC0;
constexpr uint8_t PitchBend = 0xE0;

constexpr uint8_t BankSelectMsb = 0;
constexpr uint8_t BankSelectLsb = 32;
constexpr uint8_t DataEntryMsb = 6;
constexpr uint8_t DataEntryLsb = 38;
constexpr uint8_t NonRegisteredLsb = 98;
constexpr uint8_t NonRegisteredMsb = 99;
constexpr uint8_t RegisteredLsb = 100;
constexpr uint8_t RegisteredMsb = 101;
constexpr uint8_t ResetAllControllers = 121;

// initial is the value at construction, and also the value after Reset All Controllers when
// clearedByReset is set.
struct KeptController {
    uint8_t number;
    uint8_t initial;
    bool clearedByReset; // by Reset All Controllers; volume and pan stay
};

// In the order of ChannelSettings::controllers_.
constexpr KeptController KeptControllers[] = {
    {1, 0, true}, {7, 100, false}, {10, 64, false}, {11, 127, true}, {64, 0, true},
};

} // namespace

ChannelSettings::ChannelSettings()
{
    // controllers_ and KeptControllers both have five entries matched by index, so adding a
    // controller means growing both.
    for (std::size_t i = 0; i < controllers_.size(); ++i)
        controllers_[i] = KeptControllers[i].initial;
}

bool ChannelSettings::BendRangeSelected() const
{
    // Registered parameter 0/0 is the MIDI pitch-bend range. The selection starts at 127/127, so
    // data entry is ignored until something selects it.
    return !selection_.nonRegistered && selection_.registeredMsb == 0 && selection_.registeredLsb == 0;
}

void ChannelSettings::Apply(uint8_t status, uint8_t data1, uint8_t data2)
{
    switch (status & 0xF0) {
    case ControlChange:
        Controller(data1, data2);
        break;
    case ProgramChange:
        // The bank comes from the latest bank selects, so a bank select alone changes the
        // instrument only at the next program change.
        instrument_ = {bankMsb_, bankLsb_, data1};
        break;
    case PitchBend:
        // Fourteen bits, with data1 as the low seven; for example, data1 0 and data2 64 give
        // 0x2000, the centre.
        bend_ = static_cast<uint16_t>(data1 | data2 << 7);
        break;
    default:
        break;
    }
}

void ChannelSettings::Controller(uint8_t number, uint8_t value)
{
    // A kept controller updates only its slot; none of the five numbers reaches any case of the
    // switch below.
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        if (KeptControllers[i].number == number)
            controllers_[i] = value;
    }
    switch (number) {
    case BankSelectMsb:
        bankMsb_ = value;
        break;
    case BankSelectLsb:
        bankLsb_ = value;
        break;
    case RegisteredMsb:
        selection_.registeredMsb = value;
        // Selecting either half of a registered number clears the non-registered flag but keeps
        // the stored non-registered numbers.
        selection_.nonRegistered = false;
        break;
    case RegisteredLsb:
        selection_.registeredLsb = value;
        selection_.nonRegistered = false;
        break;
    case NonRegisteredMsb:
        selection_.nonRegisteredMsb = value;
        selection_.nonRegistered = true;
        break;
    case NonRegisteredLsb:
        selection_.nonRegisteredLsb = value;
        selection_.nonRegistered = true;
        break;
    case DataEntryMsb:
        // Data entry for any other parameter is not tracked.
        if (BendRangeSelected())
            bendRangeSemitones_ = value;
        break;
    case DataEntryLsb:
        if (BendRangeSelected())
            bendRangeCents_ = value;
        break;
    case ResetAllControllers:
        // Modulation, expression and sustain return to their initial values, while volume, pan and
        // the bend range stay; the bend is centred and both selections go back to 127.
        for (std::size_t i = 0; i < controllers_.size(); ++i) {
            if (KeptControllers[i].clearedByReset)
                controllers_[i] = KeptControllers[i].initial;
        }
        bend_ = CentredBend;
        selection_ = {};
        break;
    default:
        break;
    }
}

void ChannelSettings::AppendChangesFrom(const ChannelSettings& from, uint8_t channel,
                                        std::vector<ChannelMessage>& out) const
{
    // Every message sent is followed on a copy, so that each step sees what the
    // ones before it changed (the bend range sequence moves the selection).
    ChannelSettings now = from;
    auto send = [&](uint8_t kind, uint8_t data1, uint8_t data2) {
        const auto status = static_cast<uint8_t>(kind | (channel & 0x0F));
        out.push_back({status, data1, data2});
        now.Apply(status, data1, data2);
    };
    auto controller = [&](uint8_t number, uint8_t value) { send(ControlChange, number, value); };

    // The bank selects sent here change now's pending bank, so the two checks below restore it.
    // For example, with program 5 on bank 0/0 and pending bank 1/0, the output is bank 0, bank 0,
    // program 5, then bank 1.
    if (now.instrument_ != instrument_) {
        controller(BankSelectMsb, instrument_.bankMsb);
        controller(BankSelectLsb, instrument_.bankLsb);
        send(ProgramChange, instrument_.program, 0);
    }
    if (now.bankMsb_ != bankMsb_)
        controller(BankSelectMsb, bankMsb_);
    if (now.bankLsb_ != bankLsb_)
        controller(BankSelectLsb, bankLsb_);
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        if (now.controllers_[i] != controllers_[i])
            controller(KeptControllers[i].number, controllers_[i]);
    }
    if (now.bend_ != bend_)
        send(PitchBend, bend_ & 0x7F, static_cast<uint8_t>(bend_ >> 7));
    // This sequence leaves registered 0/0 selected in now, which the selection step below then
    // corrects.
    if (now.bendRangeSemitones_ != bendRangeSemitones_ || now.bendRangeCents_ != bendRangeCents_) {
        controller(RegisteredMsb, 0);
        controller(RegisteredLsb, 0);
        controller(DataEntryMsb, bendRangeSemitones_);
        controller(DataEntryLsb, bendRangeCents_);
    }
    if (now.selection_ != selection_) {
        // Whichever kind of parameter is selected goes last.
        auto registered = [&] {
            controller(RegisteredMsb, selection_.registeredMsb);
            controller(RegisteredLsb, selection_.registeredLsb);
        };
        auto nonRegistered = [&] {
            controller(NonRegisteredMsb, selection_.nonRegisteredMsb);
            controller(NonRegisteredLsb, selection_.nonRegisteredLsb);
        };
        // Both pairs are sent so that all four stored numbers match. Sending the target's kind
        // last leaves the nonRegistered flag as it is in the target.
        if (selection_.nonRegistered) {
            registered();
            nonRegistered();
        } else {
            nonRegistered();
            registered();
        }
    }
}

} // namespace vorn2::music
