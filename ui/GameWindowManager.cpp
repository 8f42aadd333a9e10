/*
 * Extends the window manager with the game's own windows and rules. Blocking windows (message
 * choices, tutorial balloons, waiting captions) and input listeners sit in two lists that get each
 * mouse event before normal dispatch. CloseAll bumps a generation counter, so a walk over those
 * lists stops if they are torn down under it. helpTarget names the window a tutorial explains: F1
 * or StartTutorial set it, RunTutorialCommand reads it, and Broadcast makes it repaint. One Help
 * window is made on demand and reused for text, skill and item help.
 */
#include "ui/GameWindowManager.h"

#include "base/StringHelpers.h"
#include "data/ItemTable.h"
#include "data/SkillTable.h"
#include "events/EventEngine.h"
#include "ui/CommandWindow.h"
#include "ui/FieldWindow.h"
#include "ui/Help.h"
#include "ui/messages/PopupMsg.h"
#include "ui/messages/Powered.h"
#include "ui/messages/ResultWindow.h"
#include "ui/messages/SelectMsg.h"
#include "ui/messages/Tutorial.h"
#include "ui/WindowFactory.h"
#include "ui/WindowHost.h"
#include "xml/XmlNode.h"

#include <algorithm>

namespace vorn2 {

GameWindowManager::GameWindowManager(WindowHost& host) : WindowManager(host), factory(CreateWindowByKind) {}

GameWindowManager::~GameWindowManager()
{
    // Releases the blocking and listener lists and every window before the base manager goes.
    CloseAll();
}

void GameWindowManager::SetCapture(BaseWindow* window)
{
    WindowManager::SetCapture(window);
    Help* help = GetHelpWindow();
    // Any change of capture away from the help window, including a release to none, hides it.
    if (help != window)
        help->hidden = true;
}

HRESULT GameWindowManager::Broadcast(GfxDevice* device)
{
    HRESULT result = WindowManager::Broadcast(device);
    // The explained window drops its texture, so it paints anew on its next Draw.
    if (RefPtr<BaseWindow> target = helpTarget)
        target->Notify(device, *this, NotifyDiscard);
    return result;
}

bool GameWindowManager::Dispatch(BaseWindow* window, MouseEvent& event)
{
    if (DispatchToBlocking(window, event))
        return true;
    return WindowManager::Dispatch(window, event);
}

void GameWindowManager::AddBlocking(BaseWindow* window)
{
    if (window)
        blocking.emplace_back(window);
}

bool GameWindowManager::AddInputListener(BaseWindow* window)
{
    if (!window)
        return false;
    listeners.emplace_back(window);
    return true;
}

void GameWindowManager::DropClosed(std::vector<RefPtr<BaseWindow>>& list)
{
    // Released windows may touch the lists from their destructors: hold them until done.
    std::vector<RefPtr<BaseWindow>> dropped;
    // Open windows keep their order at the front; closed ones move behind them and are held in
    // dropped until this returns.
    auto closed = std::stable_partition(list.begin(), list.end(),
                                        [this](const RefPtr<BaseWindow>& entry) { return IsOpen(entry.Get()); });
    dropped.assign(closed, list.end());
    list.erase(closed, list.end());
}

bool GameWindowManager::DispatchToBlocking(BaseWindow*, MouseEvent& event)
{
    if (blocking.empty())
        return false;
    std::atomic<int32_t>& lockCount = Host().Events().LockCount();
    // A changed generation means CloseAll ran during some window's OnMouse: the lists were
    // emptied, so the walk stops.
    const unsigned generation = closeGeneration;
    int handled = 0;
    // Walk copies: a window opened by this event (a choice that shows the
    // next message) does not receive the same click.
    if (lockCount.load() <= 0) {
        std::vector<RefPtr<BaseWindow>> offered = blocking;
        for (const RefPtr<BaseWindow>& window : offered) {
            if (closeGeneration != generation)
                break;
            if (IsOpen(window.Get()) && window->OnMouse(*this, event))
                ++handled;
        }
        if (closeGeneration == generation)
            DropClosed(blocking);
    }
    if (closeGeneration == generation) {
        std::vector<RefPtr<BaseWindow>> offered = listeners;
        for (const RefPtr<BaseWindow>& window : offered) {
            if (closeGeneration != generation)
                break;
            if (IsOpen(window.Get()))
                window->OnMouse(*this, event);
        }
        if (closeGeneration == generation)
            DropClosed(listeners);
    }
    // Queued events run only once no blocking window is left.
    if (blocking.empty())
        Host().Events().RunQueue();
    if (handled > 0)
        return true;
    return lockCount.load() > 0;
}

void GameWindowManager::CloseAll()
{
    ++closeGeneration;
    // Moved out so the lists are already empty when windows are released; the moved references go
    // when CloseAll returns, after ReleaseAll.
    std::vector<RefPtr<BaseWindow>> releasing = std::move(blocking);
    blocking.clear();
    std::vector<RefPtr<BaseWindow>> releasingListeners = std::move(listeners);
    listeners.clear();
    helpTarget.Reset();
    ReleaseAll();
}

bool GameWindowManager::ShowFieldWindow(int mode)
{
    RefPtr<FieldWindow> field(new FieldWindow());
    field->SetDevice(Host().Device());
    // An out-of-range mode adds no window, yet true is returned either way.
    if (field->BindMode(mode))
        AddWindow(field.Get());
    return true;
}

bool GameWindowManager::SendToPatyHp(int party)
{
    BaseWindow* window = FindWindow("PatyHp");
    // Only an open PatyHp window receives the party number, as an integer value.
    return window ? window->SetValue(Value(static_cast<int32_t>(party))) : false;
}

bool GameWindowManager::OnKey(int key, bool isRepeat, const MouseEvent& event)
{
    // Key repeats, and keys pressed during a drag, are left unhandled.
    if (isRepeat || event.dragging)
        return false;
    RefPtr<BaseWindow> under(WindowAt(event.x, event.y));
    if (key == KeySpace) {
        DismissAll();
        return true;
    }
    if (key == KeyF1) {
        if (HasBlocking())
            return false;
        // A hidden window under the cursor swallows F1 without starting a tutorial.
        if (under && under->hidden)
            return true;
        // With no window under the cursor the target is empty, and the tutorial's checks then
        // match the field's kind name.
        helpTarget = under;
        Host().Events().RunFile(TutorialScript);
        return true;
    }
    return WindowManager::OnKey(key, isRepeat, event);
}

bool GameWindowManager::StartTutorial(std::string_view kind)
{
    BaseWindow* window = FindWindow(kind);
    // "none" names the field, so that tutorial starts even with no such window open.
    if (kind != "none" && (!window || window->hidden))
        return false;
    helpTarget = window;
    Host().Events().RunFile(TutorialScript);
    return true;
}

bool GameWindowManager::RunTutorialCommand(const XmlNode& element)
{
    // A window closed since it was explained is let go: its lines no longer
    // match, and none brings it back on the screen.
    if (helpTarget && !IsOpen(helpTarget.Get()))
        helpTarget.Reset();
    std::string check = element.GetAttr("check");
    if (check == "drop") {
        helpTarget.Reset();
        return true;
    }
    // An element without a check raises the target and shows a balloon pointing at it; the balloon
    // joins the blocking windows.
    if (check.empty()) {
        if (helpTarget)
            BringToFront(helpTarget.Get());
        RefPtr<Tutorial> balloon(new Tutorial(*this));
        balloon->SetTarget(helpTarget.Get());
        balloon->ReadElement(element);
        AddWindow(balloon.Get());
        AddBlocking(balloon.Get());
        return true;
    }
    // The check must equal the target's kind name, or the field's when there is no target: with no
    // target, check "none" runs the children.
    const char* kind = helpTarget ? helpTarget->ClassName() : FieldWindow::KindName;
    if (check != (kind ? kind : ""))
        return false;
    // A field check ends the targeting before the children run.
    if (check == FieldWindow::KindName)
        helpTarget.Reset();
    Host().Events().RunChildren(element);
    return true;
}

Help* GameWindowManager::GetHelpWindow()
{
    if (BaseWindow* open = FindWindow(Help::KindName))
        return static_cast<Help*>(open);
    RefPtr<Help> help(new Help());
    AddWindow(help.Get());
    return help.Get();
}

bool GameWindowManager::ShowHelpText(const char* text, const char* title, const Rect& source)
{
    Help* help = GetHelpWindow();
    help->sourceRect = source;
    return help->SetContent(*this, title, text);
}

bool GameWindowManager::ShowSkillHelp(int skillId, const Rect& source)
{
    const SkillRecord* skill = Host().Skills().Get(skillId);
    if (!skill)
        return false;
    Help* help = GetHelpWindow();
    help->sourceRect = source;
    return help->SetContent(*this, skill->str.c_str(), skill->help.c_str());
}

bool GameWindowManager::ShowItemHelp(int itemId, const Rect& source)
{
    const ItemRecord& item = Host().Items().Get(itemId);
    Help* help = GetHelpWindow();
    help->sourceRect = source;
    if (!help->SetContent(*this, item.str.c_str(), item.help.c_str()))
        return false;
    for (const SkillSlot& slot : item.skills)
        help->AddSkill(Host().Skills(), MakeString(slot.name), slot.level);
    return true;
}

bool GameWindowManager::ShowPopupMsg(WindowUnit* unit, const std::string& text)
{
    RefPtr<PopupMsg> balloon(new PopupMsg(*this));
    if (!balloon->SetText(text.c_str()))
        return false;
    balloon->BindUnit(unit);
    AddWindow(balloon.Get());
    return true;
}

bool GameWindowManager::ShowPopupMsgXml(WindowUnit* unit, const XmlNode& element)
{
    RefPtr<PopupMsg> balloon(new PopupMsg(*this));
    if (!balloon->ReadElement(element))
        return false;
    balloon->BindUnit(unit);
    AddWindow(balloon.Get());
    return true;
}

bool GameWindowManager::ShowSelectMsg(WindowUnit* unit, const XmlNode& element)
{
    RefPtr<SelectMsg> balloon(new SelectMsg(*this));
    if (!balloon->ReadElement(element))
        return false;
    balloon->BindUnit(unit);
    AddWindow(balloon.Get());
    AddBlocking(balloon.Get());
    return true;
}

bool GameWindowManager::ShowPowered(const XmlNode& element)
{
    RefPtr<Powered> caption(new Powered(*this));
    if (!caption->ReadElement(element))
        return false;
    AddWindow(caption.Get());
    return true;
}

bool GameWindowManager::ShowTitle(const XmlNode& element)
{
    return ShowCaption(RefPtr<TitleWindow>(new TitleWindow(*this)), element);
}

bool GameWindowManager::ShowResult(const XmlNode& element)
{
    return ShowCaption(RefPtr<TitleWindow>(new ResultWindow(*this)), element);
}

bool GameWindowManager::ShowCaption(RefPtr<TitleWindow> title, const XmlNode& element)
{
    title->SetWait(element.GetAttrInt("wait") != 0);
    if (!title->ReadElement(element))
        return false;
    AddWindow(title.Get());
    // Only a caption marked wait joins the blocking windows and holds back other input.
    if (title->Waits())
        AddBlocking(title.Get());
    return true;
}

RefPtr<BaseWindow> GameWindowManager::CreateWindow(std::string_view kind)
{
    RefPtr<BaseWindow> window = factory(kind);
    // Attached here, before the first SetValue that ShowWindow or NewWindow makes.
    if (window)
        window->Attach(*this);
    return window;
}

BaseWindow* GameWindowManager::ShowWindow(std::string_view kind, const Value& param)
{
    // An open window of the kind is reused: it takes the new parameter but keeps its place, since
    // only a new window applies its definition.
    RefPtr<BaseWindow> window(FindWindow(kind));
    bool made = !window;
    if (made && !(window = CreateWindow(kind)))
        return nullptr;
    if (!param.IsEmpty())
        window->SetValue(param);
    if (made)
        window->ApplyDefinition(*this);
    AddWindow(window.Get());
    return window.Get();
}

BaseWindow* GameWindowManager::NewWindow(std::string_view kind, const Value& param)
{
    // A window already showing this parameter is raised instead of duplicated; a different
    // parameter opens a second window of the kind.
    if (BaseWindow* open = FindWindow(kind, param)) {
        BringToFront(open);
        return open;
    }
    RefPtr<BaseWindow> window = CreateWindow(kind);
    if (!window)
        return nullptr;
    if (!param.IsEmpty())
        window->SetValue(param);
    window->ApplyDefinition(*this);
    AddWindow(window.Get());
    return window.Get();
}

bool GameWindowManager::OpenCommandWindow(std::string_view name)
{
    if (BaseWindow* open = FindWindow(name)) {
        BringToFront(open);
        return true;
    }
    const WindowDef* def = Definitions().Find(name);
    return def && OpenCommandWindow(def->element);
}

bool GameWindowManager::OpenCommandWindow(const XmlNode& element)
{
    if (element.IsEmpty())
        return false;
    const std::string name = element.GetAttr("name");
    // A nameless definition is looked up under CommandWindow's kind name, which is what ClassName
    // returns for it.
    if (BaseWindow* open = FindWindow(name.empty() ? CommandWindow::KindName : name)) {
        BringToFront(open);
        return true;
    }
    RefPtr<CommandWindow> window(new CommandWindow());
    if (!window->SetDefinition(*this, element))
        return false;
    AddWindow(window.Get());
    return true;
}

} // namespace vorn2
