#include "session/trace.h"

namespace vuro {

namespace {

void write_player(std::FILE* out, const Player& p) {
    std::fprintf(out,
                 "{\"x\":%d,\"anim\":%d,\"throw_timer\":%d,\"knockback\":%d,\"make_progress\":%d,"
                 "\"melt_timer\":%d,\"stock\":%d,\"slots\":\"%.3s\",\"bladder\":%d,\"wins\":%d}",
                 p.x, p.anim, p.throw_timer, p.knockback, p.make_progress, p.melt_timer, p.stock,
                 p.slots.data(), p.bladder, p.wins);
}

}  // namespace

void Trace::title_started(const Game&) {
    if (out_) std::fprintf(out_, "{\"ev\":\"title\",\"t\":%lld}\n", now());
}

void Trace::round_started(const Game& game) {
    if (out_) std::fprintf(out_, "{\"ev\":\"round\",\"t\":%lld,\"cpu_level\":%d}\n", now(), game.cpu_level);
}

void Trace::frame_ended(const Game& game, std::int32_t base_tick) {
    if (!out_) return;
    std::fprintf(out_,
                 "{\"ev\":\"frame\",\"t\":%lld,\"frame_count\":%d,\"day\":%d,\"round_result\":%d,"
                 "\"winner\":%d,\"border_x\":%d,\"cpu_action\":%d,\"cpu_mode\":%d,\"p\":[",
                 static_cast<long long>(clock_.ms_at(static_cast<std::uint32_t>(base_tick))),
                 game.frame_count, game.locals.day, game.round_result, game.winner, game.border_x,
                 game.cpu_action, game.cpu_mode);
    write_player(out_, game.players[0]);
    std::fputc(',', out_);
    write_player(out_, game.players[1]);
    std::fputs("]}\n", out_);
}

void Trace::round_ended(const Game& game) {
    if (out_)
        std::fprintf(out_,
                     "{\"ev\":\"result\",\"t\":%lld,\"round_result\":%d,\"winner\":%d,\"wins\":[%d,%d]}\n",
                     now(), game.round_result, game.winner, game.players[0].wins, game.players[1].wins);
}

void Trace::sound_started(int number) {
    if (out_) std::fprintf(out_, "{\"ev\":\"sound\",\"t\":%lld,\"n\":%d}\n", now(), number);
}

void Trace::beeped() {
    if (out_) std::fprintf(out_, "{\"ev\":\"beep\",\"t\":%lld}\n", now());
}

void Trace::program_ended(ExitReason why) {
    static constexpr const char* kWhy[] = {"quit", "close", "end"};
    if (out_)
        std::fprintf(out_, "{\"ev\":\"exit\",\"t\":%lld,\"why\":\"%s\"}\n", now(),
                     kWhy[static_cast<int>(why)]);
}

}  // namespace vuro
