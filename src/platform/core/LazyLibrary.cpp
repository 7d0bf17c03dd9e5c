#include "platform/core/LazyLibrary.h"

#include <dlfcn.h>

namespace lap {

void LazyLibrary::open() {
    std::call_once(once_, [this] {
        // Kept open for the rest of the run, as a library linked at start-up would be.
        handle_ = dlopen(fileName_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ =
                std::string(fileName_) + " cannot be opened" + (why ? std::string(": ") + why : "");
        }
    });
}

void* LazyLibrary::symbol(const char* name) {
    open();
    if (!handle_) return nullptr;
    return dlsym(handle_, name);
}

bool LazyLibrary::available() {
    open();
    return handle_ != nullptr;
}

const std::string& LazyLibrary::error() {
    open();
    return error_;
}

}  // namespace lap
