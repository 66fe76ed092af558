#pragma once
// The OpenGL ES 3 API, for the files that draw. Everything else sees GL only through GlContext.h.
#include <GLES3/gl3.h>
