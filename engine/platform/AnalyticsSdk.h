#pragma once
// Stand-in for the publisher's analytics SDK. It becomes ready as soon as it is initialised and
// appends every level notification as one JSON line to "analytics.jsonl" in its folder, e.g.
//   {"event":"level_completed","level":4,"custom":""}
// Each line is written with one append and reaches the file before the call returns.
//
// It reports ready at once: Initialize() calls the ready listeners before it returns, in the
// order they were added, and a listener added later is called as it is added. Calling them from
// inside the frame loop's subsystem phases instead would let a listener create subsystems while
// the loop walks them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

enum class AnalyticsEvent { LevelStarted, LevelCompleted, LevelFailed };

struct AnalyticsRecord {
    AnalyticsEvent event = AnalyticsEvent::LevelStarted;
    int level = 0;
    std::optional<std::string> action;
    std::string custom;
};

class AnalyticsSdk : public Subsystem {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    // The file is rotated when a line would take it past this size: the full file becomes
    // "analytics.jsonl.1" (replacing the one before) and a new one begins.
    static constexpr int64_t kRotateBytes = 1 << 20;
    using ReadyListener = std::function<void()>;

    explicit AnalyticsSdk(World& world);  // on the profile folder
    explicit AnalyticsSdk(std::string folder);
    ~AnalyticsSdk() override;
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

    // The current World's SDK, created on first use.
    static AnalyticsSdk& Get() { return GetSystem<AnalyticsSdk>(CurrentWorld()); }

    // Each listener is called once, when the SDK is ready (at once when it already is).
    void AddReadyListener(ReadyListener listener);
    // Initialising twice is harmless: the SDK becomes ready once.
    void Initialize();
    bool ready() const { return ready_; }

    void LevelStarted(int levelNumber, std::optional<std::string_view> action = std::nullopt,
                      std::string_view custom = "");
    void LevelCompleted(int levelNumber, std::optional<std::string_view> action = std::nullopt,
                        std::string_view custom = "");
    void LevelFailed(int levelNumber, std::optional<std::string_view> action = std::nullopt,
                     std::string_view custom = "");

    int64_t count(AnalyticsEvent e) const { return counts_[static_cast<int>(e)]; }
    const std::optional<AnalyticsRecord>& last() const { return last_; }
    const std::string& filePath() const { return path_; }
    void SetRotateBytes(int64_t bytes) { rotateBytes_ = bytes; }

private:
    void CallWaiting();
    void Record(AnalyticsEvent e, int level, std::optional<std::string_view> action, std::string_view custom);

    std::string folder_, path_;
    std::vector<ReadyListener> waiting_;
    bool ready_ = false;
    int fd_ = -1;
    bool failing_ = false;
    int64_t rotateBytes_ = kRotateBytes;
    int64_t counts_[3] = {0, 0, 0};
    std::optional<AnalyticsRecord> last_;
};

}  // namespace engine
