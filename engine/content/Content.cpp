/*
 * Resolves relative content paths against a root folder and the packs beneath it, reads files
 * there, and searches for a usable root or pack. The root and pack list are process-wide state,
 * and lookups consult them afresh, so a change affects the next call. A path is first tidied as
 * text, then matched to the layer that holds it, then checked for links leading out of that layer.
 * FindRoot works apart from this state: it tests candidate folders and reports the first that
 * passes, leaving it to the caller to pass the result to SetRoot or SetPacks.
 */
#include "engine/content/Content.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/detail/Json.h"

namespace engine {

namespace {
// Empty parts are left out: file "a.json", no object, field "type" and problem "unknown type"
// give: Content error in "a.json", field "type": unknown type.
std::string Compose(const std::string& file, const std::string& object, const std::string& field,
                    const std::string& problem) {
    std::string m = file.empty() ? "Content error" : "Content error in \"" + file + "\"";
    if (!object.empty()) m += (file.empty() ? " at object \"" : ", object \"") + object + "\"";
    if (!field.empty()) m += ", field \"" + field + "\"";
    return m + ": " + problem;
}
}  // namespace

// The base class is initialized first, so Compose reads the strings before the members below move
// them away.
ContentError::ContentError(std::string file, std::string objectPath, std::string field, std::string problem)
    : std::runtime_error(Compose(file, objectPath, field, problem)),
      file_(std::move(file)),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)),
      problem_(std::move(problem)) {}

namespace Content {
namespace fs = std::filesystem;

namespace {
// A developer build starts on the source tree's content with the framework's pack beneath it.
#ifdef BRICK_SOURCE_DIR
constexpr const char* kDeveloperRoot = BRICK_SOURCE_DIR "/content";
constexpr const char* kDeveloperPack = BRICK_SOURCE_DIR "/framework/content";
#else
constexpr const char* kDeveloperRoot = "";
constexpr const char* kDeveloperPack = "";
#endif

std::string& RootStorage() {
    static std::string root = kDeveloperRoot;
    return root;
}

std::vector<std::string>& PackStorage() {
    static std::vector<std::string> packs =
        kDeveloperPack[0] ? std::vector<std::string>{kDeveloperPack} : std::vector<std::string>{};
    return packs;
}

// Stops at one character so that "/" stays the file system root instead of becoming empty.
std::string TrimSlashes(std::string directory) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
}

// The folder a tidy path resolves in: the root when it has the file, else the first pack that
// has it; the root when none has it (so errors name the root).
const std::string& LayerOf(const std::string& tidy) {
    // The result refers into the stored root or pack list, so it must not be kept across SetRoot
    // or SetPacks.
    const std::string& root = RootStorage();
    // With no packs the answer is the root whatever is on disk, which saves the existence checks.
    if (PackStorage().empty()) return root;
    std::error_code ec;
    if (fs::exists(fs::path(root) / tidy, ec)) return root;
    for (const std::string& pack : PackStorage())
        if (fs::exists(fs::path(pack) / tidy, ec)) return pack;
    return root;
}

std::string WhereSearched() {
    std::string where = "the content root " + Root();
    for (const std::string& pack : PackStorage()) where += " or the pack " + pack;
    return where;
}

// The lexical half of NormalizePath: "" on success, else why the path is refused.
std::string Tidy(const std::string& path, std::string& out) {
    if (path.empty()) return "the path is empty";
    if (path.find('\0') != std::string::npos) return "the path contains a NUL character";
    // The second test on a colon catches Windows drive paths such as "C:/x" on every platform.
    if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':'))
        return "absolute paths are not allowed; give a path relative to the content root";
    out.clear();
    size_t start = 0;
    // The bound includes path.size() so that the last part is handled: for "a/b" the parts start
    // at 0 and 2, and start then becomes 4, which ends the loop. A trailing slash yields an empty
    // part, which is skipped.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        // Refused wherever it stands, even in "a/../b", which would stay inside the root.
        if (part == "..") return "\"..\" would leave the content root";
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        start = end + 1;
    }
    // Reached by input such as "./" or ".", which has only parts that are dropped.
    if (out.empty()) return "the path names no file";
    return {};
}

// Opens `full` but names `norm` in errors, so messages show the content path an author wrote and
// not a disk location.
std::string ReadFile(const std::string& full, const std::string& norm) {
    std::error_code ec;
    if (!fs::is_regular_file(full, ec))
        throw ContentError(norm, "", "", "file not found under " + WhereSearched());
    std::ifstream in(full, std::ios::binary);
    if (!in) throw ContentError(norm, "", "", "cannot open the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    // Tests the input stream only: an empty file sets the fail state on ss, not on `in`, and
    // correctly reads as an empty string.
    if (in.bad()) throw ContentError(norm, "", "", "cannot read the file");
    return ss.str();
}

// The scene paths of a build list's text; `normalize` checks each one.
std::vector<std::string> ParseBuildList(const std::string& file, const std::string& text,
                                        std::string (*normalize)(const std::string&)) {
    detail::Json doc = detail::ParseJson(file, text);
    if (!doc.is_object()) throw ContentError(file, "", "", "expected a JSON object {\"scenes\": [...]}");
    std::vector<std::string> out;
    // An object without keys passes through and gives an empty list; it is up to the caller
    // whether that is acceptable.
    for (auto& [key, value] : doc.items()) {
        if (key != "scenes") throw ContentError(file, "", key, "unknown key");
        if (!value.is_array()) throw ContentError(file, "", "scenes", "expected an array of scene paths");
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string())
                throw ContentError(file, "", "scenes[" + std::to_string(i) + "]",
                                   "expected a scene path string");
            std::string p = value[i].get<std::string>();
            try {
                out.push_back(normalize(p));
            } catch (const ContentError& e) {
                // Moves the blame from the scene path to the list: a bad third entry is reported
                // in `file` at field "scenes[2]".
                throw ContentError(file, "", "scenes[" + std::to_string(i) + "]", e.problem());
            }
        }
    }
    return out;
}

std::string Absolute(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(folder), ec);
    // If the current folder cannot be determined, the folder is used as given, and may then stay
    // relative.
    if (ec) p = folder;
    p = p.lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

void SetRoot(std::string directory) {
    RootStorage() = TrimSlashes(std::move(directory));
}

const std::string& Root() {
    return RootStorage();
}

void SetPacks(std::vector<std::string> folders) {
    for (std::string& f : folders) f = TrimSlashes(std::move(f));
    PackStorage() = std::move(folders);
}

const std::vector<std::string>& Packs() {
    return PackStorage();
}

// Touches the disk as well as the text, so the result depends on the current root and packs. A
// file need not exist: a missing one is checked against the root and its tidy path is returned.
std::string NormalizePath(const std::string& path) {
    auto fail = [&](const std::string& why) { throw ContentError(path, "", "", "bad content path: " + why); };
    std::string out;
    if (std::string why = Tidy(path, out); !why.empty()) fail(why);
    // A link inside the root (or the pack that holds the file) may still point outside it.
    std::error_code ec;
    const std::string& layer = LayerOf(out);
    // Both sides have their links resolved before they are compared, so a root that is itself
    // reached through a link does not make its own files look foreign.
    fs::path root = fs::weakly_canonical(fs::path(layer), ec);
    fs::path full = fs::weakly_canonical(fs::path(layer) / out, ec);
    if (!ec) {
        auto rel = full.lexically_relative(root);
        // With root "/data/content", a link leading to "/data/other/x" gives the relative path
        // "../other/x" and is refused. An empty result means that no relative path exists between
        // the two.
        if (rel.empty() || *rel.begin() == "..") fail("the path resolves outside the content root");
    }
    return out;
}

std::string FullPath(const std::string& path) {
    std::string norm = NormalizePath(path);
    return LayerOf(norm) + "/" + norm;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // A folder counts as not existing. A malformed path still throws from FullPath, so false means
    // only that a valid path has no regular file.
    return fs::is_regular_file(FullPath(path), ec);
}

std::string ReadText(const std::string& path) {
    std::string norm = NormalizePath(path);
    return ReadFile(LayerOf(norm) + "/" + norm, norm);
}

std::string SceneNameFromPath(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cuts at the first dot of the file name, so a name with a dot of its own is shortened:
    // "v1.2.scene.json" gives "v1".
    size_t dot = file.find('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::vector<std::string> ReadBuildList() {
    // The game's own list: packs hold no scenes of their own to build.
    const std::string file = "build.json";
    const std::string full = Root() + "/" + file;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return {};
    // Entries are normalized against the current root and packs, but whether the scene files exist
    // is not checked here.
    return ParseBuildList(file, ReadFile(full, file), [](const std::string& p) { return NormalizePath(p); });
}

bool HasDeveloperRoot() {
    return kDeveloperRoot[0] != '\0';
}

std::string DeveloperFolder(const std::string& relative) {
#ifdef BRICK_SOURCE_DIR
    return std::string(BRICK_SOURCE_DIR) + "/" + relative;
#else
    (void)relative;
    return {};
#endif
}

std::vector<RootCandidate> RootCandidates(const RootSearch& search) {
    // Returns at once, so a wrong command line folder leads to an error and not to a silent fall
    // back on other content.
    if (!search.commandLine.empty()) return {{Absolute(search.commandLine), "--content"}};
    std::vector<RootCandidate> out;
    if (!search.environment.empty()) out.push_back({Absolute(search.environment), search.environmentName});
    if (!search.executableFolder.empty()) {
        fs::path exe(search.executableFolder);
        // Absolute folds the "..": an executable in "/opt/game/bin" with the default names gives
        // "/opt/game/share/brick-isles/content".
        out.push_back(
            {Absolute((exe / ".." / "share" / search.dataName / search.folder).string()), "installed data"});
        out.push_back({Absolute((exe / search.folder).string()), "beside the executable"});
    }
    if (search.developerFallback && HasDeveloperRoot())
        out.push_back({Absolute(DeveloperFolder(search.sourceFolder)), "source tree"});
    return out;
}

std::string CheckRoot(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return "no such folder";
    const std::string full = folder + "/build.json";
    if (!fs::is_regular_file(full, ec)) return "no build.json";
    try {
        // The candidate is not the current root yet, so NormalizePath would test its scenes
        // against the wrong folder. Only the textual check by Tidy applies here, and links are not
        // followed.
        std::vector<std::string> scenes =
            ParseBuildList("build.json", ReadFile(full, "build.json"), [](const std::string& p) {
                std::string out;
                if (std::string why = Tidy(p, out); !why.empty())
                    throw ContentError(p, "", "", "bad content path: " + why);
                return out;
            });
        if (scenes.empty()) return "build.json lists no scene";
    } catch (const ContentError& e) {
        // The thrown message becomes the reason, which FindRoot puts into its list of failed
        // folders.
        return e.what();
    }
    return {};
}

std::string CheckPack(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return "no such folder";
    const std::string full = folder + "/pack.json";
    if (!fs::is_regular_file(full, ec)) return "no pack.json";
    try {
        detail::Json doc = detail::ParseJson("pack.json", ReadFile(full, "pack.json"));
        // The order matters: the key's presence and type are established before its value is read
        // as a string.
        if (!doc.is_object() || !doc.contains("pack") || !doc["pack"].is_string() ||
            doc["pack"].get<std::string>().empty())
            return "pack.json is not {\"pack\": \"<name>\"}";
        for (auto& [key, value] : doc.items())
            if (key != "pack") return "pack.json: unknown key \"" + key + "\"";
    } catch (const ContentError& e) {
        return e.what();
    }
    return {};
}

// The first candidate that passes wins and the error stays empty; otherwise folder and origin stay
// empty and the error is filled. Callers can test either one.
RootFound FindRoot(const RootSearch& search) {
    RootFound found;
    std::string tried;
    for (const RootCandidate& c : RootCandidates(search)) {
        std::string why = search.pack ? CheckPack(c.folder) : CheckRoot(c.folder);
        if (why.empty()) {
            found.folder = c.folder;
            found.origin = c.origin;
            return found;
        }
        // Each failure adds an entry such as "/opt/game/content (beside the executable: no
        // build.json)", separated by semicolons.
        tried += (tried.empty() ? "" : "; ") + c.folder + " (" + c.origin + ": " + why + ")";
    }
    // Reached without a single candidate: no command line or environment folder, an unknown
    // executable folder, and no source tree to fall back on.
    if (tried.empty()) tried = "no folder to try (give --content DIR or set " + search.environmentName + ")";
    found.error = std::string(search.pack ? "no content pack found: tried " : "no game content found: tried ") + tried;
    return found;
}

}  // namespace Content
}  // namespace engine
