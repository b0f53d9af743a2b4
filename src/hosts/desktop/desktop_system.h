// What the game's program asks of its system for as long as it runs.
// Nothing on Linux. On Windows, where the game is a GUI program that opens
// no console of its own: its text (--help, --version, messages) goes to
// the console it was started from, if any; the system timer ticks every
// millisecond, so that the 50 ms frames come as evenly as on Linux (the
// default tick is 15.6 ms).
#pragma once

namespace vuro {

class DesktopSystem {
public:
    DesktopSystem();
    ~DesktopSystem();
    DesktopSystem(const DesktopSystem&) = delete;
    DesktopSystem& operator=(const DesktopSystem&) = delete;
};

}  // namespace vuro
