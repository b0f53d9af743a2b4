// Files read whole: the settings, a keys file, a replay script or a
// recording. A file that is missing is told apart from one that cannot be
// read, and a file far larger than any of them is refused, not read into
// memory. Such files may come from anyone: what is not a regular file is
// refused without waiting on it, and a message shows only a short,
// printable piece of what a file says.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vuro {

struct TextFile {
    enum class State { read, missing, unreadable };
    State state;
    std::string text;   // when read
    std::string error;  // why it is unreadable
};

// The whole file at `path`, at most `largest` bytes of it (whole megabytes).
// A pipe, a device or a folder is unreadable: a pipe with no writer would
// wait for ever, and a device may never end.
TextFile read_text_file(const std::string& path, std::size_t largest);

// Why a file could not be read, as a player reads it: "no such file" for a
// missing one.
std::string why_not_read(const TextFile& file);

// A piece of a file's text as a message shows it: its first 40 bytes, each
// byte that is not printable ASCII as \xNN, then "…" when there is more. A
// line of a megabyte, or a binary file, then neither floods the terminal
// nor sends it control sequences.
std::string printable_piece(std::string_view text);

// The same piece in single quotes.
std::string quoted_piece(std::string_view text);

}  // namespace vuro
