/*
 * Finds a friend's game and plays this side's script against it in lockstep. play_online blocks in
 * find_friend until the finder yields a game, then builds a NetworkPlay that owns both that game
 * and the LockstepSession made over its link, side and delay. The session is capped in speed when
 * relayed, told to play ahead, and handed to the host with the script. main later calls
 * compare_with_friend and finish on the same object.
 */
#include "hosts/replay/replay_online.h"

#include "net/connect.h"

namespace vuro {

namespace {

// Finds the friend, sleeping on the network between the steps.
std::optional<net::OnlineGame> find_friend(const OnlineOptions& options) {
    // The finder advances, then waits this long on the network, until a game is found; the loop
    // has no other way out.
    constexpr std::uint32_t kTurnMs = 50;
    net::FriendFinder finder(options);
    for (;;) {
        if (std::optional<net::Found> found = finder.advance()) return std::move(*found);
        finder.wait(kTurnMs);
    }
}

class NetworkPlay : public OnlinePlay {
public:
    // session_ is built on game_'s link after game_ has taken the moved game, which holds because
    // game_ is declared before session_.
    NetworkPlay(net::OnlineGame game, std::optional<std::int64_t> planted_fault_ms, const ScriptedHost& host)
        : game_(std::move(game)),
          session_(*game_.link, game_.side, game_.delay_ms),
          planted_fault_ms_(planted_fault_ms),
          host_(host) {}

    net::LockstepSession& session() override { return session_; }
    bool relayed() const { return game_.link->relayed(); }

    void compare_with_friend(const Game& game) override {
        // Once a planted fault is due, the digest is the hash's bitwise complement: with 5000, the
        // hash goes out as is at 4999 ms and complemented from 5000 ms on, so it no longer matches
        // an equal hash on the friend's side.
        session_.set_digest([this, &game] {
            const std::uint64_t hash = game.hash();
            return planted_fault_ms_ && host_.elapsed_ms() >= *planted_fault_ms_ ? ~hash : hash;
        });
    }

    int finish(std::int64_t ms, ExitReason why, const std::string& kept_in,
               const CorrectionFigures& corrections) override {
        return net::finish_online(session_, ms, why, kept_in, corrections);
    }

private:
    net::OnlineGame game_;
    net::LockstepSession session_;
    std::optional<std::int64_t> planted_fault_ms_;
    const ScriptedHost& host_;
};

}  // namespace

std::unique_ptr<OnlinePlay> play_online(const OnlineOptions& options,
                                        std::optional<std::int64_t> planted_fault_ms, ScriptedHost& host,
                                        std::vector<ScriptEvent> own_script) {
    std::optional<net::OnlineGame> game = find_friend(options);
    if (!game) return nullptr;
    // Four times a game's speed keeps within what a relay lets a game send.
    constexpr double kTopSpeedThroughRelay = 4;
    auto play = std::make_unique<NetworkPlay>(std::move(*game), planted_fault_ms, host);
    if (play->relayed()) play->session().set_top_speed(kTopSpeedThroughRelay);
    play->session().play_ahead(net::LockstepSession::kPlayAheadMs);
    host.play_online(play->session(), std::move(own_script));
    return play;
}

}  // namespace vuro
