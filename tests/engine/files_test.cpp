// The one atomic write that the store and the picture save go through: a reader sees the old file or
// the whole new one, writers never share a temporary file, and a failed write leaves nothing behind.
// The picture save takes it in two steps (PendingFile).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/files.h"
#include "tests/support/headless.h"

namespace {

bool put(const std::string& path, const std::string& text) {
    return eng::write_file_atomic(
        path, [&](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); });
}

std::vector<std::string> folder(const headless::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    return names;
}

// Two writers of one file at once (the store's flush and a picture save may meet on a name; so do two
// processes on one data folder): each write lands whole, one after the other, and no temporary stays.
TEST(AtomicWrite, ConcurrentWritersNeverMixTheirFiles) {
    headless::TempDir dir;
    const std::string path = dir.file("shared.txt");
    const std::string texts[2] = {std::string(200000, 'a'), std::string(150000, 'b')};
    std::vector<std::thread> writers;
    for (const std::string& text : texts)
        writers.emplace_back([&] {
            for (int i = 0; i < 40; ++i) EXPECT_TRUE(put(path, text));
        });
    for (int i = 0; i < 200; ++i) {
        const std::string now = headless::read_file(path);
        if (now.empty()) continue;  // before the first rename
        EXPECT_TRUE(now == texts[0] || now == texts[1]) << "a mixed file of " << now.size();
    }
    for (std::thread& t : writers) t.join();
    const std::string last = headless::read_file(path);
    EXPECT_TRUE(last == texts[0] || last == texts[1]);
    EXPECT_EQ(folder(dir), std::vector<std::string>{"shared.txt"}) << "a temporary file was left behind";
}

// A write that fails half-way (the content cannot be made, or the folder is not there) keeps the
// previous file as it was, says why, and leaves nothing behind.
TEST(AtomicWrite, AFailedWriteKeepsThePreviousFile) {
    headless::TempDir dir;
    const std::string path = dir.file("kept.txt");
    ASSERT_TRUE(put(path, "old"));
    int error = -1;
    EXPECT_FALSE(eng::write_file_atomic(
        path,
        [](std::FILE* f) {
            std::fputs("half of the new", f);
            errno = ENOSPC;
            return false;
        },
        &error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(headless::read_file(path), "old");
    EXPECT_EQ(folder(dir), std::vector<std::string>{"kept.txt"});

    EXPECT_FALSE(eng::write_file_atomic(
        dir.file("no-folder/x.txt"), [](std::FILE*) { return true; }, &error));
    EXPECT_EQ(error, ENOENT);
    ASSERT_TRUE(put(path, "new"));
    EXPECT_EQ(headless::read_file(path), "new");
}

// The two-step write (the picture save writes while its frame is drawn, and renames after): nothing
// shows under the name before commit(), a second write replaces the first temporary, and a write
// never committed leaves the old file and no temporary.
TEST(AtomicWrite, APendingFileTakesItsPlaceOnlyWhenCommitted) {
    headless::TempDir dir;
    const std::string path = dir.file("pic.png");
    ASSERT_TRUE(put(path, "old"));
    auto text = [](const char* t) { return [t](std::FILE* f) { return std::fputs(t, f) >= 0; }; };
    {
        eng::PendingFile file(path);
        ASSERT_TRUE(file.write(text("first")));
        ASSERT_TRUE(file.write(text("second")));
        EXPECT_EQ(folder(dir).size(), 2u) << "one temporary beside the old file";
        EXPECT_EQ(headless::read_file(path), "old");
        ASSERT_TRUE(file.commit());
        EXPECT_FALSE(file.commit()) << "nothing left to commit";
    }
    EXPECT_EQ(headless::read_file(path), "second");
    {
        eng::PendingFile file(path);
        ASSERT_TRUE(file.write(text("never")));
    }
    EXPECT_EQ(headless::read_file(path), "second");
    EXPECT_EQ(folder(dir), std::vector<std::string>{"pic.png"});
}

}  // namespace

namespace {

// The resource folder read a few entries a step (the browser's launch) lists what one call lists: the
// regular files of that extension, by name, not the folders named like one.
TEST(ResourceListing, InStepsListsWhatOneCallLists) {
    headless::TempDir dir;
    for (const char* name : {"b.plist", "a.plist", "c.png", "d.plist.png", "e.PLIST", "z.plist"})
        ASSERT_TRUE(put(dir.file(name), "x"));
    std::filesystem::create_directory(dir.file("f.plist"));
    eng::Files files;
    files.set_resource_root(dir.path());
    const std::vector<std::string> want = {"a.plist", "b.plist", "z.plist"};
    EXPECT_EQ(files.resource_files(".plist"), want);
    for (size_t count : {size_t(1), size_t(3)}) {
        eng::ResourceListing listing(dir.path(), ".plist");
        int steps = 0;
        while (listing.step(count)) ++steps;
        EXPECT_EQ(listing.names(), want) << count << " a step";
        EXPECT_EQ(steps, count == 1 ? 6 : 2);  // seven entries: the last step reads the rest
    }
    eng::ResourceListing none(dir.file("missing"), ".plist");
    EXPECT_FALSE(none.step(1));
    EXPECT_TRUE(none.names().empty());
}

}  // namespace
