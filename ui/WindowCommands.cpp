#include "ui/WindowCommands.h"

#include "base/StringHelpers.h"
#include "base/Value.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowHost.h"

#include <string>

namespace vorn2 {

namespace {

// The parameter token: absent or empty gives the empty value.
Value Parameter(const StringList& tokens, size_t index)
{
    const std::string& text = tokens.At(index);
    return text.empty() ? Value() : Value(text);
}

float Percent(const std::string& token)
{
    float value = 0.0f;
    TextToFloat(token, value);
    return value * 0.01f;
}

} // namespace

bool RunWindowCommand(GameWindowManager& manager, std::string_view command)
{
    std::string text(command);
    StringList tokens;
    tokens.Split(text.c_str());
    const std::string& verb = tokens.At(0);
    const std::string& kind = tokens.At(1);
    if (verb == "show")
        return manager.ShowWindow(kind, Parameter(tokens, 2)) != nullptr;
    if (verb == "new")
        return manager.NewWindow(kind, Parameter(tokens, 2)) != nullptr;
    if (verb == "close") {
        if (!kind.empty())
            return manager.DismissByKind(kind);
        manager.DismissAll();
        return true;
    }
    if (verb == "inmsg")
        return manager.AddInputListener(manager.FindWindow(kind));
    if (verb == "frame")
        return manager.SetSkin(LeadingInteger(kind));
    if (verb == "nomsg")
        return !manager.HasBlocking();
    if (verb == "filter") {
        BaseWindow* field = manager.FindWindow("none");
        constexpr std::string_view prefix = "filter/";
        std::string path = command.size() > prefix.size() ? std::string(command.substr(prefix.size())) : "";
        return field ? field->SetValue(Value(path)) : false;
    }
    BaseWindow* window = manager.FindWindow(kind);
    if (verb == "pos") {
        if (!window)
            return false;
        window->Layout(manager, Percent(tokens.At(2)), Percent(tokens.At(3)));
        return true;
    }
    if (verb == "restore") {
        if (!window)
            return false;
        GfxDevice* device = manager.Host().Device();
        window->Notify(device, manager, NotifyDiscard);
        window->Notify(device, manager, NotifyRepaint);
        return true;
    }
    return false;
}

} // namespace vorn2
