// The SDL host without a display, as the tests of its parts use it: SDL's
// dummy video and audio drivers stand in for the window and the sound card,
// and keys are fed through SDL's own queue.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "game/key_memory.h"
#include "hosts/desktop/sdl_host.h"
#include "test_support.h"

namespace vuro::test {

constexpr int kEscape = 27, kSpace = 32, kLeft = 37, kUp = 38, kRight = 39, kA = 65, kC = 67, kD = 68,
              kX = 88, kZ = 90, kSemicolon = 187, kPeriod = 190, kSlash = 191, kRightBracket = 221,
              kRightEnd = 226;

inline void set_drivers(const char* video, const char* audio) {
    setenv("SDL_VIDEODRIVER", video, 1);
    setenv("SDL_AUDIODRIVER", audio, 1);
}

inline void push(const SDL_Event& event) {
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

inline SDL_Event key_event(SDL_EventType type, SDL_Scancode scancode, bool repeat = false,
                           Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

inline void push_key(SDL_EventType type, SDL_Scancode scancode, bool repeat = false, Uint16 mod = KMOD_NONE) {
    push(key_event(type, scancode, repeat, mod));
}

inline void tap(SDL_Scancode scancode) {
    push_key(SDL_KEYDOWN, scancode);
    push_key(SDL_KEYUP, scancode);
}

// What the game has taken from the host: the key-downs and close requests,
// and the keys as the game's key memory has them.
struct TakenEvents {
    // Takes every event the host has, in order, as the game does after a pump.
    void take_all(Host& host) {
        while (take_one(host)) {
        }
    }
    bool take_one(Host& host) {
        const std::optional<InputEvent> event = host.next_event();
        if (!event) return false;
        switch (event->kind) {
            case InputEvent::Kind::down:
                keys.down(event->key_code), key_downs.push_back(event->key_code);
                break;
            case InputEvent::Kind::tap:
                keys.tap(event->key_code), key_downs.push_back(event->key_code);
                break;
            case InputEvent::Kind::up:
                keys.up(event->key_code);
                break;
            case InputEvent::Kind::close:
                ++close_requests;
                break;
            case InputEvent::Kind::end:
                break;
        }
        return true;
    }
    std::vector<int> key_downs;
    int close_requests = 0;
    KeyMemory keys;
};

// A host on the dummy drivers, and what the game has taken from it.
struct SdlHostFixture : ::testing::Test {
    static SdlHost make_host() {
        set_drivers("dummy", "dummy");
        return SdlHost(".");
    }
    // Pumps as the game's waits do, then takes every event.
    void pump(std::uint32_t block_ms = 0) {
        pump_once(host, block_ms);
        taken.take_all(host);
    }
    // Reads a key as the game does, after taking the events due.
    bool read_key(int key_code) {
        taken.take_all(host);
        return taken.keys.read(key_code);
    }
    SdlHost host = make_host();
    TakenEvents taken;
};

}  // namespace vuro::test
