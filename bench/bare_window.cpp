// The baseline of the window figures: a bare SDL2 window with the game's OpenGL ES 2.0 context
// that clears and swaps, printing the same report lines as the game's window.
//   bare_window                one frame: time to the first presented frame, peak memory
//   bare_window --seconds S    clears and swaps for S seconds, paced as the game's loop is

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengles2.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

long peakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) seconds = std::atof(argv[2]);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow(
      "bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!gl) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  glClearColor(0.4f, 0.7f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  const double startup = msSince(kProcessStart);
  const double clockMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  std::printf("hh-report startup_ms=%.1f peak_rss_mb=%.1f first_present_clock_ms=%.3f\n", startup,
              double(peakKb()) / 1024.0, clockMs);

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
      glClear(GL_COLOR_BUFFER_BIT);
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
