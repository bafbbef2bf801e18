#pragma once
// Stable names of the level flow's components, data assets and enumerations for content files.

// Safe to call more than once.
void RegisterLevelsTypes();
