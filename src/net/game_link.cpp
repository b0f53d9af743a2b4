/*
 * Helpers shared by the links to the friend. They read the steady clock, take in messages in order
 * with drop counters, and sort the friend's game messages once play has started. They also pick
 * the median round trip and build the sentences for mismatches, refusals, durations and link ends.
 * IncomingMessages holds the only state here: the next sequence number it expects.
 */
#include "net/game_link.h"

#include <algorithm>
#include <chrono>

namespace vuro::net {
namespace {

// A build id as told, or the version a refusal told.
std::string build_words(const std::string& id) {
    // An id containing '+' is a full build id; one without is only the version that a refusal
    // carries. For example, "1.2.0" gives "another build of version 1.2.0".
    return id.find('+') == std::string::npos ? "another build of version " + id : "build " + id;
}

}  // namespace

std::uint64_t now_ms() {
    using namespace std::chrono;
    // The steady clock is used so that changes to the wall clock cannot stretch or cut the waits.
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<Message::Body> IncomingMessages::take(std::span<const std::uint8_t> packet,
                                                    LinkCounters& counters) {
    std::optional<Message> message;
    // The size is checked before decoding, so an oversize packet is counted once and never
    // decoded.
    if (packet.size() > kMaxMessageSize)
        ++counters.oversize;
    else if (!(message = decode_message(packet)))
        ++counters.undecodable;
    if (!message) return std::nullopt;
    // Sequence numbers start at 1 and only the expected one is taken; after a gap, every message
    // is dropped until one with the expected number comes.
    if (message->sequence != next_expected_) {
        ++counters.out_of_sequence;
        return std::nullopt;
    }
    ++next_expected_;
    return std::move(message->body);
}

Taken take_game_message(const Message::Body& message, Arrivals& arrivals) {
    // A ping is answered with the same stamp and is not handed on.
    if (const auto* ping = std::get_if<Ping>(&message)) return {.answer = Pong{ping->stamp}};
    if (const auto* bye = std::get_if<Bye>(&message)) return {.end = LinkEnd{LinkEnd::Why::bye, bye->reason}};
    // Only pongs, inputs and checks go to the caller; any other message, such as a hello, counts
    // as unexpected.
    if (std::holds_alternative<Pong>(message) || std::holds_alternative<Inputs>(message) ||
        std::holds_alternative<Check>(message)) {
        arrivals.messages.push_back(message);
        return {};
    }
    return {.unexpected = true};
}

std::uint32_t middle_round_trip(std::vector<std::uint32_t> round_trips) {
    if (round_trips.empty()) return 0;
    // Of an even count the upper middle is taken: {40, 10, 30, 20} gives 30. The vector is the
    // function's own copy, so reordering it leaves the caller's untouched.
    const auto middle = round_trips.begin() + static_cast<std::ptrdiff_t>(round_trips.size() / 2);
    std::nth_element(round_trips.begin(), middle, round_trips.end());
    return *middle;
}

std::string version_of(const std::string& build_id) {
    // With no '+', find gives npos and the whole id is returned.
    return build_id.substr(0, build_id.find('+'));
}

std::string mismatch(std::uint16_t their_protocol, const std::string& their_build, std::uint16_t our_protocol,
                     const std::string& our_build) {
    // A protocol difference is reported first, even when the builds differ too.
    if (their_protocol != our_protocol)
        return "your friend's game speaks network protocol " + std::to_string(their_protocol) + " (" +
               build_words(their_build) + "), yours " + std::to_string(our_protocol) + " (build " +
               our_build + "): both need the same build";
    return "your friend's game is " + build_words(their_build) + ", yours build " + our_build +
           ": both need the same build";
}

std::string refusal(const Refuse& refuse, std::uint16_t our_protocol, const std::string& our_build) {
    // Any reason other than a full game is reported as a mismatch.
    if (refuse.reason == RefuseReason::full) return "that game already has two players";
    return mismatch(refuse.protocol, refuse.build_id, our_protocol, our_build);
}

std::string duration(std::uint32_t ms) {
    // For example, 5000 gives "5 s", 1500 gives "1500 ms" and 0 gives "0 s".
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string relay_refusal(RefusedReason reason) {
    switch (reason) {
        case RefusedReason::no_such_room:
            return "no such room: check the code with your friend";
        case RefusedReason::room_full:
            return "that room already has two players";
        case RefusedReason::too_many_rooms:
            return "the relay has no room free now: try again later";
        case RefusedReason::slow_down:
            return "too many wrong codes came from this address: wait a minute";
        case RefusedReason::wrong_version:
            return "the relay speaks another version: both need the same";
        case RefusedReason::bad_request:
            // A bad request gets the general sentence below.
            break;
    }
    return "the relay did not take the request";
}

std::string describe(const LinkEnd& end, const LinkOptions& options) {
    switch (end.why) {
        case LinkEnd::Why::bye:
            // A bye is described by its reason in the second switch.
            break;
        case LinkEnd::Why::left:
            return "your friend left";
        case LinkEnd::Why::silence:
            return "nothing heard from your friend for " + duration(options.silence_ms) +
                   ": the connection is lost";
    }
    switch (end.bye_reason) {
        case ByeReason::quit:
            return "your friend quit";
        case ByeReason::closed:
            return "your friend closed the game";
        case ByeReason::desync:
            return "your friend's game went out of step with yours";
        case ByeReason::ended:
            return "your friend's game ended";
    }
    // Reached only for a bye reason outside the listed ones.
    return "your friend left";
}

}  // namespace vuro::net
