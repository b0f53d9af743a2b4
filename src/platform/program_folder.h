// Where the program lies: the game finds its data files beside itself.
#pragma once

#include <string>

namespace vuro {

// The folder holding the running program, without a trailing separator (the
// game adds one before each file name); "." when SDL cannot tell.
std::string program_folder();

}  // namespace vuro
