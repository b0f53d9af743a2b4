// Where the program lies: the game finds its data files beside itself.
#pragma once

#include <string>
#include <string_view>

namespace vuro {

// The folder holding the running program, without a trailing separator (the
// game adds one before each file name). Where the system cannot tell (SDL's
// base path fails, as in some containers), the folder of `argv0`, the
// program's name as it was started.
std::string program_folder(std::string_view argv0);

// The folder of a program started as `argv0`: the part before its last
// separator, or, for a bare name, the first folder of `search_path` (a
// PATH-like list) that holds such a file; "." when none does.
std::string folder_of_program(std::string_view argv0, std::string_view search_path);

}  // namespace vuro
