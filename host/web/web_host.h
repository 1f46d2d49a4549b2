// The browser's host: the page's JavaScript object `Module.vantarisHost`, with one function per static
// method of the phone's activity (bridge/host_methods.h), named as the activity names them. A site
// replaces any of them (advertising, rating, more games); the page's defaults log and do nothing,
// share the saved picture, ask "Exit the game?" in the page and answer the view scale.
#pragma once

#include <string>

#include "bridge/host_api.h"

namespace host {

class WebHost final : public bridge::HostApi {
public:
    explicit WebHost(std::string class_path) : class_path_(std::move(class_path)) {}

    bool call_void(const char* class_path, const char* name, const char* signature) override;
    bool call_void_long(const char* class_path, const char* name, const char* signature,
                        int64_t arg) override;
    /// Whatever the page answers; an answer that is not a number reaches the game as NaN (refused there).
    bool call_float(const char* class_path, const char* name, const char* signature, float& result) override;

    /// The page's exit dialog was answered (it answers later than the call that opened it).
    void answer_exit(bool leave);
    /// True once the player answered yes: the game ends after this frame.
    bool exit_requested() const { return exit_requested_; }

private:
    /// Calls the page's function `name` (when the activity and the page both have it) with `arg`.
    bool call(const char* class_path, const char* name, const char* signature, double arg, double* answer);

    std::string class_path_;
    bool exit_requested_ = false;
};

}  // namespace host
