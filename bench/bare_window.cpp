// The baselines of the window figures: a bare SDL2 window with the game's OpenGL ES 2.0 context
// that clears and swaps, printing the same report lines as the game's window.
//   bare_window                one frame: time to the first presented frame, peak memory
//   bare_window --seconds S    clears and swaps for S seconds, paced as the game's loop is
//   bare_window --sprite ...   the floor for any sprite game: each frame also draws one blended
//                              128x128 sprite from a texture of that size, so the GL driver's
//                              first shader, texture and blended draw show
//   bare_window --quad ...     each frame also draws one blended quad over the whole window from
//                              a 512x512 texture: what filling every pixel once more costs
// Its report also splits resident memory into file-backed mappings (code) and the rest.

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengles2.h>
#include <sys/resource.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Taken during static initialisation, before main runs, so startup_ms covers SDL, the window, the
// context and the first swap, but not the loading of the process before that point.
const auto kProcessStart = std::chrono::steady_clock::now();

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// User plus system time of the whole process over all its threads, so threads started by the GL
// driver count too. It runs from process start, so callers take the difference of two readings.
// Seconds and microseconds are joined into milliseconds: 1 s and 250000 us give 1250.
double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
  gl_Position = vec4(a_pos, 0.0, 1.0);
  v_uv = a_uv;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
void main() {
  gl_FragColor = texture2D(u_tex, v_uv);
}
)";

// A failed compile is reported on stderr and does not stop the run; the shader name is returned
// either way.
GLuint compile(GLenum type, const char* source) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) std::fprintf(stderr, "bare_window: a shader does not compile\n");
  return s;
}

// One program, one premultiplied texture with soft edges, one quad, blending on: a `side` x `side`
// texture on a quad over the whole window, or at its own size in pixels.
void setUpSprite(int side, bool wholeWindow, int windowW, int windowH) {
  const GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
  glBindAttribLocation(program, 0, "a_pos");
  glBindAttribLocation(program, 1, "a_uv");
  glLinkProgram(program);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_tex"), 0);

  std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      uint8_t* p = &pixels[(size_t(y) * size_t(side) + size_t(x)) * 4];
      const int a = (x ^ y) & 0xff;
      p[0] = uint8_t(a * x / side), p[1] = uint8_t(a * y / side), p[2] = uint8_t(a / 2);
      p[3] = uint8_t(a);
    }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

  // In clip space: the whole window, or the sprite's own pixels at the window's centre.
  const float sx = wholeWindow ? 1 : float(side) / float(windowW);
  const float sy = wholeWindow ? 1 : float(side) / float(windowH);
  const float quad[] = {-sx, -sy, 0, 1, sx, -sy, 1, 1, -sx, sy, 0, 0, sx, sy, 1, 0};
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Reads the peak resident size, which Linux gives in kB. strtol skips the blanks after the
// six-character label and stops at the unit. Where the file or the line is missing the result is
// -1.
long peakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Resident kilobytes now in mappings of files (code and read-only data) and in the rest.
void residentKb(long& fileKb, long& otherKb) {
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool file = false;
  fileKb = otherKb = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') < line.find(' ')) {
      // "start-end perms offset dev inode path": a file has an inode other than 0.
      unsigned long long inode = 0;
      file = std::sscanf(line.c_str(), "%*x-%*x %*s %*x %*s %llu", &inode) == 1 && inode != 0;
    } else if (line.rfind("Rss:", 0) == 0) {
      (file ? fileKb : otherKb) += std::strtol(line.c_str() + 4, nullptr, 10);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  bool sprite = false, quad = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sprite") == 0) {
      sprite = true;
    } else if (std::strcmp(argv[i], "--quad") == 0) {
      quad = true;
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    }
  }
  auto draw = [textured = sprite || quad] {
    glClear(GL_COLOR_BUFFER_BIT);
    if (textured) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  };
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  constexpr int kWidth = 1280, kHeight = 720;
  SDL_Window* window = SDL_CreateWindow(
      "bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!gl) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  glClearColor(0.4f, 0.7f, 1.0f, 1.0f);
  if (quad)
    setUpSprite(512, true, kWidth, kHeight);
  else if (sprite)
    setUpSprite(128, false, kWidth, kHeight);
  draw();
  SDL_GL_SwapWindow(window);
  const double startup = msSince(kProcessStart);
  const double clockMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  std::printf("hh-report startup_ms=%.1f peak_rss_mb=%.1f first_present_clock_ms=%.3f\n", startup,
              double(peakKb()) / 1024.0, clockMs);
  long fileKb = 0, otherKb = 0;
  residentKb(fileKb, otherKb);
  std::printf("hh-memory file_mb=%.2f other_mb=%.2f\n", double(fileKb) / 1024.0,
              double(otherKb) / 1024.0);

  if (seconds > 0) {
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    const auto start = Clock::now();
    const double cpu0 = cpuMs();
    auto due = start;
    long frames = 0;
    bool running = true;
    while (running && Clock::now() - start < std::chrono::duration<double>(seconds)) {
      SDL_Event e;
      while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT) running = false;
      draw();
      SDL_GL_SwapWindow(window);
      ++frames;
      const auto now = Clock::now();
      if (due > now)
        std::this_thread::sleep_until(due);
      else
        due = now;
      due += period;
    }
    const double ms = msSince(start), cpu = cpuMs() - cpu0;
    std::printf("hh-loop frames=%ld seconds=%.2f cpu_ms=%.1f cpu_ms_per_frame=%.3f cores=%.3f\n",
                frames, ms / 1000, cpu, cpu / double(frames), cpu / ms);
  }
  std::fflush(stdout);
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
