// The GL ES 2 / WebGL renderer (see gl_renderer.h). World points go to the GPU as they are: the vertex
// shader applies the surface's world-to-pixel mapping, so a batch is copied once, into the streamed
// buffer. Surfaces keep GL's rows, bottom first: pictures are read as they lie, the frame is turned
// top first when it is read.
#include "engine/sdl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <GLES2/gl2.h>
#include <emscripten.h>
#ifndef APIENTRY
#define APIENTRY
#endif
#else
#include <SDL2/SDL_opengl.h>
#endif

#include "engine/core/log.h"
#include "engine/core/render_target.h"

namespace eng {

// The GL functions used, looked up in the context once (the browser build links them in).
#define VANTARIS_GL_FUNCTIONS(X)                                                                           \
    X(const GLubyte*, glGetString, (GLenum))                                                               \
    X(GLenum, glGetError, ())                                                                              \
    X(void, glGetIntegerv, (GLenum, GLint*))                                                               \
    X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))                                                  \
    X(void, glScissor, (GLint, GLint, GLsizei, GLsizei))                                                   \
    X(void, glClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                            \
    X(void, glClear, (GLbitfield))                                                                         \
    X(void, glEnable, (GLenum))                                                                            \
    X(void, glDisable, (GLenum))                                                                           \
    X(void, glBlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                                         \
    X(GLuint, glCreateShader, (GLenum))                                                                    \
    X(void, glShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                         \
    X(void, glCompileShader, (GLuint))                                                                     \
    X(void, glGetShaderiv, (GLuint, GLenum, GLint*))                                                       \
    X(void, glGetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                      \
    X(void, glDeleteShader, (GLuint))                                                                      \
    X(GLuint, glCreateProgram, ())                                                                         \
    X(void, glAttachShader, (GLuint, GLuint))                                                              \
    X(void, glBindAttribLocation, (GLuint, GLuint, const GLchar*))                                         \
    X(void, glLinkProgram, (GLuint))                                                                       \
    X(void, glGetProgramiv, (GLuint, GLenum, GLint*))                                                      \
    X(void, glGetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                     \
    X(void, glUseProgram, (GLuint))                                                                        \
    X(void, glDeleteProgram, (GLuint))                                                                     \
    X(GLint, glGetUniformLocation, (GLuint, const GLchar*))                                                \
    X(void, glUniform1i, (GLint, GLint))                                                                   \
    X(void, glUniform3f, (GLint, GLfloat, GLfloat, GLfloat))                                               \
    X(void, glGenBuffers, (GLsizei, GLuint*))                                                              \
    X(void, glBindBuffer, (GLenum, GLuint))                                                                \
    X(void, glBufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                       \
    X(void, glBufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                                  \
    X(void, glDeleteBuffers, (GLsizei, const GLuint*))                                                     \
    X(void, glEnableVertexAttribArray, (GLuint))                                                           \
    X(void, glVertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))               \
    X(void, glGenTextures, (GLsizei, GLuint*))                                                             \
    X(void, glBindTexture, (GLenum, GLuint))                                                               \
    X(void, glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))    \
    X(void, glTexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)) \
    X(void, glTexParameteri, (GLenum, GLenum, GLint))                                                      \
    X(void, glActiveTexture, (GLenum))                                                                     \
    X(void, glDeleteTextures, (GLsizei, const GLuint*))                                                    \
    X(void, glPixelStorei, (GLenum, GLint))                                                                \
    X(void, glGenFramebuffers, (GLsizei, GLuint*))                                                         \
    X(void, glBindFramebuffer, (GLenum, GLuint))                                                           \
    X(void, glFramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                               \
    X(GLenum, glCheckFramebufferStatus, (GLenum))                                                          \
    X(void, glDeleteFramebuffers, (GLsizei, const GLuint*))                                                \
    X(void, glDrawElements, (GLenum, GLsizei, GLenum, const void*))                                        \
    X(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                         \
    X(void, glFinish, ())                                                                                  \
    X(void, glFlush, ())

struct GlCalls {
#define VANTARIS_GL_POINTER(ret, name, args) ret(APIENTRY* name) args = nullptr;
    VANTARIS_GL_FUNCTIONS(VANTARIS_GL_POINTER)
#undef VANTARIS_GL_POINTER
};

namespace {

/// The blend state of a batch: the Blend modes, and an opaque image at full opacity (no blending).
constexpr int kOpaque = 3;
constexpr size_t kQuadBytes = 4 * sizeof(Vertex);
/// The streamed vertex buffer: the largest batch four times over, so that a busy frame's batches all
/// fit one after another before its storage is renewed.
constexpr size_t kStreamBytes = 4 * kMaxBatchQuads * kQuadBytes;
/// A frame whose damage covers more of it than this is drawn whole: clipped drawing costs each quad its
/// traversal again for every rectangle, which only pays while the rectangles leave much out.
constexpr double kPartialAtMost = 0.75;
/// A window's frame is redrawn inside its damage into the kept frame and copied to the window only
/// when that shades at most this share of the pixels a whole redraw shades: the copy, and the kept
/// frame finished before it is read, cost a little more than their pixels.
constexpr double kWindowKeptAtMost = 0.8;
/// Frames begun between drawing a picture and reading it back plainly (the browser).
constexpr int kReadAfterFrames = 2;
/// A picture read behind a fence: frames begun before its pixels are copied out even if the fence
/// has not passed.
constexpr int kFencedReadAtMost = 300;
/// Frames begun after the GPU passed a fenced read while it was still drawing a later frame, at most,
/// before the pixels are copied out all the same.
constexpr int kBusyFramesAtMost = 120;
/// Rows of a fenced read copied out in one frame (a quarter of the photo's picture).
constexpr int kCopiedRowsAFrame = 256;
constexpr GLuint kPosition = 0, kUv = 1, kColour = 2;
/// The blue-first pixel order (desktop GL's GL_BGRA; GL ES 2 takes it with EXT_texture_format_BGRA8888).
constexpr GLenum kBlueFirst = 0x80E1;

// One pair of shaders, built twice: with TINTED defined each vertex's colour multiplies the texel (the
// program for every batch), without it the texel is drawn as it is (batches at full colour, which a
// software driver copies and blends through its fast paths).
const char* const kTinted = "#define TINTED 1\n";

// Where the context's shading language has it (GLSL ES 3.00 with NV_shader_noperspective_interpolation,
// desktop GLSL 1.30), the varyings are interpolated straight across the screen. Every vertex is drawn
// at w 1, so that gives the values the perspective divide gives, and a software driver no longer
// divides and multiplies for each pixel. GL ES 2 and WebGL 1 take the sources as they are (GLSL 1.00).
const char* const kVertexShader = R"(
#ifdef GL_ES
precision highp float;
#endif
#ifdef LINEAR_VARYINGS
#define ATTRIBUTE in
#define VARYING noperspective out
#else
#define ATTRIBUTE attribute
#define VARYING varying
#endif
ATTRIBUTE vec2 a_position;
ATTRIBUTE vec2 a_uv;
uniform vec3 u_x;
uniform vec3 u_y;
VARYING vec2 v_uv;
#ifdef TINTED
ATTRIBUTE vec4 a_colour;
VARYING vec4 v_colour;
#endif
void main() {
    vec3 p = vec3(a_position, 1.0);
    gl_Position = vec4(dot(u_x, p), dot(u_y, p), 0.0, 1.0);
    v_uv = a_uv;
#ifdef TINTED
    v_colour = a_colour;
#endif
}
)";

const char* const kFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
precision highp sampler2D;
#else
precision mediump float;
#endif
#endif
#ifdef LINEAR_VARYINGS
#define VARYING noperspective in
#define TEXTURE texture
out vec4 o_colour;
#else
#define VARYING varying
#define TEXTURE texture2D
#define o_colour gl_FragColor
#endif
uniform sampler2D u_texture;
VARYING vec2 v_uv;
#ifdef TINTED
VARYING vec4 v_colour;
#endif
void main() {
#ifdef TINTED
    o_colour = TEXTURE(u_texture, v_uv) * v_colour;
#else
    o_colour = TEXTURE(u_texture, v_uv);
#endif
}
)";

/// A driver's message (often several lines) as one log line.
std::string one_line(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p != '\n' && *p != '\r') {
            out += *p;
        } else if (!out.empty() && out.back() != ' ') {
            out += "; ";
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
    return out.empty() ? "no message from the driver" : out;
}

/// A program's two shaders, each after `version` (the shading language's version line and what it
/// brings, or "") and `defines`, set compiling: the driver works on them while the caller goes on.
void compile_program(const GlCalls& gl, const char* version, const char* defines, GLuint (&shaders)[2]) {
    auto compile = [&gl, version, defines](GLenum kind, const char* source) -> GLuint {
        const GLuint s = gl.glCreateShader(kind);
        const char* const parts[] = {version, defines, source};
        gl.glShaderSource(s, 3, parts, nullptr);
        gl.glCompileShader(s);
        return s;
    };
    shaders[0] = compile(GL_VERTEX_SHADER, kVertexShader);
    shaders[1] = compile(GL_FRAGMENT_SHADER, kFragmentShader);
}

/// The program of the two shaders set linking (attributes at kPosition, kUv and kColour).
GLuint link_program(const GlCalls& gl, const GLuint (&shaders)[2]) {
    const GLuint program = gl.glCreateProgram();
    for (GLuint s : shaders) gl.glAttachShader(program, s);
    gl.glBindAttribLocation(program, kPosition, "a_position");
    gl.glBindAttribLocation(program, kUv, "a_uv");
    gl.glBindAttribLocation(program, kColour, "a_colour");
    gl.glLinkProgram(program);
    return program;
}

/// The linked program, or 0 with what failed in `error` when its shaders do not compile or link; the
/// shaders go. Only the link's result is waited for: each question about a shader waits for the driver
/// (in a browser, for its GPU side), and a shader that does not compile leaves the program unlinked,
/// asked about only then.
GLuint linked_program(const GlCalls& gl, GLuint program, GLuint (&shaders)[2], std::string& error) {
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[512] = {};
        error.clear();
        for (GLuint s : shaders) {
            GLint ok = 0;
            gl.glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
            if (ok || !error.empty()) continue;
            gl.glGetShaderInfoLog(s, sizeof log, nullptr, log);
            error = "does not compile: " + one_line(log);
        }
        if (error.empty()) {
            gl.glGetProgramInfoLog(program, sizeof log, nullptr, log);
            error = "does not link: " + one_line(log);
        }
        gl.glDeleteProgram(program);
        program = 0;
    }
    for (GLuint& s : shaders) gl.glDeleteShader(std::exchange(s, 0));
    return program;
}

/// Compiles and links the program of the two shaders, each after `version` and `defines`, at once.
GLuint build_program(const GlCalls& gl, const char* version, const char* defines, std::string& error) {
    GLuint shaders[2] = {};
    compile_program(gl, version, defines, shaders);
    return linked_program(gl, link_program(gl, shaders), shaders, error);
}

/// `bytes` bytes of red-first pixels copied blue first.
void blue_first_copy(const uint8_t* from, uint8_t* to, size_t bytes) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        to[i] = from[i + 2];
        to[i + 1] = from[i + 1];
        to[i + 2] = from[i];
        to[i + 3] = from[i + 3];
    }
}

/// Whether every vertex of `quads` quads is drawn at full colour (white, opaque).
bool full_colour(const Vertex* vertices, int quads) {
    for (int i = 0; i < quads * 4; ++i)
        if ((vertices[i].r & vertices[i].g & vertices[i].b & vertices[i].a) != 255) return false;
    return true;
}

GlRenderer::FunctionLookup function_lookup = nullptr;  ///< nullptr: the context's own (SDL's)

/// Looks every function up; the names not found go into `missing`.
void look_up(GlCalls& gl, std::string& missing) {
#if defined(__EMSCRIPTEN__)
#define VANTARIS_GL_FIND(ret, name, args) gl.name = &::name;
    (void)missing;
#else
    const GlRenderer::FunctionLookup find = function_lookup ? function_lookup : SDL_GL_GetProcAddress;
#define VANTARIS_GL_FIND(ret, name, args)                       \
    gl.name = reinterpret_cast<decltype(gl.name)>(find(#name)); \
    if (!gl.name) missing += (missing.empty() ? "" : ", ") + std::string(#name);
#endif
    VANTARIS_GL_FUNCTIONS(VANTARIS_GL_FIND)
#undef VANTARIS_GL_FIND
}

/// Whether the space-separated `list` names `name`.
bool names(const char* list, const char* name) {
    const size_t n = std::strlen(name);
    for (const char* p = list; p && (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

/// The first "major.minor" of a GL version string ("4.6 (Core Profile) Mesa ...", "OpenGL ES 3.2 Mesa
/// ...", a shading language's "1.30"), as a pair that compares in order; {0, 0} where there is none.
std::pair<int, int> version_in(const char* text) {
    if (!text) return {0, 0};
    while (*text && (*text < '0' || *text > '9')) ++text;
    const char* dot = std::strchr(text, '.');
    return {std::atoi(text), dot ? std::atoi(dot + 1) : 0};
}

/// What the context lacks beyond its functions, in words for the log; empty when it has everything.
/// Desktop GL before 3.0 has framebuffer objects only through an extension; every context needs
/// textures as large as the frame (its surface and the window's kept frame are that size).
std::string lacking(const GlCalls& gl, bool es, int frame_width, int frame_height) {
    if (!es) {
        const auto* version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
        const auto* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        const bool gl3 = version_in(version).first >= 3;
        if (!gl3 && !names(extensions, "GL_ARB_framebuffer_object") &&
            !names(extensions, "GL_EXT_framebuffer_object"))
            return "GL_ARB_framebuffer_object";
    }
    GLint largest = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const int needed = std::max(frame_width, frame_height);
    if (largest < needed)
        return "textures of " + std::to_string(needed) + " px (GL_MAX_TEXTURE_SIZE " +
               std::to_string(largest) + ")";
    return {};
}

/// The version line of the shaders with straight interpolation (GLSL ES 3.00 or desktop GLSL 1.30)
/// where the context takes one, else "".
const char* linear_varyings_version(const GlCalls& gl, bool es) {
#if defined(__EMSCRIPTEN__)
    (void)gl;
    (void)es;
    return "";
#else
    static const char* const kLinearVaryingsEs =
        "#version 300 es\n"
        "#extension GL_NV_shader_noperspective_interpolation : require\n"
        "#define LINEAR_VARYINGS 1\n";
    static const char* const kLinearVaryingsGl = "#version 130\n#define LINEAR_VARYINGS 1\n";
    constexpr GLenum kShadingLanguageVersion = 0x8B8C;
    const auto* text =
        reinterpret_cast<const char*>(gl.glGetString(es ? GL_VERSION : kShadingLanguageVersion));
    if (!text) return "";
    if (es) {
        // "OpenGL ES 3.2 ...": GLSL ES 3.00 comes with every GL ES 3 context.
        const char* at = std::strstr(text, "OpenGL ES ");
        const auto* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        return at && version_in(at).first >= 3 &&
                       names(extensions, "GL_NV_shader_noperspective_interpolation")
                   ? kLinearVaryingsEs
                   : "";
    }
    // "1.30", "4.60 ...": noperspective from 1.30 on.
    return version_in(text) >= std::pair(1, 30) ? kLinearVaryingsGl : "";
#endif
}

/// Whether the frame's `view` leaves bars in a window of w x h pixels.
bool has_bars(const SDL_Rect& view, int w, int h) {
    return view.x != 0 || view.y != 0 || view.w != w || view.h != h;
}

bool drop(std::vector<Texture*>& list, Texture* t) {
    auto it = std::find(list.begin(), list.end(), t);
    if (it == list.end()) return false;
    *it = list.back();
    list.pop_back();
    return true;
}

/// Makes a GL context on `window`: GL ES 2 first, then whatever desktop GL the driver gives.
SDL_GLContext make_context(SDL_Window* window, bool& es) {
    GlRenderer::ask_for_colour_only();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    es = true;
    SDL_GLContext context = SDL_GL_CreateContext(window);
#if !defined(__EMSCRIPTEN__)
    if (!context) {
        SDL_GL_ResetAttributes();
        GlRenderer::ask_for_colour_only();
        es = false;
        context = SDL_GL_CreateContext(window);
    }
#endif
    SDL_GL_ResetAttributes();
    GlRenderer::ask_for_colour_only();  // for SDL's renderer, should it take the window over
    return context;
}

}  // namespace

// A window on X whose context is GLX's, with GLX_MESA_copy_sub_buffer (Mesa's software driver has it,
// as under Xvfb): a rectangle of the back buffer is copied to the window, and the back buffer, never
// swapped, keeps its picture. The driver keeps that buffer as plain memory and puts it to the window
// when shown, so a frame that changed little is drawn inside its damage and only that is put there.
// (GLX's functions are the GL library's own; a context made through EGL leaves GLX none current.)
struct GlRenderer::PartShow {
    void* library = nullptr;
    void* (*current_display)() = nullptr;
    unsigned long (*current_drawable)() = nullptr;
    void (*copy)(void* display, unsigned long drawable, int x, int y, int w, int h) = nullptr;
    void (*query)(void* display, unsigned long drawable, int attribute, unsigned* value) = nullptr;
    ~PartShow() {
        if (library) SDL_UnloadObject(library);
    }

    static std::unique_ptr<PartShow> find() {
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
        return nullptr;
#else
        const char* video = SDL_GetCurrentVideoDriver();
        if (!video || std::strcmp(video, "x11") != 0) return nullptr;
        auto p = std::make_unique<PartShow>();
        p->library = SDL_LoadObject("libGL.so.1");
        if (!p->library) return nullptr;
        const auto find = [&p](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)> >(SDL_LoadFunction(p->library, name));
            return f != nullptr;
        };
        void* (*current_context)() = nullptr;
        int (*query_context)(void*, void*, int, int*) = nullptr;
        const char* (*extensions)(void*, int) = nullptr;
        void* (*proc)(const unsigned char*) = nullptr;
        if (!find(current_context, "glXGetCurrentContext") ||
            !find(p->current_display, "glXGetCurrentDisplay") ||
            !find(p->current_drawable, "glXGetCurrentDrawable") || !find(query_context, "glXQueryContext") ||
            !find(extensions, "glXQueryExtensionsString") || !find(proc, "glXGetProcAddressARB") ||
            !find(p->query, "glXQueryDrawable"))
            return nullptr;
        void* context = current_context();
        void* display = p->current_display();
        constexpr int kGlxScreen = 0x800C;
        int screen = 0;
        if (!context || !display || query_context(display, context, kGlxScreen, &screen) != 0 ||
            !names(extensions(display, screen), "GLX_MESA_copy_sub_buffer"))
            return nullptr;
        p->copy = reinterpret_cast<decltype(p->copy)>(
            proc(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
        if (!p->copy) return nullptr;
        return p;
#endif
    }
};

// A picture read back without waiting for the GPU: its pixels are read into a buffer of the GPU's
// right after it is drawn, a fence goes in behind that read, and the pixels are copied out once the
// fence has passed. A browser's copy out still waits for all the drawing asked before it (Chromium's
// does), so a fence also goes in behind each frame drawn meanwhile, and the rows are copied a band at
// a time in frames that find the GPU done with the frame before. (GL ES 3 or desktop GL 3.2, WebGL 2
// in the browser; a context without them reads plainly, a few frames later.)
#if defined(__EMSCRIPTEN__)
// clang-format off
EM_JS(int, web_fenced_reads, (), {
    const gl = GL.currentContext && GL.currentContext.GLctx;
    return gl && typeof WebGL2RenderingContext !== "undefined" && gl instanceof WebGL2RenderingContext ? 1 : 0;
});
EM_JS(int, web_fenced_read_start, (unsigned framebuffer, int width, int height), {
    const gl = GL.currentContext.GLctx;
    if (gl.isContextLost()) return 0;
    const bytes = width * height * 4, buffer = gl.createBuffer();
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, buffer);
    gl.bufferData(gl.PIXEL_PACK_BUFFER, bytes, gl.STREAM_READ);
    gl.bindFramebuffer(gl.FRAMEBUFFER, GL.framebuffers[framebuffer]);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, 0);
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
    const sync = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.flush();  // the fence on its way now, not at the end of the frame
    Module["vantarisFencedRead"] = { buffer, sync, bytes };
    return sync ? 1 : 0;
});
EM_JS(void, web_fenced_read_frame_drawn, (), {
    const gl = GL.currentContext.GLctx, r = Module["vantarisFencedRead"];
    if (!r || gl.isContextLost()) return;
    if (r.frame) gl.deleteSync(r.frame);
    r.frame = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
});
EM_JS(int, web_fenced_read_state, (), {
    const gl = GL.currentContext.GLctx, r = Module["vantarisFencedRead"];
    const passed = (sync) => sync && gl.getSyncParameter(sync, gl.SYNC_STATUS) === gl.SIGNALED;
    return !r || !passed(r.sync) ? 0 : r.frame && !passed(r.frame) ? 1 : 2;
});
EM_JS(int, web_fenced_read_copy, (uint8_t* pixels, size_t from, size_t bytes), {
    const gl = GL.currentContext.GLctx, r = Module["vantarisFencedRead"];
    if (!r || gl.isContextLost()) return 0;
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, r.buffer);
    gl.getBufferSubData(gl.PIXEL_PACK_BUFFER, from, HEAPU8, pixels + from, bytes);
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
    return 1;
});
EM_JS(void, web_fenced_read_end, (), {
    const gl = GL.currentContext.GLctx, r = Module["vantarisFencedRead"];
    delete Module["vantarisFencedRead"];
    if (!r || gl.isContextLost()) return;
    gl.deleteBuffer(r.buffer);
    if (r.sync) gl.deleteSync(r.sync);
    if (r.frame) gl.deleteSync(r.frame);
});
// clang-format on
#endif

struct GlRenderer::FencedReads {
#if !defined(__EMSCRIPTEN__)
    void*(APIENTRY* fence)(GLenum, GLbitfield) = nullptr;
    GLenum(APIENTRY* client_wait)(void*, GLbitfield, uint64_t) = nullptr;
    void(APIENTRY* delete_sync)(void*) = nullptr;
    void*(APIENTRY* map)(GLenum, GLintptr, GLsizeiptr, GLbitfield) = nullptr;
    GLboolean(APIENTRY* unmap)(GLenum) = nullptr;
    unsigned buffer = 0;
    void* sync = nullptr;
    void* frame = nullptr;  ///< behind the last frame drawn since
    size_t bytes = 0;
#endif
    static constexpr GLenum kPixelPack = 0x88EB, kStreamRead = 0x88E1, kGpuCommandsComplete = 0x9117,
                            kAlreadySignaled = 0x911A, kConditionSatisfied = 0x911C, kFlushCommands = 0x1,
                            kMapRead = 0x1;

    /// nullptr where the context cannot.
    static std::unique_ptr<FencedReads> find(const GlCalls& gl, bool es) {
#if defined(__EMSCRIPTEN__)
        (void)gl;
        (void)es;
        return web_fenced_reads() ? std::make_unique<FencedReads>() : nullptr;
#else
        const auto version = version_in(reinterpret_cast<const char*>(gl.glGetString(GL_VERSION)));
        if (version < (es ? std::pair(3, 0) : std::pair(3, 2))) return nullptr;
        const GlRenderer::FunctionLookup find = function_lookup ? function_lookup : SDL_GL_GetProcAddress;
        auto f = std::make_unique<FencedReads>();
        const auto get = [&find](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)> >(find(name));
            return fn != nullptr;
        };
        if (!get(f->fence, "glFenceSync") || !get(f->client_wait, "glClientWaitSync") ||
            !get(f->delete_sync, "glDeleteSync") || !get(f->map, "glMapBufferRange") ||
            !get(f->unmap, "glUnmapBuffer"))
            return nullptr;
        return f;
#endif
    }

    /// The read of `framebuffer`'s width x height pixels and its fence; false when it could not start.
    /// Leaves `framebuffer` bound.
    bool start(const GlCalls& gl, unsigned framebuffer, int width, int height) {
#if defined(__EMSCRIPTEN__)
        (void)gl;
        return web_fenced_read_start(framebuffer, width, height) != 0;
#else
        bytes = size_t(width) * size_t(height) * 4;
        gl.glGenBuffers(1, &buffer);
        gl.glBindBuffer(kPixelPack, buffer);
        gl.glBufferData(kPixelPack, GLsizeiptr(bytes), nullptr, kStreamRead);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.glBindBuffer(kPixelPack, 0);
        sync = fence(kGpuCommandsComplete, 0);
        gl.glFlush();
        return buffer && sync;
#endif
    }

    /// A frame was drawn since the read: a fence behind it too (the one before goes).
    void frame_drawn(const GlCalls& gl) {
#if defined(__EMSCRIPTEN__)
        (void)gl;
        web_fenced_read_frame_drawn();
#else
        if (frame) delete_sync(frame);
        frame = fence(kGpuCommandsComplete, 0);
        gl.glFlush();
#endif
    }

    enum State { kDrawing, kPassed, kIdle };
    /// Whether the GPU has passed the read, and the frames drawn since too (asks, never waits).
    State state() {
#if defined(__EMSCRIPTEN__)
        return State(web_fenced_read_state());
#else
        const auto passed = [this](void* s) {
            const GLenum status = s ? client_wait(s, 0, 0) : 0;
            return status == kAlreadySignaled || status == kConditionSatisfied;
        };
        return !passed(sync) ? kDrawing : frame && !passed(frame) ? kPassed : kIdle;
#endif
    }

    /// Copies `bytes` bytes of the pixels from `from` on into `pixels` (at the same place), waiting
    /// for the GPU if it has not passed the read yet; whether they were copied.
    bool copy(const GlCalls& gl, uint8_t* pixels, size_t from, size_t bytes) {
#if defined(__EMSCRIPTEN__)
        (void)gl;
        return web_fenced_read_copy(pixels, from, bytes) != 0;
#else
        if (!sync) return false;
        client_wait(sync, kFlushCommands, ~uint64_t(0));
        gl.glBindBuffer(kPixelPack, buffer);
        bool copied = false;
        if (const void* mapped = map(kPixelPack, GLintptr(from), GLsizeiptr(bytes), kMapRead)) {
            std::memcpy(pixels + from, mapped, bytes);
            copied = unmap(kPixelPack) == GL_TRUE;
        }
        gl.glBindBuffer(kPixelPack, 0);
        return copied;
#endif
    }

    /// Lets the buffer and the fences go; `lost`: the context is gone, and they with it.
    void end(const GlCalls& gl, bool lost) {
#if defined(__EMSCRIPTEN__)
        (void)gl;
        (void)lost;
        web_fenced_read_end();
#else
        if (!lost) {
            if (sync) delete_sync(sync);
            if (frame) delete_sync(frame);
            if (buffer) gl.glDeleteBuffers(1, &buffer);
        }
        buffer = 0;
        sync = frame = nullptr;
#endif
    }
};

void GlRenderer::ask_for_colour_only() {
    // Sprites are drawn in order: a depth or stencil buffer would only cost memory and, on a software
    // driver, its fast paths for plain 8-bit colour targets.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

void GlRenderer::set_function_lookup(FunctionLookup lookup) { function_lookup = lookup; }

std::unique_ptr<GlRenderer> GlRenderer::open(SDL_Window* window, int frame_width, int frame_height,
                                             bool to_window) {
    std::unique_ptr<GlRenderer> r = start(window, frame_width, frame_height, to_window);
    Opening step = r ? Opening::more : Opening::failed;
    while (step == Opening::more) step = r->open_step();
    return step == Opening::done ? std::move(r) : nullptr;
}

std::unique_ptr<GlRenderer> GlRenderer::start(SDL_Window* window, int frame_width, int frame_height,
                                              bool to_window) {
    bool es = false;
    SDL_GLContext context = make_context(window, es);
    if (!context) {
        eng::log_error("the GL renderer is not used: no GL context (%s)", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer(window, context, es, frame_width, frame_height, to_window));
    // A renderer given up on owns nothing to free: its objects go with its context.
    r->lost_ = true;
    std::string missing;
    look_up(*r->gl_, missing);
    if (missing.empty()) missing = lacking(*r->gl_, es, frame_width, frame_height);
    if (!missing.empty()) {
        eng::log_error("the GL renderer is not used: the GL context lacks %s", missing.c_str());
        return nullptr;
    }
    r->building_ = std::make_unique<Building>();
    return r;
}

GlRenderer::Opening GlRenderer::open_step() {
    if (!building_) return Opening::failed;
    const GlCalls& gl = *gl_;
    Building& b = *building_;
    switch (b.step++) {
        case 0: {
            // The shaders set compiling in a step after the context's.
            b.version = linear_varyings_version(gl, es_);
            compile_program(gl, b.version, kTinted, b.shaders[0]);
            compile_program(gl, b.version, "", b.shaders[1]);
#if defined(__EMSCRIPTEN__)
            // The browser compiles on its GPU side and says when a program is done where it has the
            // extension (the page switched it on with the others): the link is asked about only then.
            const auto* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
            b.can_ask = names(extensions, "GL_KHR_parallel_shader_compile");
#endif
            return Opening::more;
        }
        case 1:
            // Linked in a step after the one that set the shaders compiling.
            for (int i = 0; i < 2; ++i) b.programs[i] = link_program(gl, b.shaders[i]);
            b.linked_at = SDL_GetTicks();
            return Opening::more;
        case 2: {
            // Once the driver says both are done (a driver that never says so is asked after a second).
            constexpr GLenum kCompletionStatus = 0x91B1;  // GL_COMPLETION_STATUS_KHR
            constexpr uint32_t kLinkWaitMs = 1000;
            GLint done = 1;
            for (int i = 0; i < 2 && b.can_ask && done; ++i)
                gl.glGetProgramiv(b.programs[i], kCompletionStatus, &done);
            if (!done && SDL_GetTicks() - b.linked_at < kLinkWaitMs) {
                b.step = 2;
                return Opening::more;
            }
            const bool ok = make_programs();  // logged where not
            return ok ? Opening::more : Opening::failed;
        }
        default: {
            building_.reset();
            if (!make_buffers()) return Opening::failed;  // logged
            finish_open();
            return Opening::done;
        }
    }
}

void GlRenderer::finish_open() {
    fenced_ = FencedReads::find(*gl_, es_);
    if (to_window_) SDL_GL_SetSwapInterval(1);
    if (to_window_) {
        part_show_ = PartShow::find();
        keeps_picture_ = part_show_ != nullptr;
    }
}

GlRenderer::GlRenderer(SDL_Window* window, SDL_GLContext context, bool es, int frame_width, int frame_height,
                       bool to_window)
    : window_(window),
      context_(context),
      gl_(std::make_unique<GlCalls>()),
      es_(es),
      frame_w_(frame_width),
      frame_h_(frame_height),
      to_window_(to_window) {
    uploaded_.reserve(1024);  // the game's images; beyond it the list just grows
    nearest_.reserve(64);
    texels_.resize(size_t(256) << 10);
    SDL_GL_GetDrawableSize(window_, &window_w_, &window_h_);
#if defined(__EMSCRIPTEN__)
    read_later_ = true;
#endif
}

GlRenderer::~GlRenderer() {
    if (gl_->glDeleteTextures && !lost_) lose_device();
    // Textures outlive the renderer (the image cache): they lose their upload and would upload again.
    for (Texture* t : uploaded_) {
        t->backend = nullptr;
        t->backend_generation = 0;
        t->uploaded_by = nullptr;
    }
    if (context_) SDL_GL_DeleteContext(context_);
}

bool GlRenderer::make_objects() { return make_programs() && make_buffers(); }

bool GlRenderer::make_programs() {
    const GlCalls& gl = *gl_;
    // Errors left from before belong to what was lost (a context lost inside a frame leaves the calls
    // made after it failing, and the browser build keeps their errors until asked): only the errors of
    // making the objects count below.
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
    // Opened in steps, the programs are linked already; else they are made here at once.
    std::string error;
    // A driver that names the straight interpolation and still does not build it gets the plain sources.
    Building* b = building_.get();
    const char* version = b ? b->version : linear_varyings_version(gl, es_);
    program_ = b ? linked_program(gl, b->programs[0], b->shaders[0], error)
                 : build_program(gl, version, kTinted, error);
    if (!program_ && *version) {
        if (b) linked_program(gl, b->programs[1], b->shaders[1], error);  // the other one goes too
        b = nullptr;
        program_ = build_program(gl, version = "", kTinted, error);
    }
    linear_varyings_ = *version != '\0';
    if (!program_) {
        eng::log_error("the GL renderer is not used: its shader %s", error.c_str());
        return false;
    }
    // Images drawn at full colour skip the colour multiply: a software driver copies and blends them
    // through its fast paths. Without it every batch takes the first program.
    full_colour_program_ =
        b ? linked_program(gl, b->programs[1], b->shaders[1], error) : build_program(gl, version, "", error);
#if defined(__EMSCRIPTEN__)
    blue_first_ = false;
#else
    const auto* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
    blue_first_ = !es_ || names(extensions, "GL_EXT_texture_format_BGRA8888");
#endif
    for (Program* p : {&programs_[0], &programs_[1]}) {
        p->name = p == &programs_[0] ? program_ : full_colour_program_;
        p->transform = 0;
        if (!p->name) continue;
        gl.glUseProgram(p->name);
        p->u_x = gl.glGetUniformLocation(p->name, "u_x");
        p->u_y = gl.glGetUniformLocation(p->name, "u_y");
        gl.glUniform1i(gl.glGetUniformLocation(p->name, "u_texture"), 0);
    }
    gl.glUseProgram(program_);
    used_program_ = &programs_[0];
    return true;
}

bool GlRenderer::make_buffers() {
    const GlCalls& gl = *gl_;
    // The indices of every quad a batch can hold: (0 1 2) (0 2 3) from each quad's first vertex.
    std::vector<uint16_t> indices(kMaxBatchQuads * 6);
    for (size_t q = 0; q < kMaxBatchQuads; ++q) {
        const auto v = uint16_t(q * 4);
        const uint16_t six[6] = {v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)};
        std::memcpy(&indices[q * 6], six, sizeof six);
    }
    gl.glGenBuffers(1, &index_buffer_);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    gl.glGenBuffers(1, &vertex_buffer_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    stream_at_ = kStreamBytes;  // storage is made for the first batch
    gl.glEnableVertexAttribArray(kPosition);
    gl.glEnableVertexAttribArray(kUv);
    gl.glEnableVertexAttribArray(kColour);

    // Untextured batches sample this one white texel. It is kept as images are (order, filter, edges), so
    // that a driver which makes its code per kind of texture makes the same for both, and warming up
    // with it (warm_state) warms the images' drawing too.
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glGenTextures(1, &white_);
    gl.glBindTexture(GL_TEXTURE_2D, white_);
    const uint32_t white = ~0u;
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(texel_storage(blue_first_)), 1, 1, 0, texel_order(blue_first_),
                    GL_UNSIGNED_BYTE, &white);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    bound_texture_ = white_;
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    blend_mode_ = -1;

    if (!to_window_ && !make_surface(frame_, frame_w_, frame_h_)) {
        eng::log_error("the GL renderer is not used: no frame surface of %d x %d", frame_w_, frame_h_);
        return false;
    }
    window_surface_ = Surface{0, 0, window_w_, window_h_};
    if (stand_in_ && !make_stand_in()) {
        eng::log_error("the GL renderer is not used: no window stand-in of %d x %d", window_w_, window_h_);
        return false;
    }
    current_ = !to_window_ ? &frame_ : &window_surface_;
    whole_next_ = show_again_ = kept_stale_ = true;
    no_kept_ = false;
    use(*current_, Affine::identity(), letterbox());
    lost_ = false;
    if (const GLenum e = gl.glGetError(); e != GL_NO_ERROR) {
        eng::log_error("the GL renderer is not used: GL error 0x%x while making its objects", unsigned(e));
        return false;
    }
    return true;
}

bool GlRenderer::make_surface(Surface& s, int width, int height, bool blue_first) {
    const GlCalls& gl = *gl_;
    free_surface(s);
    if (width <= 0 || height <= 0) return false;
    gl.glGenTextures(1, &s.texture);
    gl.glBindTexture(GL_TEXTURE_2D, s.texture);
    blue_first = blue_first && blue_first_;
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(texel_storage(blue_first)), width, height, 0,
                    texel_order(blue_first), GL_UNSIGNED_BYTE, nullptr);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    bound_texture_ = s.texture;
    gl.glGenFramebuffers(1, &s.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
#if defined(__EMSCRIPTEN__)
    // WebGL: an RGBA texture of bytes is always a complete colour attachment (where the texture could be
    // made at all: at most 2048 px a side, which every browser's WebGL gives), and asking is a round trip
    // to the browser's GPU process that waits for all the drawing queued before it (the photo's frame
    // makes its surface).
    const bool ok = (width <= 2048 && height <= 2048) ||
                    gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
#else
    const bool ok = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
#endif
    if (!ok) free_surface(s);
    s.width = ok ? width : 0;
    s.height = ok ? height : 0;
    // Whatever was bound stays bound for the caller (use() binds again).
    if (current_) gl.glBindFramebuffer(GL_FRAMEBUFFER, current_->framebuffer);
    return ok;
}

void GlRenderer::free_surface(Surface& s) {
    const GlCalls& gl = *gl_;
    if (s.framebuffer) gl.glDeleteFramebuffers(1, &s.framebuffer);
    if (s.texture) {
        gl.glDeleteTextures(1, &s.texture);
        if (bound_texture_ == s.texture) bound_texture_ = 0;
    }
    s = Surface{};
}

void GlRenderer::lose_device() {
    // A picture still being read back keeps what it has: its save is given up.
    if (later_.picture) end_later_read(false);
    const GlCalls& gl = *gl_;
    for (Texture* t : uploaded_) {
        const auto name = GLuint(reinterpret_cast<uintptr_t>(t->backend));
        if (!lost_) gl.glDeleteTextures(1, &name);
        t->backend = nullptr;
        t->backend_generation = 0;
        t->uploaded_by = nullptr;
    }
    uploaded_.clear();
    nearest_.clear();
    if (!lost_) {
        free_surface(frame_);
        free_surface(target_);
        free_surface(warm_surface_);
        free_surface(check_surface_);
        if (stand_in_) free_surface(window_surface_);
        free_surface(screen_);
        if (white_) gl.glDeleteTextures(1, &white_);
        if (vertex_buffer_) gl.glDeleteBuffers(1, &vertex_buffer_);
        if (index_buffer_) gl.glDeleteBuffers(1, &index_buffer_);
        if (program_) gl.glDeleteProgram(program_);
        if (full_colour_program_) gl.glDeleteProgram(full_colour_program_);
    }
    frame_ = target_ = warm_surface_ = check_surface_ = screen_ = Surface{};
    to_show_count_ = 0;
    recording_ = false;
    whole_next_ = show_again_ = kept_stale_ = true;
    kept_filter_ = 0;
    white_ = vertex_buffer_ = index_buffer_ = program_ = full_colour_program_ = 0;
    programs_[0] = programs_[1] = Program{};
    used_program_ = nullptr;
    bound_texture_ = 0;
    blend_mode_ = -1;
    warm_ = 0;
    warm_opaque_ = false;
    current_ = saved_ = nullptr;
    lost_ = true;
}

bool GlRenderer::restore_device() {
    if (!lost_) return true;
    SDL_GL_MakeCurrent(window_, context_);
    return make_objects();
}

const GlRenderer::Surface& GlRenderer::drawn() const { return to_window_ ? window_surface_ : frame_; }

SDL_Rect GlRenderer::drawn_view() const {
    return to_window_ ? letterbox() : SDL_Rect{0, 0, frame_w_, frame_h_};
}

SDL_Rect GlRenderer::letterbox() const {
    if (!to_window_) return SDL_Rect{0, 0, frame_w_, frame_h_};
    const float s = std::min(float(window_w_) / float(frame_w_), float(window_h_) / float(frame_h_));
    const int w = int(float(frame_w_) * s + 0.5f), h = int(float(frame_h_) * s + 0.5f);
    // Placed as the input's letterbox places it (rows counted from the top there, from the bottom here).
    const int top = (window_h_ - h) / 2;
    return SDL_Rect{(window_w_ - w) / 2, window_h_ - top - h, w, h};
}

void GlRenderer::set_window_size(int width, int height) {
    if (std::max(1, width) != window_w_ || std::max(1, height) != window_h_) show_again_ = true;
    window_w_ = std::max(1, width);
    window_h_ = std::max(1, height);
    window_surface_.width = window_w_;
    window_surface_.height = window_h_;
}

void GlRenderer::use(const Surface& s, const Affine& world_to_pixels, const SDL_Rect& viewport) {
    const GlCalls& gl = *gl_;
    current_ = &s;
    current_transform_ = world_to_pixels;
    current_viewport_ = viewport;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    gl.glViewport(viewport.x, viewport.y, viewport.w, viewport.h);
    // World points -> surface pixels (y up, as GL's rows) -> -1..1 over the surface's logical size: the
    // frame's for the window (the viewport scales it into the letterbox), else the surface's own.
    const bool window = &s == &window_surface_;
    const float w = float(window ? frame_w_ : s.width), h = float(window ? frame_h_ : s.height);
    const Affine& m = world_to_pixels;
    const float t[6] = {2 * m.a / w, 2 * m.c / w, 2 * m.tx / w - 1,
                        2 * m.b / h, 2 * m.d / h, 2 * m.ty / h - 1};
    if (std::memcmp(t, transform_, sizeof t) != 0) {
        std::memcpy(transform_, t, sizeof t);
        ++transform_serial_;
    }
    if (used_program_) use_program(*used_program_);
}

void GlRenderer::use_program(Program& p) {
    const GlCalls& gl = *gl_;
    if (&p != used_program_) {
        gl.glUseProgram(p.name);
        used_program_ = &p;
    }
    if (p.transform != transform_serial_) {
        gl.glUniform3f(p.u_x, transform_[0], transform_[1], transform_[2]);
        gl.glUniform3f(p.u_y, transform_[3], transform_[4], transform_[5]);
        p.transform = transform_serial_;
    }
}

void GlRenderer::clear(Color4B c) {
    const GlCalls& gl = *gl_;
    gl.glClearColor(float(c.r) / 255, float(c.g) / 255, float(c.b) / 255, float(c.a) / 255);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

void GlRenderer::set_blend(int mode) {
    if (mode == blend_mode_) return;
    const GlCalls& gl = *gl_;
    if (mode == kOpaque) {
        gl.glDisable(GL_BLEND);
    } else {
        if (blend_mode_ == kOpaque || blend_mode_ < 0) gl.glEnable(GL_BLEND);
        // As the SDL renderer blends, so that both draw the same pixels.
        switch (Blend(mode)) {
            case Blend::alpha:
                gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case Blend::premultiplied:
                gl.glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case Blend::additive:
                gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
        }
    }
    blend_mode_ = mode;
}

void GlRenderer::set_damage_tracking(bool on) {
    if (on == damage_) return;
    damage_ = on;
    whole_next_ = show_again_ = kept_stale_ = true;
    if (on && !to_window_ && !lost_ && !frame_.framebuffer && !make_surface(frame_, frame_w_, frame_h_)) {
        eng::log_error("no frame surface of %d x %d: every frame is drawn whole", frame_w_, frame_h_);
        damage_ = false;
    }
    if (on) {
        // Room for a busy screen's frame, so that steady frames do not allocate.
        commands_.reserve(256);
        frame_vertices_.reserve(4 * 4096);
        keys_.reserve(4096);
        last_keys_.reserve(4096);
        boxes_.reserve(4096);
        last_boxes_.reserve(4096);
    }
}

void GlRenderer::begin_frame(const Affine& world_to_pixels, Color4B colour) {
    if (lost_) return;
    if (later_.picture) poll_later_read();
    if (damage_) {
        recording_ = true;
        frame_transform_ = world_to_pixels;
        frame_clear_ = colour;
        commands_.clear();
        frame_vertices_.clear();
        keys_.clear();
        boxes_.clear();
        use(drawn(), world_to_pixels, drawn_view());
        return;
    }
    if (to_window_) {
        // The bars: the whole window black, then the frame's own background inside the letterbox.
        use(window_surface_, world_to_pixels, SDL_Rect{0, 0, window_w_, window_h_});
        clear(Color4B{0, 0, 0, 255});
        use(window_surface_, world_to_pixels, letterbox());
        const GlCalls& gl = *gl_;
        const SDL_Rect r = letterbox();
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(r.x, r.y, r.w, r.h);
        clear(colour);
        gl.glDisable(GL_SCISSOR_TEST);
        return;
    }
    use(frame_, world_to_pixels, SDL_Rect{0, 0, frame_w_, frame_h_});
    clear(colour);
}

void GlRenderer::end_frame() {
    if (lost_) return;
    if (later_.fenced) fenced_->frame_drawn(*gl_);
    if (recording_) finish_recorded_frame();
    if (flush_each_frame_) finish();
}

namespace {

/// FNV-1a over `bytes`, continuing from `h`.
uint64_t hash_bytes(uint64_t h, const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

void GlRenderer::record(unsigned texture, int mode, const Vertex* vertices, int quads, uint64_t texture_key,
                        bool exact) {
    if (!commands_.empty() && commands_.back().texture == texture && commands_.back().mode == mode &&
        commands_.back().exact == exact && commands_.back().quads + quads <= int(kMaxBatchQuads))
        commands_.back().quads += quads;
    else
        commands_.push_back(Command{texture, mode, frame_vertices_.size(), quads, exact});
    frame_vertices_.insert(frame_vertices_.end(), vertices, vertices + size_t(quads) * 4);
    const Affine& m = frame_transform_;
    for (int q = 0; q < quads; ++q) {
        const Vertex* v = vertices + size_t(q) * 4;
        uint64_t key = hash_bytes(14695981039346656037ull, &texture_key, sizeof texture_key);
        key = hash_bytes(key, &mode, sizeof mode);
        key = hash_bytes(key, v, 4 * sizeof(Vertex));
        keys_.push_back(key);
        Box b{1e30f, 1e30f, -1e30f, -1e30f};
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = m.apply(Vec2{v[i].x, v[i].y});
            b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
        }
        boxes_.push_back(b);
    }
}

bool GlRenderer::opaque_over(const SDL_Rect& area, const SDL_Rect& view) const {
    if (commands_.empty() || commands_.front().mode != kOpaque) return false;
    const Vertex* v = &frame_vertices_[commands_.front().first];
    const float sx = float(view.w) / float(frame_w_), sy = float(view.h) / float(frame_h_);
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 f = frame_transform_.apply(Vec2{v[i].x, v[i].y});
        p[i] = Vec2{float(view.x) + f.x * sx, float(view.y) + f.y * sy};
    }
    const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}),
                x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}),
                y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    // Its corners on its box's corners: the quad is that whole rectangle, every pixel centre in it drawn.
    for (const Vec2& c : p)
        if ((c.x != x0 && c.x != x1) || (c.y != y0 && c.y != y1)) return false;
    return x0 <= float(area.x) && y0 <= float(area.y) && x1 >= float(area.x + area.w) &&
           y1 >= float(area.y + area.h);
}

void GlRenderer::replay(const Surface& into, const SDL_Rect* scissor, const SDL_Rect* damage) {
    const GlCalls& gl = *gl_;
    const bool window = &into == &window_surface_;
    const SDL_Rect view = window ? letterbox() : SDL_Rect{0, 0, into.width, into.height};
    const SDL_Rect* clip = scissor ? scissor : window ? &view : nullptr;
    // The frame's first image, opaque, over all that is drawn (a screen's backdrop) leaves nothing of
    // the clear colour to see: what it covers is not cleared first (a pass over every pixel saved).
    const bool covered = opaque_over(clip ? *clip : view, view);
    if (window && !scissor && (has_bars(view, window_w_, window_h_) || !covered)) {  // the bars
        use(window_surface_, frame_transform_, SDL_Rect{0, 0, window_w_, window_h_});
        clear(Color4B{0, 0, 0, 255});
    }
    use(into, frame_transform_, view);
    if (clip) {
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(clip->x, clip->y, clip->w, clip->h);
    }
    if (!covered) clear(frame_clear_);
    for (const Command& c : commands_) {
        // Inside a damage rectangle only the batches with a quad reaching into it are drawn again.
        if (damage) {
            const Box* b = &boxes_[c.first / 4];
            const auto reaches = [damage](const Box& q) {
                return q.x1 > float(damage->x) && q.x0 < float(damage->x + damage->w) &&
                       q.y1 > float(damage->y) && q.y0 < float(damage->y + damage->h);
            };
            if (std::none_of(b, b + c.quads, reaches)) continue;
        }
        draw(c.texture, c.mode, &frame_vertices_[c.first], c.quads, c.exact);
    }
    if (clip) gl.glDisable(GL_SCISSOR_TEST);
}

// What changed: the quads of this frame and the last are compared in drawing order, the same ones at
// the start and at the end set aside. Between them, lists of one length are compared quad by quad: a quad
// that differs damages its old box and its new one. A pixel outside every damaged box is covered by the
// same quads in the same order in both frames, so it keeps its colour. (Lists of different lengths
// damage every box between.) The boxes are gathered into a few rectangles; each is cleared and drawn
// again, every quad clipped to it.
void GlRenderer::finish_recorded_frame() {
    recording_ = false;
    const size_t n = keys_.size(), last = last_keys_.size();
    size_t same_front = 0, same_back = 0;
    while (same_front < n && same_front < last && keys_[same_front] == last_keys_[same_front]) ++same_front;
    while (same_back < n - same_front && same_back < last - same_front &&
           keys_[n - 1 - same_back] == last_keys_[last - 1 - same_back])
        ++same_back;
    const bool whole = whole_next_ || std::memcmp(&frame_transform_, &last_transform_, sizeof(Affine)) != 0 ||
                       !(frame_clear_ == last_clear_);
    size_t rects = 0;
    auto area = [](const Box& b) { return double(b.x1 - b.x0) * double(b.y1 - b.y0); };
    auto joined = [](const Box& a, const Box& b) {
        return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    auto add = [&](const Box& b) {
        if (!(b.x1 >= b.x0 && b.y1 >= b.y0)) return;
        // Into the rectangle it grows least, or a rectangle of its own while there is room for one and
        // that rectangle would grow by more than the box itself covers.
        size_t best = rects;
        double growth = 0;
        for (size_t r = 0; r < rects; ++r) {
            const double g = area(joined(dirty_[r], b)) - area(dirty_[r]);
            if (best == rects || g < growth) {
                best = r;
                growth = g;
            }
        }
        if (rects < kDamageRects && (best == rects || growth > area(b))) {
            dirty_[rects++] = b;
            return;
        }
        dirty_[best] = joined(dirty_[best], b);
    };
    if (!whole) {
        if (n == last) {
            for (size_t i = same_front; i < n - same_back; ++i) {
                if (keys_[i] == last_keys_[i]) continue;
                add(boxes_[i]);
                add(last_boxes_[i]);
            }
        } else {
            for (size_t i = same_front; i < n - same_back; ++i) add(boxes_[i]);
            for (size_t i = same_front; i < last - same_back; ++i) add(last_boxes_[i]);
        }
    }
    // Rectangles that cover no more together than apart are one (each is drawn through on its own,
    // overlaps twice).
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects && !merged; ++i)
            for (size_t j = i + 1; j < rects && !merged; ++j) {
                const Box u = joined(dirty_[i], dirty_[j]);
                if (area(u) > area(dirty_[i]) + area(dirty_[j])) continue;
                dirty_[i] = u;
                dirty_[j] = dirty_[--rects];
                merged = true;
            }
    }
    // In whole pixels, a pixel more on each side: the edges of a box are where rasterisers round.
    SDL_Rect clip[kDamageRects];
    double damaged = 0;
    for (size_t r = 0; r < rects; ++r) {
        const Box& b = dirty_[r];
        const int x0 = std::max(0, int(std::floor(b.x0)) - 1), y0 = std::max(0, int(std::floor(b.y0)) - 1);
        const int x1 = std::min(frame_w_, int(std::ceil(b.x1)) + 1);
        const int y1 = std::min(frame_h_, int(std::ceil(b.y1)) + 1);
        clip[r] = SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        damaged += double(clip[r].w) * clip[r].h;
    }
    // The frame's own surface keeps its picture. A window's back buffer may hold any earlier frame (or
    // nothing) after a swap: a window frame that changed little is redrawn inside its damage into the
    // kept frame, a surface of our own, and that is copied to the window; one that changed much (or must
    // be shown again: resized, uncovered, back from the background) is drawn whole straight into the
    // window, and the kept frame, left behind, is drawn whole when next used.
    const double frame_area = double(frame_w_) * frame_h_;
    const bool forced = whole || (to_window_ && show_again_);
    auto redraw_damage = [&](const Surface& into) {
        for (size_t r = 0; r < rects; ++r)
            if (clip[r].w > 0 && clip[r].h > 0) replay(into, &clip[r], &clip[r]);
    };
    // A window's choice: the pixels shaded to draw the damage into the kept frame and copy it (every
    // pixel of the frame once) against the pixels shaded to draw the frame whole.
    bool kept_wins = false;
    if (to_window_ && !keeps_picture_ && !forced && damaged > 0) {
        auto inside = [](const Box& b, double x0, double y0, double x1, double y1) {
            const double w = std::min<double>(b.x1, x1) - std::max<double>(b.x0, x0);
            const double h = std::min<double>(b.y1, y1) - std::max<double>(b.y0, y0);
            return w > 0 && h > 0 ? w * h : 0.0;
        };
        double whole_px = 0, kept_px = frame_area;
        for (const Box& b : boxes_) {
            whole_px += inside(b, 0, 0, frame_w_, frame_h_);
            for (size_t r = 0; r < rects; ++r)
                kept_px += inside(b, clip[r].x, clip[r].y, clip[r].x + clip[r].w, clip[r].y + clip[r].h);
        }
        kept_wins = kept_px < kWindowKeptAtMost * whole_px;
    }
    if (!forced && damaged == 0) {
        ++stats_.unchanged;
    } else if (!to_window_ && !whole && damaged < kPartialAtMost * frame_area) {
        redraw_damage(frame_);
        ++stats_.partial;
        changed_ = true;
    } else if (keeps_picture_ && !forced && damaged < kPartialAtMost * frame_area) {
        // The window keeps its picture: the damage is drawn straight into it, and only that is shown.
        for (size_t r = 0; r < rects; ++r) {
            if (clip[r].w <= 0 || clip[r].h <= 0) continue;
            const SDL_Rect w = in_window(clip[r]);
            replay(window_surface_, &w, &clip[r]);
            show_later(w);
        }
        ++stats_.partial;
        changed_ = true;
    } else if (to_window_ && !keeps_picture_ && !forced && kept_wins && keep_frame()) {
        if (kept_stale_) {
            replay(frame_, nullptr);
            ++stats_.whole;
        } else {
            redraw_damage(frame_);
            ++stats_.partial;
        }
        kept_stale_ = false;
        show_kept_frame();
        changed_ = true;
    } else {
        replay(drawn(), nullptr);
        ++stats_.whole;
        changed_ = true;
        show_again_ = false;
        if (to_window_) kept_stale_ = true;
        if (keeps_picture_) show_later(SDL_Rect{0, 0, window_w_, window_h_});
    }
    if (check_) check_frame();
    use(drawn(), frame_transform_, drawn_view());
    keys_.swap(last_keys_);
    boxes_.swap(last_boxes_);
    last_transform_ = frame_transform_;
    last_clear_ = frame_clear_;
    whole_next_ = false;
}

void GlRenderer::finish() {
    if (lost_) return;
    gl_->glFinish();
}

void GlRenderer::present() {
    if (lost_ || !to_window_) return;  // a frame of its own surface is only read back (headless)
    // Nothing changed and the window still shows it: no swap, the GPU rests.
    if (damage_ && !std::exchange(changed_, false)) return;
    if (stand_in_) return;
    if (damage_ && keeps_picture_) {
        // The driver takes the window's size for its back buffer only after a swap: at a new size the
        // frame is swapped, and drawn whole again into the back buffer made at that size. The size is
        // asked of the window once after the swap (it may have changed again in between): a rectangle
        // outside the back buffer is an error that ends the program.
        void* display = part_show_->current_display();
        const unsigned long drawable = part_show_->current_drawable();
        bool same = window_w_ == swapped_w_ && window_h_ == swapped_h_;
        if (same && size_unsure_) {
            constexpr int kGlxWidth = 0x801D, kGlxHeight = 0x801E;
            unsigned w = 0, h = 0;
            part_show_->query(display, drawable, kGlxWidth, &w);
            part_show_->query(display, drawable, kGlxHeight, &h);
            same = int(w) == window_w_ && int(h) == window_h_;
            size_unsure_ = !same;
        }
        if (same) {
            show_rectangles();
            return;
        }
        to_show_count_ = 0;
        swapped_w_ = window_w_;
        swapped_h_ = window_h_;
        size_unsure_ = show_again_ = true;
    }
    SDL_GL_SwapWindow(window_);
}

void GlRenderer::show_later(const SDL_Rect& r) {
    const SDL_Rect all{0, 0, window_w_, window_h_};
    if (to_show_count_ == 1 && SDL_RectEquals(&to_show_[0], &all)) return;
    if (to_show_count_ < kShownRects) {
        to_show_[to_show_count_++] = r;
        return;
    }
    to_show_[0] = all;
    to_show_count_ = 1;
}

SDL_Rect GlRenderer::in_window(const SDL_Rect& r) const {
    const SDL_Rect v = letterbox();
    if (v.w == frame_w_ && v.h == frame_h_) return SDL_Rect{v.x + r.x, v.y + r.y, r.w, r.h};
    const double sx = double(v.w) / frame_w_, sy = double(v.h) / frame_h_;
    const int x0 = std::max(v.x, int(std::floor(v.x + r.x * sx)) - 1);
    const int y0 = std::max(v.y, int(std::floor(v.y + r.y * sy)) - 1);
    const int x1 = std::min(v.x + v.w, int(std::ceil(v.x + (r.x + r.w) * sx)) + 1);
    const int y1 = std::min(v.y + v.h, int(std::ceil(v.y + (r.y + r.h) * sy)) + 1);
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void GlRenderer::show_rectangles() {
    const size_t n = std::exchange(to_show_count_, 0);
    if (!stand_in_) {
        void* display = part_show_->current_display();
        const unsigned long drawable = part_show_->current_drawable();
        for (size_t i = 0; i < n; ++i)
            part_show_->copy(display, drawable, to_show_[i].x, to_show_[i].y, to_show_[i].w, to_show_[i].h);
        return;
    }
    // The stand-in's screen takes the shown rectangles from its back buffer, pixel for pixel.
    if (!screen_.framebuffer && !make_surface(screen_, window_w_, window_h_)) return;
    const GlCalls& gl = *gl_;
    use(screen_, Affine::identity(), SDL_Rect{0, 0, screen_.width, screen_.height});
    const auto w = float(window_w_), h = float(window_h_);
    const Vertex v[4] = {{0, 0, 0, 0, 255, 255, 255, 255},
                         {w, 0, 1, 0, 255, 255, 255, 255},
                         {w, h, 1, 1, 255, 255, 255, 255},
                         {0, h, 0, 1, 255, 255, 255, 255}};
    gl.glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < n; ++i) {
        gl.glScissor(to_show_[i].x, to_show_[i].y, to_show_[i].w, to_show_[i].h);
        draw(window_surface_.texture, kOpaque, v, 1);
    }
    gl.glDisable(GL_SCISSOR_TEST);
}

bool GlRenderer::keep_frame() {
    if (frame_.framebuffer) return true;
    if (no_kept_) return false;
    if (!make_surface(frame_, frame_w_, frame_h_, !stand_in_)) {
        eng::log_error("no kept frame of %d x %d: a window frame that changed is drawn whole", frame_w_,
                       frame_h_);
        no_kept_ = true;
        return false;
    }
    kept_stale_ = true;
    kept_filter_ = 0;
    return true;
}

void GlRenderer::show_kept_frame() {
    const GlCalls& gl = *gl_;
    const SDL_Rect view = letterbox();
    if (has_bars(view, window_w_, window_h_)) {
        use(window_surface_, Affine::identity(), SDL_Rect{0, 0, window_w_, window_h_});
        clear(Color4B{0, 0, 0, 255});
    }
    use(window_surface_, Affine::identity(), view);
    // Pixel for pixel where the window shows the frame at its own size, filtered where it is scaled.
    const int filter = view.w == frame_w_ && view.h == frame_h_ ? GL_NEAREST : GL_LINEAR;
    if (filter != kept_filter_) {
        gl.glBindTexture(GL_TEXTURE_2D, frame_.texture);
        bound_texture_ = frame_.texture;
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        kept_filter_ = filter;
    }
    const auto w = float(frame_w_), h = float(frame_h_);
    const Vertex v[4] = {{0, 0, 0, 0, 255, 255, 255, 255},
                         {w, 0, 1, 0, 255, 255, 255, 255},
                         {w, h, 1, 1, 255, 255, 255, 255},
                         {0, h, 0, 1, 255, 255, 255, 255}};
    draw(frame_.texture, kOpaque, v, 1);
}

// The damage check: the frame drawn whole into a surface of its own and compared, pixel by pixel, with
// what the damage left. A window stand-in is compared when the frame is shown (what a swap would show:
// its drawn frame, or the frame shown before when nothing was drawn), and its back buffer is then
// scribbled over, as a swap leaves it holding no known picture.
void GlRenderer::check_frame() {
    if (to_window_ && !stand_in_) return;
    if (!check_surface_.framebuffer) make_surface(check_surface_, frame_w_, frame_h_);
    replay(check_surface_, nullptr);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, check_surface_.framebuffer);
    read(0, 0, frame_w_, frame_h_, check_whole_);
    if (!to_window_) {
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, frame_.framebuffer);
        read(0, 0, frame_w_, frame_h_, check_damaged_);
    } else if (keeps_picture_) {
        // What the screen shows after the frame: the rectangles shown so far, over all the earlier ones.
        if (std::exchange(changed_, false)) show_rectangles();
        const SDL_Rect r = letterbox();
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer);
        read(r.x, r.y, r.w, r.h, check_damaged_);
    } else if (std::exchange(changed_, false)) {
        const SDL_Rect r = letterbox();
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, window_surface_.framebuffer);
        read(r.x, r.y, r.w, r.h, check_damaged_);
        use(window_surface_, Affine::identity(), SDL_Rect{0, 0, window_w_, window_h_});
        clear(Color4B{255, 0, 255, 255});
    }
    if (check_whole_.rgba != check_damaged_.rgba) {
        if (stats_.mismatches++ == 0)
            eng::log_error("damage check: the frame drawn inside its damage differs from a whole redraw");
    }
}

bool GlRenderer::make_stand_in() {
    if (!make_surface(window_surface_, window_w_, window_h_)) return false;
    // Its screen copies the rectangles shown pixel for pixel: sampled at the nearest texel, which is
    // exact whatever the interpolation rounds to.
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void GlRenderer::set_window_stand_in(bool on, bool keeps_picture) {
    if (lost_ || (to_window_ && !stand_in_) || (!on && !stand_in_)) return;
    if (on && !stand_in_) {  // (already a stand-in, only whether it keeps its picture changes)
        window_w_ = frame_w_;
        window_h_ = frame_h_;
        stand_in_ = true;
        if (!make_stand_in()) {
            stand_in_ = false;
            return;
        }
    } else if (!on) {
        free_surface(window_surface_);
        stand_in_ = false;
    }
    free_surface(screen_);
    keeps_picture_ = on && keeps_picture;
    to_show_count_ = 0;
    to_window_ = on;
    window_surface_.width = window_w_;
    window_surface_.height = window_h_;
    whole_next_ = show_again_ = kept_stale_ = true;
    if (current_ == &frame_ || current_ == &window_surface_) use(drawn(), current_transform_, drawn_view());
}

unsigned GlRenderer::upload(Texture* t) {
    auto name = GLuint(reinterpret_cast<uintptr_t>(t->backend));
    if (name && t->backend_generation == t->generation()) return name;
    // An image whose pixels do not fill its size is never read past its end: it draws nothing.
    if (t->width() <= 0 || t->height() <= 0 || !t->restore_pixels() ||
        t->image().rgba.size() < size_t(t->width()) * t->height() * 4)
        return 0;
    const GlCalls& gl = *gl_;
    const bool fresh = name == 0;
    if (fresh) {
        gl.glGenTextures(1, &name);
        if (!name) {
            eng::log_error("cannot upload image \"%s\"", t->source().c_str());
            return 0;
        }
        uploaded_.push_back(t);
    }
    gl.glBindTexture(GL_TEXTURE_2D, name);
    bound_texture_ = name;
    // A texture of the same size takes its new pixels in place; another size is made again.
    // A picture drawn here keeps its surface's order (red first); images take the driver's own.
    const bool blue_first = blue_first_ && !t->backend_is_surface;
    const int w = t->width(), h = t->height();
    const uint8_t* pixels = t->image().rgba.data();
    const bool make = fresh || t->backend_width != w || t->backend_height != h;
    if (make) {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(texel_storage(blue_first)), w, h, 0, texel_order(blue_first),
                        GL_UNSIGNED_BYTE, blue_first ? nullptr : pixels);
    }
    if (!blue_first) {
        if (!make) gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        // In bands of rows through the buffer kept for it: an upload in a steady frame allocates nothing.
        const size_t row = size_t(w) * 4;
        if (texels_.size() < row) texels_.resize(row);
        const int band = int(texels_.size() / row);
        for (int y = 0; y < h; y += band) {
            const int rows = std::min(band, h - y);
            blue_first_copy(pixels + size_t(y) * row, texels_.data(), size_t(rows) * row);
            gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, w, rows, kBlueFirst, GL_UNSIGNED_BYTE, texels_.data());
        }
    }
    t->backend = reinterpret_cast<void*>(uintptr_t(name));
    t->backend_width = t->width();
    t->backend_height = t->height();
    t->backend_generation = t->generation();
    t->uploaded_by = this;
    t->upload_done();
    return name;
}

// Images are kept blue first where the driver takes that order (desktop GL keeps the order given at
// upload; GL ES 2 with EXT_texture_format_BGRA8888): it is the order a software driver (Mesa's llvmpipe)
// keeps a window's pixels in, and only then does it copy and blend them through its fast paths.
// Surfaces stay red first but for the
// window's kept frame: the fast paths round a little differently from the exact ones, so a surface
// that is read back or compared must not take them.
unsigned GlRenderer::texel_order(bool blue_first) const { return blue_first ? kBlueFirst : GL_RGBA; }

unsigned GlRenderer::texel_storage(bool blue_first) const { return blue_first && es_ ? kBlueFirst : GL_RGBA; }

void GlRenderer::forget(Texture* t) {
    if (!drop(uploaded_, t)) return;
    auto name = GLuint(reinterpret_cast<uintptr_t>(t->backend));
    const bool surface = std::exchange(t->backend_is_surface, false);
    t->backend = nullptr;
    t->uploaded_by = nullptr;
    if (lost_ || !name) return;
    if (auto it = std::find(nearest_.begin(), nearest_.end(), name); it != nearest_.end()) {
        nearest_.erase(it);
        if (!target_.texture && surface) {  // it lives on, as the next picture's surface: filtered again
            gl_->glBindTexture(GL_TEXTURE_2D, name);
            bound_texture_ = name;
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
    }
    if (!target_.texture && surface) {
        // A picture's surface, handed over by end_target_as(): the next picture is drawn into it.
        target_.texture = name;
        target_.width = t->backend_width;
        target_.height = t->backend_height;
        const GlCalls& gl = *gl_;
        gl.glGenFramebuffers(1, &target_.framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        if (current_) gl.glBindFramebuffer(GL_FRAMEBUFFER, current_->framebuffer);
        return;
    }
    gl_->glDeleteTextures(1, &name);
    if (bound_texture_ == name) bound_texture_ = 0;
}

void GlRenderer::trim() {
    if (!lost_) free_surface(target_);
}

void GlRenderer::draw(unsigned texture, int mode, const Vertex* vertices, int quads, bool exact) {
    const GlCalls& gl = *gl_;
    set_blend(mode);
    use_program(programs_[1].name && full_colour(vertices, quads) ? programs_[1] : programs_[0]);
    if (texture != bound_texture_) {
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        bound_texture_ = texture;
    }
    // Nearest sampling only into the window at the frame's own size, its kept frame, or the damage
    // check's whole redraw of a window frame (which samples as the window does): surfaces read back keep
    // the filtering they always had, to the last bit.
    const bool window =
        current_ == &window_surface_ && current_viewport_.w == frame_w_ && current_viewport_.h == frame_h_;
    const bool as_window = to_window_ && (current_ == &frame_ || current_ == &check_surface_);
    if (texture != white_) set_filter(texture, exact && (window || as_window));
    // Batches are written one after another into the streamed buffer; one that does not fit gets fresh
    // storage (the old goes once queued drawing is done with it) and is written at its front. A driver
    // never waits for drawing that reads what is overwritten, and storage is not made anew per batch
    // (a software driver would allocate, and fault in, every batch's copy).
    const size_t bytes = size_t(quads) * kQuadBytes;
#if defined(__EMSCRIPTEN__)
    // WebGL fills new storage with zeros before it hands it out, so a whole streamed buffer made anew
    // costs a browser far more than a batch's own: there each batch gets storage of its size.
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, GL_STREAM_DRAW);
    const size_t base = 0;
#else
    if (stream_at_ + bytes > kStreamBytes) {
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kStreamBytes), nullptr, GL_STREAM_DRAW);
        stream_at_ = 0;
    }
    gl.glBufferSubData(GL_ARRAY_BUFFER, GLintptr(stream_at_), GLsizeiptr(bytes), vertices);
    const size_t base = stream_at_;
    stream_at_ += bytes;
#endif
    const auto at = [base](size_t field) { return reinterpret_cast<const void*>(base + field); };
    gl.glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
    gl.glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
    gl.glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, r)));
    gl.glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
}

void GlRenderer::draw_quads(Texture* texture, Blend blend, const Vertex* vertices, int quads) {
    if (lost_ || quads <= 0 || !current_) return;
    GLuint name = white_;
    int mode = int(blend);
    if (texture) {
        name = upload(texture);
        if (!name) return;
        // An image without a transparent pixel, at full opacity everywhere: blending changes nothing.
        if (blend == Blend::alpha && texture->opaque()) {
            bool full = true;
            for (int i = 0; i < quads * 4 && full; ++i) full = vertices[i].a == 255;
            if (full) mode = kOpaque;
        }
    }
    const bool exact = texture && to_window_ && pixel_for_pixel(*texture, vertices, quads);
    if (recording_ && current_ == &drawn()) {
        const uint64_t key = texture ? texture->serial() * 0x9e3779b97f4a7c15ull ^ texture->generation() : 0;
        warm_ |= DrawStates(draw_state(false, blend) | draw_state(true, blend));
        warm_opaque_ = warm_opaque_ || mode == kOpaque;
        record(name, mode, vertices, quads, key, exact);
        return;
    }
    warm_ |= DrawStates(draw_state(false, blend) | draw_state(true, blend));
    warm_opaque_ = warm_opaque_ || mode == kOpaque;
    for (int done = 0; done < quads;) {
        const int n = std::min(quads - done, int(kMaxBatchQuads));
        draw(name, mode, vertices + size_t(done) * 4, n, exact);
        done += n;
    }
}

bool GlRenderer::pixel_for_pixel(const Texture& t, const Vertex* vertices, int quads) const {
    constexpr float kClose = 1.0f / 4096;
    const auto w = float(t.width()), h = float(t.height());
    const Affine& m = current_transform_;
    auto whole = [](float x) { return std::fabs(x - std::round(x)) <= kClose; };
    for (int q = 0; q < quads; ++q) {
        const Vertex* v = vertices + size_t(q) * 4;
        const Vec2 p0 = m.apply(Vec2{v[0].x, v[0].y});
        const float u0 = v[0].u * w, v0 = v[0].v * h;
        float sx = 0, sy = 0;  // +1 or -1: the pixel axes against the texel axes
        for (int i = 1; i < 4; ++i) {
            const Vec2 p = m.apply(Vec2{v[i].x, v[i].y});
            const float dx = p.x - p0.x, dy = p.y - p0.y, du = v[i].u * w - u0, dv = v[i].v * h - v0;
            if (std::fabs(std::fabs(dx) - std::fabs(du)) > kClose ||
                std::fabs(std::fabs(dy) - std::fabs(dv)) > kClose)
                return false;
            if (std::fabs(du) > kClose) {
                const float s = (dx > 0) == (du > 0) ? 1.0f : -1.0f;
                if (sx != 0 && s != sx) return false;
                sx = s;
            }
            if (std::fabs(dv) > kClose) {
                const float s = (dy > 0) == (dv > 0) ? 1.0f : -1.0f;
                if (sy != 0 && s != sy) return false;
                sy = s;
            }
        }
        // Texel centres on pixel centres: the texel grid lies a whole number of pixels off.
        if (sx == 0 || sy == 0 || !whole(p0.x - sx * u0) || !whole(p0.y - sy * v0)) return false;
    }
    return true;
}

void GlRenderer::set_filter(unsigned texture, bool nearest) {
    auto it = std::find(nearest_.begin(), nearest_.end(), texture);
    if ((it != nearest_.end()) == nearest) return;
    const GlCalls& gl = *gl_;
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (nearest)
        nearest_.push_back(texture);
    else
        nearest_.erase(it);
}

void GlRenderer::draw_triangles(Texture* texture, Blend blend, const Vertex* vertices, int count) {
    // Loose triangles (nothing in the engine makes them now): each drawn as a quad with its last
    // corner repeated, the (0 2 3) half empty.
    count -= count % 3;
    if (count <= 0) return;
    std::vector<Vertex> quads;
    quads.reserve(size_t(count / 3) * 4);
    for (int i = 0; i < count; i += 3)
        quads.insert(quads.end(), {vertices[i], vertices[i + 1], vertices[i + 2], vertices[i + 2]});
    draw_quads(texture, blend, quads.data(), count / 3);
}

// The driver makes its code for a blend state the first time it meets it (a software driver compiles
// it, several milliseconds). The states the first frame needs are drawn before it; the rest one at a
// time after later frames, into a tiny surface of their own, so that the frame shown is untouched.
void GlRenderer::warm_up(DrawStates states) {
    if (lost_ || !current_) return;
    for (int state = 0; state < 6; ++state)
        if (states & DrawStates(1u << state) & ~warm_) warm_state(state / 2);
    if (!warm_opaque_) warm_state(kOpaque);  // backgrounds: nearly every first frame has one
    finish();
}

bool GlRenderer::warm_up_next() {
    if (lost_ || !current_) return false;
    int mode = -1;
    for (int state = 0; state < 6 && mode < 0; ++state)
        if (!(warm_ & DrawStates(1u << state))) mode = state / 2;
    if (mode < 0 && !warm_opaque_) mode = kOpaque;
    if (mode < 0) {
        free_surface(warm_surface_);
        return false;
    }
    if (!warm_surface_.framebuffer && !make_surface(warm_surface_, 8, 8)) return false;
    const Surface* was = current_;
    const Affine transform = current_transform_;
    const SDL_Rect viewport = current_viewport_;
    use(warm_surface_, Affine::identity(), SDL_Rect{0, 0, 8, 8});
    warm_state(mode);
    use(*was, transform, viewport);
    finish();
    return true;
}

void GlRenderer::warm_state(int mode) {
    const Vertex v[4] = {{0, 0, 0, 0, 255, 255, 255, 128},
                         {8, 0, 1, 0, 255, 255, 255, 128},
                         {8, 8, 1, 1, 255, 255, 255, 128},
                         {0, 8, 0, 1, 255, 255, 255, 128}};
    draw(white_, mode, v, 1);
    // And at full colour, which takes a program of its own.
    Vertex full[4];
    for (int i = 0; i < 4; ++i) {
        full[i] = v[i];
        full[i].a = 255;
    }
    draw(white_, mode, full, 1);
    // Textured and untextured batches share the programs: a blend mode warm for one is warm for both.
    if (mode == kOpaque)
        warm_opaque_ = true;
    else
        warm_ |= DrawStates(draw_state(false, Blend(mode)) | draw_state(true, Blend(mode)));
}

void GlRenderer::begin_target(int width, int height, Color4B colour) {
    if (lost_) return;
    if (target_.width != width || target_.height != height || !target_.framebuffer) {
        if (!make_surface(target_, width, height))
            eng::log_error("cannot make an off-screen picture of %d x %d", width, height);
    }
    saved_ = current_;
    saved_transform_ = current_transform_;
    saved_viewport_ = current_viewport_;
    use(target_, Affine::identity(), SDL_Rect{0, 0, target_.width, target_.height});
    if (target_.framebuffer) clear(colour);
}

Image GlRenderer::end_target() {
    Image img;
    end_target_into(img, false);
    return img;
}

void GlRenderer::end_target_into(Image& out, bool bottom_first) {
    if (lost_) {
        out = Image{};
        return;
    }
    if (target_.framebuffer)
        read(0, 0, target_.width, target_.height, out);  // GL's rows: bottom first
    else
        out = Image{};
    if (saved_) use(*saved_, saved_transform_, saved_viewport_);
    saved_ = nullptr;
    if (!bottom_first) flip_rows(out);
}

void GlRenderer::end_target_as(Texture& picture) {
    finish_reads();  // the picture read back before this one has all its pixels first
    Image& img = picture.edit_image();
    const bool later = read_later_ && !lost_ && target_.framebuffer;
    if (later) {
        // Its buffer as the read will fill it (a render target's is made at its size already).
        const size_t bytes = size_t(target_.width) * size_t(target_.height) * 4;
        img.width = target_.width;
        img.height = target_.height;
        if (img.rgba.size() != bytes) img.rgba.resize(bytes);
        if (saved_) use(*saved_, saved_transform_, saved_viewport_);
        saved_ = nullptr;
    } else {
        end_target_into(img, true);
    }
    if (picture.image().empty() || lost_) return;
    // The drawn surface becomes the picture's texture: showing it needs no upload. Its earlier texture
    // goes (or becomes the next picture's surface).
    Surface drawn = std::exchange(target_, Surface{});
    if (later) {
        picture.retain();
        later_ = LaterRead{.picture = &picture,
                           .pixels = img.rgba.data(),
                           .framebuffer = drawn.framebuffer,
                           .width = drawn.width,
                           .height = drawn.height};
        // Into a buffer of the GPU's now, behind what drew it; copied out once the GPU is past it.
        if (fenced_ && use_fenced_) {
            later_.fenced = fenced_->start(*gl_, drawn.framebuffer, drawn.width, drawn.height);
            if (!later_.fenced) fenced_->end(*gl_, false);
            if (current_) gl_->glBindFramebuffer(GL_FRAMEBUFFER, current_->framebuffer);
        }
    } else if (drawn.framebuffer) {
        gl_->glDeleteFramebuffers(1, &drawn.framebuffer);
    }
    if (picture.uploaded_by) picture.uploaded_by->forget(&picture);
    picture.backend = reinterpret_cast<void*>(uintptr_t(drawn.texture));
    picture.backend_width = drawn.width;
    picture.backend_height = drawn.height;
    picture.backend_is_surface = true;
    picture.backend_generation = picture.generation();
    picture.uploaded_by = this;
    uploaded_.push_back(&picture);
}

void GlRenderer::poll_later_read() {
    ++later_.frames;
    if (!later_.fenced) {
        if (later_.frames >= kReadAfterFrames) read_later(true);
        return;
    }
    // A copy out waits for all the drawing asked before it (the browser's does): a band of rows is
    // copied in each frame that finds the GPU done with the frames drawn since the read as well.
    // A GPU that stays busy has the rest copied in one go after a few seconds, as is a fence it
    // never passes (a driver that loses it): that frame waits, as a plain read waits.
    const FencedReads::State state = fenced_->state();
    if (state == FencedReads::kPassed) ++later_.passed_frames;
    if (state == FencedReads::kIdle)
        read_later(false);
    else if (later_.passed_frames > kBusyFramesAtMost || later_.frames >= kFencedReadAtMost)
        read_later(true);
}

void GlRenderer::read_later(bool all) {
    LaterRead& r = later_;
    const GlCalls& gl = *gl_;
    if (r.fenced) {
        // A band of rows a frame: the copy's own time is that of its bytes.
        const size_t row = size_t(r.width) * 4;
        const int rows = all ? r.height - r.rows_in : std::min(r.height - r.rows_in, kCopiedRowsAFrame);
        r.ok = fenced_->copy(gl, r.pixels, size_t(r.rows_in) * row, size_t(rows) * row) && r.ok;
        r.rows_in += rows;
        if (r.rows_in >= r.height) end_later_read(r.ok);
        return;
    }
    // No glGetError around it: each would wait for the GPU process as long again. A context lost
    // meanwhile is told apart by lose_device(), and the page checks it before the picture is written.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, r.framebuffer);
    gl.glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, r.pixels);
    if (current_) gl.glBindFramebuffer(GL_FRAMEBUFFER, current_->framebuffer);
    end_later_read(true);
}

void GlRenderer::end_later_read(bool ok) {
    const LaterRead r = std::exchange(later_, LaterRead{});
    if (r.fenced) fenced_->end(*gl_, lost_);
    if (!lost_ && r.framebuffer) gl_->glDeleteFramebuffers(1, &r.framebuffer);
    SaveQueue::instance().pixels_read(r.picture, ok);
    r.picture->release();
}

void GlRenderer::finish_reads() {
    if (!later_.picture) return;
    if (lost_)
        end_later_read(false);
    else
        read_later(true);
}

Image GlRenderer::read_frame() {
    Image img;
    if (lost_) return img;
    read_frame_rect(0, 0, frame_w_, frame_h_, img);
    flip_rows(img);  // top row first
    return img;
}

Color4B GlRenderer::read_pixel(int x, int y) {
    if (lost_ || x < 0 || y < 0 || x >= frame_w_ || y >= frame_h_) return Color4B{0, 0, 0, 0};
    read_frame_rect(x, frame_h_ - 1 - y, 1, 1, pixel_);
    if (pixel_.rgba.size() < 4) return Color4B{0, 0, 0, 0};
    return Color4B{pixel_.rgba[0], pixel_.rgba[1], pixel_.rgba[2], pixel_.rgba[3]};
}

void GlRenderer::read_frame_rect(int x, int y, int w, int h, Image& out) {
    const Surface* was = current_;
    if (to_window_) {
        // An unchanged frame drew nothing into the back buffer: the last frame's batches are drawn again.
        if (damage_ && !commands_.empty()) {
            replay(window_surface_, nullptr);
            changed_ = true;
        }
        // The frame's pixels lie in the letterbox (a window shown at the frame's size: one for one).
        const SDL_Rect r = letterbox();
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, window_surface_.framebuffer);
        if (w == frame_w_ && h == frame_h_)
            read(r.x, r.y, r.w, r.h, out);
        else
            read(r.x + x * r.w / frame_w_, r.y + y * r.h / frame_h_, w, h, out);
    } else {
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, frame_.framebuffer);
        read(x, y, w, h, out);
    }
    if (was) gl_->glBindFramebuffer(GL_FRAMEBUFFER, was->framebuffer);
}

void GlRenderer::read(int x, int y, int w, int h, Image& out) {
    out.width = w;
    out.height = h;
    out.opaque = false;
    out.rgba.resize(size_t(w) * size_t(h) * 4);
    const GlCalls& gl = *gl_;
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    gl.glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    if (gl.glGetError() != GL_NO_ERROR) {
        eng::log_error("cannot read the picture back");
        out = Image{};
    }
}

}  // namespace eng
