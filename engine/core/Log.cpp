/*
 * Sends each log line to standard error and to registered sinks. Both kinds pass through Write,
 * which counts errors, prints if the console is on, then calls the sinks in the order they were
 * added. One function-local state, built on first use, holds the sinks, counters and console
 * switch. LogCapture is itself a sink, registered for exactly as long as it lives.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {
struct SinkEntry {
    int id;
    LogSink sink;
};
struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool console = true;
    int errors = 0;
};
LogState& State() {
    static LogState s;
    return s;
}
void Write(LogKind kind, std::string_view line) {
    auto& s = State();
    if (kind == LogKind::Error) ++s.errors;
    if (s.console) {
        if (kind == LogKind::Error) std::fputs("[error] ", stderr);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    // Copy: a sink may remove itself.
    auto sinks = s.sinks;
    for (auto& e : sinks) e.sink(kind, line);
}
}  // namespace

void Log(std::string_view line) { Write(LogKind::Info, line); }
void LogError(std::string_view line) { Write(LogKind::Error, line); }

// Ids start at 1 and count up without reuse, so removing a stale id cannot hit a later sink.
int AddLogSink(LogSink sink) {
    auto& s = State();
    s.sinks.push_back({s.nextId, std::move(sink)});
    return s.nextId++;
}

void RemoveLogSink(int id) {
    auto& v = State().sinks;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->id == id) {
            v.erase(it);
            // Erasing invalidates the iterator, so the loop must end here; an unknown id changes
            // nothing.
            return;
        }
}

void SetConsoleLogging(bool on) { State().console = on; }
int ErrorCount() { return State().errors; }

LogCapture::LogCapture() {
    id_ = AddLogSink([this](LogKind kind, std::string_view line) {
        lines_.emplace_back(line);
        if (kind == LogKind::Error) errors_.emplace_back(line);
    });
}
LogCapture::~LogCapture() { RemoveLogSink(id_); }
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
