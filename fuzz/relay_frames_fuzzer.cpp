// The relay frames' decoder on any packet: it never crashes, and what it
// takes is a well-formed frame that encodes back to the same bytes and
// decodes again to itself.
#include <cstdint>
#include <span>
#include <vector>

#include "input_file.h"
#include "net/relay_messages.h"

using vuro::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> packet(data, size);
    const auto frame = vuro::net::decode_relay_frame(packet);
    if (!frame) return 0;
    require(vuro::net::well_formed(*frame), "a decoded frame is well formed");
    const std::vector<std::uint8_t> bytes = vuro::net::encode_relay_frame(*frame);
    require(std::vector<std::uint8_t>(packet.begin(), packet.end()) == bytes, "it encodes to the same bytes");
    require(vuro::net::decode_relay_frame(bytes) == frame, "and decodes to itself");
    return 0;
}
