// Collects the trace of in-process calls (engine log lines, host calls) into JSON values.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "tests/support/headless.h"

class TraceCapture {
public:
    TraceCapture() : file_(std::tmpfile()) { eng::Trace::set_output(file_); }
    ~TraceCapture() {
        eng::Trace::set_output(nullptr);
        if (file_) std::fclose(file_);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    /// Everything traced since the capture began (or since the last take), then starts afresh.
    std::vector<headless::Json> take() {
        std::vector<headless::Json> out;
        if (!file_) return out;
        std::fflush(file_);
        std::rewind(file_);
        std::string line;
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            if (auto j = headless::Json::parse(line)) out.push_back(std::move(*j));
            line.clear();
        }
        std::fclose(file_);
        file_ = std::tmpfile();
        eng::Trace::set_output(file_);
        return out;
    }

private:
    std::FILE* file_;
};

/// The "log" texts among `events`, in order.
inline std::vector<std::string> log_texts(const std::vector<headless::Json>& events) {
    std::vector<std::string> out;
    for (const headless::Json& e : events)
        if (e["type"].str() == "log") out.push_back(e["text"].str());
    return out;
}
