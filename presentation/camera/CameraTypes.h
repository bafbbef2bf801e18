#pragma once
// Registers the camera rig's and camera helpers' types under their content names (idempotent).

void RegisterCameraTypes();
