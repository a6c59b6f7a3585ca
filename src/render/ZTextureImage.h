// Texture images decoded from files, before they reach the device.
//
// A decoded image keeps its pixels in one block: every level of every face,
// rows top-down and tightly packed (block rows of 4x4 texels for the DXT
// formats, which stay compressed). Levels are listed face-major: all the
// levels of face 0, then all the levels of face 1, and so on. Cube maps have
// six faces in the order +X, -X, +Y, -Y, +Z, -Z.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

class ZBitmap;

enum class ZPixelFormat : u8 { BGRA8, BGRX8, DXT1, DXT3, DXT5, A8, L8, R5G6B5, A1R5G5B5, A4R4G4B4 };

struct ZTextureLevel { u32 width, height, offset, size; };  // offset/size into data

struct ZTextureImage {
  ZPixelFormat format = ZPixelFormat::BGRA8;
  u32 width = 0, height = 0, levelCount = 0, faceCount = 1;  // faceCount 6 for cube maps (+X,-X,+Y,-Y,+Z,-Z)
  bool isCube = false;
  ZArray<ZTextureLevel> levels;  // faceCount * levelCount entries, face-major
  ZArray<u8> data;               // rows top-down, tightly packed (block rows for DXT)
};

// Decode a whole file held in memory. A damaged or unsupported file is
// refused with a log line naming nameForLog; out is then left empty.
bool ZLoadDDS(const u8* bytes, u32 size, ZTextureImage& out, const char* nameForLog);
bool ZLoadBMP(const u8* bytes, u32 size, ZTextureImage& out, const char* nameForLog);
// The one-level BGRA8 image of a bitmap: each pixel as ZBitmap::GetPixel
// reads it, rows from the top. Bitmaps of 2-byte pixels have no colours to
// give and are refused with a log line, as is an empty bitmap.
bool ZTextureImageFromBitmap(const ZBitmap& bitmap, ZTextureImage& out, const char* nameForLog);
