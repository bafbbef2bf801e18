#pragma once
// Stable names of the framework's components, data assets and enumerations for content files.

namespace Tandrix {

// Safe to call more than once.
void RegisterFrameworkTypes();

}  // namespace Tandrix
