// The baseline of the web page's first frame (tools/web-first-frame, tools/bench): a bare
// emscripten page with the game's WebGL 1 context (backends/web/webgl_context.h) on #canvas that
// draws one coloured quad on its first animation frame, then reports the time from navigation as
// window.hhWeb.firstFrameMs, as the game's page does.

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "backends/web/webgl_context.h"

namespace {

const char* kVertexShader = R"(
attribute vec2 a_pos;
void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }
)";
const char* kFragmentShader = R"(
precision mediump float;
void main() { gl_FragColor = vec4(1.0, 0.8, 0.3, 1.0); }
)";

GLuint shader(GLenum type, const char* src) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// clang-format off
EM_JS(void, bare_page_frame, (int frames, double firstFrameMs), {
  const w = window.hhWeb || (window.hhWeb = {});
  w.frames = frames;
  if (w.firstFrameMs === undefined) w.firstFrameMs = firstFrameMs;
});
// clang-format on

int frames = 0;
GLuint program = 0, buffer = 0;

void frame() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double dpr = emscripten_get_device_pixel_ratio();
  const int w = int(cssW * dpr), h = int(cssH * dpr);
  emscripten_set_canvas_element_size("#canvas", w, h);
  glViewport(0, 0, w, h);
  glClearColor(0.55f, 0.8f, 0.95f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  bare_page_frame(++frames, emscripten_get_now());
}

}  // namespace

int main() {
  EmscriptenWebGLContextAttributes attrs = hh::pageWebGLAttributes();
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &attrs);
  if (gl <= 0) return 1;
  emscripten_webgl_make_context_current(gl);
  program = glCreateProgram();
  glAttachShader(program, shader(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragmentShader));
  glBindAttribLocation(program, 0, "a_pos");
  glLinkProgram(program);
  const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  emscripten_set_main_loop(frame, 0, EM_FALSE);
  return 0;
}
