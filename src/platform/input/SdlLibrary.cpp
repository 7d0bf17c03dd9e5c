// The SDL functions the game calls, reaching SDL only when the first of them runs (a window,
// a game controller, a key name): see platform/core/LazyLibrary.h. Without the library a
// window fails to open with the reason, key names are unknown and nothing else is asked.
#include <SDL.h>

#include "platform/core/LazyLibrary.h"

namespace {

// Gives every wrapper below the same library object. Being a static inside the function, it is
// built on the first call, once even if threads race for it, and not at program start. So nothing
// depends on the order in which the statics of other files are built, and a run that calls no SDL
// wrapper never creates it.
lap::LazyLibrary& sdl() {
    // The versioned name is the one the SDL2 runtime has on Linux; the plain libSDL2.so usually
    // comes only with a development package.
    static lap::LazyLibrary lib("libSDL2-2.0.so.0");
    return lib;
}

}  // namespace

// The function `name`, found at its first call; `fallback` when SDL cannot be reached.
#define LAP_SDL_FUNCTION(ret, name, params, args, fallback)               \
    extern "C" ret SDLCALL name params {                                  \
        static auto* const real = lap::lazyFunction(sdl(), #name, &name); \
        if (!real) return fallback;                                       \
        return real args;                                                 \
    }

// Each entry defines a C function with SDL's own name and signature, and the compiler rejects one
// that disagrees with SDL.h. The pointer `real` is static, so the lookup runs once per function
// and its result stays, a failure included. The fallbacks are values callers can take as failure
// or nothing: -1 or nullptr, 0 for no event waiting, "" for a key name so that a std::string can
// be built from it. void() lets the same return statement serve functions without a result; their
// output arguments then stay untouched, so callers should initialise them.
LAP_SDL_FUNCTION(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
LAP_SDL_FUNCTION(void, SDL_QuitSubSystem, (Uint32 flags), (flags), void())
LAP_SDL_FUNCTION(const char*, SDL_GetError, (void), (), sdl().error().c_str())
LAP_SDL_FUNCTION(int, SDL_PollEvent, (SDL_Event * event), (event), 0)

LAP_SDL_FUNCTION(SDL_Window*, SDL_CreateWindow,
                 (const char* title, int x, int y, int w, int h, Uint32 flags),
                 (title, x, y, w, h, flags), nullptr)
LAP_SDL_FUNCTION(void, SDL_DestroyWindow, (SDL_Window * window), (window), void())
LAP_SDL_FUNCTION(SDL_Window*, SDL_GetWindowFromID, (Uint32 id), (id), nullptr)
LAP_SDL_FUNCTION(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h),
                 void())
LAP_SDL_FUNCTION(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags),
                 -1)
LAP_SDL_FUNCTION(void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon), (window, icon),
                 void())
LAP_SDL_FUNCTION(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
                 (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
                 (pixels, width, height, depth, pitch, format), nullptr)
LAP_SDL_FUNCTION(void, SDL_FreeSurface, (SDL_Surface * surface), (surface), void())

LAP_SDL_FUNCTION(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
LAP_SDL_FUNCTION(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
LAP_SDL_FUNCTION(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context), void())
LAP_SDL_FUNCTION(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context),
                 (window, context), -1)
LAP_SDL_FUNCTION(int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
LAP_SDL_FUNCTION(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h),
                 (window, w, h), void())
LAP_SDL_FUNCTION(void, SDL_GL_SwapWindow, (SDL_Window * window), (window), void())
LAP_SDL_FUNCTION(void*, SDL_GL_GetProcAddress, (const char* proc), (proc), nullptr)

LAP_SDL_FUNCTION(SDL_bool, SDL_IsGameController, (int joystickIndex), (joystickIndex), SDL_FALSE)
LAP_SDL_FUNCTION(SDL_GameController*, SDL_GameControllerOpen, (int joystickIndex), (joystickIndex),
                 nullptr)
LAP_SDL_FUNCTION(void, SDL_GameControllerClose, (SDL_GameController * controller), (controller),
                 void())
LAP_SDL_FUNCTION(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * controller),
                 (controller), nullptr)
LAP_SDL_FUNCTION(Sint16, SDL_GameControllerGetAxis,
                 (SDL_GameController * controller, SDL_GameControllerAxis axis), (controller, axis),
                 0)
LAP_SDL_FUNCTION(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick), -1)

LAP_SDL_FUNCTION(SDL_Scancode, SDL_GetScancodeFromName, (const char* name), (name),
                 SDL_SCANCODE_UNKNOWN)
LAP_SDL_FUNCTION(const char*, SDL_GetScancodeName, (SDL_Scancode scancode), (scancode), "")
