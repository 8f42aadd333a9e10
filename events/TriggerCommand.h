#pragma once

#include "base/RefCounted.h"
#include "events/ScriptCommand.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace vorn2 {

// One pending wait of a waiting command, checked again until it finishes.
class TriggerInstance : public RefCounted {
public:
    // Reads the element; false refuses it.
    virtual bool Parse(const VarXmlNode& element, EventHost& host) = 0;
    // True when finished (its effect has run).
    virtual bool Check(EventHost& host) = 0;
};

// A waiting command: each execution creates an instance that is checked at
// once and then on every world-map tick and battle step until it finishes.
class TriggerCommand : public ScriptCommand {
public:
    // True only when the new instance finished at once; an instance that
    // must wait is kept and the answer is false.
    bool Execute(const VarXmlNode& element, EventHost& host) override;

    // Checks every pending instance in creation order and drops the finished
    // ones. A check whose effect clears the pending list (a mode change) ends
    // the walk, even when the same effect queues new instances again.
    virtual void Update(EventHost& host);
    virtual void Clear();

    size_t PendingCount() const { return pending_.size(); }

protected:
    virtual RefPtr<TriggerInstance> CreateInstance() = 0;

private:
    std::list<RefPtr<TriggerInstance>> pending_;
    // Advanced by every Clear, so a walk can tell that its list was replaced.
    uint64_t clearCount_ = 0;
};

} // namespace vorn2
