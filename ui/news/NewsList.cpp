/*
 * Lists the articles of a news list file. AddEntry keeps only visible entries, puts unread ones
 * first and queues each to NewsTitleReader, which fills in its title on a worker thread. Each
 * finished title bumps the progress change count, and Draw compares that count to repaint the
 * rows. A click opens the article through the game manager and sets its read flag. NewsCheck
 * builds throwaway lists only to ask each whether it holds an unread visible article.
 */
#include "ui/news/NewsList.h"

#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "ui/GameWindowManager.h"
#include "ui/news/News.h"
#include "ui/ScreenText.h"
#include "ui/WindowHost.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <algorithm>

namespace vorn2 {

bool NewsEntry::Read(const XmlNode& element, const std::string& prefix, const GameState& game)
{
    const std::string on = element.GetAttr("on");
    if (!on.empty() && !game.TestFlags(on, true))
        return false;
    const std::string off = element.GetAttr("off");
    if (!off.empty() && !game.TestFlags(off, false))
        return false;
    name = element.GetAttr("name");
    if (name.empty())
        return false;
    flag = element.GetAttr("flg");
    if (flag.empty())
        flag = prefix + name;
    // The flag defaults to the prefix plus the name, so "n_" and "war1" give "n_war1"; an entry is
    // unread while that flag is unset.
    unread = !game.TestFlag(flag);
    return true;
}

void NewsTitleReader::Queue(const RefPtr<NewsEntry>& entry)
{
    {
        std::lock_guard guard(progress.Lock());
        // The pending count is raised before Push, so the worker cannot finish an entry before it
        // has been counted.
        progress.AddPending();
    }
    Push(entry);
}

std::string NewsTitleReader::Title(const NewsEntry& entry)
{
    // The worker writes titles under this lock, so reads take it too.
    std::lock_guard guard(progress.Lock());
    return entry.title;
}

void NewsTitleReader::Process(const RefPtr<NewsEntry>& entry)
{
    std::string title;
    // A failed read, by exception or an empty result, shows MissingTitle instead.
    try {
        title = News::ReadTitle(entry->name);
    } catch (const std::exception&) {
    }
    if (title.empty())
        title = MissingTitle;
    // The title and the finished count change under one lock, so a reader never sees one without
    // the other.
    std::lock_guard guard(progress.Lock());
    entry->title = std::move(title);
    progress.FinishOne(true);
}

NewsList::NewsList() = default;

std::string NewsList::MakeListPath(const std::string& name) const
{
    return News::IsSafeName(name) ? "Data/" + name : std::string();
}

bool NewsList::SetValue(const Value& value)
{
    if (value.GetKind() != Value::Kind::Text)
        return false;
    const std::string path = MakeListPath(value.AsText());
    if (path.empty())
        return false;
    if (path == listPath)
        return true;
    // Entries are dropped here and the new file is read when rows are next prepared.
    listPath = path;
    entries.clear();
    ReleaseAreaTextures();
    return true;
}

bool NewsList::TestValue(const Value& value)
{
    if (value.GetKind() == Value::Kind::Text)
        return MakeListPath(value.AsText()) == listPath;
    // Any flag value asks the same question, and the file is read afresh rather than taken from
    // entries.
    if (value.GetKind() == Value::Kind::Bool)
        return AnyUnreadVisible(listPath);
    return false;
}

bool NewsList::AnyUnreadVisible(const std::string& path)
{
    XmlNode root;
    if (!link.IsLinked() || FAILED(root.Load(path)))
        return false;
    XmlNodeList news;
    news.Select(root, "News");
    const GameData& game = link.Manager()->Host().Game();
    for (int i = 0; i < news.Count(); ++i) {
        NewsEntry entry;
        if (entry.Read(news.Item(i), flagPrefix, game) && entry.unread)
            return true;
    }
    return false;
}

bool NewsList::ReadList(const std::string& path)
{
    XmlNode root;
    if (FAILED(root.Load(path)))
        return false;
    XmlNodeList news;
    news.Select(root, "News");
    for (int i = 0; i < news.Count(); ++i)
        AddEntry(news.Item(i));
    return true;
}

bool NewsList::AddEntry(const XmlNode& element)
{
    if (!link.IsLinked())
        return false;
    RefPtr<NewsEntry> entry(new NewsEntry());
    if (!entry->Read(element, flagPrefix, link.Manager()->Host().Game()))
        return false;
    entry->title = placeholder;
    // An unread entry goes before the first read one, so unread entries keep their file order at
    // the top: [U1, R1] plus U2 gives [U1, U2, R1].
    auto at = entries.end();
    if (entry->unread)
        at = std::find_if(entries.begin(), entries.end(), [](const RefPtr<NewsEntry>& e) { return !e->unread; });
    entries.insert(at, entry);
    reader.Queue(entry);
    return true;
}

HRESULT NewsList::Draw(Canvas& canvas, WindowManager& manager)
{
    const uint32_t changes = reader.progress.ChangeCount();
    // A titled entry or a click changes the count, which drops the textures so rows repaint.
    if (changes != paintedCount) {
        ReleaseAreaTextures();
        paintedCount = changes;
    }
    return ScrollWindow::Draw(canvas, manager);
}

HRESULT NewsList::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return 1;
    Attach(manager);
    const WindowDef* def = manager.Definitions().Find(ClassName());
    if (!def)
        return E_FAIL;
    // Without a value set, the list file comes from the definition's "path" attribute.
    if (listPath.empty())
        listPath = def->element.GetAttr("path");
    width = def->w;
    height = def->h;
    listRect = DefinitionRect(*def, "list");
    rowRect = DefinitionRect(*def, "news");
    newRect = DefinitionRect(*def, "new");
    titleRect = DefinitionRect(*def, "title");
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, ClassName(), 8, 1);
    PaintList(device, manager);
    return S_OK;
}

void NewsList::PrepareRows(WindowManager&)
{
    // A list that yields no entries is read again at each call.
    if (entries.empty())
        ReadList(listPath);
}

void NewsList::PaintRows(TextureCanvas& canvas, WindowManager& manager)
{
    const TexRect mark = manager.Host().FindSystemPlane("new");
    const GameData& game = manager.Host().Game();
    Rect cell = rowRect;
    for (const RefPtr<NewsEntry>& entry : entries) {
        // The mark follows the live flag, so it disappears after a click while the row keeps its
        // place.
        if (!game.TestFlag(entry->flag))
            canvas.DrawTexRect(mark, static_cast<float>(newRect.left + cell.left),
                               static_cast<float>(newRect.top + cell.top));
        // newRect and titleRect are relative to the row, which moves down one row height per
        // entry.
        manager.Fonts().DrawDefault(reader.Title(*entry).c_str(), titleRect.OffsetCopy(cell.left, cell.top),
                                    AlignCenter, OpaqueWhite);
        cell.Offset(0, cell.Height());
    }
}

bool NewsList::OnMouse(WindowManager& manager, MouseEvent& event)
{
    // Attaching first lets OnLeftClick reach the manager through link.
    Attach(manager);
    return ScrollWindow::OnMouse(manager, event);
}

bool NewsList::OnLeftClick(int rx, int ry)
{
    const int row = RowAt(rx, ry);
    auto* manager = link.GameManager();
    // Clicks outside the rows are still consumed.
    if (row < 0 || !manager)
        return true;
    const NewsEntry& entry = *entries[static_cast<size_t>(row)];
    // The name goes as the window's value, never spliced into command text.
    manager->ShowWindow(News::KindName, Value(entry.name));
    manager->Host().Game().SetFlag(entry.flag, true);
    // Bumping the change count makes Draw repaint the rows without the mark.
    reader.progress.Changed();
    return true;
}

std::vector<std::string> NewsList::Names() const
{
    std::vector<std::string> names;
    for (const RefPtr<NewsEntry>& entry : entries)
        names.push_back(entry->name);
    return names;
}

std::string NewsList::TitleAt(int row)
{
    // Rows out of range give an empty title.
    return row >= 0 && row < static_cast<int>(entries.size()) ? reader.Title(*entries[static_cast<size_t>(row)])
                                                              : std::string();
}

bool NewsCheck::AddLists(const std::vector<std::string>& tokens, size_t first)
{
    names.clear();
    for (size_t i = first; i < tokens.size(); ++i)
        names.push_back(tokens[i]);
    return true;
}

bool NewsCheck::AnyUnread()
{
    // Each CheckNext consumes one name, so the loop ends; after a hit, the remaining names are
    // dropped.
    while (!names.empty()) {
        if (CheckNext()) {
            names.clear();
            return true;
        }
    }
    return false;
}

bool NewsCheck::CheckNext()
{
    const std::string name = names.front();
    names.pop_front();
    RefPtr<NewsList> list(new NewsList());
    list->Attach(manager);
    // An unsafe name fails SetValue and counts as having nothing unread.
    return list->SetValue(Value(name)) && list->TestValue(Value(true));
}

} // namespace vorn2
