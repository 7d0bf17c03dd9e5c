/*
 * Builds a GL program in two steps and looks after its names. start() compiles and links without
 * asking for results, leaving the program in pending_; finish() asks, which waits for the driver,
 * and moves it to id_ on success. The uniform and binding calls work on id_, so they come after
 * finish(). release() returns the object to empty, and start() calls it first.
 */
#include "platform/render/gl/GlProgram.h"

#include <utility>
#include <vector>

namespace lap::gl {

namespace {

GLuint compile(GLenum type, std::string_view defines, std::string_view body) {
    std::string src;
    src.reserve(body.size() + defines.size() + 64);
    src += kGlslVersion;
    src += defines;
    // Restarts the line count, so the driver's messages number lines from the body and not from
    // the defines above it.
    src += "\n#line 1\n";
    src += body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    // The status is not read here, as that would make the driver finish this shader before the
    // next one is handed over.
    glCompileShader(s);
    return s;
}

std::string shaderLog(GLuint s) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // With no log the length is 0; one zeroed byte still gives a valid empty string.
    std::vector<char> log(size_t(len > 1 ? len : 1));
    glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
    return log.data();
}

}  // namespace

void Program::allowParallelCompile() {
    // The highest value leaves the number of threads to the driver.
    if (epoxy_has_gl_extension("GL_KHR_parallel_shader_compile"))
        glMaxShaderCompilerThreadsKHR(0xFFFFFFFFu);
}

void Program::start(std::string_view vertex, std::string_view fragment, std::string_view defines) {
    release();
    vs_ = compile(GL_VERTEX_SHADER, defines, vertex);
    fs_ = compile(GL_FRAGMENT_SHADER, defines, fragment);
    GLuint p = glCreateProgram();
    glAttachShader(p, vs_);
    glAttachShader(p, fs_);
    // Attribute slots are fixed so every vertex layout works with every program.
    glBindAttribLocation(p, 0, "aPosition");
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aUv");
    glBindAttribLocation(p, 3, "aColor");
    glBindAttribLocation(p, 4, "aModel0");
    glBindAttribLocation(p, 5, "aModel1");
    glBindAttribLocation(p, 6, "aModel2");
    glBindAttribLocation(p, 7, "aModel3");
    glBindAttribLocation(p, 8, "aTint");
    glLinkProgram(p);
    pending_ = p;
}

bool Program::finish(std::string* error) {
    // With nothing pending, the answer is whether an earlier build succeeded.
    if (!pending_) return id_ != 0;
    GLuint p = std::exchange(pending_, 0);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A shader that fails to compile also fails the link, so the shaders are asked first and
        // the linker's log is used only if both compiled.
        std::string why;
        GLint compiled = 0;
        glGetShaderiv(vs_, GL_COMPILE_STATUS, &compiled);
        if (!compiled) why = "vertex shader: " + shaderLog(vs_);
        glGetShaderiv(fs_, GL_COMPILE_STATUS, &compiled);
        if (why.empty() && !compiled) why = "fragment shader: " + shaderLog(fs_);
        if (why.empty()) {
            GLint len = 0;
            glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
            std::vector<char> log(size_t(len > 1 ? len : 1));
            glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
            why = std::string("link: ") + log.data();
        }
        if (error) *error = why;
        glDeleteProgram(p);
    } else {
        // A shader still attached outlives its deletion, and the driver keeps its compiled
        // form with it (about half a megabyte each on software GL): the linked program
        // needs neither.
        glDetachShader(p, vs_);
        glDetachShader(p, fs_);
        id_ = p;
    }
    glDeleteShader(vs_);
    glDeleteShader(fs_);
    vs_ = fs_ = 0;
    return ok != 0;
}

// Deleted names become 0, so a second call deletes nothing. Cached locations belong to the old
// program and go with it.
void Program::release() {
    if (id_) glDeleteProgram(id_);
    if (pending_) glDeleteProgram(pending_);
    if (vs_) glDeleteShader(vs_);
    if (fs_) glDeleteShader(fs_);
    id_ = pending_ = vs_ = fs_ = 0;
    uniforms_.clear();
}

GLint Program::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    // A missing uniform is cached as -1 too, which glUniform calls ignore.
    uniforms_.emplace(name, loc);
    return loc;
}

void Program::bindBlock(const char* name, GLuint binding) {
    GLuint idx = glGetUniformBlockIndex(id_, name);
    // A block the program does not use has no index and is skipped.
    if (idx != GL_INVALID_INDEX) glUniformBlockBinding(id_, idx, binding);
}

void Program::bindSampler(const char* name, int unit) {
    GLint loc = glGetUniformLocation(id_, name);
    if (loc >= 0) {
        // glUniform1i writes to the current program, so this one is made current and stays so.
        glUseProgram(id_);
        glUniform1i(loc, unit);
    }
}

}  // namespace lap::gl
