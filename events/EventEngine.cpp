/*
 * Dispatches script elements by name to registered handlers and runs them against one host.
 * commands_ owns every handler, while triggers_ holds non-owning pointers to the waiting ones for
 * UpdateTriggers and ClearTriggers. Each element, whether it is run directly, as a child, in a
 * choice or from the queue, goes through Execute. The queue runs elements in order and pauses
 * whenever the host has a blocking window open.
 */
#include "events/EventEngine.h"

#include "events/DelayTrigger.h"
#include "events/EventHost.h"
#include "events/FlowCommands.h"
#include "events/SlashGroupsOfState.h"
#include "xml/XmlNodeList.h"

#include <utility>

namespace vorn2 {

EventEngine::EventEngine(EventHost* host) : host_(host)
{
    RegisterFlowCommands(*this);
    RegisterTrigger(std::make_unique<DelayCommand>());
    RegisterStateSlashGroups(slashGroups_);
}

bool EventEngine::RunSlashCommand(std::string_view text)
{
    return host_ && host_->RunSlashCommand(text);
}

bool EventEngine::Register(std::unique_ptr<ScriptCommand> handler)
{
    if (!handler)
        return false;
    std::string name = handler->Name();
    // A waiting command replaced by a plain one must not stay in triggers_.
    triggers_.erase(name);
    commands_[std::move(name)] = std::move(handler);
    return true;
}

bool EventEngine::RegisterTrigger(std::unique_ptr<TriggerCommand> handler)
{
    // The pointer is taken before the handler moves into commands_, which owns it; triggers_ is
    // filled only after Register, since Register erases any entry of this name.
    TriggerCommand* trigger = handler.get();
    if (!Register(std::move(handler)))
        return false;
    triggers_[trigger->Name()] = trigger;
    return true;
}

HRESULT EventEngine::RunFile(std::string_view path)
{
    if (!host_)
        return E_FAIL;
    const XmlNode root = host_->GetDocument(path);
    if (root.IsEmpty())
        return E_FAIL;
    Run(root);
    host_->ResyncClock();
    return S_OK;
}

bool EventEngine::Run(const XmlNode& element)
{
    return host_ && Execute(element, *host_);
}

bool EventEngine::Execute(const XmlNode& element, EventHost& host)
{
    // CounterRef raises depth_ for this call and lowers it when level is dropped, so nesting
    // beyond MaxDepth fails instead of recursing further.
    CounterRef level(&depth_);
    if (depth_.load() > MaxDepth)
        return false;
    std::string name;
    if (FAILED(element.GetName(name)))
        return false;
    auto found = commands_.find(name);
    if (found == commands_.end())
        return false;
    const VarXmlNode expanded(element);
    return found->second->Execute(expanded, host);
}

int EventEngine::RunChildren(const XmlNode& element)
{
    if (!host_)
        return 0;
    XmlNodeList children;
    if (FAILED(children.ChildNodes(element)))
        return 0;
    int succeeded = 0;
    for (int i = 0; i < children.Count(); ++i) {
        if (Execute(children.Item(i), *host_))
            ++succeeded;
    }
    return succeeded;
}

bool EventEngine::RunChoice(const XmlNode& element, EventHost& host)
{
    XmlNodeList children;
    if (FAILED(children.ChildNodes(element)))
        return false;
    for (int i = 0; i < children.Count(); ++i) {
        // The first child that succeeds ends the choice; the rest are not tried.
        if (Execute(children.Item(i), host))
            return true;
    }
    return false;
}

int EventEngine::QueueChildren(const XmlNode& element)
{
    XmlNodeList children;
    if (FAILED(children.ChildNodes(element)))
        return 0;
    const int count = children.Count();
    // The children are pushed to the front in reverse so they run in document order ahead of what
    // was already queued: children A, B, C with X queued give A, B, C, X.
    for (int i = count - 1; i >= 0; --i)
        queue_.push_front(children.Item(i));
    RunQueue();
    return count;
}

bool EventEngine::RunQueue()
{
    if (queue_.empty() || !host_ || host_->BlockingWindowCount() > 0)
        return false;
    // The loop stops as soon as a run opens a blocking window, leaving the rest queued for a later
    // RunQueue.
    do {
        const XmlNode next = std::move(queue_.front());
        queue_.pop_front();
        Run(next);
    } while (!queue_.empty() && host_->BlockingWindowCount() == 0);
    return true;
}

void EventEngine::ClearQueue()
{
    queue_.clear();
}

void EventEngine::UpdateTriggers()
{
    if (!host_)
        return;
    for (auto& [name, trigger] : triggers_)
        trigger->Update(*host_);
}

void EventEngine::ClearTriggers()
{
    for (auto& [name, trigger] : triggers_)
        trigger->Clear();
}

} // namespace vorn2
