// Persistent key-value store of integers in the writable directory. Reads of a missing key give 0.
// flush() writes the whole store atomically (temporary file, sync, rename); a failed write is logged
// and leaves the previous file intact; an unreadable file is set aside and the store starts empty.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace eng {

/// Reads the text of a store file into `out` (which it may leave half filled); false when the text
/// is not a whole store file.
bool parse_store(std::string_view text, std::map<std::string, int>& out);

class Store {
public:
    static Store& instance();
    /// Loads from `path` (done once at start-up, and again in tests).
    void open(const std::string& path);
    int get_int(const std::string& key, int fallback = 0) const;
    void set_int(const std::string& key, int value);
    /// True when the file was written.
    bool flush();
    const std::map<std::string, int>& entries() const { return values_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::map<std::string, int> values_;
};

}  // namespace eng
