// The desktop stand-in for the phone's host activity: it answers the bridge's static calls in-process.
// "getScaleLevel" answers the configured view scale, "extiDialog" asks whether to leave, and every
// advertising, sharing, rating and page request prints one line to standard error.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bridge/host_api.h"

namespace host {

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

    /// One static method of the activity (the table is in desktop_host.cpp).
    struct Method;
    /// The names of every static method the activity offers, in the table's order.
    static const std::vector<std::string>& method_names();

private:
    /// The method row when the activity has `name` with `signature`, else nullptr (reported).
    const Method* find(const char* class_path, const char* name, const char* signature) const;
    void perform(const Method& m, const std::string& detail);

    std::string class_path_;
    float view_scale_ = 1.0f;
    std::set<std::string, std::less<>> lacking_;  // transparent: lookups allocate nothing
    ExitQuestion ask_exit_;
    bool exit_requested_ = false;
};

}  // namespace host
