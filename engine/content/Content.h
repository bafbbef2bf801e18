#pragma once
// Authored content on disk: the content root, safe relative paths inside it, and the build list.
//
// File formats (strict JSON; every key not listed here is an error):
//
// Scene "scenes/Level01.scene.json":      {"objects": [ <object>, ... ]}   root objects in order
// Template "templates/Brick.template.json": {"root": <object>}
// Data asset "assets/Pool.asset.json":     {"type": "RegisteredName", <fields>}
// Build list "build.json":                 {"scenes": ["scenes/ManagerScene.scene.json", ...]}
//
// <object>:
//   {"id": "local id",                 optional; unique in the file, target of {"ref": ...}
//    "name": "Bridge",                 default "New Object"
//    "tag": "Bridge", "layer": 3, "active": true,
//    "position": [x, y, z], "rotation": [ex, ey, ez] (local Euler degrees), "scale": [x, y, z],
//    "components": [ {"type": "RegisteredName", "id": "local id", "enabled": true, <fields>} ],
//    "children": [ <object>, ... ]}
//   "enabled" is accepted on behaviours only.
//
// Template instance (in place of an <object>):
//   {"template": "templates/Brick.template.json", "id": "b1",
//    "name", "tag", "layer", "active", "position", "rotation", "scale"   the instance root's own,
//    "overrides": { "<path below the instance root, \"\" for the root>": {
//         "name", "tag", "layer", "active", "position", "rotation", "scale",
//         "components": { "<component type name or the template's component id>": {<fields>} } } }}
//
// Field values (absent fields keep their code defaults):
//   bool true/false; int a JSON integer; float a number or "Infinity" / "-Infinity" / "NaN";
//   string; enum the value's name; Vector2/3/4 [x, y(, z(, w))]; rotation [ex, ey, ez] in Euler
//   degrees or [x, y, z, w]; colour [r, g, b(, a)] or "#RRGGBB(AA)"; rectangle [x, y, w, h];
//   layer mask an integer or a list of layer numbers [0, 4]; curve a list of keys
//   [time, value(, inTangent, outTangent)]; list a JSON array; nested record a JSON object.
//   References: null; {"ref": "localId"} (an object or component of this file; a component field
//   given an object id takes that object's first component of the field's type; "path": "a/b"
//   goes on to a descendant); {"asset": "assets/x.asset.json"}; {"template": "templates/x.template.json"}
//   (the template itself, ready to be copied with Instantiate).
//
// Content paths are relative to the content root, '/' separated, and may not leave it.
//
// Content packs are folders of shared content beneath the root (a framework's manager scene, UI
// and panel templates). A path resolves to the root's file when the root has one, else to the
// first pack that has it: a game overrides a pack's file by shipping its own at the same path.
// A pack is marked by its "pack.json": {"pack": "name"}.

#include <string>
#include <vector>

#include "engine/content/ContentError.h"

namespace engine::Content {

// Default: the source tree's content folder in a developer build, else none until set.
void SetRoot(std::string directory);
const std::string& Root();
// The packs beneath the root, searched in order; by default the source tree's framework pack in a
// developer build, else none. SetRoot leaves them alone.
void SetPacks(std::vector<std::string> folders);
const std::vector<std::string>& Packs();

// ---- finding the content root the way an installed program finds its data ------------------
// Looked for in this order: the folder given on the command line (when given, the only one
// tried: the player asked for it); BRICK_ISLES_CONTENT; beside the executable
// ("../share/brick-isles/content" for an installed tree, "content" for an unpacked archive);
// last, in a developer build only, the source tree's content folder.
struct RootSearch {
    std::string commandLine;        // --content DIR ("" when not given)
    std::string environment;        // BRICK_ISLES_CONTENT ("" when unset)
    std::string executableFolder;   // folder of the running executable ("" when unknown)
    bool developerFallback = true;  // false: never the source tree, even in a developer build
    // Where this program's data lies: "<exe>/../share/<dataName>/<folder>" installed,
    // "<exe>/<folder>" unpacked, "<source tree>/<sourceFolder>" in a developer build.
    std::string dataName = "brick-isles";
    std::string folder = "content";
    std::string sourceFolder = "content";
    std::string environmentName = "BRICK_ISLES_CONTENT";  // how `environment` is named in messages
    // Looks for a content pack (a pack.json) instead of a game's content (a build.json).
    bool pack = false;
};
struct RootCandidate {
    std::string folder;  // absolute
    std::string origin;  // "--content", "BRICK_ISLES_CONTENT", "installed data", ...
};
std::vector<RootCandidate> RootCandidates(const RootSearch& search);
// "" when `folder` holds a readable, valid build.json listing at least one scene, else why not.
std::string CheckRoot(const std::string& folder);
// "" when `folder` holds a readable pack.json {"pack": "<name>"}, else why not.
std::string CheckPack(const std::string& folder);
struct RootFound {
    std::string folder;  // "" when none was usable
    std::string origin;
    std::string error;  // one line naming every folder tried, when none was usable
};
RootFound FindRoot(const RootSearch& search);
// Whether this build knows the source tree (developer builds).
bool HasDeveloperRoot();
// "<source tree>/<relative>" in a developer build, else "".
std::string DeveloperFolder(const std::string& relative);

// Checks and tidies a content path ("./a//b" -> "a/b"); throws ContentError for an empty path,
// an absolute one, one with ".." or one that resolves outside the root through a link.
std::string NormalizePath(const std::string& path);
// The file system path of a content path (after NormalizePath): the root's file, else the first
// pack's that exists, else where the root's would be.
std::string FullPath(const std::string& path);
bool Exists(const std::string& path);
// Whole file as text; throws ContentError naming the file when it cannot be read.
std::string ReadText(const std::string& path);

// "scenes/Level03.scene.json" -> "Level03": the file name without any extension.
std::string SceneNameFromPath(const std::string& path);

// The scenes of "build.json" in order (build index = position). A missing file is an empty list.
std::vector<std::string> ReadBuildList();

}  // namespace engine::Content
