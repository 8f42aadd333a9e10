#pragma once

namespace vorn2 {

class EventEngine;
class EventHost;
class XmlNode;

// Registers the commands of control flow, flags and variables: Event, ChkFlg,
// Choice, List, Rnd, LoadEvent, Command, Param, CallTrans, Mode, UserData.
void RegisterFlowCommands(EventEngine& engine);

// The flag lists of an element: every flag of "on" set, then every flag of
// "off" clear. An absent or empty list passes.
bool CheckOnOff(const XmlNode& element, EventHost& host);

} // namespace vorn2
