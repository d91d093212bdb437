#pragma once
// The display platform a GUI benchmark runs on: `--platform NAME` (offscreen, xcb, ...)
// or QT_QPA_PLATFORM, offscreen when neither is given. xcb needs an X server in
// DISPLAY (bench/run starts Xvfb); the figures differ, because under X every repaint
// goes through the window system.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Takes `--platform NAME` out of the arguments, so that positional arguments keep
// their places, and sets the platform before the application is made.
inline std::string ChoosePlatform(int& argc, char** argv) {
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::strcmp(argv[k], "--platform") != 0) continue;
        setenv("QT_QPA_PLATFORM", argv[k + 1], 1);
        for (int m = k; m + 2 <= argc; ++m) argv[m] = argv[m + 2];
        argc -= 2;
        break;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string name = std::getenv("QT_QPA_PLATFORM");
    std::printf("platform: %s\n", name.c_str());
    std::fflush(stdout);
    return name;
}
