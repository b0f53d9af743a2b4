// The game's command line and where it finds its data: the options that
// answer and exit, the options for one run, a wrong one refused, the relay
// of a room taken from the settings, and the program's folder.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "assets/program_folder.h"
#include "test_support.h"

namespace vuro {
namespace {

struct Answer {
    int status = -1;
    std::string out, errors;
};

// Runs the game with `arguments`, its settings in `config` (XDG_CONFIG_HOME);
// no display is needed for what is tested.
Answer run_game(const std::string& arguments, const test::TempFolder& config) {
    const test::TempFolder folder;
    const std::string command =
        "env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + config.path + " " +
        VURO_GAME + " " + arguments + " >" + folder.file("out") + " 2>" + folder.file("errors") +
        " </dev/null";
    const int status = std::system(command.c_str());
    const auto text = [&](const char* name) {
        std::ifstream in(folder.file(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text("out"), text("errors")};
}

// Each option alone and with others; `@` in the arguments stands for the
// test's folder, where keys.txt moves p1_make to Q, bad.txt is not one of
// the settings' lines, big.txt is far too large to watch and skips.txt is a
// recording with a line that cannot be played. The saved
// settings move p1_throw to S.
TEST(CommandLineTest, OptionsAnswerOrAreRefusedSayingWhatIsWrong) {
    struct Case {
        const char* arguments;
        int status;
        const char* out;     // what standard output holds
        std::string errors;  // what standard error holds
    };
    const test::TempFolder config;
    std::filesystem::create_directories(config.file("vurorudeva"));
    std::ofstream(config.file("vurorudeva/settings.ini")) << "[keys]\np1_throw = S\n";
    std::ofstream(config.file("keys.txt")) << "[display]\nmode = full screen\n[keys]\np1_make = Q\n";
    std::ofstream(config.file("bad.txt")) << "[keys]\np1_make = Q\np1_up = Q\n";
    std::ofstream(config.file("big.txt")).close();
    const std::string skips = config.file("skips.txt");
    std::ofstream(skips) << "10 tap A\n20 tap 7\n50 end\n";
    std::filesystem::resize_file(config.file("big.txt"),
                                 std::uintmax_t{65} << 20);  // no recording is this long
    for (const Case& c : {
             Case{"--help", 0, "Usage: vurorudeva", ""},
             Case{"--version", 0, "vurorudeva 1.", ""},
             Case{"--help", 0, "--keys FILE", ""},
             Case{"--print-keys", 0, "[keys]\n", ""},
             Case{"--print-keys", 0, "\np1_throw = S\n", ""},
             Case{"--print-keys", 0, "\np2_make = RO, RIGHT_SHIFT\n", ""},
             Case{"--fullscreen --scale 3 --print-keys", 0, "\np1_make = Z\n", ""},
             Case{"--window --scale=fit --fullscreen --scale integer --print-keys", 0, "[keys]", ""},
             Case{"--keys @/keys.txt --print-keys", 0, "\np1_make = Q\n", ""},
             Case{"--print-keys --keys=@/keys.txt", 0, "\np1_throw = A\n", ""},
             Case{"--keys @/bad.txt --print-keys", 0, "\np1_up = D\n",
                  "bad.txt:3: Q is p1_make's key already"},
             Case{"--frobnicate", 2, "",
                  "vurorudeva: unknown option '--frobnicate'\nTry 'vurorudeva --help'."},
             Case{"-h", 0, "Usage: vurorudeva", ""},
             Case{"-h --print-keys", 2, "", "too many arguments: -h stands alone"},
             Case{"-x", 2, "", "unknown option '-x'"},
             Case{"--fullscreen stray", 2, "", "unexpected argument 'stray'"},
             Case{"--help --version", 2, "", "too many arguments"},
             Case{"--print-keys --version", 2, "", "too many arguments"},
             Case{"--scale", 2, "", "--scale needs a scale: integer, fit or 1 to 8"},
             Case{"--scale 9 --print-keys", 2, "",
                  "bad scale '9' for --scale (integer, fit or a whole number 1 to 8)"},
             Case{"--scale=0", 2, "", "bad scale '0'"},
             Case{"--scale= --print-keys", 2, "", "--scale needs a scale"},
             Case{"--scale --window", 2, "", "bad scale '--window'"},
             Case{"--help", 0, "--language ja|en", ""},
             Case{"--language en --print-keys", 0, "[keys]", ""},
             Case{"--language=JA --print-keys", 0, "[keys]", ""},
             Case{"--language fr --print-keys", 2, "", "bad language 'fr' for --language (ja or en)"},
             Case{"--language", 2, "", "--language needs a language: ja or en"},
             Case{"--window=yes", 2, "", "--window takes no value"},
             Case{"--keys", 2, "", "--keys needs a file"},
             Case{"--keys @/none.txt --print-keys", 2, "", "cannot read the keys file "},
             Case{"--keys @ --print-keys", 2, "", "cannot read the keys file "},
             Case{"--help", 0, "--join HOST[:PORT]", ""},
             Case{"--record", 2, "", "--record needs a file"},
             Case{"--trace=", 2, "", "--trace needs a file"},
             Case{"--watch @/none.txt", 2, "", "cannot watch "},
             Case{"--watch @/keys.txt", 2, "",
                  "keys.txt: no line can be played; the first: line 1: expected a time in milliseconds"},
             Case{"--watch @/skips.txt", 0, "",
                  "skips.txt: skipped 1 line that cannot be played:\nvurorudeva: " + skips +
                      ":   line 2: unknown key '7'\n"},
             Case{"--record @/no/such/folder/x.txt", 2, "", "cannot record to "},
             Case{"--trace @ --print-keys", 0, "[keys]", ""},  // the file is only opened to play
             Case{"--host 0", 2, "", "bad port '0' for --host (1 to 65535)"},
             Case{"--host=70000", 2, "", "bad port '70000'"},
             Case{"--host 80 --print-keys", 0, "[keys]", ""},
             Case{"--host --print-keys", 0, "[keys]", ""},
             Case{"--join", 2, "", "--join needs an address: HOST or HOST:PORT"},
             Case{"--host --delay 0 --print-keys", 0, "[keys]", ""},
             Case{"--delay -1", 2, "", "bad delay '-1' for --delay (0 to 1000 milliseconds)"},
             Case{"--delay=1001", 2, "", "bad delay '1001'"},
             Case{"--delay x", 2, "", "bad delay 'x'"},
             Case{"--host --join localhost", 2, "", "--host and --join cannot go together"},
             Case{"--watch @/keys.txt --join localhost", 2, "",
                  "--watch plays a recording alone, not online"},
             Case{"--delay 200", 2, "", "--delay is for online play, with --host or --join"},
             Case{"--delay 200 --host 80 --print-keys", 0, "[keys]", ""},
             Case{"--watch @/big.txt", 2, "", "big.txt: larger than 64 MB"},
             Case{"--join localhost:0", 2, "",
                  "bad address 'localhost:0' for --join (HOST or HOST:PORT, the port 1 to 65535)"},
             Case{"--join :80", 2, "", "bad address ':80'"},
             Case{"--join localhost:x", 2, "", "bad address 'localhost:x'"},
             Case{"--join [::1]:29170", 2, "", "IPv6 addresses such as '[::1]:29170' cannot be joined"},
             Case{"--join ::1", 2, "", "IPv6 addresses such as '::1' cannot be joined"},
             Case{"--join 127.0.0.1:29170 --print-keys", 0, "[keys]", ""},
         }) {
        std::string arguments = c.arguments;
        if (const std::size_t at = arguments.find('@'); at != std::string::npos)
            arguments.replace(at, 1, config.path);
        SCOPED_TRACE(arguments);
        const Answer answer = run_game(arguments, config);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_NE(answer.out.find(c.out), std::string::npos) << answer.out;
        EXPECT_NE(answer.errors.find(c.errors), std::string::npos) << answer.errors;
        if (*c.out == '\0') {
            EXPECT_EQ(answer.out, "");
        }
        if (c.errors.empty()) {
            EXPECT_EQ(answer.errors, "");
        }
    }
    // None of it was saved.
    std::ifstream saved(config.file("vurorudeva/settings.ini"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "[keys]\np1_throw = S\n");
}

void write_settings(const test::TempFolder& config, const std::string& text) {
    std::filesystem::create_directories(config.file("vurorudeva"));
    std::ofstream(config.file("vurorudeva/settings.ini")) << text;
}

// A room's code is entered at the relay the command line names, else at the
// settings' one; with neither, the code is refused before anything starts.
// A wrong code shows which relay was asked: it answers "no such room".
TEST(CommandLineTest, ARoomIsEnteredAtTheCommandLinesRelayElseTheSettings) {
    const test::LoopbackRelay relay(VURO_RELAY);
    ASSERT_NE(relay.address(), "") << "the relay did not start";
    const test::TempFolder relay_set, none_listening, bad_relay;
    write_settings(relay_set, "[online]\nrelay = " + relay.address() + "\n");
    write_settings(none_listening, "[online]\nrelay = 127.0.0.1:1\n");
    write_settings(bad_relay, "[online]\nrelay = ::1\n");
    const std::string asked = "joining the room ABCD-EFGH-JK at the relay " + relay.address() + "...";
    const std::string no_relay =
        "vurorudeva: 'ABCD-EFGH-JK' is a room's code: say where its relay is, with --relay HOST[:PORT] or "
        "the settings' [online] relay\n";
    struct Case {
        const test::TempFolder& config;
        std::string arguments;
        int status;
        std::vector<std::string> errors;  // each in what standard error holds
    };
    for (const Case& c : {
             Case{relay_set, "--join ABCD-EFGH-JK", 1, {asked, "no such room"}},
             Case{none_listening,
                  "--join ABCD-EFGH-JK --relay " + relay.address(),
                  1,
                  {asked, "no such room"}},
             Case{bad_relay, "--join ABCD-EFGH-JK", 2, {"settings.ini:2: IPv6 addresses", no_relay}},
             Case{bad_relay, "--print-keys --join ABCD-EFGH-JK", 2, {no_relay}},
         }) {
        SCOPED_TRACE(c.arguments);
        const Answer answer = run_game(c.arguments, c.config);
        EXPECT_EQ(answer.status, c.status);
        for (const std::string& error : c.errors)
            EXPECT_NE(answer.errors.find(error), std::string::npos) << answer.errors;
    }
}

TEST(ProgramFolderTest, TheFolderOfTheProgramAsItWasStarted) {
    const test::TempFolder bin;
    std::ofstream(bin.file("vurorudeva")) << "#!/bin/sh\n";
    struct Case {
        std::string argv0, search_path, folder;
    };
    for (const Case& c :
         {Case{"./build/vurorudeva", "/usr/bin", "./build"}, Case{"/usr/games/vurorudeva", "", "/usr/games"},
          Case{"/vurorudeva", "", "/"}, Case{"vurorudeva", "/nowhere:" + bin.path + "/:/usr/bin", bin.path},
          Case{"vurorudeva", "/nowhere::/usr/bin", "."}, Case{"", "/usr/bin", "."}}) {
        SCOPED_TRACE(c.argv0 + " on " + c.search_path);
        EXPECT_EQ(folder_of_program(c.argv0, c.search_path), c.folder);
    }
}

// A build tree holds the sprite sheet beside the program; an installed game
// finds it under its prefix, by the path from its folder to the data folder.
TEST(ProgramFolderTest, DataBesideTheProgramElseUnderThePrefix) {
    const test::TempFolder prefix;
    const std::string build = prefix.file("build"), games = prefix.file("games"),
                      damaged = prefix.file("damaged"), installed = prefix.file("share/games/vurorudeva");
    for (const std::string& folder : {build, games, installed}) std::filesystem::create_directories(folder);
    std::ofstream(build + "/tundra.bmp") << "BM";
    std::filesystem::create_directories(damaged + "/tundra.bmp");  // a build tree all the same
    struct Case {
        std::string program_folder, installed_data_path, data_folder;
    };
    for (const Case& c : {Case{build, "../share/games/vurorudeva", build},
                          Case{damaged, "../share/games/vurorudeva", damaged},
                          Case{games, "../share/games/vurorudeva", installed},
                          Case{games, "../share/games/vurorudeva/", installed},
                          // Neither: the message about the missing sheet names the program's folder.
                          Case{games, "../share/games/nowhere", games}, Case{games, "data", games}}) {
        SCOPED_TRACE(c.program_folder + " + " + c.installed_data_path);
        EXPECT_EQ(data_folder(c.program_folder, c.installed_data_path), c.data_folder);
    }
}

}  // namespace
}  // namespace vuro
