#pragma once

#include "base/Result.h"

#include <string_view>

namespace vorn2 {

// The user's settings from system/config.xml, read once at start-up and never
// written back; the settings channel changes some of them in memory.
class Config {
public:
    virtual ~Config() = default;

    // Reads "system/config.xml"; a missing or unreadable file keeps the defaults.
    void Load();
    HRESULT LoadFile(std::string_view path);

    // Takes the outer window rectangle unless the window covers the whole
    // desktop (then the configured size stays).
    void StoreWindowRect(int left, int top, int right, int bottom, int desktopLeft, int desktopTop, int desktopRight,
                         int desktopBottom);

    int x = 0;
    int y = 0;
    int width = 640;
    int height = 480;
    float scale = 0.0f;
    bool forceReference = false;
    bool forceSoftwareVP = false;
    float adjust = 0.0f;
    int bgmVol = 0;
    int soundVol = 0;
    int texno = 0;
    bool ministate = false;
    bool nocache = false;
    bool managetex = false;
};

} // namespace vorn2
