#pragma once

#include "base/RefCounted.h"
#include "base/WorkerQueue.h"
#include "ui/BackgroundFilled.h"
#include "ui/FillProgress.h"
#include "ui/RowListWindow.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

class GameState;
class XmlNode;

// One article of a news list. Which articles are visible and which are read
// lives in game flags, so it is saved with the game.
class NewsEntry : public RefCounted {
public:
    // False for an entry that is not visible now or has no name.
    bool Read(const XmlNode& element, const std::string& prefix, const GameState& game);

    std::string name;
    std::string flag;
    std::string title; // guarded by the list's reader lock once queued
    bool unread = false;
};

// Loads the titles of queued entries on its own thread.
class NewsTitleReader : public WorkerQueue<RefPtr<NewsEntry>> {
public:
    static constexpr const char* MissingTitle = "No File";

    NewsTitleReader() : WorkerQueue<RefPtr<NewsEntry>>(WorkerPriority::Normal) {}
    ~NewsTitleReader() override { Shutdown(); }

    void Queue(const RefPtr<NewsEntry>& entry);
    std::string Title(const NewsEntry& entry);
    void Process(const RefPtr<NewsEntry>& entry) override;

    FillProgress progress;
};

// The articles of one news list (a file under Data/ whose News elements name
// articles in Data/News/), unread ones first, each row with its title
// loaded in the background and a mark while unread. A click opens the
// article and marks it read.
class NewsList : public RowListWindow, public BackgroundFilled {
public:
    static constexpr const char* KindName = "NewsList";
    static constexpr const char* DefaultPrefix = "n_";

    NewsList();

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // A text names the list (read at the next paint); anything else is refused.
    bool SetValue(const Value& value) override;
    // A text: whether it names this list; a flag: whether the list has an
    // unread visible article.
    bool TestValue(const Value& value) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    void WaitFilled() override { reader.progress.WaitIdle(); }

    // "Data/" followed by the name; empty for a name that would leave it.
    virtual std::string MakeListPath(const std::string& name) const;

    bool AnyUnreadVisible(const std::string& path);
    bool ReadList(const std::string& path);
    bool AddEntry(const XmlNode& element);

    const std::string& ListPath() const { return listPath; }
    // The entries' names in display order.
    std::vector<std::string> Names() const;
    std::string TitleAt(int row);

private:
    int RowCount() const override { return static_cast<int>(entries.size()); }
    // A list not read yet is read here.
    void PrepareRows(WindowManager& manager) override;
    void PaintRows(TextureCanvas& canvas, WindowManager& manager) override;
    std::string RowLabel(int row) override { return reader.Title(*entries[static_cast<size_t>(row)]); }

    Rect newRect;
    Rect titleRect;
    std::vector<RefPtr<NewsEntry>> entries;
    std::string flagPrefix = DefaultPrefix;
    std::string placeholder = "Reading...";
    std::string listPath;
    uint32_t paintedCount = 0;
    NewsTitleReader reader;
};

// Whether any of several news lists has an unread visible article; the
// slash command ex/newscheck asks it.
class NewsCheck {
public:
    explicit NewsCheck(WindowManager& manager) : manager(manager) {}

    // The names from tokens[first] on, replacing any before.
    bool AddLists(const std::vector<std::string>& tokens, size_t first);
    // Checks the lists front first and stops at the first with an unread article.
    bool AnyUnread();
    bool CheckNext();
    size_t Remaining() const { return names.size(); }

private:
    WindowManager& manager;
    std::deque<std::string> names;
};

} // namespace vorn2
