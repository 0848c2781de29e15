#pragma once
// Where the GLES renderer gets text from: each string rendered once into a texture of its own by
// the backend (SDL_ttf on desktop, the browser's canvas on the web).

#include <string>

namespace hh {

struct TextTexture {
  unsigned texture = 0;
  int width = 0, height = 0;
};

class TextSource {
 public:
  virtual ~TextSource() = default;
  // White text of `pixelSize`, wrapped at `wrapWidth` pixels (0: only at line breaks), lines
  // aligned 0 left, 1 centre, 2 right. Null when the font or text cannot be rendered.
  virtual const TextTexture* get(const std::string& text, int pixelSize, int wrapWidth,
                                 int align) = 0;
};

}  // namespace hh
