#pragma once
// Stable names of the touch controls for content files.

// Safe to call more than once.
void RegisterInputTypes();
