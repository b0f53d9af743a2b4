// Game controllers as more hands on the keyboard, through SDL's virtual
// joysticks.
#include "hosts/desktop/sdl_pads.h"

#include <memory>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "sdl_host_fixture.h"

namespace vuro {
namespace {

using namespace test;

// Runs on the same fixture as the keyboard tests, so controller input is read through the same
// read_key and taken events.
struct SdlPadsTest : SdlHostFixture {};

// A controller plugged in through SDL's virtual joysticks, whose buttons
// and axes are numbered as SDL names a game controller's.
struct VirtualPad {
    // The device is described as a game controller with SDL's full count of controller axes and
    // buttons, then attached and opened. A failure is only recorded as a test failure, leaving
    // joystick null.
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        joystick = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
    }
    ~VirtualPad() { unplug(); }
    // Copying is deleted because two copies would each close and detach the same joystick.
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Each change waits out the millisecond in which the host last looked
    // at the controllers, so that its next reading looks anew.
    void set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down);
        SDL_Delay(2);
    }
    // The value is cast to Sint16, so callers keep it within -32768 to 32767. The values used
    // here, such as -20000 and 32767, fit.
    void lean(SDL_GameControllerAxis axis, int value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
        SDL_Delay(2);
    }
    // The instance id is read before closing, while the handle is still open. The loop then finds
    // the device index that carries that id and detaches it. Once joystick is null, a second call,
    // such as the one from the destructor after an earlier unplug, does nothing.
    void unplug() {
        if (!joystick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int device = 0; device < SDL_NumJoysticks(); ++device)
            if (SDL_JoystickGetDeviceInstanceID(device) == id) SDL_JoystickDetachVirtual(device);
    }
    SDL_Joystick* joystick = nullptr;
};

// One way of playing a controller: a button, or the left stick leant.
struct PadControl {
    // A button of SDL_CONTROLLER_BUTTON_INVALID marks the control as a stick lean on axis, to the
    // value lean.
    SDL_GameControllerButton button;
    SDL_GameControllerAxis axis;
    int lean;

    void apply(VirtualPad& pad, bool on) const {
        if (button != SDL_CONTROLLER_BUTTON_INVALID)
            pad.set(button, on);
        else
            pad.lean(axis, on ? lean : 0);
    }
};

constexpr PadControl button(SDL_GameControllerButton b) {
    return {b, SDL_CONTROLLER_AXIS_INVALID, 0};
}
constexpr PadControl stick(SDL_GameControllerAxis axis, int lean) {
    return {SDL_CONTROLLER_BUTTON_INVALID, axis, lean};
}

// Takes SDL's news, then reads every code once, forgetting the presses made so far.
void forget_presses(SdlHostFixture& fixture) {
    // The pump lets the host see any newly attached controllers. Reading every code from 1 to 255
    // once then uses up the remembered presses.
    fixture.pump();
    for (int key_code = 1; key_code < 256; ++key_code) fixture.read_key(key_code);
}

TEST_F(SdlPadsTest, EachControllerPlaysItsPlayerThroughThePlayersKeys) {
    struct Case {
        const char* what;
        PadControl control;
        // Start and back give the same code through either controller. Every other control gives
        // the first player's code on one pad and the other player's code on the other.
        int first, second;  // the code held through the first controller, and the second
    };
    const Case cases[] = {
        {"d-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP), kD, kSemicolon},
        {"d-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), kX, kPeriod},
        {"d-pad right", button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), kC, kSlash},
        {"stick up", stick(SDL_CONTROLLER_AXIS_LEFTY, -20000), kD, kSemicolon},
        {"stick left", stick(SDL_CONTROLLER_AXIS_LEFTX, -20000), kX, kPeriod},
        {"stick right", stick(SDL_CONTROLLER_AXIS_LEFTX, 32767), kC, kSlash},
        {"south button", button(SDL_CONTROLLER_BUTTON_A), kZ, kRightEnd},
        {"east button", button(SDL_CONTROLLER_BUTTON_B), kA, kRightBracket},
        {"start", button(SDL_CONTROLLER_BUTTON_START), kSpace, kSpace},
        {"back", button(SDL_CONTROLLER_BUTTON_BACK), kEscape, kEscape},
    };
    // Both pads are attached before the first pump, so the first one gets the first player's
    // place.
    VirtualPad first, second;
    forget_presses(*this);  // the host opens both as it takes SDL's events
    for (const Case& c : cases) {
        // Each case is played on the first pad, then on the second, with the codes swapped.
        for (const auto& [pad, code, other] :
             {std::tuple(&first, c.first, c.second), std::tuple(&second, c.second, c.first)}) {
            const bool first_pad = pad == &first;
            c.control.apply(*pad, true);
            pump();
            EXPECT_TRUE(read_key(code)) << c.what << (first_pad ? ", first" : ", second");
            EXPECT_TRUE(read_key(code)) << c.what << " held" << (first_pad ? ", first" : ", second");
            // When both pads give the same code, as start and back do, the check for the other
            // pad's code is skipped.
            EXPECT_FALSE(other != code && read_key(other)) << c.what << (first_pad ? ", first" : ", second");
            c.control.apply(*pad, false);
            pump();
            // This reading discards whatever press is still remembered, so the next reading shows
            // only whether the code is still held.
            read_key(code);  // the press remembered
            EXPECT_FALSE(read_key(code)) << c.what << " released" << (first_pad ? ", first" : ", second");
        }
    }
}

// A stick inside its dead zone, or a diagonal, must not walk or relieve.
TEST_F(SdlPadsTest, TheStickLeansOneWayOnlyOutsideItsDeadZone) {
    struct Case {
        int x, y;
        std::set<int> codes;
    };
    // A lean of exactly kStickDeadZone already counts. The larger axis wins, so -20000,15000 is
    // left. On an exact tie, as in -20000,-20000, the horizontal side wins. Each lean holds both a
    // player's code and an arrow code.
    const Case cases[] = {
        {0, 0, {}},
        {kStickDeadZone - 1, -(kStickDeadZone - 1), {}},
        {kStickDeadZone, 0, {kC, kRight}},
        {-20000, 15000, {kX, kLeft}},
        {12000, -20000, {kD, kUp}},
        {-20000, -20000, {kX, kLeft}},  // a true diagonal walks
    };
    VirtualPad pad;
    forget_presses(*this);
    for (const Case& c : cases) {
        pad.lean(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        pad.lean(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        pump();
        std::set<int> held;
        // Code 40 is the one the key table gives to Down; no case here should hold it. A code
        // counts as held only if two readings in a row are true, since a remembered press alone
        // makes just the first one true.
        for (int key_code : {kD, kX, kC, kUp, kLeft, kRight, 40})
            if (read_key(key_code) && read_key(key_code)) held.insert(key_code);
        EXPECT_EQ(held, c.codes) << c.x << "," << c.y;
    }
}

// Start goes down and up between pumps, yet its press is remembered and reaches the handler as
// kSpace. Back reaches the handler as kEscape.
TEST_F(SdlPadsTest, AControllersPressIsRememberedAndItsBackReachesTheWindowAsEsc) {
    VirtualPad pad;
    forget_presses(*this);
    pad.set(SDL_CONTROLLER_BUTTON_START, true);
    pump();
    pad.set(SDL_CONTROLLER_BUTTON_START, false);
    pump();
    EXPECT_TRUE(read_key(kSpace));
    EXPECT_FALSE(read_key(kSpace));
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kSpace}));

    pad.set(SDL_CONTROLLER_BUTTON_BACK, true);
    pump();
    pad.set(SDL_CONTROLLER_BUTTON_BACK, false);
    pump();
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kSpace, kEscape}));
}

// The controller's A button and the Z key both hold kZ, and the code stays down while either one
// does. Each first read_key drops the remembered press so that the second reading shows the held
// state.
TEST_F(SdlPadsTest, AControllerAndTheKeyboardPlayTogether) {
    VirtualPad pad;
    forget_presses(*this);
    pad.set(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    pad.set(SDL_CONTROLLER_BUTTON_A, false);
    pump();
    read_key(kZ);
    EXPECT_TRUE(read_key(kZ)) << "the key still holds it";
    pad.set(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    push_key(SDL_KEYUP, SDL_SCANCODE_Z);
    pump();
    read_key(kZ);
    EXPECT_TRUE(read_key(kZ)) << "the controller still holds it";
    pad.set(SDL_CONTROLLER_BUTTON_A, false);
    pump();
    read_key(kZ);
    EXPECT_FALSE(read_key(kZ));
}

// The first pad is held by pointer so it can be unplugged in the middle of the test with its
// button still down.
TEST_F(SdlPadsTest, AnUnpluggedControllerLetsGoAndTheNextTakesTheFreePlace) {
    auto first = std::make_unique<VirtualPad>();
    VirtualPad second;
    forget_presses(*this);
    first->set(SDL_CONTROLLER_BUTTON_A, true);
    second.set(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    read_key(kZ);
    read_key(kRightEnd);

    // Unplugging releases only the first player's code. The second pad keeps its place and goes on
    // holding kRightEnd.
    first.reset();  // with its button down
    pump();
    read_key(kZ);
    EXPECT_FALSE(read_key(kZ)) << "Player1's make key stays down";
    EXPECT_TRUE(read_key(kRightEnd)) << "the right player's controller let go too";

    // A newly attached pad takes the first player's free place, and its button, already down,
    // holds kZ.
    VirtualPad third;
    third.set(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    EXPECT_TRUE(read_key(kZ)) << "a new controller did not take Player1's free place";

    // With both places taken, the fourth pad gives no code. Once the second pad is unplugged, it
    // takes the second place, not the first. Its east button, already down, then holds
    // kRightBracket.
    VirtualPad fourth;  // both places taken: it waits
    fourth.set(SDL_CONTROLLER_BUTTON_B, true);
    pump();
    EXPECT_FALSE(read_key(kA) || read_key(kRightBracket)) << "the waiting controller plays";
    second.unplug();
    pump();
    EXPECT_TRUE(read_key(kRightBracket))
        << "the waiting controller, its button down, did not take the free place";
    EXPECT_FALSE(read_key(kA));
}

}  // namespace
}  // namespace vuro
