// The headless test driver: child-process runs of the built program and a small JSON reader.
#include "tests/support/headless.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

// Starts the program under test in its own process, waits for it under a deadline, and turns the
// lines it wrote into Json values that tests can search. run_script and run_args build an argument
// list for spawn_and_wait, which fills in the exit status, then read the captured output and pass
// the trace text to parse_trace. Working files sit in a TempDir that goes away when the run
// function returns, so everything is copied into the Run first. Lookups on Run and the tree
// walkers return pointers into existing values, which must outlive the results.
extern char** environ;

namespace headless {

// ---- JSON -------------------------------------------------------------------------------------------

Json Json::array(std::vector<Json> items) {
    // The public constructors cover just null and the scalar kinds, so a list is built by setting
    // the private fields directly.
    Json j;
    j.kind_ = Kind::array;
    j.items_ = std::move(items);
    return j;
}

Json Json::object(std::vector<Member> members) {
    Json j;
    j.kind_ = Kind::object;
    j.members_ = std::move(members);
    return j;
}

const std::string& Json::str() const {
    // The accessor returns a reference, so a wrong kind needs an empty string that outlives the
    // call; a local one would dangle.
    static const std::string empty;
    return kind_ == Kind::string ? str_ : empty;
}

const Json* Json::get(std::string_view key) const {
    if (kind_ != Kind::object) return nullptr;
    // A linear scan in stored order. The parser keeps duplicate keys, so for {"a":1,"a":2} this
    // finds the 1.
    for (const Member& m : members_)
        if (m.first == key) return &m.second;
    return nullptr;
}

// One shared null stands in for whatever is missing, so chained lookups such as
// node["children"][0]["name"] never dereference a null pointer. It lives until the program exits,
// which lets operator[] return it by reference.
static const Json& null_json() {
    static const Json null;
    return null;
}

const Json& Json::operator[](std::string_view key) const {
    const Json* j = get(key);
    return j ? *j : null_json();
}

const Json& Json::operator[](size_t index) const {
    // The int overload casts to size_t, so an index of -1 arrives here as a huge number and gives
    // the shared null like one past the end.
    if (kind_ != Kind::array || index >= items_.size()) return null_json();
    return items_[index];
}

bool Json::operator==(const Json& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::null:
            return true;
        case Kind::boolean:
            return bool_ == o.bool_;
        // Numeric constructors store a double, so Json(384) equals a parsed 384 or 384.0.
        case Kind::number:
            return num_ == o.num_;
        case Kind::string:
            return str_ == o.str_;
        case Kind::array:
            return items_ == o.items_;
        case Kind::object:
            // Members compare as an ordered list, so {"a":1,"b":2} and {"b":2,"a":1} are not
            // equal.
            return members_ == o.members_;
    }
    return false;
}

static void dump_string(std::string& out, const std::string& s) {
    out += '"';
    // Reading the bytes as unsigned keeps UTF-8 bytes of 0x80 and up out of the control-character
    // test below; as negative chars they would pass it and be escaped wrongly.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

static void dump_to(std::string& out, const Json& j) {
    switch (j.kind()) {
        case Json::Kind::null:
            out += "null";
            break;
        case Json::Kind::boolean:
            out += j.boolean() ? "true" : "false";
            break;
        case Json::Kind::number: {
            char buf[32];
            // Writes the shortest text that reads back as the same double, so 384.0 prints as 384.
            // A double needs at most 24 characters in this form. No terminator is written, hence
            // the append up to r.ptr.
            auto r = std::to_chars(buf, buf + sizeof buf, j.num());
            out.append(buf, r.ptr);
            break;
        }
        case Json::Kind::string:
            dump_string(out, j.str());
            break;
        case Json::Kind::array: {
            out += '[';
            for (size_t i = 0; i < j.items().size(); ++i) {
                if (i) out += ',';
                dump_to(out, j.items()[i]);
            }
            out += ']';
            break;
        }
        case Json::Kind::object: {
            out += '{';
            for (size_t i = 0; i < j.members().size(); ++i) {
                if (i) out += ',';
                dump_string(out, j.members()[i].first);
                out += ':';
                dump_to(out, j.members()[i].second);
            }
            out += '}';
            break;
        }
    }
}

std::string Json::dump() const {
    std::string out;
    dump_to(out, *this);
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Json for
// failed comparisons to show JSON text.
void PrintTo(const Json& j, std::ostream* os) { *os << j.dump(); }

namespace {

// A recursive-descent parser over one text. The methods share pos_, the next unread byte, and a
// failure is passed up as nullopt with its reason in error_. An instance serves one document call,
// since neither field is reset. The text is only viewed, so it must outlive the parser; the
// resulting Json owns copies.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    std::optional<Json> document(std::string* error) {
        std::optional<Json> v = value(0);
        skip_space();
        // A complete value may be followed by whitespace alone: "1 2" parses the 1 and then fails
        // here. This is skipped when the value itself failed, as the reason is already recorded.
        if (v && pos_ != s_.size()) fail("text after the value");
        if (!error_.empty()) {
            if (error) *error = error_ + " at offset " + std::to_string(pos_);
            return std::nullopt;
        }
        return v;
    }

private:
    // Bounds the recursion so that deeply nested input gives an error rather than exhausting the
    // stack. The outermost value has depth 0 and the test is "greater than", so 257 nested arrays
    // parse and 258 do not.
    static constexpr int kMaxDepth = 256;

    void fail(const char* what) {
        // The first reason wins, so the message names the original problem even if an outer level
        // reports one too.
        if (error_.empty()) error_ = what;
    }
    void skip_space() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    // Skips whitespace even when the character does not match, so a caller can try one character
    // after another, such as ',' and then '}'.
    bool eat(char c) {
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        // Matches a prefix without looking at what follows: in "truex" the x is left over, and the
        // enclosing array, object or document rejects it. The position must not lie beyond the
        // end, or substr throws.
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    std::optional<Json> value(int depth) {
        if (depth > kMaxDepth) {
            fail("nested too deep");
            return std::nullopt;
        }
        skip_space();
        if (pos_ >= s_.size()) {
            fail("unexpected end");
            return std::nullopt;
        }
        char c = s_[pos_];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') {
            std::optional<std::string> s = string();
            if (!s) return std::nullopt;
            return Json(std::move(*s));
        }
        if (word("true")) return Json(true);
        if (word("false")) return Json(false);
        if (word("null")) return Json();
        // Whatever starts no other kind ends up here, so a stray character is reported by number()
        // as "unexpected character".
        return number();
    }

    std::optional<Json> object(int depth) {
        // value() has seen the opening brace but not consumed it. The same contract holds for
        // array() and string().
        ++pos_;
        std::vector<Json::Member> members;
        // The empty object is handled before the loop, because the loop demands a key each time
        // round. That is also why a trailing comma, as in {"a":1,}, fails with "expected a key".
        if (eat('}')) return Json::object(std::move(members));
        do {
            skip_space();
            if (pos_ >= s_.size() || s_[pos_] != '"') {
                fail("expected a key");
                return std::nullopt;
            }
            std::optional<std::string> key = string();
            if (!key) return std::nullopt;
            if (!eat(':')) {
                fail("expected ':'");
                return std::nullopt;
            }
            std::optional<Json> v = value(depth + 1);
            if (!v) return std::nullopt;
            members.emplace_back(std::move(*key), std::move(*v));
        } while (eat(','));
        if (!eat('}')) {
            fail("expected '}'");
            return std::nullopt;
        }
        return Json::object(std::move(members));
    }

    std::optional<Json> array(int depth) {
        ++pos_;
        std::vector<Json> items;
        if (eat(']')) return Json::array(std::move(items));
        do {
            // After a comma another value is required, so "[1,]" fails when value() meets the
            // bracket.
            std::optional<Json> v = value(depth + 1);
            if (!v) return std::nullopt;
            items.push_back(std::move(*v));
        } while (eat(','));
        if (!eat(']')) {
            fail("expected ']'");
            return std::nullopt;
        }
        return Json::array(std::move(items));
    }

    // Appends a code point as one to four UTF-8 bytes. The first byte carries the top bits and a
    // length mark, and each later byte carries six bits. U+00E9 takes the second branch: 0xC0 | 3
    // and 0x80 | 0x29 give C3 A9.
    static void put_utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::optional<uint32_t> hex4() {
        // Checked before the pointers are formed, so from_chars cannot read past the end of the
        // text.
        if (pos_ + 4 > s_.size()) return std::nullopt;
        uint32_t v = 0;
        auto r = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, v, 16);
        // from_chars stops at the first character that is no hex digit, so "12G4" leaves r.ptr
        // short and is refused. The position moves only on success.
        if (r.ptr != s_.data() + pos_ + 4) return std::nullopt;
        pos_ += 4;
        return v;
    }

    std::optional<std::string> string() {
        ++pos_;  // the opening quote
        std::string out;
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"') return out;
            // Raw control characters, line breaks included, are not allowed inside a JSON string.
            // The cast keeps UTF-8 bytes, which may be negative as char, from being taken for
            // them.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("control character in a string");
                return std::nullopt;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported as an unterminated
            // string.
            if (pos_ >= s_.size()) break;
            char e = s_[pos_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::optional<uint32_t> cp = hex4();
                    if (!cp) {
                        fail("bad \\u escape");
                        return std::nullopt;
                    }
                    if (*cp >= 0xD800 && *cp < 0xDC00 && word("\\u")) {
                        std::optional<uint32_t> low = hex4();
                        if (!low || *low < 0xDC00 || *low >= 0xE000) {
                            fail("bad surrogate pair");
                            return std::nullopt;
                        }
                        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    put_utf8(out, *cp);
                    break;
                }
                default:
                    fail("bad escape");
                    return std::nullopt;
            }
        }
        fail("unterminated string");
        return std::nullopt;
    }

    std::optional<Json> number() {
        size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        // Consumes a run of digits and returns its length, so a part that must have digits can
        // test for zero. That is how "-", "1." and "1e" are refused.
        auto digits = [&] {
            size_t n = 0;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_, ++n;
            return n;
        };
        if (digits() == 0) {
            fail("unexpected character");
            return std::nullopt;
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (digits() == 0) {
                fail("bad number");
                return std::nullopt;
            }
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (digits() == 0) {
                fail("bad number");
                return std::nullopt;
            }
        }
        double v = 0;
        // The scan above has fixed the extent of the number, so from_chars just converts it, with
        // no dependence on the locale.
        auto r = std::from_chars(s_.data() + start, s_.data() + pos_, v);
        // A number outside the range of a double, such as 1e999, is not a syntax error, so it is
        // let through and parsing goes on.
        if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) {
            fail("bad number");
            return std::nullopt;
        }
        return Json(v);
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

std::optional<Json> Json::parse(std::string_view text, std::string* error) {
    return Parser(text).document(error);
}

bool matches(const Json& event, Fields fields) {
    // All fields must match, so an empty list matches any event. get() tells a missing key from a
    // null value: wanting null still requires the key to be there.
    for (const auto& [key, want] : fields) {
        const Json* got = event.get(key);
        if (!got || !(*got == want)) return false;
    }
    return true;
}

// ---- Temporary directories ---------------------------------------------------------------------------

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vantaris-test-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::fprintf(stderr, "headless: cannot create a temporary directory from %s: %s\n", tmpl.c_str(),
                     std::strerror(errno));
        std::abort();
    }
    path_ = buf.data();
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which matters because an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

// ---- Runs ---------------------------------------------------------------------------------------------

std::vector<const Json*> Run::of_type(std::string_view type) const {
    // The pointers refer to elements of events, so they hold only while this Run exists and its
    // events are not changed.
    std::vector<const Json*> out;
    for (const Json& e : events)
        if (e["type"].str() == type) out.push_back(&e);
    return out;
}

int Run::index_of(std::string_view type, Fields fields, int from) const {
    // A negative start counts as 0. The start itself is included, so to find the next match after
    // position i, pass i + 1.
    for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < events.size(); ++i)
        if (events[i]["type"].str() == type && matches(events[i], fields)) return static_cast<int>(i);
    return -1;
}

const Json* Run::find(std::string_view type, Fields fields) const {
    int i = index_of(type, fields);
    return i < 0 ? nullptr : &events[i];
}

const Json* Run::last(std::string_view type, Fields fields) const {
    // The test compares before decrementing, so the unsigned index visits size - 1 down to 0 and
    // an empty list is skipped without wrapping round.
    for (size_t i = events.size(); i-- > 0;)
        if (events[i]["type"].str() == type && matches(events[i], fields)) return &events[i];
    return nullptr;
}

int Run::count(std::string_view type, Fields fields) const {
    int n = 0;
    for (const Json& e : events)
        if (e["type"].str() == type && matches(e, fields)) ++n;
    return n;
}

std::vector<std::string> Run::logs() const {
    std::vector<std::string> out;
    for (const Json* e : of_type("log")) out.push_back((*e)["text"].str());
    return out;
}

bool Run::logged(std::string_view text) const { return find("log", {{"text", Json(text)}}) != nullptr; }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened yields no characters, so the result is the empty string, the
    // same as for an empty file.
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed by the end of this statement and the
    // file can be read straight afterwards.
    std::ofstream(path, std::ios::binary) << text;
}

static void parse_trace(const std::string& text, Run& run) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline, for instance when the program was killed while
        // writing. It is still tried, and a half-written object ends up in bad_lines.
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        std::optional<Json> j = Json::parse(line);
        // An event must be an object: a line holding just 42 is valid JSON but goes to bad_lines
        // too.
        if (j && j->is_object())
            run.events.push_back(std::move(*j));
        else
            run.bad_lines.emplace_back(line);
    }
}

/// Spawns `args` with stdout / stderr into files and waits for it (killed after `timeout_seconds`).
static void spawn_and_wait(const std::vector<std::string>& args, const std::string& out_path,
                           const std::string& err_path, int timeout_seconds, Run& run) {
    std::vector<char*> argv;
    // posix_spawn wants non-const pointers, hence the cast. They point into args, which must stay
    // unchanged until the spawn; the list ends with a null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty standard input gives end of file at once, so a program that reads it cannot hang
    // the run.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Output goes to files because a pipe could fill up and block the child while this process
    // only polls for its exit.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // No PATH search is done, so args[0] must be a path to the program. The child inherits this
    // process's environment.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. The message goes into stderr_text, which the
    // callers then leave as it is, and exit_code stays -1.
    if (rc != 0) {
        run.stderr_text = "headless: cannot start " + args[0] + ": " + std::strerror(rc);
        return;
    }

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs, so the loop can check the
        // deadline between polls. An interrupted call is tried again, and any other error leaves
        // exit_code at -1.
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) return;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The wait after the kill collects the child, so no zombie is left, and fills in
            // status for the decoding below. A run ended this way normally reports 128 + 9 = 137.
            waitpid(pid, &status, 0);
            run.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.exit_code = 128 + WTERMSIG(status);
}

/// With VANTARIS_TRACE_DIR set, every run's script, options and trace are copied there as
/// "<suite>.<test>.<n>.jsonl", so the traces of two builds can be compared file by file.
static void keep_trace(std::string_view script, const std::vector<std::string>& args,
                       const std::string& trace) {
    const char* dir = std::getenv("VANTARIS_TRACE_DIR");
    if (!dir || !*dir) return;
    // The counter runs across the whole test process and is not reset per test, so several runs in
    // one test get separate files. Running another selection of tests shifts the numbers, so
    // compare traces from the same selection.
    static int n = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside";
    // Parameterized tests have slashes in their names, which would otherwise be taken for
    // directories: "A/Menu.Opens/1" becomes "A_Menu.Opens_1".
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string base = std::string(dir) + "/" + name + "." + std::to_string(n++);
    std::string head = "# script\n" + std::string(script) + "\n# args";
    // Starts at 1 to leave out the path of the program, which may differ between builds.
    for (size_t i = 1; i < args.size(); ++i) head += " " + args[i];
    write_file(base + ".vts", head + "\n");
    write_file(base + ".jsonl", trace);
}

Run run_script(std::string_view script, const RunOptions& options) {
    Run run;
    TempDir work;  // script, trace and captured output
    if (options.data_dir.empty()) {
        // The Run shares ownership of this directory, so a test can inspect the data after the
        // program has ended. A directory given by the caller is not owned and stays.
        run.owned_dir = std::make_shared<TempDir>();
        run.data_dir = run.owned_dir->path();
    } else {
        run.data_dir = options.data_dir;
    }
    const std::string script_path = work.file("script.vts");
    const std::string trace_path = work.file("trace.jsonl");
    {
        // The inner block closes the stream before the program starts, so the script is complete
        // on disk when it is read.
        std::ofstream out(script_path, std::ios::binary);
        out << script;
    }

    std::vector<std::string> args{VANTARIS_BIN};
    if (!options.raw) {
        args.insert(args.end(), {"--headless", "--script", script_path, "--trace", trace_path, "--resources",
                                 options.resources.empty() ? VANTARIS_RESOURCES : options.resources,
                                 "--data-dir", run.data_dir});
    }
    if (!options.start.empty()) args.insert(args.end(), {"--start", options.start});
    if (!options.frame.empty()) args.insert(args.end(), {"--frame", options.frame});
    // The caller's own options come last, also in raw mode, where start and frame are still added
    // if set.
    args.insert(args.end(), options.args.begin(), options.args.end());

    spawn_and_wait(args, work.file("stdout.txt"), work.file("stderr.txt"), options.timeout_seconds, run);
    run.stdout_text = read_file(work.file("stdout.txt"));
    // Text already present is the message that the program could not start; reading the file would
    // replace it.
    if (run.stderr_text.empty()) run.stderr_text = read_file(work.file("stderr.txt"));
    // If the program wrote no trace, as in raw mode, this is empty and the Run has no events.
    const std::string trace = read_file(trace_path);
    keep_trace(script, args, trace);
    parse_trace(trace, run);
    return run;
}

Run run_args(const std::vector<std::string>& args, int timeout_seconds) {
    Run run;
    TempDir work;
    std::vector<std::string> full{VANTARIS_BIN};
    full.insert(full.end(), args.begin(), args.end());
    spawn_and_wait(full, work.file("stdout.txt"), work.file("stderr.txt"), timeout_seconds, run);
    run.stdout_text = read_file(work.file("stdout.txt"));
    if (run.stderr_text.empty()) run.stderr_text = read_file(work.file("stderr.txt"));
    // Ordinary text on standard output is parsed as well, so lines that are not JSON objects show
    // up in bad_lines without meaning that anything went wrong.
    parse_trace(run.stdout_text, run);  // --trace - lands on standard output
    return run;
}

// ---- Trees --------------------------------------------------------------------------------------------

static const Json& tree_root(const Json& j) {
    // A "tree" event holds its top node under "root", while a node taken from a tree has no such
    // key and is used as it is. This lets callers pass either.
    const Json* root = j.get("root");
    return root ? *root : j;
}

static void collect(const Json& node, std::vector<const Json*>& out) {
    out.push_back(&node);
    // A leaf needs no special case: missing children give the shared null, whose item list is
    // empty, and the recursion stops.
    for (const Json& child : node["children"].items()) collect(child, out);
}

std::vector<const Json*> all_nodes(const Json& tree_or_node) {
    std::vector<const Json*> out;
    collect(tree_root(tree_or_node), out);
    return out;
}

static const Json* find_in(const Json& node, std::string_view name) {
    // The node is tested before its children, so the first hit follows the same order as
    // collect(), and of two nodes with one name the parent or earlier sibling wins.
    if (node["name"].str() == name) return &node;
    for (const Json& child : node["children"].items())
        if (const Json* hit = find_in(child, name)) return hit;
    return nullptr;
}

const Json* find_node(const Json& tree_or_node, std::string_view name) {
    return find_in(tree_root(tree_or_node), name);
}

}  // namespace headless
