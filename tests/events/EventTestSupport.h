#pragma once

#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "state/GameData.h"
#include "xml/XmlNode.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2::tests {

// An application stand-in: scripts held in memory and read through a cache
// as the document cache does, a window manager that only counts blocking
// windows, and a log of everything the scripts asked for.
class FakeHost : public EventHost {
public:
    FakeHost() : engine(this) { game.InstallVariableExpansion(); }

    EventEngine& Events() override { return engine; }
    GameData& Game() override { return game; }

    XmlNode GetDocument(std::string_view path) override
    {
        auto cached = documents.find(path);
        if (cached != documents.end())
            return cached->second;
        XmlNode root;
        auto script = scripts.find(path);
        if (script == scripts.end() || FAILED(root.LoadXml(script->second)))
            return root;
        ++loads;
        documents.emplace(std::string(path), root);
        return root;
    }
    void ResyncClock() override { ++resyncs; }

    int BlockingWindowCount() override { return blocking; }
    void OpenBlockingWindow(const std::string& name)
    {
        ++blocking;
        log.push_back(name);
    }
    // As the window manager does when a click closes a blocking window: the
    // queue resumes once the last one is gone.
    void CloseBlockingWindow()
    {
        if (--blocking == 0)
            engine.RunQueue();
    }

    // As the application's mode switch: the engine's share of it.
    bool SetMode(int newMode) override
    {
        if (newMode == mode)
            return false;
        engine.ClearTriggers();
        if (newMode == -1)
            engine.ClearQueue();
        mode = newMode;
        log.push_back("mode " + std::to_string(newMode));
        return true;
    }

    bool IsRollBelow(int n) override
    {
        rollQueries.push_back(n);
        return rollBelow;
    }
    double Now() override { return now; }

    bool RunSlashCommand(std::string_view text) override
    {
        slashCommands.emplace_back(text);
        return slashAnswer;
    }

    HRESULT RunScript(const std::string& text)
    {
        scripts["Event/Test.xml"] = text;
        documents.erase("Event/Test.xml");
        return engine.RunFile("Event/Test.xml");
    }

    GameData game;
    EventEngine engine;
    std::map<std::string, std::string, std::less<>> scripts;
    std::map<std::string, XmlNode, std::less<>> documents;
    int loads = 0;
    int resyncs = 0;
    int blocking = 0;
    int mode = -1;
    double now = 0.0;
    bool rollBelow = false;
    std::vector<int> rollQueries;
    bool slashAnswer = false;
    std::vector<std::string> slashCommands;
    std::vector<std::string> log;
};

// <Note id="x" ret="1"/>: logs its id and answers whether ret is not 0.
class NoteCommand : public ScriptCommand {
public:
    explicit NoteCommand(FakeHost& host) : host_(host) {}
    const char* Name() const override { return "Note"; }
    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        host_.log.push_back(element.GetAttr("id"));
        return element.GetAttrInt("ret") != 0;
    }

private:
    FakeHost& host_;
};

// <Msg id="x"/>: opens a blocking window named by its id.
class BlockingMsgCommand : public ScriptCommand {
public:
    explicit BlockingMsgCommand(FakeHost& host) : host_(host) {}
    const char* Name() const override { return "Msg"; }
    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        host_.OpenBlockingWindow("msg " + element.GetAttr("id"));
        return true;
    }

private:
    FakeHost& host_;
};

// A waiting command for tests: <Name ticks="n">children</Name> finishes at
// its n-th check (0: at once), logs "<Name> fired" and runs its children;
// "refuse" makes the element unreadable.
class CountdownTrigger : public TriggerCommand {
public:
    CountdownTrigger(FakeHost& host, std::string name) : host_(host), name_(std::move(name)) {}
    const char* Name() const override { return name_.c_str(); }

protected:
    RefPtr<TriggerInstance> CreateInstance() override { return RefPtr<TriggerInstance>(new Instance(*this)); }

private:
    class Instance : public TriggerInstance {
    public:
        explicit Instance(CountdownTrigger& owner) : owner_(owner) {}
        bool Parse(const VarXmlNode& element, EventHost&) override
        {
            element_ = element;
            remaining_ = element.GetAttrInt("ticks");
            return !element.HasAttr("refuse");
        }
        bool Check(EventHost& host) override
        {
            if (remaining_-- > 0)
                return false;
            owner_.host_.log.push_back(owner_.name_ + " fired");
            host.Events().RunChildren(element_);
            return true;
        }

    private:
        CountdownTrigger& owner_;
        XmlNode element_;
        int remaining_ = 0;
    };

    FakeHost& host_;
    std::string name_;
};

// A host with the test commands registered.
class ScriptFixtureHost : public FakeHost {
public:
    ScriptFixtureHost()
    {
        engine.Register(std::make_unique<NoteCommand>(*this));
        engine.Register(std::make_unique<BlockingMsgCommand>(*this));
    }

    CountdownTrigger* AddTrigger(const std::string& name)
    {
        auto trigger = std::make_unique<CountdownTrigger>(*this, name);
        CountdownTrigger* added = trigger.get();
        engine.RegisterTrigger(std::move(trigger));
        return added;
    }
};

inline XmlNode ParseXml(const std::string& text)
{
    XmlNode node;
    node.LoadXml(text);
    return node;
}

} // namespace vorn2::tests
