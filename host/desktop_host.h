// The desktop stand-in for the phone's host activity: it answers the bridge's static calls in-process.
// "getScaleLevel" answers the configured view scale, "extiDialog" asks whether to leave, and every
// advertising, sharing, rating and page request prints one line to standard error.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bridge/host_api.h"
#include "bridge/host_methods.h"

namespace host {

using bridge::HostAnswer;
using bridge::HostMethod;

/// The activity's method (bridge/host_methods.h) `name` with `signature` when `class_path` is `activity` and
/// `lacking` does not name it; otherwise nullptr, reported as missing.
const HostMethod* find_host_method(const std::string& activity,
                                   const std::set<std::string, std::less<>>& lacking, const char* class_path,
                                   const char* name, const char* signature);

/// What a share request hands over: the picture the game's camera writes.
inline constexpr const char* kSharedPicture = "Image_Save.png";

class DesktopHost final : public bridge::HostApi {
public:
    /// Asks the player "Exit the game?"; true means yes.
    using ExitQuestion = std::function<bool()>;

    /// `class_path`: the activity class this host stands for (calls on any other class are missing).
    explicit DesktopHost(std::string class_path) : class_path_(std::move(class_path)) {}

    bool call_void(const char* class_path, const char* name, const char* signature) override;
    bool call_void_long(const char* class_path, const char* name, const char* signature,
                        int64_t arg) override;
    bool call_float(const char* class_path, const char* name, const char* signature, float& result) override;

    /// What "getScaleLevel" answers from now on (any float: the game decides what it accepts).
    void set_view_scale(float s) { view_scale_ = s; }
    /// From now on the activity has no static method called `method`.
    void lack(const std::string& method) { lacking_.insert(method); }
    void set_exit_question(ExitQuestion q) { ask_exit_ = std::move(q); }
    /// True once the player answered yes to the exit dialog: the program ends after this frame.
    bool exit_requested() const { return exit_requested_; }

    /// The names of every static method the activity offers, in the table's order.
    static const std::vector<std::string>& method_names();

private:
    void perform(const HostMethod& m, const std::string& detail);

    std::string class_path_;
    float view_scale_ = 1.0f;
    std::set<std::string, std::less<>> lacking_;  // transparent: lookups allocate nothing
    ExitQuestion ask_exit_;
    bool exit_requested_ = false;
};

}  // namespace host
