#pragma once
// A linked GLSL program with its uniform locations looked up once.
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace lap::gl {

class Program {
public:
    Program() = default;
    ~Program() { release(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; `defines` lines go after the version line. False with the
    // driver's message in `error`.
    bool build(std::string_view vertex, std::string_view fragment, std::string_view defines,
               std::string* error) {
        start(vertex, fragment, defines);
        return finish(error);
    }
    // The same in two halves: start() hands the work to the driver, finish() waits for it.
    // Starting several programs before finishing any lets the driver build them side by side.
    void start(std::string_view vertex, std::string_view fragment, std::string_view defines);
    bool finish(std::string* error);
    void release();
    GLuint id() const { return id_; }
    bool valid() const { return id_ != 0; }
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name);
    void bindBlock(const char* name, GLuint binding);
    void bindSampler(const char* name, int unit);

    // Lets the driver compile on its own threads where it can (before the first start()).
    static void allowParallelCompile();

private:
    GLuint id_ = 0, pending_ = 0, vs_ = 0, fs_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

// The version line every shader starts with (kept within what GLSL ES 3.00 also offers).
inline constexpr std::string_view kGlslVersion = "#version 330 core\n";

}  // namespace lap::gl
