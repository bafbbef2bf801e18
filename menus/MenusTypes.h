#pragma once
// Stable names of the menus' components and data assets for content files.

// Safe to call more than once.
void RegisterMenusTypes();
