#pragma once
// Log lines. The game writes plain lines; the runtime marks the ones it writes for caught
// failures as errors so that tests and headless runs can count them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogKind { Info, Error };

void Log(std::string_view line);
void LogError(std::string_view line);

using LogSink = std::function<void(LogKind, std::string_view)>;
// Sinks see every line; the console sink (standard error) is on unless switched off.
int AddLogSink(LogSink sink);
void RemoveLogSink(int id);
void SetConsoleLogging(bool on);
// Number of error lines written since start.
int ErrorCount();

// Collects every line written while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<std::string>& errors() const { return errors_; }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); errors_.clear(); }

private:
    int id_;
    std::vector<std::string> lines_, errors_;
};

}  // namespace engine
