// The game executable: parses the command line, boots the runtime and runs the frame loop.
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/data/DataManager.h"
#include "core/flow/Boot.h"
#include "core/flow/GameManager.h"
#include "core/save/GameSecrets.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Storage.h"
#include "engine/desktop/Desktop.h"
#include "screens/GameComposition.h"
#include "ui/DisplayManager.h"

namespace {

// Simulation time passed to every step, whatever the wall clock did, so a count of frames always
// means the same game time: --frames 600 plays 10 seconds however fast it runs.
constexpr float kFrameStep = 1.0f / 60.0f;

// Written by the signal handler and read by the frame loop, the only state the two share. It is
// atomic because a signal can arrive between any two instructions of the loop.
std::atomic<bool> g_stopRequested{false};

// Only sets the flag: saving, logging or freeing memory is not allowed inside a signal handler.
// The loop sees the flag before its next frame and leaves by the normal path, where QuitGame does
// the saving.
void RequestStop(int) {
    g_stopRequested = true;
}

// The parsed command line. An empty optional means the option was not given, which differs from
// zero: without frames the loop is open-ended, while --frames 0 runs no frame at all. The secrets
// keep their command-line order, so main applies a repeated name in that order.
struct Options {
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::string screenshot;
    std::string dataDir;
    std::optional<std::uint32_t> seed;
    std::vector<std::pair<std::string, std::string>> secrets;
};

void PrintUsage(std::ostream& out) {
    out << "usage: renovation [--headless] [--frames N] [--screenshot FILE] [--data-dir DIR]\n"
           "                  [--seed N] [--secret NAME=VALUE]...\n"
           "  --headless      run without a window (also when no display is there)\n"
           "  --frames N      stop after N frames of 1/60 s, ending the game as a quit does\n"
           "  --screenshot FILE\n"
           "                  write the last frame of the window as a PNG when the game stops\n"
           "  --data-dir DIR  keep saves and settings in DIR instead of the user data folder\n"
           "  --seed N        seed the random source for a repeatable run\n"
           "  --secret NAME=VALUE\n"
           "                  override a data-format constant (also RENOVATION_SECRET_<NAME>):\n"
           "                  archive_password, cipher_salt, cipher_iv, cipher_iterations,\n"
           "                  component_password, wallet_earned_key, wallet_earned_password,\n"
           "                  wallet_purchased_key, wallet_purchased_password\n"
           "  --help          show this text\n"
           "SIGINT and SIGTERM end the game as a quit does: the running level saves first.\n";
}

// Accepts the text only if all of it is a number that fits T. For the unsigned types used here
// "60" gives 60, while "60x" stops early, "-1" and "" match no digits, and 4294967296 is out of
// range for a 32-bit seed; each of these returns nothing.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Returns the options, or nothing after printing why they are wrong.
std::optional<Options> ParseOptions(int argc, char** argv, bool& helpShown) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that needs a value but stands last fails its own test and falls through to the
        // final branch, which is why that message says "unknown or incomplete".
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            // Help also returns no options, so this flag is what lets main tell it from an error:
            // usage goes to standard output with status 0 instead of to standard error with status
            // 2.
            helpShown = true;
            return std::nullopt;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames" && hasValue) {
            options.frames = ParseNumber<std::uint64_t>(argv[++i]);
            if (!options.frames) {
                std::cerr << "renovation: --frames needs a whole number\n";
                return std::nullopt;
            }
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
            if (options.screenshot.empty()) {
                std::cerr << "renovation: --screenshot needs a file\n";
                return std::nullopt;
            }
        } else if (arg == "--data-dir" && hasValue) {
            options.dataDir = argv[++i];
            if (options.dataDir.empty()) {
                std::cerr << "renovation: --data-dir needs a folder\n";
                return std::nullopt;
            }
        } else if (arg == "--seed" && hasValue) {
            options.seed = ParseNumber<std::uint32_t>(argv[++i]);
            if (!options.seed) {
                std::cerr << "renovation: --seed needs a whole number\n";
                return std::nullopt;
            }
        } else if (arg == "--secret" && hasValue) {
            const std::string_view assignment = argv[++i];
            // Splits at the first equals sign, so a value may contain more of them: "a=b=c" gives
            // the name "a" and the value "b=c". An equals sign in first place would leave the name
            // empty and is refused.
            const std::size_t equals = assignment.find('=');
            if (equals == std::string_view::npos || equals == 0) {
                std::cerr << "renovation: --secret needs NAME=VALUE\n";
                return std::nullopt;
            }
            options.secrets.emplace_back(assignment.substr(0, equals),
                                         assignment.substr(equals + 1));
        } else {
            std::cerr << "renovation: unknown or incomplete option '" << arg << "'\n";
            return std::nullopt;
        }
    }
    // Checked after the loop because the two options may come in either order.
    if (options.headless && !options.screenshot.empty()) {
        std::cerr << "renovation: --screenshot needs the window, not --headless\n";
        return std::nullopt;
    }
    return options;
}

// Keeps the window's input and rendering settings on the game's current ones: the game builds
// its services over the first frames and may rebuild them.
void ConnectWindow(engine::desktop::DesktopWindow& window, engine::Input*& input,
                   const engine::Graphics*& graphics) {
    // Each link of the chain from the manager to its services may still be null in early frames,
    // so each is tested before it is followed. A service that has gone away counts as a change
    // too, and the window is then given null.
    game::GameManager* manager = game::GameManager::Instance();
    engine::Input* currentInput = manager != nullptr ? manager->EngineInput() : nullptr;
    game::ResourcesManager* resources = manager != nullptr && manager->DataManager() != nullptr
                                            ? manager->DataManager()->ResourcesManager()
                                            : nullptr;
    const engine::Graphics* currentGraphics =
        resources != nullptr ? &resources->Graphics() : nullptr;
    // The caller keeps the last pointers between frames through the reference parameters, so the
    // window is told only when one changes. Both start as null, which means nothing is sent until
    // the first service exists.
    if (currentInput != input) {
        input = currentInput;
        window.SetInput(input);
    }
    if (currentGraphics != graphics) {
        graphics = currentGraphics;
        window.SetGraphics(graphics);
    }
}

}  // namespace

// Exit status 2 means a refused command line or override, 1 a failed start-up, screenshot or final
// save, and 0 a clean run. Once the game is registered, every way out goes through QuitGame.
int main(int argc, char** argv) {
    // First of all, so that a long start-up can be stopped too.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    bool helpShown = false;
    const std::optional<Options> options = ParseOptions(argc, argv, helpShown);
    if (!options) {
        PrintUsage(helpShown ? std::cout : std::cerr);
        return helpShown ? 0 : 2;
    }

    // The environment first, so that the command line wins. A bad value is an error, as on the
    // command line: the game does not run on the defaults instead.
    if (const std::vector<std::string> refused =
            game::GameSecrets::Current().OverrideFromEnvironment();
        !refused.empty()) {
        std::cerr << "renovation: " << refused.front() << " was not accepted\n";
        return 2;
    }
    for (const auto& [name, value] : options->secrets) {
        if (!game::GameSecrets::Current().Override(name, value)) {
            std::cerr << "renovation: --secret " << name << " was not accepted\n";
            return 2;
        }
    }

    // Seeded before the runtime and the game are created, so that random draws made during
    // start-up follow the seed as well.
    if (options->seed) {
        engine::Random::Seed(*options->seed);
    }

    engine::RuntimeOptions runtimeOptions;
    runtimeOptions.privateFolder = options->dataDir;
    engine::Runtime runtime(runtimeOptions);
    engine::Log::Info("Private folder: " + runtime.Storage().Folder().string());
    // Nothing could be saved: say so now rather than lose the run's progress at the end.
    const std::filesystem::path probe = runtime.Storage().Folder() / ".write-check";
    // The file is deleted only if it was written, and a failure of either step counts. The game is
    // not registered yet, so this exit needs no QuitGame.
    if (!engine::Files::WriteAtomic(probe, "") || !engine::Files::Delete(probe)) {
        std::cerr << "renovation: the data folder " << runtime.Storage().Folder().string()
                  << " can't be created or written\n";
        return 1;
    }

    game::RegisterGame(runtime, game::DefaultGameModules());
    if (!runtime.Scenes().LoadScene(game::kCoreSceneName)) {
        engine::Log::Error("The core scene could not be built");
        game::QuitGame(runtime);
        return 1;
    }
    // Start-up stopped: the console says why; a window keeps showing the game's dialog until it
    // is closed, a headless run ends at once.
    const std::string startupProblem = game::StartupProblem();
    if (!startupProblem.empty()) {
        std::cerr << "renovation: " << startupProblem << "\n";
    }

    // A counted run goes as fast as it can; an open-ended one keeps to real time.
    const bool paced = !options->frames;
    std::unique_ptr<engine::desktop::DesktopWindow> window;
    if (!options->headless) {
        engine::desktop::WindowOptions windowOptions;
        windowOptions.vsync = paced;
        window = engine::desktop::DesktopWindow::Open(runtime, windowOptions);
        if (!window) {
            // A missing window is normally no error and the run goes on headless, but a requested
            // screenshot could then never be taken, so that case stops here.
            if (!options->screenshot.empty()) {
                engine::Log::Error("No window for the screenshot");
                game::QuitGame(runtime);
                return 1;
            }
            engine::Log::Info("No window: running headless");
        } else {
            // The size arguments are ignored: the call only tells the screens to work out their
            // root height again. The managers are looked up at each resize because they may not
            // exist yet when the listener is set.
            window->SetResizeListener([](int, int) {
                if (game::DisplayManager* display = game::DisplayManager::Instance()) {
                    if (game::UiScreenManager* screens = display->ScreenManager()) {
                        screens->ApplyUiRootHeight();
                    }
                }
            });
        }
    }
    if (!startupProblem.empty() && !window) {
        game::QuitGame(runtime);
        return 1;
    }
    engine::Input* windowInput = nullptr;
    const engine::Graphics* windowGraphics = nullptr;

    std::uint64_t frame = 0;
    engine::Log::Info(options->frames ? "Running " + std::to_string(*options->frames) + " frames"
                                      : std::string("Running until stopped"));
    auto nextFrame = std::chrono::steady_clock::now();
    // The flag is tested before the first frame too, so a signal during start-up leads straight to
    // the shutdown below with no frame run.
    while (!g_stopRequested && (!options->frames || frame < *options->frames)) {
        if (window) {
            // Connected before the events are pumped, so that this frame's input reaches the
            // current input object and not one the game has replaced.
            ConnectWindow(*window, windowInput, windowGraphics);
            // A false result ends the loop before the step, so the interrupted frame is neither
            // simulated nor counted.
            if (!window->PumpEvents()) {
                break;
            }
        }
        runtime.Step(kFrameStep);
        ++frame;
        if (window) {
            window->Render();
        }
        if (paced) {
            // The 60 Hz timer, also when vsync already waited.
            nextFrame += std::chrono::microseconds(16667);
            const auto now = std::chrono::steady_clock::now();
            // A short delay is caught up: 50 ms behind, about three frames run without sleeping.
            // Beyond 100 ms the schedule restarts from now; otherwise a long stall, such as 2 s,
            // would be followed by some 120 frames in a rush.
            if (nextFrame < now - std::chrono::milliseconds(100)) {
                nextFrame = now;
            }
            std::this_thread::sleep_until(nextFrame);
        }
    }
    engine::Log::Info("Stopped after " + std::to_string(frame) + " frames");
    // With a window the loop also runs after a failed start-up, to show the dialog, so the failure
    // has to be carried into the exit status here.
    int status = startupProblem.empty() ? 0 : 1;
    // Captured before QuitGame, while the window still holds the last frame of the running game.
    if (window && !options->screenshot.empty()) {
        if (engine::desktop::WritePng(window->Capture(), options->screenshot)) {
            engine::Log::Info("Screenshot written: " + options->screenshot);
        } else {
            status = 1;
        }
    }
    // Runs whatever ended the loop: a signal, the frame count or the window. A failed save turns
    // even an otherwise good run into status 1.
    if (!game::QuitGame(runtime)) {
        std::cerr << "renovation: the final save failed; the records on disk were kept as they "
                     "were\n";
        status = 1;
    }
    // The window was opened on the runtime, so it goes first, while the runtime is still alive.
    window.reset();
    return status;
}
