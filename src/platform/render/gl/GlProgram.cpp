#include "platform/render/gl/GlProgram.h"

#include <vector>

namespace lap::gl {

namespace {

GLuint compile(GLenum type, std::string_view defines, std::string_view body, std::string* error) {
    std::string src;
    src.reserve(body.size() + defines.size() + 64);
    src += kGlslVersion;
    src += defines;
    src += "\n#line 1\n";
    src += body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool Program::build(std::string_view vertex, std::string_view fragment, std::string_view defines, std::string* error) {
    release();
    GLuint vs = compile(GL_VERTEX_SHADER, defines, vertex, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, defines, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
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
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return false;
    }
    id_ = p;
    return true;
}

void Program::release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    uniforms_.clear();
}

GLint Program::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    uniforms_.emplace(name, loc);
    return loc;
}

void Program::bindBlock(const char* name, GLuint binding) {
    GLuint idx = glGetUniformBlockIndex(id_, name);
    if (idx != GL_INVALID_INDEX) glUniformBlockBinding(id_, idx, binding);
}

void Program::bindSampler(const char* name, int unit) {
    GLint loc = glGetUniformLocation(id_, name);
    if (loc >= 0) {
        glUseProgram(id_);
        glUniform1i(loc, unit);
    }
}

}  // namespace lap::gl
