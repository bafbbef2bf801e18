#include "engine/content/Content.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/detail/Json.h"

namespace engine {

namespace {
std::string Compose(const std::string& file, const std::string& object, const std::string& field, const std::string& problem) {
    std::string m = file.empty() ? "Content error" : "Content error in \"" + file + "\"";
    if (!object.empty()) m += (file.empty() ? " at object \"" : ", object \"") + object + "\"";
    if (!field.empty()) m += ", field \"" + field + "\"";
    return m + ": " + problem;
}
}  // namespace

ContentError::ContentError(std::string file, std::string objectPath, std::string field, std::string problem)
    : std::runtime_error(Compose(file, objectPath, field, problem)),
      file_(std::move(file)),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)),
      problem_(std::move(problem)) {}

namespace Content {
namespace fs = std::filesystem;

namespace {
std::string& RootStorage() {
    static std::string root = BRICK_SOURCE_DIR "/content";
    return root;
}
}  // namespace

void SetRoot(std::string directory) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    RootStorage() = std::move(directory);
}

const std::string& Root() { return RootStorage(); }

std::string NormalizePath(const std::string& path) {
    auto fail = [&](const char* why) { throw ContentError(path, "", "", std::string("bad content path: ") + why); };
    if (path.empty()) fail("the path is empty");
    if (path.find('\0') != std::string::npos) fail("the path contains a NUL character");
    if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':'))
        fail("absolute paths are not allowed; give a path relative to the content root");
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") fail("\"..\" would leave the content root");
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        start = end + 1;
    }
    if (out.empty()) fail("the path names no file");
    // A link inside the root may still point outside it.
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::path(Root()), ec);
    fs::path full = fs::weakly_canonical(fs::path(Root()) / out, ec);
    if (!ec) {
        auto rel = full.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") fail("the path resolves outside the content root");
    }
    return out;
}

std::string FullPath(const std::string& path) { return Root() + "/" + NormalizePath(path); }

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(FullPath(path), ec);
}

std::string ReadText(const std::string& path) {
    std::string norm = NormalizePath(path);
    std::string full = Root() + "/" + norm;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) throw ContentError(norm, "", "", "file not found under the content root " + Root());
    std::ifstream in(full, std::ios::binary);
    if (!in) throw ContentError(norm, "", "", "cannot open the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw ContentError(norm, "", "", "cannot read the file");
    return ss.str();
}

std::string SceneNameFromPath(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::vector<std::string> ReadBuildList() {
    const std::string file = "build.json";
    if (!Exists(file)) return {};
    detail::Json doc = detail::ParseJson(file, ReadText(file));
    if (!doc.is_object()) throw ContentError(file, "", "", "expected a JSON object {\"scenes\": [...]}");
    std::vector<std::string> out;
    for (auto& [key, value] : doc.items()) {
        if (key != "scenes") throw ContentError(file, "", key, "unknown key");
        if (!value.is_array()) throw ContentError(file, "", "scenes", "expected an array of scene paths");
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string())
                throw ContentError(file, "", "scenes[" + std::to_string(i) + "]", "expected a scene path string");
            std::string p = value[i].get<std::string>();
            try {
                out.push_back(NormalizePath(p));
            } catch (const ContentError& e) {
                throw ContentError(file, "", "scenes[" + std::to_string(i) + "]", e.problem());
            }
        }
    }
    return out;
}

}  // namespace Content
}  // namespace engine
