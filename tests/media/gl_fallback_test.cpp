// A GL context without what the engine's own GL renderer needs: the game opens on SDL's renderer
// instead, draws the same picture, and the log says in one line what was missing. The context is made
// to lack something by the function lookup the renderer is given: a function hidden, a shader source
// swapped for one the driver refuses, a texture size reported too small.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/layer.h"
#include "engine/core/sprite.h"
#include "engine/sdl/backends.h"
#include "engine/sdl/gl_renderer.h"
#include "tests/media/media_support.h"

using namespace media_test;

namespace {

enum class Lack { function, compile, link, texture_size };

struct Case {
    const char* name;
    Lack lack;
    const char* hidden;  ///< Lack::function: the function the lookup does not find
    const char* logged;  ///< what the log line must name
};

const Case kCases[] = {
    {"BlendFunction", Lack::function, "glBlendFuncSeparate", "lacks glBlendFuncSeparate"},
    {"FramebufferFunction", Lack::function, "glGenFramebuffers", "lacks glGenFramebuffers"},
    {"ShaderThatDoesNotCompile", Lack::compile, nullptr, "its shader does not compile: "},
    {"ShaderThatDoesNotLink", Lack::link, nullptr, "its shader does not link: "},
    {"TexturesSmallerThanTheFrame", Lack::texture_size, nullptr, "GL_MAX_TEXTURE_SIZE 512"},
};

const Case* current = nullptr;
GLenum last_shader_kind = 0;

// The context's own functions, some wrapped as the case asks.
GLuint APIENTRY create_shader(GLenum kind) {
    last_shader_kind = kind;
    return reinterpret_cast<GLuint(APIENTRY*)(GLenum)>(SDL_GL_GetProcAddress("glCreateShader"))(kind);
}

void APIENTRY shader_source(GLuint shader, GLsizei count, const GLchar* const* sources,
                            const GLint* lengths) {
    // Not GLSL at all, or a fragment shader that reads a varying no vertex shader writes.
    const char* const broken = current->lack == Lack::compile ? "void main() { gl_FragColor = ; }"
                                                              : "varying mediump vec4 v_nowhere;\n"
                                                                "void main() { gl_FragColor = v_nowhere; }";
    const auto real = reinterpret_cast<void(APIENTRY*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>(
        SDL_GL_GetProcAddress("glShaderSource"));
    if (last_shader_kind == GL_FRAGMENT_SHADER) {
        real(shader, 1, &broken, nullptr);
        return;
    }
    real(shader, count, sources, lengths);
}

void APIENTRY get_integer(GLenum what, GLint* out) {
    reinterpret_cast<void(APIENTRY*)(GLenum, GLint*)>(SDL_GL_GetProcAddress("glGetIntegerv"))(what, out);
    if (what == GL_MAX_TEXTURE_SIZE) *out = 512;
}

void* lookup(const char* name) {
    const std::string n = name;
    switch (current->lack) {
        case Lack::function:
            if (n == current->hidden) return nullptr;
            break;
        case Lack::compile:
        case Lack::link:
            if (n == "glCreateShader") return reinterpret_cast<void*>(&create_shader);
            if (n == "glShaderSource") return reinterpret_cast<void*>(&shader_source);
            break;
        case Lack::texture_size:
            if (n == "glGetIntegerv") return reinterpret_cast<void*>(&get_integer);
            break;
    }
    return SDL_GL_GetProcAddress(name);
}

/// A frame with what the renderers could draw differently: a background, images with soft alpha,
/// rotated and scaled, one faded, one tinted, and an untextured rectangle.
eng::Image draw_frame(const std::string& shot) {
    eng::Director& d = eng::Director::instance();
    d.reset();
    d.set_renderer(eng::platform_renderer());
    eng::Image img = solid_image(40, 30, {240, 120, 30, 255});
    for (size_t p = 0; p < img.rgba.size(); p += 4) img.rgba[p + 3] = uint8_t(90 + (p / 4) % 166);
    eng::Ptr<eng::Texture> texture(new eng::Texture(std::move(img), "soft"));
    texture->release();
    eng::Scene* scene = eng::make<eng::Scene>();
    scene->add_child(eng::make<eng::LayerColor>(eng::Color4B{20, 40, 80, 255}, eng::Size{768, 1024}));
    auto* bar = eng::make<eng::LayerColor>(eng::Color4B{200, 200, 60, 160}, eng::Size{300, 80});
    bar->set_position(200, 600);
    scene->add_child(bar);
    for (int i = 0; i < 12; ++i) {
        auto* s = eng::make<eng::Sprite>(texture.get());
        s->set_position(float(60 + 55 * i), float(150 + 60 * i));
        s->set_rotation(float(i * 29));
        s->set_scale(1.5f + float(i % 3), 2.0f);
        if (i % 4 == 1) s->set_opacity(120);
        if (i % 4 == 2) s->set_color({90, 255, 160});
        scene->add_child(s);
    }
    d.run_with_scene(scene);
    d.frame(1.0f / 60);
    eng::Image out;
    EXPECT_TRUE(eng::platform_screenshot(shot));
    EXPECT_TRUE(eng::decode_png_file(shot, out));
    d.reset();
    return out;
}

/// Pixels differing by more than the golden images' tolerance in any channel.
size_t differing(const eng::Image& a, const eng::Image& b) {
    size_t bad = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        bad += worst > 24;
    }
    return bad;
}

class GlFallback : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        eng::set_log_to_stderr(false);
        eng::Files::instance().set_writable_dir(dir.path());
    }
    void TearDown() override {
        eng::GlRenderer::set_function_lookup(nullptr);
        eng::Director::instance().reset();
        eng::platform_close();
    }
    /// The platform closed and opened again headless, the renderer's GL functions found by `lookup`:
    /// the lines logged while it opened.
    std::vector<std::string> reopen_with(eng::GlRenderer::FunctionLookup lookup) {
        eng::Director::instance().reset();
        eng::platform_close();
        eng::GlRenderer::set_function_lookup(lookup);
        std::vector<std::string> logs;
        {
            TraceCapture trace;
            EXPECT_TRUE(headless_platform());
            logs = trace.logs();
        }
        eng::GlRenderer::set_function_lookup(nullptr);
        return logs;
    }
    headless::TempDir dir;
};

TEST_P(GlFallback, OpensOnSdlsRendererDrawsTheSameAndLogsOneLineNamingIt) {
    ASSERT_TRUE(headless_platform());
    if (!eng::platform_gl_renderer()) GTEST_SKIP() << "this machine's GL context does not take our renderer";
    const eng::Image ours = draw_frame(dir.file("ours.png"));
    current = &GetParam();
    const std::vector<std::string> logs = reopen_with(&lookup);
    EXPECT_EQ(eng::platform_gl_renderer(), nullptr);
    const std::string name = eng::platform_renderer_name();
    EXPECT_TRUE(name == "opengl" || name == "opengles2") << "fell back to " << name;
    ASSERT_EQ(logs.size(), 1u) << "one line, the first: " << (logs.empty() ? "" : logs[0]);
    EXPECT_NE(logs[0].find("the GL renderer is not used"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find(GetParam().logged), std::string::npos) << logs[0];
    EXPECT_EQ(logs[0].find('\n'), std::string::npos) << logs[0];

    const eng::Image sdl = draw_frame(dir.file("sdl.png"));
    ASSERT_EQ(sdl.width, ours.width);
    ASSERT_EQ(sdl.height, ours.height);
    // Within the golden images' tolerance: at most 1 % of the pixels, the rasterisers' edges.
    EXPECT_LE(differing(ours, sdl), ours.rgba.size() / 4 / 100);
}

// A driver that names straight interpolation but refuses the shaders that ask for it ("#version 300
// es" or "#version 130" first): the renderer stays, on the plain GLSL 1.00 sources, silently, and its
// picture is the one the straight interpolation draws (every vertex at w 1: the same values).
void APIENTRY shader_source_refusing_versions(GLuint shader, GLsizei count, const GLchar* const* sources,
                                              const GLint* lengths) {
    const auto real = reinterpret_cast<void(APIENTRY*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>(
        SDL_GL_GetProcAddress("glShaderSource"));
    const char* const refused = "#version 300 es\nvoid main() { refused }";
    if (count > 0 && std::strncmp(sources[0], "#version", 8) == 0)
        real(shader, 1, &refused, nullptr);
    else
        real(shader, count, sources, lengths);
}

void* lookup_refusing_versions(const char* name) {
    if (std::string(name) == "glShaderSource")
        return reinterpret_cast<void*>(&shader_source_refusing_versions);
    return SDL_GL_GetProcAddress(name);
}

TEST_F(GlFallback, ShadersRefusedWithStraightInterpolationFallBackToThePlainOnes) {
    ASSERT_TRUE(headless_platform());
    eng::GlRenderer* gl = eng::platform_gl_renderer();
    if (!gl || !gl->linear_varyings())
        GTEST_SKIP() << "this machine's GL context has no straight interpolation";
    const eng::Image straight = draw_frame(dir.file("straight.png"));
    const std::vector<std::string> logs = reopen_with(&lookup_refusing_versions);
    gl = eng::platform_gl_renderer();
    ASSERT_NE(gl, nullptr) << "fell back to " << eng::platform_renderer_name();
    EXPECT_FALSE(gl->linear_varyings());
    EXPECT_TRUE(logs.empty()) << logs[0];
    const eng::Image plain = draw_frame(dir.file("plain.png"));
    ASSERT_EQ(plain.width, straight.width);
    ASSERT_EQ(plain.height, straight.height);
    size_t off_by_more_than_one = 0;
    for (size_t i = 0; i < plain.rgba.size(); ++i)
        off_by_more_than_one += std::abs(int(plain.rgba[i]) - int(straight.rgba[i])) > 1;
    EXPECT_EQ(off_by_more_than_one, 0u);
}

INSTANTIATE_TEST_SUITE_P(Lacking, GlFallback, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
