// A line of text put together from pieces without touching the heap: the
// result panel, the title menu, the day panel and the farewell build their
// lines from the game's strings.
#pragma once

#include <array>
#include <string_view>

namespace vuro {

class TextBuffer {
public:
    TextBuffer& operator<<(std::string_view utf8) {
        for (char byte : utf8) put(byte);
        return *this;
    }
    // Characters as code points, written out as UTF-8.
    TextBuffer& operator<<(std::u32string_view text) {
        for (char32_t ch : text) {
            if (ch < 0x80) {
                put(static_cast<char>(ch));
            } else if (ch < 0x800) {
                put(static_cast<char>(0xC0 | ch >> 6));
                put(static_cast<char>(0x80 | (ch & 0x3F)));
            } else if (ch < 0x10000) {
                put(static_cast<char>(0xE0 | ch >> 12));
                put(static_cast<char>(0x80 | (ch >> 6 & 0x3F)));
                put(static_cast<char>(0x80 | (ch & 0x3F)));
            } else {
                put(static_cast<char>(0xF0 | ch >> 18));
                put(static_cast<char>(0x80 | (ch >> 12 & 0x3F)));
                put(static_cast<char>(0x80 | (ch >> 6 & 0x3F)));
                put(static_cast<char>(0x80 | (ch & 0x3F)));
            }
        }
        return *this;
    }
    operator std::string_view() const { return {bytes_.data(), size_}; }

private:
    void put(char byte) {
        if (size_ < bytes_.size()) bytes_[size_++] = byte;
    }
    std::array<char, 128> bytes_{};
    std::size_t size_ = 0;
};

}  // namespace vuro
