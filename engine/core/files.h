// Where assets are read from and where the game may write.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// Files::resource_files() read a few entries of the folder at a time, for a host whose frames must
/// not stall on a folder of hundreds of files: step() reads at most `count` more entries and says
/// whether any are left; names() is the whole list once it has said no.
class ResourceListing {
public:
    ResourceListing(const std::string& folder, std::string_view extension);
    ~ResourceListing();
    bool step(size_t count);
    std::vector<std::string>& names() { return names_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string extension_;
    std::vector<std::string> names_;
};

class Files {
public:
    static Files& instance();
    void set_resource_root(std::string dir) { resources_ = std::move(dir); }
    const std::string& resource_root() const { return resources_; }
    /// The folder for the store and saved pictures; created when missing.
    void set_writable_dir(std::string dir);
    const std::string& writable_dir() const { return writable_; }
    /// Full path of an asset named as the game names it ("fonts/Marker Felt.ttf"); the name is
    /// taken relative to the resource root and may not climb out of it (empty result then).
    std::string resource_path(const std::string& name) const;
    std::string writable_path(const std::string& name) const;
    /// The regular files directly in the resource folder ending in `extension` (".png"), by name.
    std::vector<std::string> resource_files(std::string_view extension) const;

    /// Told the path of every file the game has finished writing in the writable folder (the store
    /// after a flush, a saved picture), on the main thread; a host that must persist the folder
    /// itself (the browser) hooks in here. nullptr: nobody is told.
    using WrittenHook = void (*)(const std::string& path);
    void set_written_hook(WrittenHook hook) { written_hook_ = hook; }
    void written(const std::string& path) const {
        if (written_hook_) written_hook_(path);
    }

private:
    WrittenHook written_hook_ = nullptr;
    std::string resources_ = "resources";
    std::string writable_ = ".";
};

/// Writes the file at `path` so that a reader sees either the old file or the whole new one, even if
/// the process or the machine stops half-way: `fill` writes the content into a temporary file of a
/// name unique to this process and call, in the same folder; the file is synced, renamed over `path`
/// and the folder synced, and the temporaries that writes of `path` killed half-way left behind are
/// removed. False when `fill` or any step fails: the temporary is removed, `path` is
/// left as it was, and `error` (when given) holds the errno of the failing step (0 from `fill`).
bool write_file_atomic(const std::string& path, const std::function<bool(std::FILE*)>& fill,
                       int* error = nullptr);

/// write_file_atomic() in two steps, for a writer that has its content ready before the file may
/// take its place: write() fills and syncs the temporary, commit() renames it over `path` and syncs
/// the folder. A file written again first drops its earlier temporary; one never committed leaves
/// nothing behind (the destructor removes the temporary).
class PendingFile {
public:
    explicit PendingFile(std::string path) : path_(std::move(path)) {}
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { abandon(); }
    /// False when `fill` or a step fails (the temporary is gone then), with `error` as above.
    bool write(const std::function<bool(std::FILE*)>& fill, int* error = nullptr);
    /// False when nothing was written or the rename fails (`path` left as it was).
    bool commit(int* error = nullptr);
    void abandon();

private:
    std::string path_, tmp_;
};

}  // namespace eng
