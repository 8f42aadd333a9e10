#pragma once

#include "base/Result.h"
#include "events/SlashCommand.h"
#include "events/TriggerCommand.h"
#include "xml/XmlNode.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vorn2 {

class EventHost;

// Runs the XML event scripts: every element is a command looked up by its
// name. Children of a List wait in a queue that pauses while a blocking window
// is open; waiting commands keep pending instances that are checked on every
// world-map tick and battle step.
class EventEngine {
public:
    // Nested Execute calls beyond this many return false.
    static constexpr int32_t MaxDepth = 500;

    // Registers every command group built so far. Without a host nothing runs.
    explicit EventEngine(EventHost* host);
    EventEngine(const EventEngine&) = delete;
    EventEngine& operator=(const EventEngine&) = delete;

    // Takes the handler under its Name, replacing (and deleting) an earlier
    // handler of that name; false for a null handler.
    bool Register(std::unique_ptr<ScriptCommand> handler);
    // As Register, and the handler also takes part in UpdateTriggers and
    // ClearTriggers.
    bool RegisterTrigger(std::unique_ptr<TriggerCommand> handler);

    // Runs the root element of an event file as a command. E_FAIL when the
    // path yields no root; S_OK otherwise, whatever the script did.
    HRESULT RunFile(std::string_view path);
    bool Run(const XmlNode& element);
    bool Execute(const XmlNode& element, EventHost& host);
    // Every child node now, in document order; the number that returned true.
    int RunChildren(const XmlNode& element);
    // The child nodes in document order until one answers true; whether one did.
    bool RunChoice(const XmlNode& element, EventHost& host);
    // Puts the child nodes in front of the queue, then runs the queue; the
    // number of child nodes.
    int QueueChildren(const XmlNode& element);
    // Runs queued nodes until the queue is empty or a blocking window opens;
    // false when nothing could run. The window manager calls it when its last
    // blocking window closes.
    bool RunQueue();
    void ClearQueue();
    size_t QueuedCount() const { return queue_.size(); }

    // Checks the pending instances of every waiting command, in name order.
    void UpdateTriggers();
    void ClearTriggers();
    // The waiting commands by name, for the harness's count of pending waits.
    const std::map<std::string, TriggerCommand*, std::less<>>& Triggers() const { return triggers_; }

    // The groups of the slash-command language; the layers above add theirs.
    SlashGroups& Slash() { return slashGroups_; }
    // One slash command through the host; false without a host.
    bool RunSlashCommand(std::string_view text);

    // Holds on the input lock: while above 0 the window manager swallows the
    // mouse input meant for blocking windows.
    std::atomic<int32_t>& LockCount() { return lockCount_; }

private:
    EventHost* host_;
    std::atomic<int32_t> lockCount_{0};
    std::map<std::string, std::unique_ptr<ScriptCommand>, std::less<>> commands_;
    SlashGroups slashGroups_;
    // The waiting commands again, owned by commands_.
    std::map<std::string, TriggerCommand*, std::less<>> triggers_;
    std::deque<XmlNode> queue_;
    std::atomic<int32_t> depth_{0};
};

} // namespace vorn2
