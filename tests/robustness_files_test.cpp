// Damaged data files. Whatever is wrong with the sprite sheet, the game and
// the replay program stop at once with status 1 and a message that
// names the file; whatever is wrong with a sound, the alert plays in its
// place and the next sound plays as it should; whatever is wrong with the
// icon, the window opens without it.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hosts/desktop/sdl_audio.h"
#include "hosts/desktop/sdl_host.h"
#include "test_support.h"

namespace vuro {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// ---- The sprite sheet ----

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// One case of a table of damaged files: its bytes, or none for no file at all.
struct DamagedFile {
    const char* what;
    std::optional<std::string> bytes;
    void write_to(const std::string& path) const {
        if (bytes) write_bytes(path, *bytes);
    }
};

// Appends the low `count` bytes of `value`, little-endian, as both formats keep numbers.
void put(std::string& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i));
}

// A BMP file's first bytes: the file header and a 40-byte (Windows) or
// 12-byte (OS/2) info header for a picture of width x height, no pixels.
std::string bmp_header(std::uint32_t width, std::uint32_t height, bool os2 = false) {
    std::string bytes = "BM";
    const int info_size = os2 ? 12 : 40;
    put(bytes, 14 + info_size, 4);  // the file's size: nothing after the headers
    put(bytes, 0, 4);
    put(bytes, 14 + info_size, 4);
    put(bytes, info_size, 4);
    put(bytes, width, os2 ? 2 : 4);
    put(bytes, height, os2 ? 2 : 4);
    put(bytes, 1, 2);   // planes
    put(bytes, 24, 2);  // bits per pixel
    if (!os2) bytes += std::string(24, '\0');
    return bytes;
}

// "At once", in wall time: a damaged file is found out in milliseconds,
// while the stalls these tests guard against last the script's minute or
// the whole 10 s guard. The bound leaves room for a machine running the
// tests on every core at once, where a start alone has taken over a second.
constexpr double kAtOnceSeconds = 3.0;

// How a run of a program ended.
struct Ended {
    int status = -1;  // 128 + n when signal n ended it: a crash, or 137 for the 10 s guard
    std::string errors;
    double seconds = 0;
};

// Runs a shell command line, its standard error to `errors_file`; a run
// that has not ended after 10 seconds is killed.
Ended run(const std::string& command, const std::string& errors_file) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(("timeout -s KILL 10 " + command + " 2>" + errors_file).c_str());
    Ended ended;
    ended.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.errors = file_bytes(errors_file);
    return ended;
}

// Someone file permissions apply to: the user running the tests, or nobody
// when that is root, whom permissions do not stop.
std::optional<std::string> unprivileged_prefix() {
    if (geteuid() != 0) return "";
    if (std::system("id -u nobody >/dev/null 2>&1 && command -v setpriv >/dev/null") != 0)
        return std::nullopt;
    return "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
}

// The game as installed: the program with its data files beside it, in a
// folder anyone may enter. Both programs run under SDL's stand-ins for a
// display and a sound card.
class SheetTest : public ::testing::Test {
protected:
    SheetTest() {
        using fs::perms;
        fs::permissions(folder.path, perms::owner_all | perms::group_read | perms::group_exec |
                                         perms::others_read | perms::others_exec);
        std::error_code not_on_one_disk;
        fs::create_hard_link(VURO_GAME, folder.file("vurorudeva"), not_on_one_disk);
        if (not_on_one_disk) fs::copy_file(VURO_GAME, folder.file("vurorudeva"));
        test::write_bmp(folder.file("good.bmp"), test::random_picture(160, 16, 5));
    }

    // Both programs over the sprite sheet as it is, run by `user`.
    std::vector<std::pair<const char*, Ended>> run_both(const std::string& user = "") {
        const std::string as_user =
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + user;
        write_bytes(folder.file("script.txt"), "60000 end\n");
        const std::string replay =
            std::string(VURO_REPLAY) + " --data " + folder.path + " " + folder.file("script.txt");
        return {
            {"vurorudeva", run(as_user + folder.file("vurorudeva"), folder.file("game.txt"))},
            {"vurorudeva-replay", run(as_user + replay, folder.file("replay.txt"))},
        };
    }

    // Both programs end at once with status 1 and, after the program's
    // name, `message`; neither has crashed on the way.
    void expect_clear_stop(const std::string& message, const std::string& user = "") {
        for (const auto& [program, ended] : run_both(user)) {
            SCOPED_TRACE(program);
            EXPECT_EQ(ended.status, 1) << ended.errors;
            EXPECT_LT(ended.seconds, kAtOnceSeconds);
            EXPECT_NE(ended.errors.find(std::string(program) + ": " + message), std::string::npos)
                << ended.errors;
            EXPECT_EQ(ended.errors.find("Sanitizer"), std::string::npos) << ended.errors;
        }
    }

    std::string cannot_load(const std::string& reason) const {
        return "cannot load the sprite sheet " + sheet() + ": " + reason;
    }

    std::string sheet() const { return folder.file("tundra.bmp"); }

    test::TempFolder folder;
};

TEST_F(SheetTest, ADamagedSheetStopsBothProgramsAtOnceNamingIt) {
    const std::string good = file_bytes(folder.file("good.bmp"));
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string message;
    };
    const Case cases[] = {
        {"missing", [] {}, cannot_load("No such file or directory")},
        {"empty", [&] { write_bytes(sheet(), ""); }, cannot_load("Error reading")},
        {"truncated", [&] { write_bytes(sheet(), good.substr(0, good.size() / 2)); },
         cannot_load("Error reading")},
        {"not a picture", [&] { write_bytes(sheet(), "GIF89a, and then some\n"); },
         cannot_load("File is not a Windows BMP")},
        {"a folder", [&] { fs::create_directory(sheet()); }, cannot_load("it is a folder")},
        {"the wrong size", [&] { test::write_bmp(sheet(), test::random_picture(161, 16, 6)); },
         "the sprite sheet " + sheet() + " is 161 x 16 pixels; it must be 160 x 16"},
        // SDL believes the header: once minutes of work and gigabytes of memory.
        {"header of a huge picture", [&] { write_bytes(sheet(), bmp_header(30000, 30000)); },
         cannot_load("the picture claims 900000000 pixels")},
        {"OS/2 header of a huge picture", [&] { write_bytes(sheet(), bmp_header(40000, 40000, true)); },
         cannot_load("the picture claims 1600000000 pixels")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(sheet());
        c.make();
        expect_clear_stop(c.message);
    }
}

TEST_F(SheetTest, AnUnreadableSheetStopsBothProgramsNamingIt) {
    const auto user = unprivileged_prefix();
    if (!user) GTEST_SKIP() << "running as root, and there is no user 'nobody' to try the permissions on";
    fs::copy_file(folder.file("good.bmp"), sheet());
    fs::permissions(sheet(), fs::perms::none);
    expect_clear_stop(cannot_load("Permission denied"), *user);
}

// ---- Scripts and recordings from anyone ----

// A pipe or a device in a script's place, a time that would keep the
// runner busy for ever, and a line made to flood the terminal or send it
// control sequences: the runner ends at once, refusing the first three with
// status 2, and its messages show only a short, printable piece of a line.
TEST(ScriptFileTest, WhateverTheFileTheRunnerEndsAtOnceAndSaysLittle) {
    const test::TempFolder folder;
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        int status;
        std::string told;
    };
    const auto write_text = [](std::string text) {
        return [text](const std::string& path) { write_bytes(path, text); };
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, 2,
         ": a pipe, not a file\n"},
        {"a link to a device", [](const std::string& path) { fs::create_symlink("/dev/null", path); }, 2,
         ": a device, not a file\n"},
        {"a time near the last one a number holds", write_text("10 tap A\n9223372036854775000 tap B\n"), 2,
         ": line 2: the time '9223372036854775000' is past a year of milliseconds"},
        {"a flooding line", write_text("10 tap A\n20 \x1B[2J" + std::string(1 << 20, 'x') + "\n30 end\n"), 0,
         ":   line 2: unknown verb '\\x1B[2J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = folder.file(std::string(c.what) + ".txt");
        c.make(script);
        const Ended ended = run(std::string(VURO_REPLAY) + " --data " + VURO_DATA_DIR + " '" + script + "'",
                                folder.file("errors.txt"));
        EXPECT_EQ(ended.status, c.status) << ended.errors;
        EXPECT_LT(ended.seconds, kAtOnceSeconds);
        EXPECT_NE(ended.errors.find(c.told), std::string::npos) << ended.errors;
        EXPECT_LT(ended.errors.size(), 600u);
        EXPECT_EQ(ended.errors.find('\x1B'), std::string::npos);
    }
}

// ---- Sounds ----

// A mono 16-bit WAV file at `rate` whose data chunk says it holds
// `claimed` bytes (by default, what it holds).
std::string wav_bytes(const std::vector<std::int16_t>& samples, std::optional<std::uint32_t> claimed = {},
                      std::uint32_t rate = 44100) {
    const auto data_size = static_cast<std::uint32_t>(2 * samples.size());
    std::string bytes = "RIFF";
    put(bytes, 36 + data_size, 4);
    bytes += "WAVEfmt ";
    // The format chunk's length, then PCM, mono, the rate, bytes per second,
    // bytes per frame and bits per sample.
    for (const auto& [value, count] :
         {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {rate, 4}, {2 * rate, 4}, {2u, 2}, {16u, 2}})
        put(bytes, value, count);
    bytes += "data";
    put(bytes, claimed.value_or(data_size), 4);
    for (std::int16_t sample : samples) put(bytes, static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

// Sets an environment variable for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = was;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { was_ ? setenv(name_, was_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> was_;
};

// What the sound card plays when the game plays `first` then, 300 ms later,
// `second`: SDL's disk driver writes it down, a buffer every millisecond.
std::vector<std::int16_t> played(const test::TempFolder& folder, const std::string& first,
                                 const std::string& second) {
    const std::string output = folder.file("played.raw");
    const ScopedVariable video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "disk"),
        file("SDL_DISKAUDIOFILE", output), delay("SDL_DISKAUDIODELAY", "1");
    {
        SdlHost host(folder.path);
        host.play_wav(first);
        SDL_Delay(300);
        host.play_wav(second);
        SDL_Delay(300);
    }
    const std::string bytes = file_bytes(output);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), 2 * samples.size());
    return samples;
}

TEST(BadSoundTest, TheAlertPlaysInPlaceOfABadSoundAndTheNextSoundPlays) {
    test::TempFolder folder;
    const std::vector<std::int16_t> steady(4410, 12345);  // a tenth of a second
    write_bytes(folder.file("steady.wav"), wav_bytes(steady));
    const std::string whole = wav_bytes(std::vector<std::int16_t>(2205, 9000));
    const DamagedFile cases[] = {
        {"missing", {}},
        {"empty", ""},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"garbage", "RIFF\x10\0\0\0WAVEjunk, and more junk: nothing a sound is made of"s},
        {"no samples", wav_bytes({})},
        {"a data chunk claiming a gigabyte", wav_bytes(std::vector<std::int16_t>(100, 9000), 1u << 30)},
        // Once seconds of work and a gigabyte of samples in the middle of a round.
        {"a rate of one hertz", wav_bytes(std::vector<std::int16_t>(4000, 9000), {}, 1)},
    };
    const Samples alert = alert_chime(kSampleRate);
    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bad = folder.file(std::string(c.what) + ".wav");
        c.write_to(bad);
        const auto samples = played(folder, bad, folder.file("steady.wav"));
        const auto alert_at = std::ranges::search(samples, alert).begin();
        ASSERT_NE(alert_at, samples.end()) << "the alert, whole, of " << samples.size() << " samples played";
        EXPECT_NE(std::ranges::search(alert_at, samples.end(), steady.begin(), steady.end()).begin(),
                  samples.end())
            << "the next sound, whole, after the alert";
    }
}

// ---- The window icon ----

// Whatever is wrong with the icon, the window opens at once without one.
TEST(BadIconTest, ADamagedIconIsLeftOutAndTheWindowOpensAtOnce) {
    const ScopedVariable video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    const DamagedFile cases[] = {
        {"missing", {}},
        {"empty", ""},
        {"not a picture", "GIF89a, and then some\n"},
        // SDL's own reader believed the header: minutes before the window showed.
        {"header of a huge picture", bmp_header(30000, 30000)},
    };
    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        c.write_to(folder.file("icon.bmp"));
        const auto start = std::chrono::steady_clock::now();
        SdlHost host(folder.path);
        const Image screen(512, 424);
        host.show_window(screen);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  kAtOnceSeconds);
    }
}

}  // namespace
}  // namespace vuro
