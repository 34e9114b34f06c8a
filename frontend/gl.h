// The GL entry points: OpenGL 3.3 core straight from Mesa's libGL (no loader) on the desktop,
// OpenGL ES 3.0 (WebGL 2) in the browser build. Only what OpenGL ES 3.0 also has is used, so the
// renderer is the same for both but for the shaders' version line.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif
