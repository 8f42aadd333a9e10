#pragma once

#include "xml/XmlNode.h"

namespace vorn2 {

class EventHost;

// The handler of one element name of the event language. Handlers are
// stateless: one object serves every element of its name.
class ScriptCommand {
public:
    virtual ~ScriptCommand() = default;

    virtual bool Execute(const VarXmlNode& element, EventHost& host) = 0;
    // The element name the handler is registered under.
    virtual const char* Name() const = 0;
};

} // namespace vorn2
