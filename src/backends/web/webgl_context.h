#pragma once
// The page's WebGL 1 context: no alpha, depth or antialiasing, an 8-bit stencil for the sprite
// masks, premultiplied alpha, and the drawing kept so the page's tests can read back what was
// drawn. The first frame's baseline (bench/bare_webgl.cpp) asks for the same.

#include <emscripten/html5.h>

namespace hh {

inline EmscriptenWebGLContextAttributes pageWebGLAttributes() {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_TRUE;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_TRUE;
  attrs.preserveDrawingBuffer = EM_TRUE;
  attrs.majorVersion = 1;
  attrs.minorVersion = 0;
  return attrs;
}

}  // namespace hh
