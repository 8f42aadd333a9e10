#include "events/FlowCommands.h"

#include "base/StringHelpers.h"
#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "platform/Random.h"
#include "state/GameData.h"
#include "xml/XslTemplate.h"

#include <memory>
#include <string>

namespace vorn2 {

bool CheckOnOff(const XmlNode& element, EventHost& host)
{
    // The game state reads an empty list as one empty, clear flag; here an
    // empty list passes.
    const std::string on = element.GetAttr("on");
    if (!on.empty() && !host.Game().TestFlags(on, true))
        return false;
    const std::string off = element.GetAttr("off");
    return off.empty() || host.Game().TestFlags(off, false);
}

namespace {

// A one-shot event: flg marks it done, unflg arms it. Both flags change before
// the children run, so a child that runs the same file again finds it done.
class EventCommand : public ScriptCommand {
public:
    const char* Name() const override { return "Event"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        GameData& game = host.Game();
        const std::string flg = element.GetAttr("flg");
        const std::string unflg = element.GetAttr("unflg");
        if (!flg.empty() && game.TestFlag(flg))
            return false;
        if (!unflg.empty() && !game.TestFlag(unflg))
            return false;
        if (!CheckOnOff(element, host))
            return false;
        if (!flg.empty())
            game.SetFlag(flg, true);
        if (!unflg.empty())
            game.SetFlag(unflg, false);
        host.Events().RunChildren(element);
        return true;
    }
};

class ChkFlgCommand : public ScriptCommand {
public:
    const char* Name() const override { return "ChkFlg"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        if (!CheckOnOff(element, host))
            return false;
        host.Events().RunChildren(element);
        return true;
    }
};

// The children in document order until the first that answers true.
class ChoiceCommand : public ScriptCommand {
public:
    const char* Name() const override { return "Choice"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        return host.Events().RunChoice(element, host);
    }
};

class ListCommand : public ScriptCommand {
public:
    const char* Name() const override { return "List"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        return host.Events().QueueChildren(element) > 0;
    }
};

// A random branch: either the world map's arrival roll ("monster") or a
// percentage ("p") of the process-wide random stream.
class RndCommand : public ScriptCommand {
public:
    const char* Name() const override { return "Rnd"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        const int32_t monster = element.GetAttrInt("monster");
        if (monster != 0) {
            if (!host.IsRollBelow(monster))
                return false;
        } else if (Random() % 100 >= element.GetAttrInt("p")) {
            return false;
        }
        return host.Events().RunChildren(element) > 0;
    }
};

class LoadEventCommand : public ScriptCommand {
public:
    const char* Name() const override { return "LoadEvent"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        return SUCCEEDED(host.Events().RunFile(element.GetAttr("path")));
    }
};

// A slash command; its children run when it answers true.
class CommandCommand : public ScriptCommand {
public:
    const char* Name() const override { return "Command"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        const std::string com = element.GetAttr("com");
        if (com.empty() || !host.RunSlashCommand(com))
            return false;
        host.Events().RunChildren(element);
        return true;
    }
};

// An operator on a game variable; comparisons serve as conditions.
class ParamCommand : public ScriptCommand {
public:
    const char* Name() const override { return "Param"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        if (!host.Game().ApplyOperator(element.GetAttr("name"), element.GetAttr("com"), element.GetAttr("val")))
            return false;
        host.Events().RunChildren(element);
        return true;
    }
};

// Transforms this very element with a stylesheet and runs the result as a
// script; the named variables become stylesheet parameters of the same names.
class CallTransCommand : public ScriptCommand {
public:
    const char* Name() const override { return "CallTrans"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        const XmlNode stylesheet = host.GetDocument(element.GetAttr("path"));
        if (stylesheet.IsEmpty())
            return false;
        XslTemplate compiled;
        if (FAILED(compiled.Create(stylesheet)))
            return false;
        std::unique_ptr<XslProcessor> processor = compiled.CreateProcessor();
        if (!processor)
            return false;
        StringList names;
        names.Split(element.GetAttr("params").c_str());
        for (size_t i = 0; i < names.Count(); ++i) {
            const std::string& name = names.At(i);
            // An empty token names no parameter.
            if (!name.empty())
                processor->AddParameter(name, host.Game().GetVariable(name));
        }
        XmlNode output;
        if (FAILED(processor->Transform(element, &output)) || output.IsEmpty())
            return false;
        host.Events().Execute(output, host);
        return true;
    }
};

class ModeCommand : public ScriptCommand {
public:
    const char* Name() const override { return "Mode"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        const std::string mode = element.GetAttr("mode");
        if (mode == "world")
            return host.SetMode(0);
        if (mode == "battle")
            return host.SetMode(1);
        if (mode == "event")
            return host.SetMode(2);
        return host.SetMode(-1);
    }
};

class UserDataCommand : public ScriptCommand {
public:
    const char* Name() const override { return "UserData"; }
    bool Execute(const VarXmlNode& element, EventHost& host) override
    {
        return host.Game().ApplyUserData(element);
    }
};

} // namespace

void RegisterFlowCommands(EventEngine& engine)
{
    engine.Register(std::make_unique<EventCommand>());
    engine.Register(std::make_unique<LoadEventCommand>());
    engine.Register(std::make_unique<ListCommand>());
    engine.Register(std::make_unique<ModeCommand>());
    engine.Register(std::make_unique<ChoiceCommand>());
    engine.Register(std::make_unique<RndCommand>());
    engine.Register(std::make_unique<CommandCommand>());
    engine.Register(std::make_unique<ChkFlgCommand>());
    engine.Register(std::make_unique<UserDataCommand>());
    engine.Register(std::make_unique<ParamCommand>());
    engine.Register(std::make_unique<CallTransCommand>());
}

} // namespace vorn2
