#pragma once
// Callback boundaries: a callback's exception is logged with the object and the callback name, and
// the frame goes on. Apart from World.h so that every layer that calls out to game code can guard
// it without the whole runtime header.

#include <exception>

namespace engine {

class Object;

// Logs "Exception in <object>.<callback>: <what>" as an error.
void ReportFailure(const Object* obj, const char* callback, const char* what);

// Runs fn as one callback boundary. Returns false when it threw.
template <class F>
bool Guard(const Object* obj, const char* callback, F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        ReportFailure(obj, callback, e.what());
    } catch (...) {
        ReportFailure(obj, callback, "unknown exception");
    }
    return false;
}

}  // namespace engine
