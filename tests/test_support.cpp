/*
 * Builds games on a scripted host from script text, steps them to a chosen stage, and records what
 * they report. It also compares pictures and rectangles, reads and writes picture files, and runs
 * the replay and relay programs as child processes. run_to loops over step_game, show_step and
 * pump_once, with a break stage set on the game that it clears on both of its return paths.
 * GameLog needs its clock set before the game reports, which the two-argument GameOnScript
 * constructor does. run_replay writes the script into a TempFolder, runs the program through the
 * shell, and gathers status, standard error and trace lines before the folder is removed.
 */
#include "test_support.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <SDL.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <png.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vuro::test {

const FreeTypeFont& fonts() {
    // A function-local static: built on the first call only, and the same object is returned to
    // every later caller.
    static const FreeTypeFont font{find_font_files()};
    return font;
}

std::vector<ScriptEvent> script(std::string_view text) {
    std::string error;
    auto parsed = parse_script(text, error);
    if (!parsed) throw std::invalid_argument("bad test script: " + error);
    // A script that parsed but skipped lines or cut its last line is rejected too, so a test never
    // runs on only part of what it wrote.
    if (parsed->skipped_count > 0 || parsed->cut_line)
        throw std::invalid_argument("bad test script: " + left_out_text(*parsed, "script"));
    return std::move(parsed->events);
}

std::size_t picture_hash(const Image& image) {
    // Hashes the raw pixel bytes only, so the width and height do not enter the hash: a 2x8 and a
    // 4x4 picture with the same pixels hash alike.
    const std::string_view bytes(reinterpret_cast<const char*>(image.pixels.data()),
                                 image.pixels.size() * sizeof(Colour));
    return std::hash<std::string_view>{}(bytes);
}

std::vector<ScriptEvent> keys_of(std::string_view text) {
    std::vector<ScriptEvent> keys = test::script(text);
    // Drops every end event, wherever it stands, not only the last.
    std::erase_if(keys, [](const ScriptEvent& event) { return event.verb == ScriptVerb::end; });
    return keys;
}

SessionStep LateFriend::step_to(std::int64_t ms, ScriptPlayer& keys) {
    // With late_ms 10, step_to(100) tells the keys at 89 ms or earlier; all of them are below next
    // (100), so each goes in late.
    tell(ms - 1 - late_ms_, ms, keys);
    return SessionStep::go;
}

SessionStep LateFriend::await_sure(std::int64_t ms, ScriptPlayer& keys) {
    // Every key told here is at or before ms and so below ms + 1, which makes it late; the session
    // waits until take_correction clears the pending correction.
    tell(ms, ms + 1, keys);
    return correction_ ? SessionStep::wait : SessionStep::go;
}

void LateFriend::tell(std::int64_t ms, std::int64_t next, ScriptPlayer& keys) {
    // next_ only moves forward, so each key is told exactly once across all calls.
    for (; next_ < keys_.size() && keys_[next_].ms <= ms; ++next_) {
        const ScriptEvent& key = keys_[next_];
        if (key.ms >= next) {
            keys.add(key, 1);
            continue;
        }
        keys.add_late(key, 1);
        // Keeps the earliest late millisecond since the last take_correction.
        correction_ = std::min(correction_.value_or(key.ms), key.ms);
    }
    // told_to_ never goes backwards; sure_ms reports it.
    told_to_ = std::max(told_to_, ms);
}

void FilmingHost::present() {
    ScriptedHost::present();
    // watch may be empty, and it is called only when the host has a screen.
    if (watch && screen()) watch(*screen());
}

::testing::AssertionResult same_picture(const Image& actual, const Image& expected) {
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "sizes differ";
    int differing = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.at(x, y) != expected.at(x, y) && differing++ == 0) first_x = x, first_y = y;
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ, the first at (" << first_x << ", " << first_y << ")";
}

::testing::AssertionResult same_rect(const SDL_Rect& actual, const SDL_Rect& expected) {
    // A zero width or a zero height gives no area; two such rectangles match whatever their
    // positions.
    const auto no_area = [](const SDL_Rect& rect) { return rect.w * rect.h == 0; };
    if (SDL_RectEquals(&actual, &expected) || (no_area(actual) && no_area(expected)))
        return ::testing::AssertionSuccess();
    const auto text = [](const SDL_Rect& rect) {
        return std::to_string(rect.w) + "x" + std::to_string(rect.h) + " at " + std::to_string(rect.x) + "," +
               std::to_string(rect.y);
    };
    return ::testing::AssertionFailure() << text(actual) << " where " << text(expected) << " was due";
}

namespace {

// A file that cannot be opened yields an empty string, which run_replay relies on when no trace
// was asked for.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// host is built before game because of member order; a malformed script throws from test::script
// before any game exists.
GameOnScript::GameOnScript(std::string_view script_text, std::string data_folder, std::uint32_t start_tick,
                           GameObserver* observer)
    : host(test::script(script_text), start_tick),
      game(fonts(), std::move(data_folder), load_bmp_file, observer) {}

Game game_on(std::string data_folder, GameObserver* observer) {
    return Game(fonts(), std::move(data_folder), load_bmp_file, observer);
}

ExitReason GameOnScript::run() {
    return run_game(game, host);
}

bool GameOnScript::run_to(Stage stage, const std::function<bool()>& until) {
    return test::run_to(game, host, stage, until);
}

Pump pump_once(Host& host, std::uint32_t block_ms) {
    for (;;) {
        // Retries for as long as the host answers not_yet, giving it a turn between tries, and
        // returns the first other answer.
        const Pump pump = host.try_pump(block_ms);
        if (pump != Pump::not_yet) return pump;
        host.wait_turn();
    }
}

bool run_to(Game& game, Host& host, Stage stage, const std::function<bool()>& until) {
    int screen_left = 8;
    game.break_at(stage);
    for (;;) {
        const GameStep& step = step_game(game, host);
        show_step(game, step, host, screen_left);
        if (step.end) break;
        // Stops only at the break with until holding, and an empty until counts as holding;
        // otherwise stepping goes on past the break.
        if (step.at_break && (!until || until())) {
            game.break_at(std::nullopt);
            return true;
        }
        // The host is pumped only when the step needs time; a pump that reports over ends the run
        // with false.
        if (step.needs_time && pump_once(host, step.block_ms) == Pump::over) break;
    }
    game.break_at(std::nullopt);
    return false;
}

void GameLog::frame_ended(const Game&, std::int32_t base_tick) {
    // Each frame is stamped with the host clock's elapsed milliseconds, so clock must be set by
    // now.
    frames.push_back({clock->elapsed_ms(), base_tick});
    // The count passed includes the frame just recorded, so the first call gets 1.
    if (after_frame) after_frame(static_cast<int>(frames.size()));
}

void GameLog::beeped() {
    beeps.push_back(clock->elapsed_ms());
}

void GameLog::sound_started(int number) {
    sounds.push_back({clock->elapsed_ms(), number});
}

std::vector<std::int32_t> GameLog::base_ticks() const {
    std::vector<std::int32_t> ticks;
    for (const Frame& frame : frames) ticks.push_back(frame.base_tick);
    return ticks;
}

std::vector<int> GameLog::sound_numbers() const {
    std::vector<int> numbers;
    for (const Sound& sound : sounds) numbers.push_back(sound.number);
    return numbers;
}

GameOnScript::GameOnScript(std::string_view script_text, GameLog& log)
    : GameOnScript(script_text, VURO_DATA_DIR, 0, &log) {
    // The clock is set in the body, after delegation has handed &log to the game, but before
    // anything runs.
    log.clock = &host;
}

void start_round(GameOnScript& run) {
    run.run();
    run.game.ground_draw();
    introduce_round(run);
}

void introduce_round(GameOnScript& run) {
    run.game.go_to(Stage::round_intro);
    run.run_to(Stage::frame);
}

bool shows_cell(const Image& picture, int x, int y, const Surface& sheet, int cx, int cy, int w, int h) {
    // Checking both corners keeps the whole w x h block inside the picture before any pixel is
    // read.
    if (!picture.contains(x, y) || !picture.contains(x + w - 1, y + h - 1)) return false;
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx)
            if (picture.at(x + dx, y + dy) != sheet.Point(cx + dx, cy + dy)) return false;
    return true;
}

std::vector<std::pair<int, int>> ink_at(std::string_view text, int x, int y) {
    // As wide as the screen: any text the game prints fits on one line of it.
    constexpr int kWidth = 512, kHeight = 16;
    Surface scratch{fonts()};
    scratch.set_size(kWidth, kHeight);
    scratch.ForeColor = palette(15);
    scratch.Print(text);
    std::vector<std::pair<int, int>> ink;
    for (int dy = 0; dy < kHeight; ++dy)
        for (int dx = 0; dx < kWidth; ++dx)
            if (scratch.Point(dx, dy)) ink.emplace_back(x + dx, y + dy);
    return ink;
}

void write_bmp(const std::string& path, const Image& image) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            auto* pixel = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + 3 * x;
            const Colour c = image.at(x, y);
            // The low byte of each Colour is written first, as red in RGB24 order, then the next
            // byte as green and the third as blue.
            pixel[0] = c & 0xFF, pixel[1] = (c >> 8) & 0xFF, pixel[2] = (c >> 16) & 0xFF;
        }
    if (SDL_SaveBMP(surface, path.c_str()) != 0) throw std::runtime_error(SDL_GetError());
    SDL_FreeSurface(surface);
}

Image read_png(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) throw std::runtime_error("cannot read " + path);
    // The format is set after the header is read, so the finish step converts any PNG to 8-bit
    // RGBA; the alpha byte is then dropped.
    png.format = PNG_FORMAT_RGBA;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
    png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = rgb(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]);
    return image;
}

Image random_picture(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    Image image(width, height);
    // The mask keeps the low 24 bits of each random draw, so the top byte is always zero; the same
    // seed gives the same picture.
    for (Colour& pixel : image.pixels) pixel = random() & 0x00FFFFFFu;
    return image;
}

TempFolder::TempFolder() {
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable array and not a
    // literal pointer.
    char pattern[] = "/tmp/vurorudeva-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
}

TempFolder::~TempFolder() {
    // Removes the folder together with everything written into it.
    std::filesystem::remove_all(path);
}

namespace {

// Temporary folders get new names every run: each becomes TMP.
std::string without_temporary_names(std::string text) {
    const std::string prefix = "/tmp/vurorudeva-test-";
    constexpr std::size_t kRandomPart = 6;  // mkdtemp's XXXXXX
    // Searching resumes at at + 3, just past the "TMP" written in;
    // "/tmp/vurorudeva-test-ab12CD/trace" becomes "TMP/trace".
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 3))
        text.replace(at, std::min(prefix.size() + kRandomPart, text.size() - at), "TMP");
    return text;
}

// With VURO_TRACE_ARCHIVE naming a folder, every replay the tests run leaves
// its script, arguments, status and trace there, in a file named after the
// script and arguments: the archives of two builds compare with `diff -r`,
// which is how a change that must not change the game's behaviour is checked.
void archive_trace(const std::string& script, const std::vector<std::string>& arguments,
                   const ReplayRun& run) {
    const char* folder = std::getenv("VURO_TRACE_ARCHIVE");
    if (!folder || !*folder) return;
    std::string run_text = script;
    for (const std::string& argument : arguments) run_text += "\n# argument " + argument;
    run_text = without_temporary_names(run_text);
    // The file name is the hash of the script and arguments, so the same run lands in the same
    // file in every build's archive.
    std::ofstream out(std::string(folder) + "/" + std::to_string(std::hash<std::string>{}(run_text)) +
                      ".txt");
    out << run_text << "\n# status " << run.status << "\n";
    for (const std::string& line : run.trace) out << line << "\n";
}

}  // namespace

ReplayRun run_replay(const std::string& script, const std::vector<std::string>& arguments, bool with_trace) {
    TempFolder folder;
    std::ofstream(folder.file("script.txt")) << script;
    std::string command = std::string(VURO_REPLAY) + " --data " + VURO_DATA_DIR;
    if (with_trace) command += " --trace " + folder.file("trace.jsonl");
    // Each argument is wrapped in single quotes for the shell that std::system starts.
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " " + folder.file("script.txt") + " 2>" + folder.file("errors.txt");
    ReplayRun run;
    const int status = std::system(command.c_str());
    // The status is -1 when the program did not exit normally, for example when a signal killed
    // it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = read_text(folder.file("errors.txt"));
    std::istringstream trace(read_text(folder.file("trace.jsonl")));
    for (std::string line; std::getline(trace, line);) run.trace.push_back(line);
    archive_trace(script, arguments, run);
    return run;
}

void send_udp(std::uint16_t port, const std::vector<std::uint8_t>& datagram) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
}

LoopbackRelay::LoopbackRelay(const char* program) {
    const std::string said = folder_.file("said");
    pid_ = ::fork();
    // In the child, standard error goes to the "said" file, and the relay is started with port 0;
    // _exit(127) runs only if execl fails.
    if (pid_ == 0) {
        const int errors = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(errors, STDERR_FILENO);
        ::execl(program, program, "--port", "0", nullptr);
        ::_exit(127);
    }
    // The port is the digits after what the relay says once it listens.
    const std::string listening = "listening on UDP port ";
    // Polls up to 200 times, 50 ms apart (about ten seconds), rereading the whole file each time;
    // port_ stays empty if the line never shows up.
    for (int tries = 0; tries < 200 && port_.empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(said);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        const std::size_t at = text.find(listening);
        if (at == std::string::npos) continue;
        const std::size_t digits = at + listening.size();
        // When no non-digit follows, find_first_not_of gives npos and the substring runs to the
        // end of the text.
        port_ = text.substr(digits, text.find_first_not_of("0123456789", digits) - digits);
    }
}

// SIGTERM asks the relay to stop, and waitpid then reaps the child so no zombie is left.
LoopbackRelay::~LoopbackRelay() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace vuro::test
