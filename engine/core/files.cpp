// Asset and writable-folder locations. Names come from game data, so resource_path() refuses any
// name that could reach outside the resource root.
#include "engine/core/files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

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

}  // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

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

std::vector<std::string> Files::resource_files(std::string_view extension) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(resources_, ec)) {
        const std::filesystem::path& file = entry.path();
        if (file.extension() == extension && entry.is_regular_file(ec))
            names.push_back(file.filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace eng
