// Checks a tutorial output root that `lexorb --capture-all` wrote: twenty lesson folders and
// nothing left of a recording beside them; every manifest read back with the strict reader and
// naming exactly the frame files present, in order; every frame a PNG of the window's size;
// every animation with the lesson's frames, in order, with their delays; every page's links
// resolving to files that exist; and an index linking every page.
// Usage: capture_all_check ROOT. Prints one line per problem and exits 1 when there is any.

#include <gd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/tessaglobe_app/tests/temp_folder.h"
#include "game/tessaglobe_app/tutorial/animation.h"
#include "game/tessaglobe_app/tutorial/runner.h"
#include "game/tessaglobe_app/tutorial/scripts.h"
#include "game/tessaglobe_app/tutorial/tests/gif_structure.h"
#include "game/tessaglobe_pedagogy/manifest.h"

namespace {

namespace fs = std::filesystem;
namespace app = tessaglobe::app;
using app::testing::read_file;

// The window the game opens, in physical pixels on the offscreen driver.
constexpr int FRAME_WIDTH = 1500;
// Every frame PNG must have exactly this size; any other size is reported with its actual
// dimensions.
constexpr int FRAME_HEIGHT = 900;

// Problems are collected for the whole run, so main can count them and choose the exit status
// after every lesson is checked.
std::vector<std::string> problems;

// Prints as it records, so problems appear in order, interleaved with the per-lesson summary
// lines.
void problem(const std::string& text) {
    problems.push_back(text);
    std::printf("PROBLEM: %s\n", text.c_str());
}

// Decodes the whole image with libgd rather than reading only the header. A corrupt or truncated
// PNG therefore yields nullopt just as a missing file does.
std::optional<std::pair<int, int>> png_size(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    gdImagePtr image = gdImageCreateFromPng(file);
    std::fclose(file);
    if (!image) return std::nullopt;
    const std::pair<int, int> size{gdImageSX(image), gdImageSY(image)};
    gdImageDestroy(image);
    return size;
}

// The targets of the page's links, images included, that are not web addresses or anchors.
std::vector<std::string> link_targets(const std::string& page) {
    std::vector<std::string> targets;
    // Matches the `](target)` part of Markdown links and images, with no space or closing
    // parenthesis in the target. For `![frame](frame_000.png)` the captured target is
    // frame_000.png.
    static const std::regex link(R"(\]\(([^)\s]+)\))");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
         it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        // Web addresses and in-page anchors are skipped because they cannot be checked against the
        // file system.
        if (target.find("://") != std::string::npos || target.starts_with("#")) continue;
        targets.push_back(target);
    }
    return targets;
}

// Adds this lesson's frame count to total_frames. A missing folder or an unreadable manifest ends
// the lesson's checks early, so a broken lesson reports one or two problems rather than a cascade.
void check_lesson(const fs::path& root, const tessaglobe::app::PedagogyScript& script,
                  std::size_t& total_frames) {
    const fs::path folder = root / script.id;
    if (!fs::is_directory(folder)) return problem(script.id + ": no lesson folder");

    std::set<std::string> frame_files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (app::is_frame_file_name(name)) frame_files.insert(name);
        // Dot-named entries are treated as leftovers of a recording and reported.
        if (name.starts_with(".")) problem(script.id + ": leftover " + name);
    }

    std::vector<tessaglobe::pedagogy::ManifestFrame> frames;
    // A lesson whose beats all have capture off may lack a manifest. A manifest is only required
    // and read when some beat captures or one exists anyway.
    const bool captures = std::any_of(script.beats.begin(), script.beats.end(),
                                      [](const auto& beat) { return beat.capture; });
    if (fs::exists(folder / "manifest.json") || captures) {
        const auto manifest =
            tessaglobe::pedagogy::parse_manifest(read_file(folder / "manifest.json"));
        if (!manifest) return problem(script.id + ": manifest: " + manifest.error());
        if (manifest->id != script.id) problem(script.id + ": manifest names " + manifest->id);
        frames = manifest->frames;
    }
    if (captures && frames.empty()) problem(script.id + ": no frames recorded");
    std::set<std::string> listed;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Frame i must carry index i and the canonical file name for i, so gaps, reorderings and
        // renamed files all show up here.
        if (frames[i].index != i || frames[i].file != app::frame_file_name(i)) {
            problem(script.id + ": frame " + std::to_string(i) + " is listed as " + frames[i].file);
        }
        listed.insert(frames[i].file);
        const auto size = png_size(folder / frames[i].file);
        if (!size) {
            problem(script.id + ": " + frames[i].file + " does not decode as PNG");
        } else if (size->first != FRAME_WIDTH || size->second != FRAME_HEIGHT) {
            problem(script.id + ": " + frames[i].file + " is " + std::to_string(size->first) + "x" +
                    std::to_string(size->second));
        }
    }
    // Comparing the sets catches frame files on disk that the manifest omits, as well as listed
    // names absent from disk.
    if (listed != frame_files) problem(script.id + ": the manifest and the frame files differ");
    total_frames += frames.size();

    const fs::path gif_path = folder / app::TUTORIAL_GIF_NAME;
    // Without frames there must be no animation. With frames the GIF must parse, have the fixed
    // width, loop forever and match the manifest frame for frame.
    if (frames.empty()) {
        if (fs::exists(gif_path)) problem(script.id + ": an animation without frames");
    } else {
        std::string error;
        const auto gif = app::testing::read_gif_structure(read_file(gif_path), &error);
        if (!gif) {
            problem(script.id + ": tutorial.gif: " + error);
        } else {
            if (gif->width != app::TUTORIAL_GIF_WIDTH ||
                gif->loops != std::optional<std::uint16_t>(0)) {
                problem(script.id + ": tutorial.gif is not 600 px wide and looping");
            }
            if (gif->images.size() != frames.size()) {
                problem(script.id + ": tutorial.gif has " + std::to_string(gif->images.size()) +
                        " frames for " + std::to_string(frames.size()));
            }
            // Walks only the shorter of the two lists, since a count mismatch was already reported
            // just above.
            for (std::size_t i = 0; i < gif->images.size() && i < frames.size(); ++i) {
                if (gif->images[i].delay !=
                    app::gif_delay_centiseconds(frames[i].duration_hint_ms)) {
                    problem(script.id + ": tutorial.gif frame " + std::to_string(i) +
                            " has the wrong delay");
                }
            }
            // One summary line per lesson with a readable GIF, printed even when problems were
            // found in it.
            std::printf("%-26s %3zu frames  tutorial.gif %8zu bytes\n", script.id.c_str(),
                        frames.size(), static_cast<std::size_t>(fs::file_size(gif_path)));
        }
    }

    const std::string page = read_file(folder / "tutorial.md");
    if (page.empty()) problem(script.id + ": no page");
    // Page links are resolved relative to the lesson folder, where tutorial.md lives.
    for (const auto& target : link_targets(page)) {
        if (!fs::exists(folder / target)) problem(script.id + ": the page links " + target);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2, kept apart from the 1 that signals problems found.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const auto scripts = app::all_scripts();

    std::set<std::string> lesson_folders;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        // Only directories count as lesson folders, so files such as index.md are ignored here.
        // Dot-named entries of any kind are still reported.
        if (entry.is_directory()) lesson_folders.insert(name);
        if (name.starts_with(".")) problem("leftover in the root: " + name);
    }
    std::set<std::string> ids;
    for (const auto& script : scripts) ids.insert(script.id);
    // The set comparison requires the folders to be exactly the lesson ids. The size check also
    // catches a lesson count other than twenty, including duplicate ids, which collapse in the
    // set.
    if (lesson_folders != ids || ids.size() != 20) {
        problem("the root holds " + std::to_string(lesson_folders.size()) +
                " folders, not the twenty lessons");
    }

    std::size_t total_frames = 0;
    for (const auto& script : scripts) check_lesson(root, script, total_frames);

    const std::string index = read_file(root / "index.md");
    for (const auto& script : scripts) {
        // The index must contain the literal text (ID/tutorial.md) for each lesson ID.
        const std::string link = "(" + script.id + "/tutorial.md)";
        if (index.find(link) == std::string::npos) problem("index.md does not link " + script.id);
    }
    // Index links are resolved relative to the root, where index.md lives.
    for (const auto& target : link_targets(index)) {
        if (!fs::exists(root / target)) problem("index.md links " + target);
    }

    std::printf("%zu lessons, %zu frames, %zu problems\n", scripts.size(), total_frames,
                problems.size());
    return problems.empty() ? 0 : 1;
}
