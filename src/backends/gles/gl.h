#pragma once
// The OpenGL ES 2.0 header (WebGL 1 under emscripten), in one place for the GLES backends.

#include <GLES2/gl2.h>
