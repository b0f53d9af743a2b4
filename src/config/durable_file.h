// The system's part in writing a file so that it is never found half
// written: a file's content put on the disk, and a file put in another's
// place in one step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vuro {

// Makes a new file at `path` holding `text`, flushed to the disk before
// this returns. Returns why it failed, or nothing.
std::optional<std::string> write_to_disk(const std::string& path, std::string_view text);

// Puts the file at `from` in the place of the one at `to`, in one step:
// whoever reads `to` finds the old file or the new one, whole. Returns why
// it failed, or nothing.
std::optional<std::string> move_over(const std::string& from, const std::string& to);

// Removes a file, quietly when it cannot.
void remove_file(const std::string& path);

// This process's number, for names no other running game takes.
unsigned long this_process_id();

}  // namespace vuro
