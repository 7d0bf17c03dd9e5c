#pragma once
// A system library opened at its first use instead of at start-up. The window (SDL) and
// the sound output (OpenAL) bring in about 45 further libraries between them (X11,
// Wayland, PulseAudio and its codecs); linking all of them is most of what a headless
// race's process spends before main(), and a headless run calls neither. Their functions
// are defined in the platform under their own names (SdlLibrary.cpp, OpenAlLibrary.cpp)
// and reach the library through symbol().
#include <mutex>
#include <string>

namespace lap {

class LazyLibrary {
public:
    explicit LazyLibrary(const char* fileName) : fileName_(fileName) {}
    // The library's function or object `name`, or nullptr when the library cannot be
    // opened or lacks it (error() then says why).
    void* symbol(const char* name);
    bool available();
    const std::string& error();

private:
    void open();
    const char* fileName_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::string error_;
};

// A library function by the type of its declaration: nullptr when it cannot be reached.
template <class F>
F* lazyFunction(LazyLibrary& lib, const char* name, F* /*declaration*/) {
    return reinterpret_cast<F*>(lib.symbol(name));
}

}  // namespace lap
