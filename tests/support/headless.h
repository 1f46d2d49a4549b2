// Runs the vantaris program headless as a child process (one process start per run) and reads its
// trace back as JSON values. Every game test goes through this.
//
//     #include "tests/support/headless.h"
//     using namespace headless;
//
//     TEST(Menu, PlayOpensTheLevels) {
//         Run run = run_script("wait 1\ntap-node play_button\nframes 2\ndump\n", {.start = "menu"});
//         ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
//         EXPECT_TRUE(run.find("scene", {{"class", "level_screen"}}));
//         const Json* tree = run.last("tree");
//         const Json* play = find_node(*tree, "play_button");
//         ASSERT_TRUE(play);
//         EXPECT_EQ((*play)["x"].num(), 384);
//     }
//
// A restart keeps the store: give both runs one TempDir.
//     TempDir data;
//     run_script("frames 1\n", {.data_dir = data.path()});
//     Run second = run_script("frames 1\n", {.data_dir = data.path()});
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace headless {

/// A JSON value: null, bool, number, string, array or object (keys kept in order).
class Json {
public:
    enum class Kind { null, boolean, number, string, array, object };
    using Member = std::pair<std::string, Json>;

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : kind_(Kind::boolean), bool_(b) {}
    Json(int n) : kind_(Kind::number), num_(n) {}
    Json(long n) : kind_(Kind::number), num_(static_cast<double>(n)) {}
    Json(long long n) : kind_(Kind::number), num_(static_cast<double>(n)) {}
    Json(unsigned n) : kind_(Kind::number), num_(n) {}
    Json(double n) : kind_(Kind::number), num_(n) {}
    Json(float n) : kind_(Kind::number), num_(n) {}
    Json(const char* s) : kind_(Kind::string), str_(s) {}
    Json(std::string s) : kind_(Kind::string), str_(std::move(s)) {}
    Json(std::string_view s) : kind_(Kind::string), str_(s) {}
    static Json array(std::vector<Json> items);
    static Json object(std::vector<Member> members);

    /// Parses one JSON text; nullopt (and `error` filled) when it is not valid JSON.
    static std::optional<Json> parse(std::string_view text, std::string* error = nullptr);

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::null; }
    bool is_bool() const { return kind_ == Kind::boolean; }
    bool is_number() const { return kind_ == Kind::number; }
    bool is_string() const { return kind_ == Kind::string; }
    bool is_array() const { return kind_ == Kind::array; }
    bool is_object() const { return kind_ == Kind::object; }

    /// The value; a wrong kind gives false / 0 / "" / empty.
    bool boolean() const { return kind_ == Kind::boolean && bool_; }
    double num() const { return kind_ == Kind::number ? num_ : 0; }
    const std::string& str() const;
    const std::vector<Json>& items() const { return items_; }
    const std::vector<Member>& members() const { return members_; }
    size_t size() const { return kind_ == Kind::object ? members_.size() : items_.size(); }

    /// Member by key, or nullptr (also when this is not an object).
    const Json* get(std::string_view key) const;
    bool has(std::string_view key) const { return get(key) != nullptr; }
    /// Member by key / item by index; a null value when missing.
    const Json& operator[](std::string_view key) const;
    const Json& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const Json& operator[](size_t index) const;
    const Json& operator[](int index) const { return (*this)[static_cast<size_t>(index)]; }

    /// Deep equality; numbers compare as doubles.
    bool operator==(const Json& o) const;
    /// Compact JSON text (for messages).
    std::string dump() const;

private:
    Kind kind_ = Kind::null;
    bool bool_ = false;
    double num_ = 0;
    std::string str_;
    std::vector<Json> items_;
    std::vector<Member> members_;
};

void PrintTo(const Json& j, std::ostream* os);

/// Field tests for find(): each key must be present with an equal value.
using Fields = std::initializer_list<std::pair<std::string_view, Json>>;
bool matches(const Json& event, Fields fields);

/// The whole file as bytes ("" when it cannot be read).
std::string read_file(const std::string& path);
/// Writes `text` as the whole file.
void write_file(const std::string& path, const std::string& text);

/// A fresh, empty temporary directory, removed with everything in it when this goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    /// Full path of `name` inside the directory.
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

struct RunOptions {
    /// --start SCREEN; empty: the program's default (loading).
    std::string start;
    /// --data-dir; empty: a fresh temporary directory that the Run keeps until it is destroyed.
    std::string data_dir;
    /// --frame WxH; empty: the default frame.
    std::string frame;
    /// More options, passed as they are (e.g. {"--view-scale", "0.8"}).
    std::vector<std::string> args;
    /// --resources; empty: the built resources (VANTARIS_RESOURCES).
    std::string resources;
    /// Leave out --headless / --script / --trace / --resources / --data-dir entirely (option tests).
    bool raw = false;
    /// The run is killed after this many seconds (a hung program fails the test, not the suite).
    int timeout_seconds = 120;
};

/// The outcome of one program run.
struct Run {
    int exit_code = -1;  ///< the program's exit code; 128 + N when killed by signal N
    bool timed_out = false;
    std::vector<Json> events;            ///< the trace, one value per line
    std::vector<std::string> bad_lines;  ///< trace lines that were not valid JSON (should stay empty)
    std::string stdout_text, stderr_text;
    std::string data_dir;  ///< the writable directory the run used

    /// Every event of `type`, in trace order.
    std::vector<const Json*> of_type(std::string_view type) const;
    /// The first / last event of `type` whose fields match, or nullptr.
    const Json* find(std::string_view type, Fields fields = {}) const;
    const Json* last(std::string_view type, Fields fields = {}) const;
    /// Position in `events` of the first matching event, or -1 (for ordering checks).
    int index_of(std::string_view type, Fields fields = {}, int from = 0) const;
    /// How many events of `type` match.
    int count(std::string_view type, Fields fields = {}) const;
    /// Texts of the "log" events, in order.
    std::vector<std::string> logs() const;
    /// True when some "log" event's text is exactly `text`.
    bool logged(std::string_view text) const;

    /// Keeps a fresh data directory alive (and removes it) with the last copy of the Run.
    std::shared_ptr<TempDir> owned_dir;
};

/// Runs `vantaris --headless --script <script> --trace <tmp> --resources ... --data-dir ...` plus options.
Run run_script(std::string_view script, const RunOptions& options = {});
/// Runs the program with exactly `args` (no script, no trace unless the args ask): option errors.
Run run_args(const std::vector<std::string>& args, int timeout_seconds = 60);

/// The first node named `name` in drawing order under a node or a "tree" event; nullptr if none.
const Json* find_node(const Json& tree_or_node, std::string_view name);
/// Every node of the tree in drawing order (depth first, parents before children).
std::vector<const Json*> all_nodes(const Json& tree_or_node);

}  // namespace headless
