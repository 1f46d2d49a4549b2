// The integer store. File format (text, one entry a line, keys sorted):
//
//     vantaris-store 1
//     chack_lock_level=1
//     temp=1
//
// A key is any text without '=', newline or NUL; the value a decimal int. Anything else in the
// file (or a missing header) makes the whole file unreadable: it is renamed to "<file>.corrupt" so a
// player's data is kept for inspection, and the store starts empty.
#include "engine/core/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/trace.h"

namespace eng {

namespace {

constexpr const char* kHeader = "vantaris-store 1";
constexpr size_t kMaxFileBytes = 1 << 20;

bool valid_key(const std::string& key) {
    return !key.empty() && key.find_first_of("=\n\r") == std::string::npos &&
           key.find('\0') == std::string::npos;
}

}  // namespace

bool parse_store(std::string_view text, std::map<std::string, int>& out) {
    size_t at = 0;
    // The next line without its '\n' (the last may lack one); false at the end of the text.
    auto next_line = [&](std::string_view& line) {
        if (at >= text.size()) return false;
        const size_t end = std::min(text.find('\n', at), text.size());
        line = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string_view line;
    if (!next_line(line) || line != kHeader) return false;
    while (next_line(line)) {
        if (line.empty()) continue;
        const size_t eq = line.rfind('=');
        if (eq == std::string_view::npos || eq == 0) return false;
        int value = 0;
        const char* first = line.data() + eq + 1;
        const char* last = line.data() + line.size();
        auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last || first == last) return false;
        std::string key(line.substr(0, eq));
        if (!valid_key(key)) return false;
        out[std::move(key)] = value;
    }
    return true;
}

Store& Store::instance() { return Services::get().store; }

void Store::open(const std::string& path) {
    path_ = path;
    values_.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;  // no file yet: a first run
    if (!S_ISREG(st.st_mode)) {
        // Not ours to move (a folder of that name, a device): leave it and keep the data in memory.
        eng::log_error("store file %s is not a regular file; starting empty", path.c_str());
        return;
    }
    // C streams rather than iostreams: the browser build then carries no C++ locale machinery.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        eng::log_error("store file %s cannot be opened (%s); starting empty", path.c_str(),
                       std::strerror(errno));
        return;
    }
    std::string text;
    if (size_t(st.st_size) <= kMaxFileBytes) {
        char block[4096];
        for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, n);
    }
    std::fclose(in);
    if (size_t(st.st_size) <= kMaxFileBytes && parse_store(text, values_)) return;
    values_.clear();
    const std::string aside = path + ".corrupt";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        eng::log_error("store file %s could not be read; moved aside to %s, starting empty", path.c_str(),
                       aside.c_str());
    else
        eng::log_error("store file %s could not be read (%s); starting empty", path.c_str(),
                       std::strerror(errno));
}

int Store::get_int(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Store::set_int(const std::string& key, int value) {
    Trace::event("store").field("key", key).field("value", value).end();
    if (!valid_key(key)) {
        eng::log_error("store key \"%s\" cannot be stored", key.c_str());
        return;
    }
    values_[key] = value;
}

bool Store::flush() {
    Trace::event("flush").end();
    if (path_.empty()) {
        eng::log_error("store flush without a store file");
        return false;
    }
    std::string text = kHeader;
    text += '\n';
    for (const auto& [key, value] : values_) {
        text += key;
        text += '=';
        text += std::to_string(value);
        text += '\n';
    }
    int err = 0;
    const bool ok = write_file_atomic(
        path_, [&text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); },
        &err);
    if (!ok) {
        eng::log_error("cannot write store file %s: %s", path_.c_str(), std::strerror(err));
        return false;
    }
    Files::instance().written(path_);
    return true;
}

}  // namespace eng
