/*
 * Swaps libepoxy's pointers for drawing, blitting, clearing and mipmap calls for wrappers that
 * write the current GL state out as a text key. keep() stores each new key in seen and queues it
 * in fresh, and a Timed object around the real call puts the call's duration in front of the
 * queued line. takeFirstDraws() hands over the queue and empties it while seen stays, so a
 * combination is reported once. All of this is plain global state without a lock, so the GL calls
 * and the readers belong on one thread.
 */
#include "platform/render/gl/DrawTrace.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <unordered_set>
#include <utility>

namespace lap::gl::drawTrace {

namespace {

// Becomes true only when every wrapper went in.
bool on = false;
std::unordered_set<std::string> seen;
// Lines wait here with the newest last, which Timed relies on.
std::vector<std::string> fresh;

// What a program is, for the log: its defines and its uniforms' names, and which texture
// units its samplers read.
struct ProgramInfo {
    std::string label;
    // As read when the program was first described; describe() looks up the textures through
    // these.
    std::vector<int> units;
};
std::map<GLuint, ProgramInfo> programs;

// Reading a program back is slow, so it happens on the first draw with it and the result is kept
// under its GL name. Samplers must therefore have their units set before that draw. The returned
// reference stays valid as more programs are added, since a std::map does not move its elements.
const ProgramInfo& programInfo(GLuint p) {
    auto it = programs.find(p);
    if (it != programs.end()) return it->second;
    ProgramInfo info;
    std::ostringstream label;
    label << "program " << p;
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    std::vector<std::string> names;
    for (GLint i = 0; i < count; ++i) {
        // A longer uniform name is cut to 63 characters and the terminator.
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, GLuint(i), sizeof name, nullptr, &size, &type, name);
        names.emplace_back(name);
        // Just the two kinds of 2D sampler are followed, matching describe(), which reads the 2D
        // binding of each unit.
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW) {
            GLint unit = 0;
            glGetUniformiv(p, glGetUniformLocation(p, name), &unit);
            info.units.push_back(unit);
        }
    }
    // Sorting makes the label independent of the order in which the driver lists uniforms. The
    // first four names are enough to recognise a program by.
    std::sort(names.begin(), names.end());
    label << " (";
    for (size_t i = 0; i < names.size() && i < 4; ++i) label << (i ? " " : "") << names[i];
    label << ")";
    GLuint shaders[2] = {};
    GLsizei attached = 0;
    glGetAttachedShaders(p, 2, &attached, shaders);
    for (GLsizei s = 0; s < attached; ++s) {
        GLint type = 0, length = 0;
        glGetShaderiv(shaders[s], GL_SHADER_TYPE, &type);
        glGetShaderiv(shaders[s], GL_SHADER_SOURCE_LENGTH, &length);
        if (type != GL_FRAGMENT_SHADER || length <= 0) continue;
        std::string src(size_t(length), '\0');
        glGetShaderSource(shaders[s], length, nullptr, src.data());
        std::istringstream lines(src);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("#define ", 0) == 0) label << " " << line.substr(8);
    }
    info.label = label.str();
    return programs.emplace(p, std::move(info)).first->second;
}

GLint integer(GLenum what) {
    // GL leaves the variable alone when it rejects a query, so the answer is then 0.
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

bool powerOfTwo(GLint n) {
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    // Zero would pass that test too, hence the check for n > 0.
    return n > 0 && (n & (n - 1)) == 0;
}

// The state a software driver's shader variants are keyed on, as one line.
std::string describe(const char* call, GLenum mode) {
    // Two draws count as the same combination when this text is equal, so whatever is written here
    // splits combinations. State that is switched off is left out: blend factors or a depth
    // function without effect must not make a draw look new.
    std::ostringstream k;
    k << call << " mode " << mode;
    GLint prog = integer(GL_CURRENT_PROGRAM);
    // Without a current program there is no label, and the texture part below is skipped.
    const ProgramInfo* info = prog ? &programInfo(GLuint(prog)) : nullptr;
    if (info) k << " | " << info->label;
    GLint fbo = integer(GL_DRAW_FRAMEBUFFER_BINDING);
    k << " | framebuffer " << (fbo ? "offscreen" : "window") << " samples " << integer(GL_SAMPLES);
    // These attachment names belong to framebuffer objects; asking the window's own framebuffer
    // for them is a GL error.
    if (fbo) {
        GLint type = 0, depthType = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
        k << " colour " << (type != GL_NONE) << " depth " << (depthType != GL_NONE);
    }
    if (glIsEnabled(GL_BLEND))
        k << " | blend " << integer(GL_BLEND_SRC_RGB) << "," << integer(GL_BLEND_DST_RGB) << ","
          << integer(GL_BLEND_SRC_ALPHA) << "," << integer(GL_BLEND_DST_ALPHA);
    if (glIsEnabled(GL_DEPTH_TEST)) {
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        k << " | depth " << integer(GL_DEPTH_FUNC) << (mask ? " write" : "");
    }
    if (glIsEnabled(GL_CULL_FACE)) k << " | cull " << integer(GL_CULL_FACE_MODE);
    if (glIsEnabled(GL_POLYGON_OFFSET_FILL)) k << " | offset";
    if (info) {
        // A unit's texture can only be queried while that unit is active. The caller's active unit
        // is put back after the loop, or its next texture bind would land on another unit.
        GLint active = integer(GL_ACTIVE_TEXTURE);
        for (int unit : info->units) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            GLint tex = integer(GL_TEXTURE_BINDING_2D);
            k << " | unit " << unit;
            if (!tex) {
                k << " none";
                continue;
            }
            GLint format = 0, w = 0, h = 0, minF = 0, magF = 0, wrapS = 0, wrapT = 0, cmp = 0,
                  maxLevel = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minF);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magF);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &cmp);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
            // Sizes enter the key just as power of two or not, so a 256 and a 512 texel texture
            // with the same format and sampling give the same text.
            k << " format " << format << " filter " << minF << "," << magF << " wrap " << wrapS
              << "," << wrapT << (cmp ? " compare" : "") << (powerOfTwo(w) ? " pot" : " npot")
              << (powerOfTwo(h) ? "/pot" : "/npot") << (maxLevel == 0 ? " one level" : "");
        }
        glActiveTexture(GLenum(active));
    }
    return k.str();
}

// Keeps a combination not seen before; true when it is new.
bool keep(std::string key) {
    // The set takes a copy, so the key can still be moved into the queue. The queued line later
    // gains a time in front, while the copy in seen must stay bare to match the next draw.
    if (!seen.insert(key).second) return false;
    fresh.push_back(std::move(key));
    return true;
}

// Times a call that met a new combination: the driver builds its code inside the call.
class Timed {
public:
    // The argument is worked out before the clock starts, so the time spent reading GL state is
    // not counted. The parameter hides the global queue of the same name here; the destructor uses
    // the queue.
    explicit Timed(bool fresh) : fresh_(fresh), start_(std::chrono::steady_clock::now()) {}
    ~Timed() {
        if (!fresh_) return;
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                .count();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f ms: ", ms);
        // The last line is the one keep() added for this very call, as the wrapper queues nothing
        // in between. "draw mode 1" becomes "12.5 ms: draw mode 1".
        fresh.back().insert(0, buf);
    }

private:
    bool fresh_;
    std::chrono::steady_clock::time_point start_;
};

bool note(const char* call, GLenum mode) {
    return keep(describe(call, mode));
}

// wrap() fills these with the driver's functions. A wrapper has to call through them, because the
// epoxy_ pointer now leads back to the wrapper itself.
decltype(epoxy_glDrawArrays) realDrawArrays = nullptr;
decltype(epoxy_glDrawArraysInstanced) realDrawArraysInstanced = nullptr;
decltype(epoxy_glDrawElements) realDrawElements = nullptr;
decltype(epoxy_glDrawElementsInstanced) realDrawElementsInstanced = nullptr;
decltype(epoxy_glBlitFramebuffer) realBlit = nullptr;
decltype(epoxy_glClear) realClear = nullptr;
decltype(epoxy_glGenerateMipmap) realMipmap = nullptr;

void GLAPIENTRY drawArrays(GLenum mode, GLint first, GLsizei count) {
    // The object lives until the wrapper returns, so its destructor runs after the real draw and
    // measures just that. The other wrappers work the same way.
    Timed t(note("draw", mode));
    realDrawArrays(mode, first, count);
}
void GLAPIENTRY drawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei n) {
    Timed t(note("draw", mode));
    realDrawArraysInstanced(mode, first, count, n);
}
void GLAPIENTRY drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    Timed t(note("draw", mode));
    realDrawElements(mode, count, type, indices);
}
void GLAPIENTRY drawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                      GLsizei n) {
    Timed t(note("draw", mode));
    realDrawElementsInstanced(mode, count, type, indices, n);
}
void GLAPIENTRY blit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                     GLint dy1, GLbitfield mask, GLenum filter) {
    // The differences keep their sign, so a mirrored blit counts as scaled even at equal size: 0
    // to 100 gives 100, and 100 to 0 gives -100.
    const bool scaled = (sx1 - sx0) != (dx1 - dx0) || (sy1 - sy0) != (dy1 - dy0);
    std::string key = "blit filter " + std::to_string(filter) + (scaled ? " scaled" : "") +
                      (integer(GL_READ_FRAMEBUFFER_BINDING) ? " from offscreen" : " from window") +
                      (integer(GL_DRAW_FRAMEBUFFER_BINDING) ? " to offscreen" : " to window");
    Timed t(keep(std::move(key)));
    realBlit(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}
void GLAPIENTRY clear(GLbitfield mask) {
    // A clear of part of the framebuffer is drawn as a quad with a shader of its own.
    const bool part = glIsEnabled(GL_SCISSOR_TEST);
    // For a clear without scissor, && stops before keep(), so it makes no key and is not timed.
    Timed t(part &&
            keep("scissored clear " + std::to_string(mask) + " of the " +
                 (integer(GL_DRAW_FRAMEBUFFER_BINDING) ? "offscreen" : "window") + " framebuffer"));
    realClear(mask);
}
void GLAPIENTRY mipmap(GLenum target) {
    GLint format = 0;
    // This is the texture bound on the active unit, the same one the real call fills.
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    Timed t(keep("mipmaps of format " + std::to_string(format)));
    realMipmap(target);
}

template <class Fn>
bool wrap(Fn& global, Fn& real, Fn wrapper, const char* name) {
    // The driver's own entry point, not libepoxy's resolving stub (which would call back
    // into the wrapper).
    real = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
    // Leaving before the assignment keeps libepoxy's own pointer in use when the driver has no
    // such function.
    if (!real) return false;
    // The real function is stored before this swap, so the wrapper has something to call from its
    // first use on.
    global = wrapper;
    return true;
}

}  // namespace

bool startFromEnvironment() {
    const char* v = std::getenv("LAPLINE_FIRST_DRAWS");
    // Just the exact text "1" turns tracing on; other values, or none, leave the pointers
    // untouched.
    return v && std::strcmp(v, "1") == 0 && start();
}

bool start() {
    // A repeated call changes nothing.
    if (on) return true;
    // The chain stops at the first function the driver lacks, and on stays false.
    on = wrap(epoxy_glDrawArrays, realDrawArrays, &drawArrays, "glDrawArrays") &&
         wrap(epoxy_glDrawArraysInstanced, realDrawArraysInstanced, &drawArraysInstanced,
              "glDrawArraysInstanced") &&
         wrap(epoxy_glDrawElements, realDrawElements, &drawElements, "glDrawElements") &&
         wrap(epoxy_glDrawElementsInstanced, realDrawElementsInstanced, &drawElementsInstanced,
              "glDrawElementsInstanced") &&
         wrap(epoxy_glBlitFramebuffer, realBlit, &blit, "glBlitFramebuffer") &&
         wrap(epoxy_glClear, realClear, &clear, "glClear") &&
         wrap(epoxy_glGenerateMipmap, realMipmap, &mipmap, "glGenerateMipmap");
    return on;
}

bool enabled() {
    return on;
}

std::vector<std::string> takeFirstDraws() {
    return std::exchange(fresh, {});
}

size_t combinationsSeen() {
    // Taking the queued lines does not lower this count, since seen is never emptied.
    return seen.size();
}

}  // namespace lap::gl::drawTrace
