// What the fault tests share: the preloaded misbehaving-folder shim, the data files a player keeps
// (store and picture) and how to tell whether they are whole, the scripts that write them, a short
// visit of every screen, and a resource folder whose files can be taken away or damaged.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/texture.h"
#include "tests/support/headless.h"

namespace faults {

/// Sets the preloaded misbehaving-folder shim (tests/faults/failfs.c) for the runs made while this
/// lives; `report` names the file where the shim says how many write steps it saw, or where it killed.
class FailFs {
public:
    FailFs(const std::string& dir, const char* mode, long kill_at = 0, const std::string& report = {}) {
        setenv("LD_PRELOAD", FAILFS_LIB, 1);
        setenv("FAILFS_DIR", dir.c_str(), 1);
        setenv("FAILFS_MODE", mode, 1);
        setenv("FAILFS_KILL_AT", std::to_string(kill_at).c_str(), 1);
        setenv("FAILFS_REPORT", report.c_str(), 1);
        // A sanitizer build wants its runtime first; the shim only wraps a few C calls. The leak
        // checker's thread-suspending tracer crashes at exit in a program that runs the GL driver with
        // the shim preloaded, so these runs are not leak-checked (the same game code is, in every
        // other child run); address and undefined-behaviour checks stay on.
        const char* asan = std::getenv("ASAN_OPTIONS");
        saved_asan_ = asan ? asan : "";
        setenv("ASAN_OPTIONS",
               (saved_asan_ + (saved_asan_.empty() ? "" : ":") + "verify_asan_link_order=0:detect_leaks=0")
                   .c_str(),
               1);
    }
    ~FailFs() {
        unsetenv("LD_PRELOAD");
        unsetenv("FAILFS_DIR");
        unsetenv("FAILFS_MODE");
        unsetenv("FAILFS_KILL_AT");
        unsetenv("FAILFS_REPORT");
        if (saved_asan_.empty())
            unsetenv("ASAN_OPTIONS");
        else
            setenv("ASAN_OPTIONS", saved_asan_.c_str(), 1);
    }
    FailFs(const FailFs&) = delete;
    FailFs& operator=(const FailFs&) = delete;

private:
    std::string saved_asan_;
};

inline headless::RunOptions at(const std::string& start, const std::string& data,
                               const std::string& resources = {}) {
    headless::RunOptions o;
    o.start = start;
    o.data_dir = data;
    o.resources = resources;
    return o;
}

/// The store file's entries, or nullopt when it is not a whole store file.
inline std::optional<std::map<std::string, int>> read_store(const std::string& path) {
    std::istringstream in(headless::read_file(path));
    std::string line;
    if (!std::getline(in, line) || line != "vantaris-store 1") return std::nullopt;
    std::map<std::string, int> out;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const size_t eq = line.rfind('=');
        if (eq == std::string::npos) return std::nullopt;
        out[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return out;
}

inline const std::string kStore = "vantaris.store";
inline const std::string kPicture = "Image_Save.png";

/// From the level selection: unlock level 3 through the rate-us popup, then open the photo view
/// and take a picture. Writes the store once and the picture once.
inline const std::string kUnlockAndPhoto =
    "frames 2\ntap-node next_item\nwait 0.6\ntap-node next_item\nwait 0.6\ntap 400 600\nframes 2\n"
    "tap-node rate_item\nframes 2\ntap-node next_item\nwait 0.6\ntap 400 600\nwait 1.2\nframes 2\n"
    "tap-node camera_button\nframes 3\n";

/// From the level selection to the photo view (level 3 already unlocked), and a picture.
inline const std::string kPhotoFromLevels =
    "frames 2\ntap-node next_item\nwait 0.6\ntap-node next_item\nwait 0.6\ntap-node next_item\nwait 0.6\n"
    "tap 400 600\nwait 1.2\nframes 2\ntap-node camera_button\nframes 3\n";

inline bool whole_png(const std::string& path) {
    eng::Image img;
    return eng::decode_png_file(path, img) && !img.empty();
}

struct ScreenVisit {
    const char* start;
    const char* script;
};

// A short visit of each screen that touches what a player touches first.
inline const ScreenVisit kVisits[] = {
    {"loading", "wait 10.5\nframes 2\ndump\n"},
    {"menu", "wait 1.5\ntap-node play_button\nwait 1\ndump\n"},
    {"description", "wait 1\ndump\n"},
    {"levels", "frames 2\ntap 400 600\nwait 1.5\ndump\n"},
    {"spa", "wait 1\ndrag 140 220 380 650 1\nwait 1.5\ndump\n"},
    {"makeup", "wait 1\ntap 100 60\nwait 1\ntap 715 500\nwait 1\ndump\n"},
    {"dressup", "wait 1\ntap 70 820\nwait 1.2\ntap 715 500\nwait 1.2\ndump\n"},
    {"photo", "wait 1\ntap-node bg_change_button\nwait 1\ntap-node camera_button\nframes 3\ndump\n"},
};

/// The asset named by a "cannot ..." log line, or "".
inline std::string missing_name(const std::string& text) {
    for (const char* prefix : {"cannot load image \"", "cannot use particle list \"", "cannot find sound \"",
                               "cannot use font \""}) {
        if (text.rfind(prefix, 0) == 0) {
            const size_t from = std::string(prefix).size();
            const size_t to = text.find('"', from);
            if (to != std::string::npos) return text.substr(from, to - from);
        }
    }
    return {};
}

inline std::map<std::string, int> missing_counts(const headless::Run& run) {
    std::map<std::string, int> counts;
    for (const std::string& line : run.logs())
        if (std::string name = missing_name(line); !name.empty()) ++counts[name];
    return counts;
}

/// A folder of links to every resource but the ones removed or damaged later (subfolders mirrored).
class ResourceFarm {
public:
    ResourceFarm() {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::recursive_directory_iterator(VANTARIS_RESOURCES)) {
            const fs::path rel = fs::relative(entry.path(), VANTARIS_RESOURCES);
            const fs::path link = fs::path(dir_.path()) / rel;
            if (entry.is_directory())
                fs::create_directories(link);
            else
                fs::create_symlink(entry.path(), link);
        }
    }
    const std::string& path() const { return dir_.path(); }
    /// Takes `name` away, or puts a file of `bytes` in its place, while the returned guard lives.
    struct Hidden {
        std::filesystem::path link, target;
        ~Hidden() {
            std::error_code ec;
            std::filesystem::remove(link, ec);
            std::filesystem::create_symlink(target, link);
        }
    };
    std::unique_ptr<Hidden> hide(const std::string& name) {
        auto h = std::make_unique<Hidden>();
        h->link = std::filesystem::path(dir_.path()) / name;
        h->target = std::filesystem::read_symlink(h->link);
        std::filesystem::remove(h->link);
        return h;
    }
    std::unique_ptr<Hidden> replace(const std::string& name, const std::string& bytes) {
        auto h = hide(name);
        headless::write_file(h->link.string(), bytes);
        return h;
    }

private:
    headless::TempDir dir_;
};

}  // namespace faults
