/*
 * Tests Splash, which counts open SplashScope objects and tells a SplashPresenter when to show or
 * hide a text. RecordingPresenter logs each call as text, so the order of show and hide can be
 * compared. A scope shows its text only while an Application exists and is not full screen, and
 * hide comes when the count of open scopes falls back to zero. Begin called on another thread
 * shows nothing until Pump runs on the main thread. PrivateRuntimeFolder is built before
 * Application, so the single-instance lock lands in a temporary runtime folder.
 */
#include "core/Application.h"
#include "core/Splash.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vorn2 {
namespace {

// Keeps the applications' single-instance lock away from a running game.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
    {
        std::filesystem::path run = folder.Path() / "run";
        std::filesystem::create_directories(run);
        // Owner-only permissions, which an XDG runtime folder is expected to have.
        std::filesystem::permissions(run, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    }

private:
    tests::TempFolder folder;
};

class RecordingPresenter : public SplashPresenter {
public:
    void Show(const std::filesystem::path&, const std::string& text) override { calls.push_back("show " + text); }
    void Hide() override { calls.push_back("hide"); }

    std::vector<std::string> calls;
};

TEST(SplashTest, NestedScopesKeepTheNewestTextUntilTheOutermostCloses)
{
    PrivateRuntimeFolder runtime;
    Application app;
    RecordingPresenter presenter;
    Splash splash(&presenter);
    {
        SplashScope outer(&splash, "one");
        {
            SplashScope inner(&splash, "two");
            EXPECT_EQ(splash.Count(), 2);
        }
        EXPECT_EQ(splash.Count(), 1);
        EXPECT_EQ(splash.Text(), "two"); // not restored when the inner scope closes
    }
    EXPECT_EQ(splash.Count(), 0);
    // Closing the inner scope shows the current text again, and only the outermost close hides.
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"show one", "show two", "show two", "hide"}));
}

TEST(SplashTest, NothingWithoutApplicationOrInFullScreen)
{
    RecordingPresenter presenter;
    Splash splash(&presenter);
    {
        SplashScope scope(&splash, "none");
    }
    // Built only after the first scope, so that scope runs with no Application.
    PrivateRuntimeFolder runtime;
    Application app;
    app.OnSize(WindowSizeKind::Maximised, 0, 0); // no device: only the flag changes
    ASSERT_TRUE(app.IsFullscreen());
    {
        SplashScope scope(&splash, "full");
        EXPECT_EQ(splash.Count(), 0);
    }
    EXPECT_TRUE(presenter.calls.empty());
}

TEST(SplashTest, OtherThreadsLeaveDrawingToTheMainThread)
{
    PrivateRuntimeFolder runtime;
    Application app;
    RecordingPresenter presenter;
    Splash splash(&presenter);
    std::thread loader([&] { splash.Begin("loading"); });
    loader.join();
    EXPECT_TRUE(presenter.calls.empty());
    splash.Pump();
    EXPECT_EQ(presenter.calls, std::vector<std::string>{"show loading"});
    splash.End();
    EXPECT_EQ(presenter.calls.back(), "hide");
}

} // namespace
} // namespace vorn2
