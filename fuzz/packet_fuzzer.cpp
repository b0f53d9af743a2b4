// The network messages' decoder on any packet: it never crashes, and what
// it takes is a well-formed message that encodes back to the same bytes and
// decodes again to itself.
#include <cstdint>
#include <span>
#include <vector>

#include "input_file.h"
#include "net/messages.h"

using vuro::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> packet(data, size);
    const auto message = vuro::net::decode_message(packet);
    if (!message) return 0;
    require(vuro::net::well_formed(message->body), "a decoded message is well formed");
    const std::vector<std::uint8_t> bytes = vuro::net::encode_message(*message);
    require(std::vector<std::uint8_t>(packet.begin(), packet.end()) == bytes, "it encodes to the same bytes");
    require(vuro::net::decode_message(bytes) == message, "and decodes to itself");
    return 0;
}
