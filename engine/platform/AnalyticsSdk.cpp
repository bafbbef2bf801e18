#include "engine/core/Guard.h"
#include "engine/platform/AnalyticsSdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Profile.h"

namespace engine {
namespace {
const char* EventName(AnalyticsEvent e) {
    switch (e) {
        case AnalyticsEvent::LevelStarted:
            return "level_started";
        case AnalyticsEvent::LevelCompleted:
            return "level_completed";
        case AnalyticsEvent::LevelFailed:
            return "level_failed";
    }
    return "unknown";
}
}  // namespace

AnalyticsSdk::AnalyticsSdk(World&) : AnalyticsSdk(Profile::Folder()) {}

AnalyticsSdk::AnalyticsSdk(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) folder_ = ".";
    path_ = folder_ + "/" + std::string(kFileName);
}

AnalyticsSdk::~AnalyticsSdk() {
    if (fd_ >= 0) ::close(fd_);
}

void AnalyticsSdk::AddReadyListener(ReadyListener listener) {
    if (!listener) return;
    waiting_.push_back(std::move(listener));
    if (ready_) CallWaiting();
}

void AnalyticsSdk::Initialize() {
    if (ready_) return;
    ready_ = true;
    CallWaiting();
}

void AnalyticsSdk::CallWaiting() {
    // A listener may add listeners; they are called in the same pass. A failing listener is
    // logged and the others still hear.
    while (!waiting_.empty()) {
        std::vector<ReadyListener> now;
        now.swap(waiting_);
        for (auto& l : now) Guard(nullptr, "AnalyticsSdk ready listener", l);
    }
}

void AnalyticsSdk::LevelStarted(int level, std::optional<std::string_view> action, std::string_view custom) {
    Record(AnalyticsEvent::LevelStarted, level, action, custom);
}
void AnalyticsSdk::LevelCompleted(int level, std::optional<std::string_view> action,
                                  std::string_view custom) {
    Record(AnalyticsEvent::LevelCompleted, level, action, custom);
}
void AnalyticsSdk::LevelFailed(int level, std::optional<std::string_view> action, std::string_view custom) {
    Record(AnalyticsEvent::LevelFailed, level, action, custom);
}

void AnalyticsSdk::Record(AnalyticsEvent e, int level, std::optional<std::string_view> action,
                          std::string_view custom) {
    ++counts_[static_cast<int>(e)];
    AnalyticsRecord rec{e, level, action ? std::optional<std::string>(std::string(*action)) : std::nullopt,
                        std::string(custom)};

    nlohmann::ordered_json line;
    line["event"] = EventName(e);
    line["level"] = level;
    if (rec.action) line["action"] = *rec.action;
    line["custom"] = rec.custom;
    // Invalid UTF-8 in a caller's text must not cost the line.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    last_ = std::move(rec);

    auto fail = [&](const std::string& what) {
        if (!failing_)
            LogError("Analytics: could not append to " + path_ + ": " + what + " (" + std::strerror(errno) +
                     ")");
        failing_ = true;
    };
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size > 0 &&
        st.st_size + static_cast<int64_t>(text.size()) > rotateBytes_) {
        // Another run may share the file: whoever rotates first, the other keeps appending to the
        // old one until its next rotation, and no line is lost.
        ::close(fd_);
        fd_ = -1;
        const std::string old = path_ + ".1";
        if (::rename(path_.c_str(), old.c_str()) != 0 && errno != ENOENT) return fail("cannot rotate the file");
    }
    if (fd_ < 0) {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ < 0) return fail("cannot open the file");
    }
    // One write per line: with O_APPEND the line lands whole at the end.
    ssize_t n;
    do n = ::write(fd_, text.data(), text.size());
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(text.size())) return fail("short write");
    failing_ = false;
}

}  // namespace engine
