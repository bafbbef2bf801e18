#pragma once
// Look-ups of level and manager pieces the characters talk to but do not own.

#include "engine/core/SceneObject.h"
#include "presentation/camera/CameraZoom.h"

namespace characters {

// The first loaded behaviour that implements SideZoom, or nullptr.
SideZoom* FindSideZoom();
// The scene point the player's character faces when the level is won ("LookPos"), or nullptr.
engine::Transform* FindLookPos();
// The stored level number ("Level"); 0 when there is none.
int StoredLevel();

}  // namespace characters
