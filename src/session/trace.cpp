/*
 * Turns each game report into one JSON line, sent through `write` into held lines tagged with the
 * game clock's millisecond. The held lines go out to the file through the constructor's sink, at
 * once or, when held, once they are confirmed. Frame lines are timed by the frame's base tick
 * mapped back to session milliseconds, not by the clock's present reading. `program_ended`
 * confirms everything held up to now and then writes its exit line straight to the file, so that
 * line comes after every other.
 */
#include "session/trace.h"

#include <cstdarg>

namespace vuro {

namespace {

// `%.3s` reads at most three slot characters, so the slots need no terminator to print.
std::string player_text(const Player& p) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "{\"x\":%d,\"anim\":%d,\"throw_timer\":%d,\"knockback\":%d,\"make_progress\":%d,"
                  "\"melt_timer\":%d,\"stock\":%d,\"slots\":\"%.3s\",\"bladder\":%d,\"wins\":%d}",
                  p.x, p.anim, p.throw_timer, p.knockback, p.make_progress, p.melt_timer, p.stock,
                  p.slots.data(), p.bladder, p.wins);
    // snprintf cuts a longer text at 255 characters.
    return text;
}

}  // namespace

// The sink copies the stream pointer; it writes each line as given, which already ends in a
// newline.
Trace::Trace(std::FILE* out, const VirtualClock& clock)
    : out_(out), clock_(clock), lines_([out](const std::string& line) { std::fputs(line.c_str(), out); }) {}

void Trace::title_started(const Game&) {
    write("{\"ev\":\"title\",\"t\":%lld}\n", now());
}

void Trace::round_started(const Game& game) {
    write("{\"ev\":\"round\",\"t\":%lld,\"cpu_level\":%d}\n", now(), game.cpu_level);
}

void Trace::frame_ended(const Game& game, std::int32_t base_tick) {
    // Returns before the two player texts are built when there is no output.
    if (!out_) return;
    // Example: with a start tick of 1000 and a base tick of 1250, the frame is stamped 250 even if
    // the clock has moved on since.
    write(
        "{\"ev\":\"frame\",\"t\":%lld,\"frame_count\":%d,\"day\":%d,\"round_result\":%d,"
        "\"winner\":%d,\"border_x\":%d,\"cpu_action\":%d,\"cpu_mode\":%d,\"p\":[%s,%s]}\n",
        static_cast<long long>(clock_.ms_at(static_cast<std::uint32_t>(base_tick))), game.frame_count,
        game.locals.day, game.round_result, game.winner, game.border_x, game.cpu_action, game.cpu_mode,
        player_text(game.players[0]).c_str(), player_text(game.players[1]).c_str());
}

void Trace::round_ended(const Game& game) {
    write("{\"ev\":\"result\",\"t\":%lld,\"round_result\":%d,\"winner\":%d,\"wins\":[%d,%d]}\n", now(),
          game.round_result, game.winner, game.players[0].wins, game.players[1].wins);
}

void Trace::sound_started(int number) {
    write("{\"ev\":\"sound\",\"t\":%lld,\"n\":%d}\n", now(), number);
}

void Trace::beeped() {
    write("{\"ev\":\"beep\",\"t\":%lld}\n", now());
}

// The program's end is sure: what is still held goes out before it.
void Trace::program_ended(ExitReason why) {
    // A session over ends as the replay of its recording does.
    static constexpr const char* kWhy[] = {"quit", "close", "end", "end"};
    // Releases every held line up to this millisecond before the exit line.
    lines_.confirm(now());
    // The exit line skips the held lines and goes straight out; `kWhy` is indexed by the
    // ExitReason's value.
    if (out_)
        std::fprintf(out_, "{\"ev\":\"exit\",\"t\":%lld,\"why\":\"%s\"}\n", now(),
                     kWhy[static_cast<int>(why)]);
}

void Trace::write(const char* format, ...) {
    if (!out_) return;
    // vsnprintf truncates a longer line to 1023 characters.
    char line[1024];
    std::va_list values;
    va_start(values, format);
    std::vsnprintf(line, sizeof line, format, values);
    va_end(values);
    // The line is tagged with the clock's present millisecond; HeldLines decides when it reaches
    // the file.
    lines_.add(line, now());
}

}  // namespace vuro
