// Shared helpers of the media tests: the headless platform (opened once per test program), a trace
// captured in memory, and small image builders.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/render.h"
#include "engine/core/texture.h"
#include "engine/core/trace.h"
#include "engine/sdl/platform.h"
#include "tests/support/headless.h"

namespace media_test {

/// Opens the headless platform (GL) on a 768 x 1024 frame unless it is open already, and installs its
/// renderer in the director again after a Director::reset().
inline bool headless_platform() {
    eng::set_log_to_stderr(false);
    if (!eng::platform_renderer() || eng::platform_renderer_name() == "software") {
        eng::PlatformOptions o;
        o.headless = true;
        o.frame = {768, 1024};
        if (!eng::platform_open(o)) return false;
    }
    eng::Director::instance().set_renderer(eng::platform_renderer());
    return true;
}

/// Captures the trace while it lives; lines() parses what was written so far.
class TraceCapture {
public:
    TraceCapture() : file_(std::tmpfile()) { eng::Trace::set_output(file_); }
    ~TraceCapture() {
        eng::Trace::set_output(nullptr);
        std::fclose(file_);
    }
    std::vector<headless::Json> events() const {
        std::fflush(file_);
        std::rewind(file_);
        std::vector<headless::Json> out;
        char buf[8192];
        std::string line;
        while (std::fgets(buf, sizeof buf, file_)) {
            line += buf;
            if (line.back() != '\n') continue;
            if (auto j = headless::Json::parse(line)) out.push_back(*j);
            line.clear();
        }
        std::fseek(file_, 0, SEEK_END);
        return out;
    }
    /// The texts of the "log" events.
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const headless::Json& e : events())
            if (e["type"].str() == "log") out.push_back(e["text"].str());
        return out;
    }
    size_t count(const std::string& type) const {
        size_t n = 0;
        for (const headless::Json& e : events()) n += e["type"].str() == type;
        return n;
    }

private:
    std::FILE* file_;
};

using eng::solid_image;

inline eng::Color4B pixel(const eng::Image& img, int x, int y_from_top) {
    const size_t i = (size_t(y_from_top) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

using headless::read_file;
using headless::write_file;

}  // namespace media_test

namespace eng {

inline std::ostream& operator<<(std::ostream& o, const Color4B& c) {
    return o << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

}  // namespace eng
