// The fields of a packet, little-endian in a fixed layout: written one
// after another, and read back with every read checked against the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vuro::net {

// Visits the kinds of a message, one lambda for each.
template <class... Kinds>
struct Overloaded : Kinds... {
    using Kinds::operator()...;
};
template <class... Kinds>
Overloaded(Kinds...) -> Overloaded<Kinds...>;

// A text of 1 to `longest` printable ASCII characters, as the texts of the
// messages are.
inline bool printable_text(const std::string& text, std::size_t longest) {
    return !text.empty() && text.size() <= longest &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// Appends little-endian fields.
class FieldWriter {
public:
    void put(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void put_bytes(std::span<const std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    // A text after its length in one byte.
    void put_text(const std::string& text) {
        put(text.size(), 1);
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads little-endian fields; reading past the end fails the whole read.
class FieldReader {
public:
    explicit FieldReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    template <class Unsigned>
    Unsigned get() {
        constexpr std::size_t kSize = sizeof(Unsigned);
        if (!have(kSize)) return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < kSize; ++i) value |= std::uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += kSize;
        return static_cast<Unsigned>(value);
    }
    std::vector<std::uint8_t> get_bytes(std::size_t count) {
        if (!have(count)) return {};
        const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(at_);
        at_ += count;
        return {from, from + static_cast<std::ptrdiff_t>(count)};
    }
    // A text after its length in one byte.
    std::string get_text() {
        const std::vector<std::uint8_t> text = get_bytes(get<std::uint8_t>());
        return {text.begin(), text.end()};
    }
    std::size_t left() const { return bytes_.size() - at_; }
    void fail() { ok_ = false; }
    // Every byte read, and no read went past the end.
    bool whole() const { return ok_ && at_ == bytes_.size(); }

private:
    bool have(std::size_t count) {
        ok_ = ok_ && count <= left();
        return ok_;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace vuro::net
