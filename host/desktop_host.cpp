// The desktop host's activity class: the phone's activity methods (bridge/host_methods.h) answered
// in-process.
#include "host/desktop_host.h"

#include <cstdio>
#include <string_view>

#include "engine/core/files.h"

namespace host {

// A match needs the exact class, name and signature, and a name not in `lacking`; every other
// case, null arguments included, falls through to the one report at the end.
const HostMethod* find_host_method(const std::string& activity,
                                   const std::set<std::string, std::less<>>& lacking, const char* class_path,
                                   const char* name, const char* signature) {
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    const bool on_activity = class_path && activity == class_path;
    if (on_activity && name && signature && !lacking.contains(std::string_view(name)))
        if (const HostMethod* m = bridge::find_host_method(name, signature)) return m;
    // Null arguments are replaced by readable text for the report.
    bridge::report_missing(class_path ? class_path : "(no class)", name ? name : "(no name)",
                           signature ? signature : "(no signature)");
    return nullptr;
}

void DesktopHost::perform(const HostMethod& m, const std::string& detail) {
    if (m.answer == HostAnswer::exit_dialog) {
        // With no question set the answer is no; calling an empty std::function would throw.
        const bool leave = ask_exit_ && ask_exit_();
        std::fprintf(stderr, "host: %s: Exit the game? %s\n", m.name, leave ? "yes" : "no");
        // The flag is only ever raised: a later "no" does not take back an earlier "yes".
        if (leave) exit_requested_ = true;
        return;
    }
    std::fprintf(stderr, "host: %s: %s requested%s\n", m.name, m.what, detail.c_str());
}

bool DesktopHost::call_void(const char* class_path, const char* name, const char* signature) {
    const HostMethod* m = find_host_method(class_path_, lacking_, class_path, name, signature);
    if (!m) return false;
    // Only a share request carries a detail, the full path of the picture; other methods pass an
    // empty string.
    perform(*m, m->answer == HostAnswer::share
                    ? " (the picture: " + eng::Files::instance().writable_path(kSharedPicture) + ")"
                    : std::string());
    return true;
}

bool DesktopHost::call_void_long(const char* class_path, const char* name, const char* signature,
                                 int64_t arg) {
    const HostMethod* m = find_host_method(class_path_, lacking_, class_path, name, signature);
    if (!m) return false;
    // An argument of 5 ends the printed line with "requested (5)"; the exit dialog's branch
    // ignores the detail.
    perform(*m, " (" + std::to_string(arg) + ")");
    return true;
}

// Asked every frame until the host answers something other than 1.0: no output here.
bool DesktopHost::call_float(const char* class_path, const char* name, const char* signature, float& result) {
    const HostMethod* m = find_host_method(class_path_, lacking_, class_path, name, signature);
    if (!m) return false;
    // Written only on a match, so a missing method leaves the caller's value as it was.
    result = view_scale_;
    return true;
}

const std::vector<std::string>& DesktopHost::method_names() {
    // Built once, on the first call, so the returned reference stays valid; names passed to lack()
    // still appear, since the list comes from the table alone.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const HostMethod& m : bridge::kHostMethods) out.emplace_back(m.name);
        return out;
    }();
    return names;
}

}  // namespace host
