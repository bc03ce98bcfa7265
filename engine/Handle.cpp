/*
 * Ends the use of an empty handle: logs the target's type, then aborts in builds with assertions
 * or throws EmptyHandleError in the others.
 */
#include "engine/Handle.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"

namespace engine::detail {

void FailEmptyHandle(const std::type_info& type) {
    const std::string message =
        std::string("Dereferenced an empty handle to ") + type.name() + ": its target is gone";
    Log::Error(message);
#ifndef NDEBUG
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
#else
    throw EmptyHandleError(message);
#endif
}

}  // namespace engine::detail
