// Start-up cannot go on (no sprite sheet, no font, no display): the message
// names the cause; the program reports it and ends with status 1.
#pragma once

#include <string>

namespace vuro {

struct StartupFailure {
    std::string message;
};

}  // namespace vuro
