// The GLSL text that precedes every shader source the graphics device
// compiles, and the conventions that the device and shader code share.
//
// Conventions (settled here once; the renderer, the effects and the
// content's shaders all rely on them):
//
// - Rows top-down. Row 0 of every texture is its top row: image data is
//   uploaded top row first, and texture coordinate v = 0 is the top edge.
//   Drawing follows the same rule: clip-space y = +1 is row 0 of the colour
//   target (the clip origin is set to the upper left), a viewport's y counts
//   rows from the top, and reading pixels back gives the top row first. A
//   target drawn and then sampled therefore needs no flip. Only the copy of
//   the back buffer into the window at present turns the rows over.
//
// - Depth 0..1. Clip-space z runs from 0 (near) to 1 (far), as the
//   engine's projection matrices produce it; no remapping from -1..1. A
//   viewport's depth range lies within 0..1.
//
// - Matrices. The engine keeps matrices row-major and multiplies row
//   vectors on the left (v' = v * M, translation in the fourth row). They
//   are uploaded unchanged, so GLSL (column-major) sees the transpose. Write
//   products with the prelude's mul() exactly as the maths is written on
//   the engine side: mul(v, M) for a row vector times a matrix, mul(A, B)
//   for A * B. Written in plain GLSL the same product is M * v.
//
// - Pixel centres. Geometry is placed as on a device whose pixel centres
//   lie on whole coordinates: every vertex position is moved half a pixel
//   right and half a pixel down (in the viewport's pixels; exactly, half a
//   pixel less 1/256, so that no edge ever passes through a pixel centre
//   and edges own pixels by the top-left rule) after the vertex shader's
//   main returns. The device does this itself (the source's main is renamed
//   and wrapped) using the uniform zPixelFixup, which it keeps set to the
//   shift in clip units for the current viewport. Screen quads
//   that shift their texture coordinates by half a texel (1 / (2 * width),
//   1 / (2 * height)) and text snapped to whole pixels then hit texel
//   centres exactly, as intended.
//
// - Vertex inputs. Each kind of vertex data has a fixed attribute location,
//   given by the macros below (Z_LOC_*); declare inputs with
//   layout(location = Z_LOC_POSITION) in vec3 ...; and so on.
//
// - Vertex colours are packed 32-bit 0xAARRGGBB values (bytes B, G, R, A in
//   memory). They reach the shader as a vec4 in the usual (r, g, b, a)
//   order, each 0..1.
//
// - X formats (BGRX8 textures and targets) read alpha as 1. A8 textures
//   sample as (0, 0, 0, a), L8 as (l, l, l, 1), R16F as (r, 1, 1, 1).
//
// - Culling names faces by their winding on screen, as seen by the player:
//   "clockwise" faces are those whose vertices run clockwise on the screen.
#pragma once

// The prelude text (without the version line).
extern const char* const kZGLSLPrelude;

// The version line every source starts with.
extern const char* const kZGLSLVersion;
