#pragma once
// The OpenGL ES 2.0 header, in one place for the SDL backend.

#include <GLES2/gl2.h>
