#pragma once
// Registers the utility behaviours and their event methods for content files.

namespace Tandrix::Utility {
void RegisterUtilityTypes();
}
