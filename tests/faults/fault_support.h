// What the fault tests share: the preloaded misbehaving-folder shim, the data files a player keeps
// (store and picture) and how to tell whether they are whole, and the scripts that write them.
#pragma once

#include <cstdlib>
#include <map>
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
        // A sanitizer build wants its runtime first; the shim only wraps a few C calls.
        const char* asan = std::getenv("ASAN_OPTIONS");
        saved_asan_ = asan ? asan : "";
        setenv("ASAN_OPTIONS",
               (saved_asan_ + (saved_asan_.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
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

}  // namespace faults
