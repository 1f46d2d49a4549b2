// The browser's host: each call of the bridge becomes a call of the page's function of the same name.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "host/desktop_host.h"

namespace host {

namespace {

// clang-format off
EM_JS(int, page_has_method, (const char* name), {
    const host = Module["vantarisHost"];
    return host && typeof host[UTF8ToString(name)] === "function" ? 1 : 0;
});

// A function of the site's that throws is reported and counts as done: the game goes on.
EM_JS(double, page_call_method, (const char* name, double arg), {
    const method = UTF8ToString(name);
    try {
        const answer = Module["vantarisHost"][method](arg);
        return typeof answer === "number" ? answer : NaN;
    } catch (e) {
        console.warn("vantaris: the page's " + method + "() failed: " + e);
        return NaN;
    }
});
// clang-format on

}  // namespace

bool WebHost::call(const char* class_path, const char* name, const char* signature, double arg,
                   double* answer) {
    // What the page lacks is found by asking the page, after the activity's own table.
    static const std::set<std::string, std::less<>> kNothingLacking;
    if (!find_host_method(class_path_, kNothingLacking, class_path, name, signature)) return false;
    if (!page_has_method(name)) {
        bridge::report_missing(class_path, name, signature);
        return false;
    }
    const double a = page_call_method(name, arg);
    if (answer) *answer = a;
    return true;
}

bool WebHost::call_void(const char* class_path, const char* name, const char* signature) {
    return call(class_path, name, signature, 0, nullptr);
}

bool WebHost::call_void_long(const char* class_path, const char* name, const char* signature, int64_t arg) {
    return call(class_path, name, signature, static_cast<double>(arg), nullptr);
}

bool WebHost::call_float(const char* class_path, const char* name, const char* signature, float& result) {
    double answer = NAN;
    if (!call(class_path, name, signature, 0, &answer)) return false;
    result = static_cast<float>(answer);
    return true;
}

void WebHost::answer_exit(bool leave) {
    std::fprintf(stderr, "host: extiDialog: Exit the game? %s\n", leave ? "yes" : "no");
    if (leave) exit_requested_ = true;
}

}  // namespace host
