// The player's settings: the file's lines read, each bad one told once with
// its line number while the rest apply; the file written whole and read
// back the same; where it lives, and where online sessions are kept; and a
// file that cannot be written.
#include "config/settings.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assets/program_folder.h"
#include "config/key_names.h"
#include "config/settings_file.h"
#include "net/kept_sessions.h"
#include "session/script.h"
#include "session/session_recorder.h"
#include "test_support.h"

namespace vuro {
namespace {

namespace fs = std::filesystem;

std::size_t action(std::string_view name) {
    return key_action_named(name).value();
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- Reading ----

// A file with one bad line among good ones, at line 4 in [display] or at
// line 7 in [keys]: the line is told once, its setting keeps the default,
// and the good lines around it apply.
TEST(SettingsTest, EachBadLineIsToldOnceAndTheRestApplies) {
    struct Case {
        const char* display_line;
        const char* keys_line;
        int problem_line;
        const char* told;
    };
    const Case cases[] = {
        {"scale = 9", "", 4, "bad scale '9'"},
        {"scale = 0", "", 4, "bad scale '0'"},
        {"scale = big", "", 4,
         "bad scale 'big' (integer, fit or a whole number 1 to 8); keeping the default"},
        {"scale = 2.5", "", 4, "bad scale '2.5'"},
        {"language = english", "", 4, "bad language 'english' (ja or en); keeping the default"},
        {"language =", "", 4, "bad language ''"},
        {"mode = window", "", 4, "mode is set again (first on line 3); this line is ignored"},
        {"colour = blue", "", 4, "unknown setting 'colour' in [display]; ignored"},
        {"just some words", "", 4, "not a [section] or name = value: 'just some words'; ignored"},
        {"[video]", "", 4, "unknown section [video]; its settings are ignored"},
        {"p1_make = E", "", 4, "unknown setting 'p1_make' in [display]"},
        {"", "p1_throw = FOO", 7, "unknown key name 'FOO' for p1_throw; keeping the default"},
        {"", "p1_throw = S, FOO, BAR", 7, "unknown key name 'FOO' for p1_throw"},
        {"", "p1_throw =", 7, "no key for p1_throw; keeping the default"},
        {"", "p1_throw = S,", 7, "unknown key name '' for p1_throw"},
        {"", "p1_throw = F11", 7, "F11 switches full screen and cannot serve p1_throw"},
        {"", "p1_throw = Q", 7, "Q is p1_make's key already, not p1_throw's; keeping the default"},
        {"", "quit = S, ESCAPE, Q", 7, "Q is p1_make's key already, not quit's"},
        {"", "p1_make = E", 7, "p1_make is set again (first on line 6); this line is ignored"},
        {"", "p2_jump = K", 7, "unknown setting 'p2_jump' in [keys]; ignored"},
        {"", "p1_throw S", 7, "not a [section] or name = value: 'p1_throw S'"},
        {"", "[keys", 7, "not a [section] or name = value: '[keys'"},
    };
    Settings expected;
    expected.full_screen = true;
    expected.keys[action("p1_make")] = {SDL_SCANCODE_Q};
    for (const Case& c : cases) {
        const std::string text = std::string("# mine\n[display]\nmode = full screen\n") + c.display_line +
                                 "\n[keys]\np1_make = Q\n" + c.keys_line + "\n";
        SCOPED_TRACE(text);
        const ReadSettings read = parse_settings(text);
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_EQ(read.problems[0].line, c.problem_line);
        EXPECT_NE(read.problems[0].message.find(c.told), std::string::npos) << read.problems[0].message;
        EXPECT_EQ(settings_text(read.settings), settings_text(expected));
    }
}

TEST(SettingsTest, ASettingBeforeAnySectionIsToldAndIgnored) {
    const ReadSettings read = parse_settings("scale = 3\n[display]\nscale = 2\n");
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].line, 1);
    EXPECT_EQ(read.problems[0].message, "'scale' comes before any [section]; ignored");
    EXPECT_EQ(name_of_scale(read.settings.scale), "2");
}

// A key taken twice: the later line gives way, and its action's default
// may in turn take a key back from a line after it.
TEST(SettingsTest, KeysBoundTwiceGiveWayLineByLine) {
    const ReadSettings read = parse_settings(
        "[keys]\n"
        "p1_throw = Z\n"        // 2: p1_make's Z, which line 3 frees
        "p1_make = A\n"         // 3: p1_throw's A, which line 2 frees
        "p1_up = A, W\n"        // 4: A is p1_make's now: p1_up keeps D
        "p2_up = D, X\n"        // 5: D is p1_up's again: p2_up keeps SEMICOLON
        "p1_step_left = B\n");  // 6: frees X
    ASSERT_EQ(read.problems.size(), 2u);
    EXPECT_EQ(read.problems[0].line, 4);
    EXPECT_EQ(read.problems[1].line, 5);
    const KeyBindings& keys = read.settings.keys;
    EXPECT_EQ(keys[action("p1_throw")], std::vector{SDL_SCANCODE_Z});
    EXPECT_EQ(keys[action("p1_make")], std::vector{SDL_SCANCODE_A});
    EXPECT_EQ(keys[action("p1_up")], std::vector{SDL_SCANCODE_D});
    EXPECT_EQ(keys[action("p2_up")], std::vector{SDL_SCANCODE_SEMICOLON});
    EXPECT_EQ(keys[action("p1_step_left")], std::vector{SDL_SCANCODE_B});
}

// The relay and whether it hides this machine's address: each bad value
// told with its line while the rest of the section applies.
TEST(SettingsTest, TheOnlineSectionReadsTheRelayOrTellsWhatIsWrong) {
    struct Case {
        const char* lines;  // after "[online]" on line 1
        std::optional<NetAddress> relay;
        bool relay_only;
        int problem_line;  // 0 for none
        const char* told;
    };
    const NetAddress example{"relay.example.org", kDefaultRelayPort};
    const Case cases[] = {
        {"relay = relay.example.org", example, false, 0, ""},
        {"Relay = 192.168.1.5:4000\nRELAY_ONLY = Yes", NetAddress{"192.168.1.5", 4000}, true, 0, ""},
        {"relay =\nrelay_only = no", std::nullopt, false, 0, ""},
        {"relay = relay.example.org:0\nrelay_only = yes", std::nullopt, true, 2,
         "bad address 'relay.example.org:0' for relay (HOST or HOST:PORT, the port 1 to 65535); keeping the "
         "default"},
        {"relay = relay.example.org:x", std::nullopt, false, 2, "bad address 'relay.example.org:x'"},
        {"relay = :29171", std::nullopt, false, 2, "bad address ':29171'"},
        {"relay = ::1", std::nullopt, false, 2, "IPv6 addresses such as '::1' cannot be joined"},
        {"relay = relay.example.org\nrelay_only = maybe", example, false, 3,
         "bad relay_only 'maybe' (yes or no); keeping the default"},
        {"relay_only = yes\nrelay_only = no", std::nullopt, true, 3,
         "relay_only is set again (first on line 2); this line is ignored"},
        {"relay = relay.example.org\ndelay = 20", example, false, 3,
         "unknown setting 'delay' in [online]; ignored"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("[online]\n") + c.lines + "\n[display]\nscale = 3\n";
        SCOPED_TRACE(text);
        const ReadSettings read = parse_settings(text);
        EXPECT_EQ(read.settings.relay, c.relay);
        EXPECT_EQ(read.settings.relay_only, c.relay_only);
        EXPECT_EQ(name_of_scale(read.settings.scale), "3");
        if (c.problem_line == 0) {
            EXPECT_TRUE(read.problems.empty()) << read.problems[0].message;
            continue;
        }
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_EQ(read.problems[0].line, c.problem_line);
        EXPECT_NE(read.problems[0].message.find(c.told), std::string::npos) << read.problems[0].message;
    }
}

// What players may write and mean the same: any case, spaces or hyphens in
// key names, spaces around, CRLF line ends and a byte-order mark from a
// Windows editor, comments of either kind.
TEST(SettingsTest, TheWaysOfWritingASettingAllRead) {
    struct Case {
        const char* text;
        bool full_screen;
        const char* scale;
        std::vector<SDL_Scancode> p2_make;
    };
    const std::vector<SDL_Scancode> right_shift{SDL_SCANCODE_RSHIFT};
    const std::vector<SDL_Scancode> both{SDL_SCANCODE_INTERNATIONAL1, SDL_SCANCODE_RSHIFT};
    const Case cases[] = {
        {"", false, "integer", both},
        {"\xEF\xBB\xBF[Display]\r\nMode = Full Screen\r\nScale = FIT\r\n", true, "fit", both},
        {"  [ display ]  \n\tmode=fullscreen\nscale=8\n", true, "8", both},
        {"[display]\nmode = full_screen\n", true, "integer", both},
        {"# a comment\n; another\n[keys]\np2_make = Right Shift\n", false, "integer", right_shift},
        {"[keys]\nP2_MAKE = right-shift\n", false, "integer", right_shift},
        {"[keys]\np2_make = RIGHT_SHIFT, right shift\n", false, "integer", right_shift},
        {"[keys]\np2_make = kp_enter , Ro\n",
         false,
         "integer",
         {SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_INTERNATIONAL1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ReadSettings read = parse_settings(c.text);
        EXPECT_TRUE(read.problems.empty()) << read.problems[0].message;
        EXPECT_EQ(read.settings.full_screen, c.full_screen);
        EXPECT_EQ(name_of_scale(read.settings.scale), c.scale);
        EXPECT_EQ(read.settings.keys[action("p2_make")], c.p2_make);
    }
}

TEST(SettingsTest, KeysSwappedOrFreedByAnotherLineAreNoClash) {
    const ReadSettings read =
        parse_settings("[keys]\np1_make = A\np1_throw = Z\np1_up = X\np1_step_left = D\n");
    EXPECT_TRUE(read.problems.empty()) << read.problems[0].message;
    EXPECT_EQ(read.settings.keys[action("p1_make")], std::vector{SDL_SCANCODE_A});
    EXPECT_EQ(read.settings.keys[action("p1_throw")], std::vector{SDL_SCANCODE_Z});
    EXPECT_EQ(read.settings.keys[action("p1_step_left")], std::vector{SDL_SCANCODE_D});
}

// ---- Writing ----

TEST(SettingsTest, TheWrittenFileReadsBackTheSameAndExplainsEverySetting) {
    Settings changed;
    changed.full_screen = true;
    changed.scale = {ScaleChoice::Mode::fixed, 5};
    changed.keys[action("p1_make")] = {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_NONUSBACKSLASH};
    changed.keys[action("start_pause")] = {SDL_SCANCODE_RETURN};
    changed.keys[action("p2_throw")] = {SDL_SCANCODE_SPACE};
    changed.relay = NetAddress{"relay.example.org", 4000};
    changed.relay_only = true;
    changed.language = Language::en;
    Settings relay_on_its_port;
    relay_on_its_port.relay = NetAddress{"10.1.2.3", kDefaultRelayPort};
    for (const Settings& settings : {Settings{}, changed, relay_on_its_port}) {
        const std::string text = settings_text(settings);
        SCOPED_TRACE(text);
        const ReadSettings read = parse_settings(text);
        EXPECT_TRUE(read.problems.empty()) << read.problems[0].message;
        EXPECT_EQ(settings_text(read.settings), text) << "read back, the settings write the same file";
        for (const KeyAction& key_action : key_actions())
            EXPECT_NE(text.find("\n" + std::string(key_action.name) + " = "), std::string::npos);
    }
    EXPECT_NE(settings_text(changed).find("\nmode = full screen\n"), std::string::npos);
    EXPECT_NE(settings_text(Settings{}).find("\nmode = window\n"), std::string::npos);
    EXPECT_NE(settings_text(Settings{}).find("\nscale = integer\n"), std::string::npos);
    EXPECT_NE(settings_text(Settings{}).find("\nlanguage = ja\n"), std::string::npos);
    EXPECT_NE(settings_text(changed).find("\nlanguage = en\n"), std::string::npos);
    EXPECT_NE(settings_text(Settings{}).find("\np2_make = RO, RIGHT_SHIFT\n"), std::string::npos);
    EXPECT_NE(settings_text(Settings{}).find("\n[online]\n"), std::string::npos);
    EXPECT_NE(settings_text(Settings{}).find("\n# relay = relay.example.org\n"), std::string::npos)
        << "an unset relay is an example in a comment";
    EXPECT_NE(settings_text(Settings{}).find("\nrelay_only = no\n"), std::string::npos);
    EXPECT_NE(settings_text(changed).find("\nrelay = relay.example.org:4000\n"), std::string::npos);
    EXPECT_NE(settings_text(changed).find("\nrelay_only = yes\n"), std::string::npos);
    EXPECT_NE(settings_text(relay_on_its_port).find("\nrelay = 10.1.2.3\n"), std::string::npos);
}

TEST(SettingsTest, EveryScaleReadsBackTheSame) {
    for (const char* name : {"integer", "fit", "1", "2", "3", "4", "5", "6", "7", "8"}) {
        Settings settings;
        settings.scale = scale_named(name).value();
        EXPECT_EQ(name_of_scale(parse_settings(settings_text(settings)).settings.scale), name);
    }
}

// Every named key, written and read back, is the same key; no two keys share
// a name and F11, the window's own, has none.
TEST(SettingsTest, EveryKeyNameReadsBackAsItsKey) {
    std::set<SDL_Scancode> keys;
    std::set<std::string_view> names;
    for (const KeyName& key : key_names()) {
        EXPECT_TRUE(keys.insert(key.scancode).second) << key.name;
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
        EXPECT_EQ(key_named(key.name), key.scancode) << key.name;
        EXPECT_EQ(name_of_key(key.scancode), key.name);
    }
    EXPECT_FALSE(key_named("F11"));
    // The game's own keys all have names, so the defaults can be written.
    for (const KeyAction& key_action : key_actions())
        for (const SDL_Scancode key : key_action.default_keys) EXPECT_FALSE(name_of_key(key).empty()) << key;
}

// ---- The file ----

TEST(SettingsPathTest, ThePlaceFollowsXdgConfigHomeOrHome) {
    struct Case {
        const char* xdg_config_home;
        const char* home;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/vurorudeva/settings.ini"},
        {"/cfg/", "/home/u", "/cfg/vurorudeva/settings.ini"},
        {nullptr, "/home/u", "/home/u/.config/vurorudeva/settings.ini"},
        {"", "/home/u", "/home/u/.config/vurorudeva/settings.ini"},
        {"cfg", "/home/u", "/home/u/.config/vurorudeva/settings.ini"},  // not absolute
        {"/cfg", nullptr, "/cfg/vurorudeva/settings.ini"},
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
        {"cfg", "home/u", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg_config_home ? c.xdg_config_home : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        EXPECT_EQ(settings_path(user_folder(c.xdg_config_home, c.home, ".config")), c.path);
    }
}

// The same rule for the data folder; host and guest on one machine may keep
// theirs there at the same second.
TEST(SettingsPathTest, OnlineSessionsAreKeptInTheDataFolderHostAndGuestApart) {
    const test::TempFolder home, data;
    const std::optional<std::string> host =
        net::session_keeping_path(user_folder(nullptr, home.path.c_str(), ".local/share"), net::Side::host);
    const std::optional<std::string> guest =
        net::session_keeping_path(user_folder("", home.path.c_str(), ".local/share"), net::Side::guest);
    ASSERT_TRUE(host && guest);
    const fs::path sessions = fs::path(home.path) / ".local/share/vurorudeva/sessions";
    EXPECT_EQ(fs::path(*host).parent_path(), sessions);
    EXPECT_TRUE(fs::is_directory(sessions));
    EXPECT_TRUE(host->ends_with("-host.txt")) << *host;
    EXPECT_TRUE(guest->ends_with("-guest.txt")) << *guest;
    const std::optional<std::string> in_data =
        net::session_keeping_path(user_folder(data.path.c_str(), "/", ".local/share"), net::Side::host);
    ASSERT_TRUE(in_data);
    EXPECT_EQ(fs::path(*in_data).parent_path(), fs::path(data.path) / "vurorudeva/sessions");
    EXPECT_EQ(net::session_keeping_path(user_folder("data", nullptr, ".local/share"), net::Side::host),
              std::nullopt);
}

// Sessions kept in one second, as two games of one side on one machine
// keep them, each get a file of their own: the recording of one does not
// write over the other's.
TEST(SettingsPathTest, SessionsKeptInOneSecondGetFilesOfTheirOwn) {
    const test::TempFolder home;
    std::map<std::string, std::string> end_line_of;  // each kept file's last line
    for (const std::int64_t end_ms : {1000, 2000, 3000}) {
        const std::optional<std::string> path = net::session_keeping_path(
            user_folder(nullptr, home.path.c_str(), ".local/share"), net::Side::guest);
        ASSERT_TRUE(path);
        std::string error;
        const std::unique_ptr<SessionRecorder> recorder = SessionRecorder::open(*path, error);
        ASSERT_TRUE(recorder) << error;
        recorder->finish(end_ms);
        end_line_of[*path] = script_line({end_ms, ScriptVerb::end, 0, {}}) + "\n";
    }
    EXPECT_EQ(end_line_of.size(), 3u) << "three files";
    for (const auto& [path, end_line] : end_line_of)
        EXPECT_TRUE(file_text(path).ends_with(end_line)) << path << " holds:\n" << file_text(path);
}

struct SettingsFileTest : ::testing::Test {
    SavedSettings saved_settings() {
        return SavedSettings(path, [this](const std::string& line) { told.push_back(line); });
    }
    // What the settings' folder holds besides the file: a temporary file left.
    std::vector<std::string> besides_the_file() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(path).parent_path()))
            if (entry.path() != path) names.push_back(entry.path().filename());
        return names;
    }
    test::TempFolder folder;
    std::string path = folder.file("vurorudeva/settings.ini");
    std::vector<std::string> told;
};

TEST_F(SettingsFileTest, TheFileComesOnlyWithAChangeAndKeepsIt) {
    SavedSettings saved = saved_settings();
    EXPECT_FALSE(saved.settings().full_screen);
    saved.remember_full_screen(false);  // no change
    EXPECT_FALSE(fs::exists(folder.file("vurorudeva")));
    saved.remember_full_screen(true);
    EXPECT_EQ(file_text(path), settings_text(saved.settings()));
    EXPECT_EQ(besides_the_file(), std::vector<std::string>{});
    EXPECT_TRUE(saved_settings().settings().full_screen);
    saved.remember_full_screen(false);
    EXPECT_FALSE(saved_settings().settings().full_screen);
    EXPECT_TRUE(told.empty()) << told[0];
}

// The player's lines that do not read are told at the start with the file's
// name and their line numbers, and dropped when the file is written again.
TEST_F(SettingsFileTest, BadLinesAreToldWithTheFileAndLine) {
    fs::create_directories(folder.file("vurorudeva"));
    std::ofstream(path) << "[keys]\np1_make = Q\np1_throw = FOO\n";
    SavedSettings saved = saved_settings();
    EXPECT_EQ(told, std::vector<std::string>{path +
                                             ":3: unknown key name 'FOO' for p1_throw; keeping the default"});
    EXPECT_EQ(saved.settings().keys[action("p1_make")], std::vector{SDL_SCANCODE_Q});
    saved.remember_full_screen(true);
    EXPECT_TRUE(parse_settings(file_text(path)).problems.empty());
    EXPECT_EQ(parse_settings(file_text(path)).settings.keys[action("p1_make")], std::vector{SDL_SCANCODE_Q});
}

// What is not a regular file is refused without a wait: a pipe with no
// writer once kept the game from starting at all. Should the reading wait
// all the same, a writer comes after two seconds and goes, so that the
// test fails rather than hangs.
TEST_F(SettingsFileTest, AnUnreadableFileIsToldInOneLineAndGivesTheDefaults) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* why;
    };
    const Case cases[] = {
        {"a folder", [&] { fs::create_directories(path); }, "(a folder, not a file)"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "(a pipe, not a file)"},
        {"a link to a device", [&] { fs::create_symlink("/dev/null", path); }, "(a device, not a file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.file("vurorudeva"));
        fs::create_directories(folder.file("vurorudeva"));
        c.make();
        told.clear();
        std::jthread unblocker([this](std::stop_token stop) {
            for (int i = 0; i < 200 && !stop.stop_requested(); ++i) ::usleep(10'000);
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(settings_text(saved_settings().settings()), settings_text(Settings{}));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("cannot read " + path + " " + c.why), std::string::npos) << told[0];
    }
}

// Whatever stops the writing, the game is told once, goes on, and the old
// file, where there is one, stays whole. Permissions do not stop root, so
// the read-only folder is tried only for others.
TEST_F(SettingsFileTest, AFileThatCannotBeWrittenIsToldOnceAndTheOldOneStays) {
    const std::string old_text = "[display]\nscale = 3\n";
    struct Case {
        const char* what;
        std::function<void()> spoil;  // after the old file is in place
        const char* told;
    };
    const std::string config = folder.file("vurorudeva");
    const Case cases[] = {
        {"a folder in the temporary file's place",
         [&] { fs::create_directories(path + ".new." + std::to_string(::getpid())); }, "cannot write"},
        {"a read-only folder",
         [&] { fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec); }, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "a read-only folder" && geteuid() == 0) continue;
        fs::remove_all(config);
        fs::create_directories(config);
        std::ofstream(path) << old_text;
        c.spoil();
        told.clear();
        SavedSettings saved = saved_settings();
        saved.remember_full_screen(true);
        saved.remember_full_screen(false);
        saved.remember_full_screen(true);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
        EXPECT_EQ(file_text(path), old_text);
        fs::permissions(config, fs::perms::owner_all);
    }
}

// Two games saving at the same moment (two windows playing online on one
// machine, each switching to full screen) write a temporary file each:
// neither fails, and the file is always one of the two, whole.
TEST_F(SettingsFileTest, TwoGamesSavingAtOnceEachSaveWhole) {
    const std::string texts[] = {"[display]\nmode = full screen\n", "[display]\nmode = window\nscale = 2\n"};
    fs::create_directories(folder.file("vurorudeva"));
    pid_t games[2];
    for (int game = 0; game < 2; ++game) {
        games[game] = ::fork();
        if (games[game] == 0) {
            for (int save = 0; save < 200; ++save)
                if (write_file_whole(path, texts[game])) ::_exit(1);
            ::_exit(0);
        }
    }
    for (const pid_t game : games) {
        int status = -1;
        ::waitpid(game, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    const std::string saved = file_text(path);
    EXPECT_TRUE(saved == texts[0] || saved == texts[1]) << saved;
    EXPECT_EQ(besides_the_file(), std::vector<std::string>{});
}

TEST_F(SettingsFileTest, NoPlaceForTheFolderIsToldOnce) {
    std::ofstream(folder.file("vurorudeva")) << "a file where the folder should be\n";
    SavedSettings saved = saved_settings();
    saved.remember_full_screen(true);
    SavedSettings nowhere(std::nullopt, [this](const std::string& line) { told.push_back(line); });
    nowhere.remember_full_screen(true);
    nowhere.remember_full_screen(false);
    nowhere.remember_full_screen(true);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("cannot make the folder " + folder.file("vurorudeva")), std::string::npos)
        << told[0];
    EXPECT_NE(told[1].find("neither XDG_CONFIG_HOME nor HOME"), std::string::npos) << told[1];
}

}  // namespace
}  // namespace vuro
