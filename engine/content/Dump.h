#pragma once
// Objects as JSON text, for debugging and tools. A scene object prints as its whole hierarchy in
// the content file format (references inside it by generated local ids, so the text loads back
// as a template root); components and data assets print as {"type": ..., fields}.

#include <string>

#include "engine/core/Object.h"

namespace engine {

std::string DumpObject(const Object& object, bool pretty = true);

}  // namespace engine
