/*
 * Turns this machine's keys into control of a watched recording: key downs become remote commands
 * queued in the order pressed, while ESC or a close request set the stopped flag.
 */
#include "session/session.h"

namespace vuro {

// The player is left untouched, so the watched recording's own keys never change.
void WatchSession::local_event(ScriptEvent event, ScriptPlayer&) {
    if (event.verb == ScriptVerb::close) stopped_ = true;
    // Releases and taps are ignored, and so are keys with no command.
    if (event.verb != ScriptVerb::down) return;
    switch (static_cast<KeyCode>(event.key)) {
        case KeyCode::escape:
            stopped_ = true;
            break;
        case KeyCode::space:
            commands_.push_back(RemoteCommand::pause);
            break;
        case KeyCode::period:
            commands_.push_back(RemoteCommand::step);
            break;
        case KeyCode::left:
            commands_.push_back(RemoteCommand::back);
            break;
        case KeyCode::right:
            commands_.push_back(RemoteCommand::forward);
            break;
        case KeyCode::home:
            commands_.push_back(RemoteCommand::restart);
            break;
        default:
            break;
    }
}

// Commands come out first in, first out, one per call; an empty queue gives nothing.
std::optional<RemoteCommand> WatchSession::take_command() {
    if (commands_.empty()) return std::nullopt;
    const RemoteCommand command = commands_.front();
    commands_.pop_front();
    return command;
}

}  // namespace vuro
