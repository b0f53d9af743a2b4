#include <cstdio>

#include <windows.h>

#include "hosts/desktop/desktop_system.h"

namespace vuro {

namespace {

constexpr UINT kTimerMs = 1;

// Whether a standard handle leads somewhere already: a file or a pipe it
// was started with, which the console must not take over.
bool leads_somewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A GUI program has no standard output of its own: started from a console,
// it writes to that console, as a console program would.
void write_to_parent_console() {
    const bool output = leads_somewhere(STD_OUTPUT_HANDLE), error = leads_somewhere(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!output) std::freopen("CONOUT$", "w", stdout);
    if (!error) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

DesktopSystem::DesktopSystem() {
    write_to_parent_console();
    timeBeginPeriod(kTimerMs);
}

DesktopSystem::~DesktopSystem() {
    timeEndPeriod(kTimerMs);
}

}  // namespace vuro
