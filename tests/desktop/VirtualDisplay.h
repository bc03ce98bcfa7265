#pragma once

#include <sys/types.h>

#include <string>

// An X server of its own for a window test: Xvfb on a display number it picks itself, with
// DISPLAY pointed at it while the object lives.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False with the reason when the server is not installed or does not come up.
    bool Start(std::string& why);

private:
    pid_t m_pid = -1;
    std::string m_previousDisplay;
    bool m_hadDisplay = false;
};

// Starts a virtual display for the test or skips it, saying why.
#define START_VIRTUAL_DISPLAY(display)                                            \
    do {                                                                          \
        std::string whyNot;                                                       \
        if (!(display).Start(whyNot)) {                                           \
            GTEST_SKIP() << "No virtual display for the window test: " << whyNot; \
        }                                                                         \
    } while (false)
