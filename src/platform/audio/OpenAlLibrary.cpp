// The OpenAL functions the game calls, reaching the library only when sound is first asked
// for: see platform/core/LazyLibrary.h. Without it no device opens (the game then plays
// silently, as on a machine without sound output) and nothing else is asked.
#include <AL/al.h>
#include <AL/alc.h>

#include "platform/core/LazyLibrary.h"

namespace {

// Shared by the functions defined below. Being a local static, it is built when the first of them
// is called, and the language lets only one thread do so. The name with .1 is the one the runtime
// library carries; the plain .so name usually comes with development files.
lap::LazyLibrary& openAl() {
    static lap::LazyLibrary lib("libopenal.so.1");
    return lib;
}

}  // namespace

// The function `name`, found at its first call; `fallback` when OpenAL cannot be reached.
#define LAP_AL_FUNCTION(entry, ret, name, params, args, fallback)            \
    extern "C" ret entry name params {                                       \
        static auto* const real = lap::lazyFunction(openAl(), #name, &name); \
        if (!real) return fallback;                                          \
        return real args;                                                    \
    }
// The result of the lookup sits in a static of each function, so it happens once per function and
// a failed one is remembered too: later calls go on returning the fallback. Parameters and
// arguments are passed with their own parentheses, which keeps their commas from splitting the
// macro's arguments.
#define LAP_ALC(ret, name, params, args, fallback) \
    LAP_AL_FUNCTION(ALC_APIENTRY, ret, name, params, args, fallback)
// Functions without a result give void() as fallback: C++ allows returning a void expression from
// a void function, so one macro body serves both kinds.
#define LAP_AL(ret, name, params, args, fallback) \
    LAP_AL_FUNCTION(AL_APIENTRY, ret, name, params, args, fallback)

// Each entry defines a function under OpenAL's own name, so the calls in OpenAlDevice.cpp bind to
// these and the program starts without the library. When it is absent, alcOpenDevice returns null,
// open() reports that there is no output device and installAudio turns to the null device. A
// further AL function used there needs an entry here; the loopback functions have none because
// they are fetched through alcGetProcAddress.
LAP_ALC(ALCdevice*, alcOpenDevice, (const ALCchar* name), (name), nullptr)
LAP_ALC(ALCboolean, alcCloseDevice, (ALCdevice * device), (device), ALC_FALSE)
LAP_ALC(ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attributes),
        (device, attributes), nullptr)
LAP_ALC(void, alcDestroyContext, (ALCcontext * context), (context), void())
LAP_ALC(ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context), ALC_FALSE)
LAP_ALC(ALCcontext*, alcGetCurrentContext, (void), (), nullptr)
LAP_ALC(void, alcGetIntegerv, (ALCdevice * device, ALCenum param, ALCsizei size, ALCint* values),
        (device, param, size, values), void())
LAP_ALC(const ALCchar*, alcGetString, (ALCdevice * device, ALCenum param), (device, param), "")
LAP_ALC(ALCboolean, alcIsExtensionPresent, (ALCdevice * device, const ALCchar* name),
        (device, name), ALC_FALSE)
LAP_ALC(void*, alcGetProcAddress, (ALCdevice * device, const ALCchar* name), (device, name),
        nullptr)

LAP_AL(ALenum, alGetError, (void), (), AL_NO_ERROR)
LAP_AL(void, alDistanceModel, (ALenum model), (model), void())
LAP_AL(void, alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers), void())
LAP_AL(void, alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers), void())
LAP_AL(void, alBufferData,
       (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency),
       (buffer, format, data, size, frequency), void())
LAP_AL(void, alGenSources, (ALsizei n, ALuint* sources), (n, sources), void())
LAP_AL(void, alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources), void())
LAP_AL(void, alSourcePlay, (ALuint source), (source), void())
LAP_AL(void, alSourceStop, (ALuint source), (source), void())
LAP_AL(void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value),
       void())
LAP_AL(void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value), void())
LAP_AL(void, alSource3f, (ALuint source, ALenum param, ALfloat x, ALfloat y, ALfloat z),
       (source, param, x, y, z), void())
LAP_AL(void, alGetSourcei, (ALuint source, ALenum param, ALint* value), (source, param, value),
       void())
