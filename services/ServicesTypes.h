#pragma once
// Stable names of the services' components, data assets and enumerations for content files.

namespace Tandrix {

// Safe to call more than once.
void RegisterServicesTypes();

}  // namespace Tandrix
