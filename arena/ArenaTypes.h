#pragma once
// Stable names of the arena's components, data assets and enumerations for content files.

// Safe to call more than once.
void RegisterArenaTypes();
