// Every host offers the activity's methods of bridge/host_methods.h, no fewer and no more: the page's
// host object (web/page.js), the Java test activity and the bridge's cases are written by hand in
// their own languages, so a method added to or dropped from one of them shows up here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "bridge/host_methods.h"
#include "tests/bridge/bridge_cases.h"

namespace {

std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// "name signature" of every method of the table.
std::set<std::string> table_methods() {
    std::set<std::string> out;
    for (const bridge::HostMethod& m : bridge::kHostMethods)
        out.insert(std::string(m.name) + " " + m.signature);
    return out;
}

TEST(HostMethods, TheTableNamesEachMethodOnce) {
    std::set<std::string> names;
    for (const bridge::HostMethod& m : bridge::kHostMethods)
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
}

// The page's host object: the plain requests in one list, the methods that answer or act on their own
// assigned one by one. (The page calls by name alone: signatures are the table's business.)
TEST(HostMethods, ThePagesHostObjectHasEveryMethodAndNoOther) {
    const std::string page = read(VANTARIS_SOURCE_DIR "/web/page.js");
    ASSERT_FALSE(page.empty());
    const std::regex list_re(R"(const requests = \[([^\]]*)\];)");
    std::smatch list;
    ASSERT_TRUE(std::regex_search(page, list, list_re)) << "the page's list of requests";
    std::map<std::string, int> page_names;  // name -> how often the page defines it
    const std::string items = list[1];
    const std::regex quoted("\"(\\w+)\"");
    for (std::sregex_iterator it(items.begin(), items.end(), quoted), end; it != end; ++it) {
        const std::string name = (*it)[1];
        ++page_names[name];
        const bridge::HostMethod* m = nullptr;
        for (const bridge::HostMethod& t : bridge::kHostMethods)
            if (name == t.name) m = &t;
        if (m) {
            EXPECT_TRUE(m->answer == bridge::HostAnswer::request || m->answer == bridge::HostAnswer::score)
                << name << " answers or acts, but the page only logs it";
        }
    }
    const std::regex assigned(R"(host\.(\w+) =)");
    for (std::sregex_iterator it(page.begin(), page.end(), assigned), end; it != end; ++it)
        ++page_names[(*it)[1]];
    std::set<std::string> expected;
    for (const bridge::HostMethod& m : bridge::kHostMethods) expected.insert(m.name);
    std::set<std::string> found;
    for (const auto& [name, times] : page_names) {
        found.insert(name);
        EXPECT_EQ(times, 1) << name << " is defined " << times << " times by the page";
    }
    EXPECT_EQ(found, expected);
}

// The Java test activity: the table's methods but "showAd" (left out so the bridge meets a missing
// method), and two of the same names with other signatures (a lookup by name alone would find them).
TEST(HostMethods, TheJavaTestActivityHasEveryMethodAndNoOther) {
    const std::string java = read(VANTARIS_SOURCE_DIR "/tests/bridge/HostActivity.java.in");
    ASSERT_FALSE(java.empty());
    const std::map<std::string, std::string> kTypes = {{"", ""}, {"long", "J"}, {"int", "I"}, {"float", "F"}};
    const std::regex method_re(R"(public static (void|float) (\w+)\((?:(\w+) \w+)?\))");
    std::set<std::string> found;
    for (std::sregex_iterator it(java.begin(), java.end(), method_re), end; it != end; ++it) {
        const std::string result = (*it)[1] == "void" ? "V" : "F";
        ASSERT_TRUE(kTypes.contains((*it)[3])) << (*it)[0];
        const std::string method = std::string((*it)[2]) + " (" + kTypes.at((*it)[3]) + ")" + result;
        EXPECT_TRUE(found.insert(method).second) << method;
    }
    std::set<std::string> expected = table_methods();
    expected.erase("showAd ()V");
    expected.insert(
        {"getScaleLevel (I)V", "Submit_Score (I)V", "setScale (F)V"});  // setScale: the test's own
    EXPECT_EQ(found, expected);
}

// The bridge's cases (every AdmobHelper call but the view scale, which has tests of its own) reach
// every method of the table.
TEST(HostMethods, TheBridgeCasesReachEveryMethod) {
    std::set<std::string> reached = {"getScaleLevel ()F"};
    for (const bridge_cases::Case& c : bridge_cases::kCases) {
        EXPECT_TRUE(bridge::find_host_method(c.method, c.signature))
            << c.bridge << ": " << c.method << c.signature;
        reached.insert(std::string(c.method) + " " + c.signature);
    }
    EXPECT_EQ(reached, table_methods());
}

}  // namespace
