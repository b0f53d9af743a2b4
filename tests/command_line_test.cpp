// The game's command line and where it finds its data: the options that
// answer and exit, a wrong one refused, and the program's folder.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/program_folder.h"
#include "test_support.h"

namespace vuro {
namespace {

struct Answer {
    int status = -1;
    std::string out, errors;
};

// Runs the game with `arguments`; no display is needed for what is tested.
Answer run_game(const std::string& arguments) {
    const test::TempFolder folder;
    const std::string command = std::string("env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") +
                                VURO_GAME + " " + arguments + " >" + folder.file("out") + " 2>" +
                                folder.file("errors") + " </dev/null";
    const int status = std::system(command.c_str());
    const auto text = [&](const char* name) {
        std::ifstream in(folder.file(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text("out"), text("errors")};
}

TEST(CommandLineTest, HelpAndVersionAnswerAndAWrongOptionIsRefused) {
    struct Case {
        const char* arguments;
        int status;
        const char* out;     // what standard output holds
        const char* errors;  // what standard error holds
    };
    for (const Case& c :
         {Case{"--help", 0, "Usage: vurorudeva", ""}, Case{"--version", 0, "vurorudeva 1.", ""},
          Case{"--frobnicate", 2, "", "vurorudeva: unknown option '--frobnicate'"},
          Case{"-h", 2, "", "unknown option '-h'"}, Case{"--help --version", 2, "", "too many arguments"}}) {
        SCOPED_TRACE(c.arguments);
        const Answer answer = run_game(c.arguments);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_NE(answer.out.find(c.out), std::string::npos) << answer.out;
        EXPECT_NE(answer.errors.find(c.errors), std::string::npos) << answer.errors;
        if (*c.out == '\0') {
            EXPECT_EQ(answer.out, "");
        }
        if (*c.errors == '\0') {
            EXPECT_EQ(answer.errors, "");
        }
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
    const std::string build = prefix.file("build"), games = prefix.file("games");
    std::filesystem::create_directories(build);
    std::filesystem::create_directories(games + "/tundra.bmp");  // a folder is no sprite sheet
    std::ofstream(build + "/tundra.bmp") << "BM";
    struct Case {
        std::string program_folder, installed_data_path, data_folder;
    };
    for (const Case& c : {Case{build, "../share/games/vurorudeva", build},
                          Case{games, "../share/games/vurorudeva", prefix.file("share/games/vurorudeva")},
                          Case{games, "../share/games/vurorudeva/", prefix.file("share/games/vurorudeva")},
                          Case{"/", "../share/games/vurorudeva", "/share/games/vurorudeva"},
                          Case{games, "data", games + "/data"}}) {
        SCOPED_TRACE(c.program_folder + " + " + c.installed_data_path);
        EXPECT_EQ(data_folder(c.program_folder, c.installed_data_path), c.data_folder);
    }
}

}  // namespace
}  // namespace vuro
