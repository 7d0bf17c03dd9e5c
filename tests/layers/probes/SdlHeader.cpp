// A game file that reaches past the platform for SDL: it must not build.
#include <SDL.h>

int probe() {
    return SDL_INIT_VIDEO;
}
