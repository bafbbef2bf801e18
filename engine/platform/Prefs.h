#pragma once
// Stored settings: a persistent key-value store of int, float and string values.
//
// Writes go to memory at once and to disk at the end of the frame in which they happened (and at
// quit), by atomic replacement: the new state is written to "prefs.json.tmp", synced, and renamed
// over "prefs.json", whose previous generation is kept as "prefs.json.bak". A crash at any point
// leaves either the old or the new state on disk, never a mix.
//
// Loading never fails: a damaged "prefs.json" is moved aside to "prefs.json.damaged" and the
// backup is used, then an empty store; one log line names the file and what is wrong. A file that
// cannot be read (no permission, an I/O error) is not damaged: both files stay untouched, the run
// plays on defaults and saves nothing (saving would bury the unread state).
//
// Reading a key of another type returns the caller's default and leaves the key.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

enum class PrefType { None, Int, Float, String };

// The file calls the store makes, replaceable so that tests can fail or interrupt any one of them.
struct PrefsFileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buf, size_t n);
    ssize_t (*write)(int fd, const void* buf, size_t n);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*link)(const char* from, const char* to);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);

    static const PrefsFileCalls& System();
    // nullptr goes back to the system's calls. Not thread-safe: for tests and tools.
    static void Use(const PrefsFileCalls* calls);
};

class PrefsStore : public Subsystem {
public:
    static constexpr std::string_view kFileName = "prefs.json";

    // On the profile folder (engine::Profile::Folder() at the time of creation).
    explicit PrefsStore(World& world);
    // On any folder: tools, tests, benchmarks.
    explicit PrefsStore(std::string folder);
    ~PrefsStore() override;  // writes what is still pending
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // For keys whose stored value a damaged or edited file may have made meaningless: a value
    // outside [min, max] is clamped, a value of another type replaced by the default; either is
    // written back and logged in one line naming the key. A missing key gives the default.
    int GetIntInRange(std::string_view key, int defaultValue, int min, int max);
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    bool HasKey(std::string_view key) const;
    PrefType TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes now when something changed since the last write. False when the write failed; the
    // failure is logged once per run of failures and the changes stay pending for the next try.
    bool Save();

    bool dirty() const { return dirty_; }
    // The whole state as the file would hold it (a replay starts from it).
    std::string Text();
    // True when the stored files could not be read this run: nothing is written.
    bool readOnly() const { return readOnly_; }
    size_t size() const { return values_.size(); }
    const std::string& folder() const { return folder_; }
    const std::string& filePath() const { return path_; }
    const std::string& backupPath() const { return backupPath_; }
    int64_t writeCount() const { return writeCount_; }

    // Last in the end-of-frame phase, so that writes made by other subsystems' end-of-frame work
    // go out in the same frame.
    int Order() const override { return 1000; }
    void OnEndOfFrame() override;
    void OnQuit() override;

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void Serialize();
    template <class T>
    void Set(std::string_view key, T value);

    std::string folder_, path_, backupPath_, tempPath_, damagedPath_, backupDamagedPath_, backupTempPath_;
    std::map<std::string, Value, std::less<>> values_;
    std::string buffer_;  // reused between writes
    bool dirty_ = false;
    bool folderReady_ = false;
    bool failing_ = false;
    bool readOnly_ = false;
    int64_t writeCount_ = 0;
};

// Static access for game code: the store of the current World (engine::World::Current()),
// created on first use on the profile folder. Throws std::logic_error when no World exists.
class Prefs {
public:
    static PrefsStore& Store() { return GetSystem<PrefsStore>(CurrentWorld()); }

    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static int GetInt(std::string_view key, int defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static int GetIntInRange(std::string_view key, int defaultValue, int min, int max) {
        return Store().GetIntInRange(key, defaultValue, min, max);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
};

}  // namespace engine
