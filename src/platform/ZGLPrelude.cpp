/*
 * Supplies the GLSL text placed before every shader source: the version line first, as GLSL
 * requires, then the macros, the helper functions and, for vertex shaders alone, the pixel-shift
 * uniform.
 */
#include "platform/ZGLPrelude.h"

const char* const kZGLSLVersion = "#version 330 core\n";

// Z_VERTEX_SHADER must be defined ahead of this text, or zPixelFixup stays undeclared and the
// wrapped main fails to compile.
const char* const kZGLSLPrelude =
    "#define Z_LOC_POSITION 0\n"
    "#define Z_LOC_NORMAL 1\n"
    "#define Z_LOC_TANGENT 2\n"
    "#define Z_LOC_BINORMAL 3\n"
    "#define Z_LOC_COLOR 4\n"
    "#define Z_LOC_TEXCOORD0 5\n"
    "#define Z_LOC_TEXCOORD1 6\n"
    "#define Z_LOC_TEXCOORD2 7\n"
    "#define Z_LOC_TEXCOORD3 8\n"
    "#define Z_LOC_TEXCOORD4 9\n"
    "#define Z_LOC_TEXCOORD5 10\n"
    "#define Z_LOC_TEXCOORD6 11\n"
    "#define Z_LOC_TEXCOORD7 12\n"
    "#define Z_LOC_BLENDINDICES 13\n"
    "#define Z_LOC_BLENDWEIGHT 14\n"
    "vec4 mul(vec4 v, mat4 m) { return m * v; }\n"
    "vec4 mul(mat4 m, vec4 v) { return v * m; }\n"
    "mat4 mul(mat4 a, mat4 b) { return b * a; }\n"
    "vec3 mul(vec3 v, mat3 m) { return m * v; }\n"
    "vec3 mul(mat3 m, vec3 v) { return v * m; }\n"
    "mat3 mul(mat3 a, mat3 b) { return b * a; }\n"
    "#ifdef Z_VERTEX_SHADER\n"
    "uniform vec2 zPixelFixup;\n"
    "#endif\n";
