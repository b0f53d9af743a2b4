/*
 * Turns messages into packets and back. encode_message writes a type byte, the sequence number and
 * the body's fields through FieldWriter; decode_message reads them back with FieldReader. A packet
 * is refused when it is too long, names no known type, is not read whole, carries sequence zero,
 * or has a body that well_formed turns down. The type numbers in read_body follow the order of
 * Message::Body's alternatives, and each field's width in encode_body must match the integer type
 * read_body reads, so the two must change together.
 */
#include "net/messages.h"

#include <algorithm>

#include "net/byte_fields.h"

namespace vuro::net {
namespace {

// 4 + 1 + 1 bytes, matching the three puts in encode_body's Inputs case; read_events checks the
// bytes left in the packet against it.
constexpr std::size_t kEventSize = 6;  // ms u32, verb u8, key u8

bool good_build_id(const std::string& build_id) {
    return printable_text(build_id, kMaxBuildIdLength);
}

// A close event must carry key 0 and every other verb a nonzero key; an event past the frontier
// (at 501 with frontier 500) or with a verb beyond close is refused.
bool good_event(const InputEvent& event, std::uint32_t frontier) {
    if (event.ms > frontier || event.verb > InputVerb::close) return false;
    return event.verb == InputVerb::close ? event.key == 0 : event.key != 0;
}

// Sorting is checked on ms alone and not strictly, so several events may share one millisecond,
// kept in the order sent.
bool good_inputs(const Inputs& inputs) {
    const auto& events = inputs.events;
    return events.size() <= kMaxEventsPerMessage &&
           std::all_of(events.begin(), events.end(),
                       [&](const InputEvent& event) { return good_event(event, inputs.frontier); }) &&
           std::is_sorted(events.begin(), events.end(),
                          [](const InputEvent& a, const InputEvent& b) { return a.ms < b.ms; });
}

void encode_body(FieldWriter& out, const Message::Body& body) {
    std::visit(Overloaded{
                   [&](const Hello& m) {
                       out.put(m.protocol, 2);
                       out.put_text(m.build_id);
                   },
                   [&](const Welcome& m) {
                       out.put(m.protocol, 2);
                       out.put_text(m.build_id);
                   },
                   [&](const Refuse& m) {
                       // The reason byte comes first, then the same protocol and build id that
                       // hello and welcome carry.
                       out.put(static_cast<std::uint8_t>(m.reason), 1);
                       out.put(m.protocol, 2);
                       out.put_text(m.build_id);
                   },
                   [&](const Ping& m) { out.put(m.stamp, 4); },
                   [&](const Pong& m) { out.put(m.stamp, 4); },
                   [&](const Start& m) { out.put(m.input_delay_ms, 2); },
                   [&](const Inputs& m) {
                       out.put(m.frontier, 4);
                       // One byte holds the count because a well-formed Inputs has at most 64
                       // events.
                       out.put(m.events.size(), 1);
                       for (const InputEvent& event : m.events) {
                           out.put(event.ms, 4);
                           out.put(static_cast<std::uint8_t>(event.verb), 1);
                           out.put(event.key, 1);
                       }
                   },
                   [&](const Check& m) {
                       out.put(m.ms, 4);
                       out.put(m.hash, 8);
                   },
                   [&](const Bye& m) { out.put(static_cast<std::uint8_t>(m.reason), 1); },
               },
               body);
}

std::vector<InputEvent> read_events(FieldReader& in) {
    const std::size_t count = in.get<std::uint8_t>();
    // Only as many as the packet holds: a count cannot make the decoder reserve more.
    if (count > kMaxEventsPerMessage || count * kEventSize != in.left()) {
        in.fail();
        return {};
    }
    std::vector<InputEvent> events(count);
    for (InputEvent& event : events) {
        event.ms = in.get<std::uint32_t>();
        event.verb = static_cast<InputVerb>(in.get<std::uint8_t>());
        event.key = in.get<std::uint8_t>();
    }
    return events;
}

// The fields of the kind `type` names, or nothing for a type no message has.
std::optional<Message::Body> read_body(FieldReader& in, std::uint8_t type) {
    switch (type) {
        case 1:
            // Braced initialisation reads its fields left to right, in the order they were
            // written.
            return Hello{in.get<std::uint16_t>(), in.get_text()};
        case 2:
            return Welcome{in.get<std::uint16_t>(), in.get_text()};
        case 3: {
            Refuse refuse;
            // The reason is cast here without a check; well_formed then refuses values past full.
            refuse.reason = static_cast<RefuseReason>(in.get<std::uint8_t>());
            refuse.protocol = in.get<std::uint16_t>();
            refuse.build_id = in.get_text();
            return refuse;
        }
        case 4:
            return Ping{in.get<std::uint32_t>()};
        case 5:
            return Pong{in.get<std::uint32_t>()};
        case 6:
            return Start{in.get<std::uint16_t>()};
        case 7: {
            Inputs inputs{in.get<std::uint32_t>(), {}};
            inputs.events = read_events(in);
            return inputs;
        }
        case 8:
            return Check{in.get<std::uint32_t>(), in.get<std::uint64_t>()};
        case 9:
            return Bye{static_cast<ByeReason>(in.get<std::uint8_t>())};
        default:
            return std::nullopt;
    }
}

}  // namespace

bool well_formed(const Message::Body& body) {
    return std::visit(
        Overloaded{
            [](const Hello& m) { return good_build_id(m.build_id); },
            [](const Welcome& m) { return good_build_id(m.build_id); },
            [](const Refuse& m) { return m.reason <= RefuseReason::full && good_build_id(m.build_id); },
            [](const Ping&) { return true; },
            [](const Pong&) { return true; },
            [](const Start& m) { return m.input_delay_ms <= kMaxInputDelayMs; },
            [](const Inputs& m) { return good_inputs(m); },
            [](const Check&) { return true; },
            [](const Bye& m) { return m.reason <= ByeReason::ended; },
        },
        body);
}

std::vector<std::uint8_t> encode_message(const Message& message) {
    FieldWriter out;
    // Hello's index 0 becomes type 1 and Bye's becomes 9, as read_body expects, so a type byte of
    // 0 is never sent.
    out.put(message.body.index() + 1, 1);
    out.put(message.sequence, 4);
    encode_body(out, message.body);
    return out.take();
}

std::optional<Message> decode_message(std::span<const std::uint8_t> packet) {
    // Anything over 1024 bytes is refused before a single field is read.
    if (packet.size() > kMaxMessageSize) return std::nullopt;
    FieldReader in(packet);
    const auto type = in.get<std::uint8_t>();
    const auto sequence = in.get<std::uint32_t>();
    std::optional<Message::Body> body = read_body(in, type);
    // Senders count from 1, so sequence 0 never comes from a well-behaved game.
    if (!body || !in.whole() || sequence == 0 || !well_formed(*body)) return std::nullopt;
    return Message{sequence, std::move(*body)};
}

}  // namespace vuro::net
