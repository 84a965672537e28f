/*
 * Tests the game's command-line handling in two layers: the helpers that read flags, build capture
 * queues, pick out unknown arguments and write the help text are called directly, then the built
 * executable is launched through a shell with no display and its exit status, output and written
 * files are checked. run_lexorb waits for a run to end and returns its status and merged output.
 * run_lexorb_until starts a run in a forked shell, polls its output file for a marker and then
 * signals it. Each executable test works in its own TempFolder, used as the working folder and
 * often as HOME, so the files a run writes can be inspected.
 */
#include "game/tessaglobe_app/content/run_modes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "game/tessaglobe_app/tests/temp_folder.h"
#include "game/tessaglobe_app/tutorial/markdown.h"

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Builds an argument list as main receives it, with the program path first, so the helpers see the
// flags from index 1 on; argv_of({"--capture"}) yields two entries.
std::vector<std::string> argv_of(std::initializer_list<const char*> rest) {
    std::vector<std::string> args{"/usr/bin/lexorb"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

TEST(RunModes, ReadsTheGameFlagsFromTheRawArguments) {
    struct Case {
        std::vector<std::string> args;
        bool markdown;
        bool capture_all;
        std::optional<std::string> capture_id;
    };
    // The rows show that flags match only exactly (no case changes, no `--flag=value` form), that
    // a second --capture keeps the first id, that a trailing --capture yields no id, and that the
    // word after --capture becomes the id even when it is itself a flag.
    const Case cases[] = {
        {argv_of({}), false, false, std::nullopt},
        {argv_of({"--regenerate-markdown", "--capture-all"}), true, true, std::nullopt},
        {argv_of({"--capture-all", "--capture", "camera_zoom"}), false, true, "camera_zoom"},
        {argv_of({"--capture"}), false, false, std::nullopt},
        {argv_of({"--capture", "camera_zoom", "--capture", "sunbathing"}), false, false,
         "camera_zoom"},
        {argv_of({"--capture=camera_zoom"}), false, false, std::nullopt},
        {argv_of({"--log-level", "warn", "--capture", "--capture-all"}), false, true,
         "--capture-all"},
        {argv_of({"--Regenerate-Markdown"}), false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Prints the argument list with any failure, so the failing row of the loop can be told
        // apart.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(wants_markdown_mode(c.args), c.markdown);
        const auto request = read_capture_request(c.args);
        EXPECT_EQ(request.capture_all, c.capture_all);
        EXPECT_EQ(request.capture_id, c.capture_id);
    }
}

TEST(RunModes, CaptureQueues) {
    // An empty request yields an empty queue, not an error.
    EXPECT_EQ(capture_queue_for({}).value(), std::vector<std::string>{});
    // capture_all wins over a named id: the queue holds 20 lessons starting at camera_orbit, not
    // only camera_zoom.
    const auto all = capture_queue_for({"camera_zoom", true}).value();
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all.front(), "camera_orbit");
    EXPECT_EQ(capture_queue_for({"camera_zoom", false}).value(),
              std::vector<std::string>{"camera_zoom"});
    // Ids compare case-sensitively; the error lists every valid id in queue order.
    const auto unknown = capture_queue_for({"Camera_Orbit", false});
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error(),
              "Unknown tutorial ID 'Camera_Orbit'. Valid IDs: [\"camera_orbit\", \"camera_zoom\", "
              "\"camera_home\", \"camera_rotate_180\", \"basic_selection\", "
              "\"extending_a_selection\", \"prepending_a_selection\", \"trimming_from_the_end\", "
              "\"trimming_from_the_start\", \"sunbathing\", \"playing_a_word\", \"recipe_intro\", "
              "\"recipe_reverse_cycle\", \"recipe_cycle_reverse\", \"recipe_brute_force\", "
              "\"randomize_action\", \"double_play_token\", \"triple_play_token\", \"atm_token\", "
              "\"controls_quick_reference\"]");
    // A path-like id names no lesson; it never reaches the file system.
    EXPECT_FALSE(capture_queue_for({"../../etc", false}).has_value());
}

TEST(RunModes, UnknownArgumentsAreThoseNeitherSideKnows) {
    // The first --capture takes camera_zoom as its value, and --capture-all and the trailing bare
    // --capture are known, leaving the misspelt flag and x.png, which --capture-all does not
    // consume as a value.
    const std::vector<std::string> trailing = {"--capture",     "camera_zoom", "--screenshoot",
                                               "--capture-all", "x.png",       "--capture"};
    EXPECT_EQ(unknown_arguments(trailing), (std::vector<std::string>{"--screenshoot", "x.png"}));
    EXPECT_TRUE(unknown_arguments(std::vector<std::string>{"--regenerate-markdown"}).empty());
}

TEST(RunModes, HelpNamesTheFoldersTheGameWrites) {
    const auto help = game_help_text();
    // The help must name each game flag and every place the game writes to.
    for (const char* fragment :
         {"--regenerate-markdown", "--capture-all", "--capture <ID>", "./tutorials",
          "LEXORB_TUTORIAL_DIR", "$HOME/Documents/Lexorb/screenshots"}) {
        EXPECT_NE(help.find(fragment), std::string::npos) << fragment;
    }
}

// ---- The executable ----

struct Run {
    // Stays -1 when popen fails or when the shell did not exit normally.
    int status = -1;
    std::string out;
};

// Runs lexorb with no display at all: no X server, no Wayland, and an SDL video driver that
// does not exist, so any attempt to open a window would fail. Standard error joins standard
// output unless `args` sends it elsewhere.
Run run_lexorb(const std::string& env, const std::string& args, const fs::path& cwd) {
    // env may carry assignments or a command prefix, since it is spliced in just before the
    // program path. 2>&1 comes before args, so args can redirect standard error again, as
    // "2>/dev/null" does below.
    const std::string command = "cd '" + cwd.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none " +
                                env + " '" + LEXORB_PATH + "' 2>&1 " + args;
    Run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose yields the shell's wait status; WEXITSTATUS extracts the exit code, such as 1 or 2
    // for refused runs.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The same run in the background: once `marker` shows in its output, `signal` is sent to it,
// and the run is waited for. Gives up (and kills the run) after two minutes without the marker.
Run run_lexorb_until(const std::string& env, const std::string& args, const fs::path& cwd,
                     std::string_view marker, int signal) {
    const fs::path output = cwd / "output.txt";
    // exec makes the shell become env, which in turn runs the program, so the forked pid is the
    // game itself and a signal sent to it reaches the game, not a shell. Output goes to a file so
    // it can be read while the run continues.
    const std::string command = "cd '" + cwd.string() +
                                "' && exec env -u DISPLAY -u WAYLAND_DISPLAY " + env + " '" +
                                LEXORB_PATH + "' " + args + " >'" + output.string() + "' 2>&1";
    Run run;
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    // In the child, sh runs the command; _exit(127) is reached only if execl fails, and it leaves
    // without running the test process's exit handlers.
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool seen = false;
    // Polls every 50 ms, rereading the whole file each time, until the marker shows or the
    // deadline passes.
    while (!seen && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = read_file(output).find(marker) != std::string::npos;
        int status = 0;
        // WNOHANG checks without blocking; a run that ends before the marker is a failure,
        // reported with its status and output.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.out = read_file(output);
            ADD_FAILURE() << "the run ended before " << marker << ":\n" << run.out;
            return run;
        }
    }
    EXPECT_TRUE(seen) << "no " << marker << " within two minutes";
    ::kill(pid, seen ? signal : SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_file(output);
    // Removes the file the shell wrote into the working folder.
    fs::remove(output);
    return run;
}

TEST(LexorbExecutable, RegeneratesMarkdownWithoutADisplay) {
    TempFolder tmp;
    const auto root = tmp.path() / "captures";
    // The expected page comes from the same script in this process, so the run's file is compared
    // byte for byte with what the library builds.
    const std::string page = build_tutorial_markdown(*script_by_id("sunbathing"));
    // A manifest for one captured lesson under the tutorial root.
    write_file(root / "sunbathing" / "manifest.json",
               R"({"id": "sunbathing", "title": "Building a Longer Word", "version": "0.1.5",
                  "locale": "en", "frames": []})");
    const auto run =
        run_lexorb("HOME='" + tmp.path().string() + "' LEXORB_TUTORIAL_DIR='" + root.string() + "'",
                   "--regenerate-markdown --capture-all", tmp.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Regenerated Markdown for 3 tutorials."), std::string::npos) << run.out;
    EXPECT_EQ(read_file(root / "sunbathing" / "tutorial.md"), page);
    EXPECT_TRUE(fs::exists(root / "index.md"));
    EXPECT_TRUE(fs::exists(root / "controls_quick_reference" / "tutorial.md"));

    // Without the setting the root is "tutorials" in the working folder.
    const auto plain = run_lexorb("", "--regenerate-markdown", tmp.path());
    EXPECT_EQ(plain.status, 0) << plain.out;
    EXPECT_TRUE(fs::exists(tmp.path() / "tutorials" / "index.md"));
}

TEST(LexorbExecutable, MarkdownModeLogsToStandardErrorAndFailsWhenItCannotWrite) {
    TempFolder tmp;
    // A plain file stands where the root folder goes, so creating lesson folders under it fails.
    write_file(tmp.path() / "blocked", "a file where the root folder should be");
    const auto failed =
        run_lexorb("LEXORB_TUTORIAL_DIR=blocked", "--regenerate-markdown 2>/dev/null", tmp.path());
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");  // nothing on standard output
    const auto logged =
        run_lexorb("LEXORB_TUTORIAL_DIR=blocked", "--regenerate-markdown", tmp.path());
    EXPECT_NE(logged.out.find("Failed to create dir blocked/atm_token"), std::string::npos)
        << logged.out;
}

TEST(LexorbExecutable, UnknownCaptureIdEndsWithStatusOne) {
    TempFolder tmp;
    // With logging "off" the status must still be 1, so it does not depend on the message being
    // printed.
    for (const char* level : {"info", "off"}) {
        const auto run =
            run_lexorb("SPDLOG_LEVEL=" + std::string(level), "--capture camera_Orbit", tmp.path());
        EXPECT_EQ(run.status, 1) << level << run.out;
        if (std::string(level) == "info") {
            EXPECT_NE(run.out.find("Unknown tutorial ID 'camera_Orbit'. Valid IDs: "
                                   "[\"camera_orbit\", \"camera_zoom\", "),
                      std::string::npos)
                << run.out;
        }
    }
    // A refused id leaves the working folder untouched.
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// The run ends through the shell, after its last frame, with the status of the run.
TEST(LexorbExecutable, ACaptureRunThatFailsEndsThroughTheShellWithStatusOne) {
    TempFolder tmp;
    // A file stands at blocked/camera_home, where the lesson's capture folder would be created.
    write_file(tmp.path() / "blocked" / "camera_home", "a file where the lesson folder goes");
    // The offscreen driver and software GL let the capture draw real frames with no display.
    const auto run = run_lexorb("SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 HOME='" +
                                    tmp.path().string() + "' LEXORB_TUTORIAL_DIR=blocked",
                                "--capture camera_home", tmp.path());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Failed to create capture folder blocked/camera_home"),
              std::string::npos)
        << run.out;
}

// Until the game screen exists, play mode opens the window on an empty content.
TEST(LexorbExecutable, PlayModeOpensTheWindowAndNamesUnknownArguments) {
    TempFolder tmp;
    const auto run = run_lexorb(
        "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 HOME='" + tmp.path().string() + "'",
        "--screenshot shot.png --screenshoot", tmp.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Ignoring unknown arguments: \"--screenshoot\""), std::string::npos)
        << run.out;
    // The PNG file signature shows a real image was written.
    EXPECT_TRUE(read_file(tmp.path() / "shot.png").starts_with("\x89PNG"));
}

// Scripts pass a negative delay, or NaN, to mean "now".
TEST(LexorbExecutable, AScreenshotDelayOfZeroOrLessOrNanTakesTheScreenshotAtOnce) {
    for (const char* delay : {"-1", "nan"}) {
        // A fresh folder for each delay, so the image found is the one this run wrote.
        TempFolder tmp;
        const auto run = run_lexorb(
            "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 HOME='" + tmp.path().string() + "'",
            std::string("--screenshot shot.png --screenshot-delay ") + delay, tmp.path());
        EXPECT_EQ(run.status, 0) << delay << "\n" << run.out;
        EXPECT_NE(run.out.find("Queueing screenshot via SemOp sequence: shot.png"),
                  std::string::npos)
            << run.out;
        // No "delayed" in the log shows no delay was scheduled.
        EXPECT_EQ(run.out.find("delayed"), std::string::npos) << run.out;
        EXPECT_TRUE(read_file(tmp.path() / "shot.png").starts_with("\x89PNG")) << delay;
    }
}

// With no display SDL settles on its own on a driver that draws into memory: a game to play
// there would wait for ever for input nobody can give, while a run that ends by itself is fine.
// ("timeout" ends a run that waits, so a regression fails instead of hanging the suite.)
TEST(LexorbExecutable, WithoutADisplayOnlyARunThatEndsByItselfStarts) {
    TempFolder tmp;
    const std::string env =
        "SDL_VIDEODRIVER= LIBGL_ALWAYS_SOFTWARE=1 HOME='" + tmp.path().string() + "' timeout 120";
    const auto play = run_lexorb(env, "", tmp.path());
    // Play mode with no display is refused with status 1.
    EXPECT_EQ(play.status, 1) << play.out;
    EXPECT_NE(play.out.find("no display could be opened (DISPLAY is unset)"), std::string::npos)
        << play.out;

    // A screenshot run ends by itself, so it is allowed to start and must write the image.
    const auto shot = run_lexorb(env, "--screenshot shot.png", tmp.path());
    EXPECT_EQ(shot.status, 0) << shot.out;
    EXPECT_TRUE(read_file(tmp.path() / "shot.png").starts_with("\x89PNG"));
}

TEST(LexorbExecutable, HelpListsOnlyTheOptionsTheGameHonours) {
    TempFolder tmp;
    const auto run = run_lexorb("", "--help", tmp.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("$HOME/Documents/Lexorb/screenshots"), std::string::npos) << run.out;
    for (const char* honoured : {"--capture-all", "--screenshot-delay", "--show-input",
                                 "--log-level", "Exit status:", "143"}) {
        EXPECT_NE(run.out.find(honoured), std::string::npos) << honoured;
    }
    // Every framework option the game ignores must be absent from the help.
    for (std::string_view ignored : IGNORED_FRAMEWORK_OPTIONS) {
        EXPECT_EQ(run.out.find(ignored), std::string::npos) << ignored;
    }
    const auto all = run_lexorb("", "--help-all", tmp.path());
    EXPECT_EQ(all.status, 0);
    // --help-all prints exactly the same text as --help.
    EXPECT_EQ(all.out, run.out);
    const auto version = run_lexorb("", "-V", tmp.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Lexorb 0.1.5\n");
    // Help and version runs write nothing.
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// Refused before any window opens: status 2, the reason on standard error, nothing written.
TEST(LexorbExecutable, ConflictingAndBadCommandLinesAreRefusedWithStatusTwo) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--capture camera_zoom --screenshot cs.png",
         "error: --screenshot cannot be combined with --capture: a capture records its own frames"},
        {"--capture-all --screenshot x.png --screenshot-delay 3",
         "error: --screenshot cannot be combined with --capture-all"},
        {"--screenshot x.png --screenshot-delay 1e30", "the delay must be a number of seconds"},
        {"--screenshot-delay soon", "the delay must be a number of seconds"},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        const auto run = run_lexorb("SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 HOME='" +
                                        tmp.path().string() + "' LEXORB_TUTORIAL_DIR=lessons",
                                    c.args, tmp.path());
        // Each case is refused with status 2.
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        // Nothing is written even though a tutorial root is named.
        EXPECT_TRUE(fs::is_empty(tmp.path())) << c.args;
    }
}

// A run that records or screenshots and is stopped part way says what it left undone and
// ends with 128 + the signal, never 0. The signal comes once frames are being drawn.
TEST(LexorbExecutable, ACaptureOrScreenshotCutShortBySignalFails) {
    struct Case {
        const char* args;
        int signal;
        int status;
        const char* message;
    };
    // 143 and 130 are 128 plus SIGTERM (15) and SIGINT (2).
    const Case cases[] = {
        {"--capture-all", SIGTERM, 143,
         "Capture ended before it was done (SIGTERM): lesson 'camera_orbit' was not finished"},
        {"--capture camera_zoom", SIGINT, 130,
         "Capture ended before it was done (SIGINT): lesson 'camera_zoom' was not finished"},
        {"--screenshot x.png --screenshot-delay 600", SIGTERM, 143,
         "[ViewTreeApp] Run ended before the screenshot was taken (SIGTERM): x.png was not "
         "written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TempFolder tmp;
        const auto run =
            run_lexorb_until("SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 HOME='" +
                                 tmp.path().string() + "' LEXORB_TUTORIAL_DIR=lessons",
                             c.args, tmp.path(), "[STARTUP] render frame 2", c.signal);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        // No completion message may follow a cut-short run.
        EXPECT_EQ(run.out.find("Auto-capture complete"), std::string::npos) << run.out;
        // The screenshot file must not be left behind.
        EXPECT_FALSE(fs::exists(tmp.path() / "x.png"));
    }
}

TEST(LexorbExecutable, TheFrameworkOptionsTheGameIgnoresAreNamed) {
    TempFolder tmp;
    const auto run = run_lexorb(
        "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 HOME='" + tmp.path().string() + "'",
        "--screenshot shot.png --theme light --semop select:x", tmp.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Ignoring --theme: the game does not use it"), std::string::npos);
    EXPECT_NE(run.out.find("Ignoring --semop: the game does not use it"), std::string::npos);
    // Named once, by the game: the shell leaves the options an application ignores to it.
    EXPECT_EQ(run.out.find("this application does not use it"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tessaglobe::app
