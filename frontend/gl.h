// OpenGL 3.3 core entry points, straight from Mesa's libGL (no loader). Only what OpenGL ES 3.0 also
// has is used, so the renderer can move to a browser build by changing the shaders' version line.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
