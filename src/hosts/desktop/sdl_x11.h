// What the host asks the X server itself, where SDL 2.26 falls short on
// X11. Off X11 both answers stand aside, and SDL does the work.
#pragma once

#include <SDL_video.h>

namespace vuro {

// The socket that brings the window its events on X11, else -1.
int x_connection_of(SDL_Window* window);

// Whether a window manager runs that puts a window in full screen when asked
// (_NET_WM_STATE_FULLSCREEN, SDL 2.26's one way of going full screen on X11).
// True off X11, where SDL goes full screen on its own.
bool window_manager_does_full_screen(SDL_Window* window);

// SDL 2.26 shows a message box on X11 from a process of its own that it
// forks and waits for, and that process would outlive this one. From now
// on SIGINT, SIGTERM and SIGHUP end both, as they would end a program with
// no box: the box's process first, then this one by the signal itself.
void let_signals_end_message_boxes();

}  // namespace vuro
