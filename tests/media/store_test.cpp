// The integer store: round trips, atomic flushes, corrupt files set aside, failed writes reported.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "engine/core/store.h"
#include "tests/media/media_support.h"

using namespace media_test;

namespace {

// The store is one object for the whole process, so values set by one test are still in memory
// when the next begins. Each test therefore works in its own temporary folder and calls open()
// before it relies on what the store holds.
class StoreTest : public ::testing::Test {
protected:
    // Several tests provoke log lines on purpose; this keeps them off stderr, while TraceCapture
    // still counts them.
    void SetUp() override { eng::set_log_to_stderr(false); }
    eng::Store& store = eng::Store::instance();
    headless::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string path = dir.file("store.txt");
};

TEST_F(StoreTest, FlushedValuesComeBack) {
    store.open(path);
    EXPECT_EQ(store.get_int("temp"), 0) << "a missing key reads 0";
    store.set_int("temp", 1);
    store.set_int("chack_lock_level", 2);
    store.set_int("low", INT_MIN);
    store.set_int("high", INT_MAX);
    store.set_int("spaced key", -7);
    ASSERT_TRUE(store.flush());
    // Set after the flush, so it exists in memory only. Reading 0 after the second open shows that
    // open() replaces the values in memory instead of merging the file into them.
    store.set_int("unflushed", 9);

    store.open(path);
    EXPECT_EQ(store.get_int("temp"), 1);
    EXPECT_EQ(store.get_int("chack_lock_level"), 2);
    EXPECT_EQ(store.get_int("low"), INT_MIN);
    EXPECT_EQ(store.get_int("high"), INT_MAX);
    EXPECT_EQ(store.get_int("spaced key"), -7);
    EXPECT_EQ(store.get_int("unflushed"), 0);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "no temporary file is left behind";
}

TEST_F(StoreTest, WritesAreTracedAndBadKeysRefused) {
    TraceCapture trace;
    store.open(path);
    store.set_int("a=b", 1);
    store.set_int("line\nbreak", 1);
    store.set_int("ok", 3);
    EXPECT_TRUE(store.flush());
    // All three set_int calls are traced, the two refused ones included, and each refusal adds one
    // log line. In the file '=' parts key from value and a newline ends the entry, so either one
    // inside a key would break the format.
    EXPECT_EQ(trace.count("store"), 3u);
    EXPECT_EQ(trace.count("flush"), 1u);
    EXPECT_EQ(trace.logs().size(), 2u);
    store.open(path);
    EXPECT_EQ(store.entries().size(), 1u) << "the file stays readable";
}

TEST_F(StoreTest, FlushSurvivesAProcessKilledRightAfterIt) {
    // The child has its own copy of the store's memory, so the parent can see the value only
    // through the file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        eng::Store& s = eng::Store::instance();
        s.open(path);
        s.set_int("chack_lock_level", 2);
        const bool ok = s.flush();
        // SIGKILL runs no destructor or exit handler, so only what flush() had already handed to
        // the system can survive. A failed flush takes _exit(3) instead, which makes WIFSIGNALED
        // false in the parent and keeps the child from running on into the test runner.
        if (ok) raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child's flush failed";
    store.open(path);
    EXPECT_EQ(store.get_int("chack_lock_level"), 2);
}

TEST_F(StoreTest, CorruptFileIsSetAsideAndTheStoreStartsEmpty) {
    const struct {
        const char* what;
        // A std::string rather than a C string, because the binary case holds zero bytes: its
        // explicit length of 11 covers eight leading bytes and three zeros.
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"no header", "temp=1\n"},
        {"another header", "vantaris-store 2\ntemp=1\n"},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
        {"value not a number", "vantaris-store 1\ntemp=one\n"},
        {"value too large", "vantaris-store 1\ntemp=99999999999\n"},
        {"line without '='", "vantaris-store 1\ntemp\n"},
        {"empty key", "vantaris-store 1\n=4\n"},
        {"value with trailing text", "vantaris-store 1\ntemp=4x\n"},
    };
    for (const auto& c : cases) {
        // Drops the copy set aside by the case before, so the comparison below cannot be met by an
        // old file.
        std::filesystem::remove(path + ".corrupt");
        write_file(path, c.text);
        TraceCapture trace;
        store.open(path);
        EXPECT_TRUE(store.entries().empty()) << c.what;
        EXPECT_EQ(trace.logs().size(), 1u) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        EXPECT_EQ(read_file(path + ".corrupt"), c.text) << c.what << ": the player's data is kept aside";
        // The store must be usable at once after a rejected file: a new value goes through flush
        // and reopen at the same path.
        store.set_int("temp", 1);
        EXPECT_TRUE(store.flush()) << c.what;
        store.open(path);
        EXPECT_EQ(store.get_int("temp"), 1) << c.what;
    }
}

TEST_F(StoreTest, FailedFlushIsLoggedAndKeepsThePreviousFile) {
    store.open(path);
    store.set_int("temp", 1);
    ASSERT_TRUE(store.flush());
    const std::string before = read_file(path);

    // The temporary file cannot be made: the process has no file descriptor left (a limit that
    // holds for root too, unlike the folder's permissions).
    store.set_int("temp", 5);
    // Capture starts after the successful flush, so the single log line expected below belongs to
    // the failing one.
    TraceCapture trace;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor number. A limit of N allows numbers 0 to N-1, so if
    // dup gives 5, a limit of 5 leaves nothing to open. Only the soft limit is lowered, which lets
    // the process raise it again.
    const int lowest_free = dup(0);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    rlimit none = saved;
    none.rlim_cur = rlim_t(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    // The result is kept and checked only after the limit is restored, since read_file needs a
    // descriptor too.
    const bool flushed = store.flush();
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(flushed);
    EXPECT_EQ(trace.logs().size(), 1u);
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(store.get_int("temp"), 5) << "the game goes on with its values";
}

TEST_F(StoreTest, UnwritableFolderIsLoggedAndTheGameGoesOn) {
    // A plain file stands where the path needs a folder, so nothing can be created below it,
    // whatever the user's permissions.
    write_file(dir.file("not-a-folder"), "x");
    const std::string bad = dir.file("not-a-folder/store.txt");
    TraceCapture trace;
    store.open(bad);
    store.set_int("temp", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.get_int("temp"), 1);
    EXPECT_EQ(trace.logs().size(), 1u);
}

}  // namespace
