#pragma once

#include "ui/WindowManager.h"

#include <functional>
#include <string_view>
#include <vector>

namespace vorn2 {

class Help;
class TitleWindow;
class WindowUnit;
class XmlNode;

// Makes a new window of a kind name; null for a kind it does not make.
using WindowFactory = std::function<RefPtr<BaseWindow>(std::string_view kind)>;

// The game's window manager: the window manager plus what ties windows to
// the event scripts.
//
// Blocking windows (questions, tutorial balloons, waiting titles) hold back
// the event engine's queue: while one is open every mouse event is offered
// first to each of them, oldest first, wherever the cursor is, and then to
// the input listeners; only an event none of them took goes on to the window
// under the cursor. A blocking window leaves the list when input is next
// offered after it closed; when the last one has left, the queue runs again
// from inside that dispatch. While the engine's lock count is above 0, input
// meant for blocking windows is swallowed (listeners still see it).
class GameWindowManager : public WindowManager {
public:
    static constexpr int KeySpace = 32;
    static constexpr int KeyF1 = 112;
    static constexpr const char* TutorialScript = "Event/Tutorial.xml";

    explicit GameWindowManager(WindowHost& host);
    ~GameWindowManager() override;

    bool OnKey(int key, bool isRepeat, const MouseEvent& event) override;
    void SetCapture(BaseWindow* window) override;
    HRESULT Broadcast(GfxDevice* device) override;
    bool Dispatch(BaseWindow* window, MouseEvent& event) override;

    void AddBlocking(BaseWindow* window);
    bool AddInputListener(BaseWindow* window);
    bool HasBlocking() const { return !blocking.empty(); }
    int BlockingCount() const { return static_cast<int>(blocking.size()); }
    bool DispatchToBlocking(BaseWindow* window, MouseEvent& event);
    // Releases every window without notifying them; used on a change of mode.
    void CloseAll();
    // A full-screen field window bound to the mode's input (none for -1).
    bool ShowFieldWindow(int mode);
    bool SendToPatyHp(int party);

    // The one help popup, made and added on first use. No reference for the caller.
    Help* GetHelpWindow();
    // The text below the title (null or empty: no title). A null text is
    // refused; the same text and title again only keep it shown.
    bool ShowHelpText(const char* text, const char* title, const Rect& source);
    bool ShowSkillHelp(int skillId, const Rect& source);
    bool ShowItemHelp(int itemId, const Rect& source);
    // The window kind under explanation ("none": the field window), then the tutorial script.
    bool StartTutorial(std::string_view kind);
    // The event element Tutorial. With "check": "drop" forgets the target;
    // another kind must be the target's ("none": no target, then forgotten)
    // for the children to run. Without it a blocking tutorial balloon
    // explains the target. A target closed since is forgotten first.
    bool RunTutorialCommand(const XmlNode& element);
    BaseWindow* HelpTarget() const { return helpTarget.Get(); }
    void SetHelpTarget(BaseWindow* window) { helpTarget = window; }

    // A popup balloon over the unit (or at the balloons' place without one);
    // false when it refuses the text or element.
    bool ShowPopupMsg(WindowUnit* unit, const std::string& text);
    bool ShowPopupMsgXml(WindowUnit* unit, const XmlNode& element);
    // The blocking balloon of the event element Msg; false when it cannot read it.
    bool ShowSelectMsg(WindowUnit* unit, const XmlNode& element);
    bool ShowPowered(const XmlNode& element);
    // Captions; a non-zero "wait" makes them blocking.
    bool ShowTitle(const XmlNode& element);
    bool ShowResult(const XmlNode& element);

    // window/show: one window of the kind, given the parameter each time.
    BaseWindow* ShowWindow(std::string_view kind, const Value& param);
    // window/new: one window of the kind for each parameter it tells apart.
    BaseWindow* NewWindow(std::string_view kind, const Value& param);
    // window/comwnd: raises the open command window of that name or builds
    // it from its window definition; false when there is none.
    bool OpenCommandWindow(std::string_view name);
    // A command window from an inline Window element; an open one of the
    // element's name is raised instead.
    bool OpenCommandWindow(const XmlNode& element);
    // A new window of the kind, attached to this manager; null for an unknown kind.
    RefPtr<BaseWindow> CreateWindow(std::string_view kind);
    // Tests make their own kinds.
    void SetFactory(WindowFactory made) { factory = std::move(made); }

    const std::vector<RefPtr<BaseWindow>>& Blocking() const { return blocking; }

private:
    bool ShowCaption(RefPtr<TitleWindow> title, const XmlNode& element);
    // Drops the entries of list whose windows are no longer open.
    void DropClosed(std::vector<RefPtr<BaseWindow>>& list);

    std::vector<RefPtr<BaseWindow>> blocking;
    std::vector<RefPtr<BaseWindow>> listeners;
    RefPtr<BaseWindow> helpTarget;
    WindowFactory factory;
    // Grows with every CloseAll, so that a walk over a list it emptied stops.
    unsigned closeGeneration = 0;
};

} // namespace vorn2
