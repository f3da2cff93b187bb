// Linked into every window test: the offscreen platform's own screen is 800 x 600 pixels,
// smaller than the main window, and a window sized for its screen would then not be the
// window a user sees. The tests run on a desktop's screen instead, 1920 x 1080 at 96 dots
// per inch, unless the run names a screen of its own ("offscreen:configfile=...").

#include <cstdlib>
#include <cstring>

namespace {

// Before main, so before the application reads the variable.
[[maybe_unused]] const bool DesktopScreen = [] {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "offscreen") == 0)
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" QC_TEST_SCREENS "/desktop.json", 1);
    return true;
}();

} // namespace
