// Asset and writable-folder locations. Names come from game data, so resource_path() refuses any
// name that could reach outside the resource root.
#include "engine/core/files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/services.h"

namespace eng {

namespace {

/// A relative name made of plain components only: no "..", no absolute path, no drive or NUL.
bool stays_inside(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

/// Makes the data of a rename in the folder of `path` durable.
void sync_folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

/// Creates a temporary file next to `path` that no other writer (thread, process, earlier run killed
/// half-way) can be using: the process id and a counter in its name, and O_EXCL.
int create_temporary(const std::string& path, std::string& tmp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The temporary files of writes of `path` that never finished ("<file>.tmp<pid>-<n>" of a process
// that is gone: killed in the middle of a write). Run after a good write, so a kill leaves its file
// behind only until the next write of that file. Another live process's write is left alone.
void remove_abandoned_temporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".tmp";
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        char* rest = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
        if (pid <= 0 || *rest != '-' || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;  // alive, or not ours to tell
        std::error_code gone;
        fs::remove(it->path(), gone);
    }
}

}  // namespace

bool write_file_atomic(const std::string& path, const std::function<bool(std::FILE*)>& fill, int* error) {
    PendingFile file(path);
    return file.write(fill, error) && file.commit(error);
}

bool PendingFile::write(const std::function<bool(std::FILE*)>& fill, int* error) {
    abandon();
    int err = 0;
    auto failed = [&](int e) {
        if (error) *error = e;
        return false;
    };
    const int fd = create_temporary(path_, tmp_);
    if (fd < 0) {
        tmp_.clear();
        return failed(errno);
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        err = errno;
        ::close(fd);
        abandon();
        return failed(err);
    }
    bool ok = fill(f);
    if (!ok) err = errno;
    if (ok && std::fflush(f) != 0) ok = false, err = errno;
    if (ok && ::fsync(::fileno(f)) != 0) ok = false, err = errno;
    if (std::fclose(f) != 0 && ok) ok = false, err = errno;
    if (!ok) {
        abandon();
        return failed(err);
    }
    if (error) *error = 0;
    return true;
}

bool PendingFile::commit(int* error) {
    if (tmp_.empty() || std::rename(tmp_.c_str(), path_.c_str()) != 0) {
        if (error) *error = tmp_.empty() ? ENOENT : errno;
        abandon();
        return false;
    }
    tmp_.clear();
    sync_folder_of(path_);
    remove_abandoned_temporaries(path_);
    if (error) *error = 0;
    return true;
}

void PendingFile::abandon() {
    if (tmp_.empty()) return;
    ::unlink(tmp_.c_str());
    tmp_.clear();
}

Files& Files::instance() { return Services::get().files; }

void Files::set_writable_dir(std::string dir) {
    writable_ = dir.empty() ? std::string(".") : std::move(dir);
    std::error_code ec;
    std::filesystem::create_directories(writable_, ec);
    if (ec)
        eng::log_error("cannot create the writable folder %s: %s", writable_.c_str(), ec.message().c_str());
}

std::string Files::resource_path(const std::string& name) const {
    if (!stays_inside(name)) return {};
    return join(resources_, name);
}

std::string Files::writable_path(const std::string& name) const {
    if (!stays_inside(name)) return {};
    return join(writable_, name);
}

struct ResourceListing::State {
    std::error_code ec;
    std::filesystem::directory_iterator at;
};

ResourceListing::ResourceListing(const std::string& folder, std::string_view extension)
    : state_(std::make_unique<State>()), extension_(extension) {
    state_->at = std::filesystem::directory_iterator(folder, state_->ec);
}

ResourceListing::~ResourceListing() = default;

bool ResourceListing::step(size_t count) {
    if (!state_) return false;
    State& s = *state_;
    for (; count > 0 && s.at != std::filesystem::directory_iterator(); --count) {
        const std::filesystem::directory_entry& entry = *s.at;
        const std::filesystem::path& file = entry.path();
        if (file.extension() == extension_ && entry.is_regular_file(s.ec))
            names_.push_back(file.filename().string());
        s.at.increment(s.ec);
        if (s.ec) s.at = {};  // a folder that cannot be read further: what was read so far
    }
    if (s.at != std::filesystem::directory_iterator()) return true;
    std::sort(names_.begin(), names_.end());
    state_.reset();
    return false;
}

std::vector<std::string> Files::resource_files(std::string_view extension) const {
    ResourceListing listing(resources_, extension);
    while (listing.step(SIZE_MAX)) {
    }
    return std::move(listing.names());
}

}  // namespace eng
