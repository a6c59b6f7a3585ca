/*
 * Implements the engine's graphics device on an OpenGL 3.3 core context made through SDL. Setters
 * either reach OpenGL directly or only record targets, streams and layout and mark them dirty.
 * Draw and DrawIndexed then bring the framebuffer, a pending depth clear, mip levels, vertex
 * inputs and the pixel shift up to date, in that order, before issuing the call. Objects are
 * listed in State, so Destroy can release what callers left. Create has to succeed before objects
 * can be made, and texture unit 15 is kept for the device's own work.
 */
#include "platform/ZGraphicsDevice.h"

#include <SDL.h>

#include "platform/ZPlatform.h"

// Has to stand before the include: glcorearb.h declares the gl functions as callable prototypes
// only when this macro is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

#include "core/ZArray.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "platform/ZGLPrelude.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif
#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY
#define GL_MAX_TEXTURE_MAX_ANISOTROPY 0x84FF
#endif
#ifndef GL_MIRROR_CLAMP_TO_EDGE
#define GL_MIRROR_CLAMP_TO_EDGE 0x8743
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_UPPER_LEFT
#define GL_UPPER_LEFT 0x8CA2
#endif
#ifndef GL_ZERO_TO_ONE
#define GL_ZERO_TO_ONE 0x935F
#endif

// A texture and what exists of it in OpenGL so far. MakeStorage sets storageMade, MarkTargetsDrawn
// sets mipsDirty, and GenerateLevels clears that and sets levelsMade. For a texture that is no
// render target both "made" flags are true from creation on.
struct ZGfxTexture
{
    ZGfxTextureDesc desc;
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    bool mipsDirty = false;
    // A target with generated mip levels has storage for its first level
    // only until its levels are first built (most are only ever read at
    // their first level, and a level's storage takes memory at once).
    bool levelsMade = true;
    // A render target holds no storage until it is first drawn into, read
    // or written (one a renderer keeps for settings that may never come
    // holds no memory).
    bool storageMade = true;
};

// A depth-stencil renderbuffer with the one clear that may be waiting on it. The clear values and
// clearRect mean something only while clearPending is set; clearRect counts rows from the top.
struct ZGfxDepthStencil
{
    GLuint name = 0;
    u32 width = 0, height = 0;
    // A clear asked for and not yet made (see Clear).
    bool clearPending = false;
    f32 clearZ = 1.0f;
    u8 clearStencil = 0;
    ZGfxRect clearRect;
};

struct ZGfxBuffer
{
    GLuint name = 0;
    u32 size = 0;
    bool index = false;
    bool dynamic = false;
    bool mapped = false;
};

// Has no OpenGL object behind it: a plain record that ApplyVertexInput combines with the streams
// bound at the time to set the attribute pointers.
struct ZGfxVertexLayout
{
    ZGfxVertexElement elements[16];
    u32 count = 0;
};

// Uniform values belong to a program, so each one remembers the shift last sent to it in fixup.
// Zero is also what OpenGL gives uniforms after linking. fixupLocation is -1 when the program has
// no zPixelFixup.
struct ZGfxProgram
{
    GLuint name = 0;
    ZArray<ZGraphicsDevice::UniformInfo> uniforms;
    GLint fixupLocation = -1;
    f32 fixup[2] = {0.0f, 0.0f};
};

namespace
{
// Clip control is core only from OpenGL 4.5, above the 3.3 asked for, so Create fetches the
// function at run time and calls it through this type.
typedef void(APIENTRYP ClipControlProc)(GLenum origin, GLenum depth);

// How a format is stored (internal), how its bytes are handed over (format, type) and what a
// shader sees in r, g, b and a (swizzle). The swizzle acts on sampling alone, not on uploads or
// read-backs.
struct FormatInfo
{
    GLenum internal;
    GLenum format;
    GLenum type;
    bool compressed;
    GLint swizzle[4];
};


// Compressed formats carry zero for format and type because their uploads go through the
// glCompressed calls, which need the internal format only. None yields a record of zeros with a
// plain swizzle; CreateTexture turns it away beforehand.
FormatInfo GetFormatInfo(ZGfxFormat f)
{
    FormatInfo info = {0, 0, 0, false, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
    switch (f)
    {
    case ZGfxFormat::BGRA8: info = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; break;
    case ZGfxFormat::BGRX8: info = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, false, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}}; break;
    case ZGfxFormat::DXT1: info = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; break;
    case ZGfxFormat::DXT3: info = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; break;
    case ZGfxFormat::DXT5: info = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; break;
    case ZGfxFormat::A8: info = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}}; break;
    case ZGfxFormat::L8: info = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, {GL_RED, GL_RED, GL_RED, GL_ONE}}; break;
    case ZGfxFormat::R5G6B5: info = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}}; break;
    case ZGfxFormat::A1R5G5B5: info = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; break;
    case ZGfxFormat::A4R4G4B4: info = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; break;
    case ZGfxFormat::RGBA16F: info = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; break;
    case ZGfxFormat::RGBA32F: info = {GL_RGBA32F, GL_RGBA, GL_FLOAT, false, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; break;
    case ZGfxFormat::R16F: info = {GL_R16F, GL_RED, GL_HALF_FLOAT, false, {GL_RED, GL_ONE, GL_ONE, GL_ONE}}; break;
    case ZGfxFormat::None: break;
    }
    return info;
}

// The ToGL overloads pair engine enums with OpenGL's one to one. The return after the switch
// catches a number cast from outside the enum, so OpenGL still gets a valid token.
GLenum ToGL(ZGfxBlend b)
{
    switch (b)
    {
    case ZGfxBlend::Zero: return GL_ZERO;
    case ZGfxBlend::One: return GL_ONE;
    case ZGfxBlend::SrcColor: return GL_SRC_COLOR;
    case ZGfxBlend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case ZGfxBlend::SrcAlpha: return GL_SRC_ALPHA;
    case ZGfxBlend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case ZGfxBlend::DestAlpha: return GL_DST_ALPHA;
    case ZGfxBlend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case ZGfxBlend::DestColor: return GL_DST_COLOR;
    case ZGfxBlend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case ZGfxBlend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case ZGfxBlend::BlendFactor: return GL_CONSTANT_COLOR;
    case ZGfxBlend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ONE;
}

GLenum ToGL(ZGfxBlendOp op)
{
    switch (op)
    {
    case ZGfxBlendOp::Add: return GL_FUNC_ADD;
    case ZGfxBlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case ZGfxBlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case ZGfxBlendOp::Min: return GL_MIN;
    case ZGfxBlendOp::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLenum ToGL(ZGfxCompare c)
{
    switch (c)
    {
    case ZGfxCompare::Never: return GL_NEVER;
    case ZGfxCompare::Less: return GL_LESS;
    case ZGfxCompare::Equal: return GL_EQUAL;
    case ZGfxCompare::LessEqual: return GL_LEQUAL;
    case ZGfxCompare::Greater: return GL_GREATER;
    case ZGfxCompare::NotEqual: return GL_NOTEQUAL;
    case ZGfxCompare::GreaterEqual: return GL_GEQUAL;
    case ZGfxCompare::Always: return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

GLenum ToGL(ZGfxAddress a)
{
    switch (a)
    {
    case ZGfxAddress::Wrap: return GL_REPEAT;
    case ZGfxAddress::Mirror: return GL_MIRRORED_REPEAT;
    case ZGfxAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case ZGfxAddress::Border: return GL_CLAMP_TO_BORDER;
    case ZGfxAddress::MirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    }
    return GL_REPEAT;
}

GLenum ToGL(ZGfxPrimitive p)
{
    switch (p)
    {
    case ZGfxPrimitive::PointList: return GL_POINTS;
    case ZGfxPrimitive::LineList: return GL_LINES;
    case ZGfxPrimitive::LineStrip: return GL_LINE_STRIP;
    case ZGfxPrimitive::TriangleList: return GL_TRIANGLES;
    case ZGfxPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case ZGfxPrimitive::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Draw calls count primitives, OpenGL counts vertices. Ten triangles need 30 vertices as a list
// but 10 + 2 = 12 as a strip or fan; ten connected lines need 11.
u32 VertexCountFor(ZGfxPrimitive p, u32 primitives)
{
    // Without this, zero primitives would come out as one vertex for a line strip and two for a
    // triangle strip; the callers take 0 as nothing to draw.
    if (primitives == 0)
        return 0;
    switch (p)
    {
    case ZGfxPrimitive::PointList: return primitives;
    case ZGfxPrimitive::LineList: return primitives * 2;
    case ZGfxPrimitive::LineStrip: return primitives + 1;
    case ZGfxPrimitive::TriangleList: return primitives * 3;
    case ZGfxPrimitive::TriangleStrip:
    case ZGfxPrimitive::TriangleFan: return primitives + 2;
    }
    return 0;
}

// Splits 0xAARRGGBB into r, g, b, a. For 0x80FF4000 that is 255/255 = 1, 64/255 = 0.251, 0 and
// 128/255 = 0.502.
void UnpackColor(u32 argb, f32 out[4])
{
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

// Length of the full chain down to 1 x 1; a side that has reached 1 stays there. For 256 x 64 the
// loop runs eight times, the last two with the height already at 1, so the result is 9.
u32 MipCount(u32 w, u32 h)
{
    u32 n = 1;
    while (w > 1 || h > 1)
    {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++n;
    }
    return n;
}

// Objects are released only when this device made them (a stale pointer
// from a device destroyed since is ignored).
template <class T>
bool RemoveItem(ZArray<T*>& list, T* item)
{
    // Only addresses are compared, so an item freed long ago can be looked up without being read.
    for (u32 i = 0; i < list.Count(); ++i)
        if (list[i] == item)
        {
            list.RemoveAt(i);
            return true;
        }
    return false;
}

ZGraphicsDevice* gDevice = nullptr;

// Once a context has been made, the OpenGL driver's libraries stay loaded
// until the process ends: a later device is created without loading them
// again, and what they allocate stays attributable to them (leak checkers
// cannot name a library that has been unloaded).
int PinGLDriverModule(struct dl_phdr_info* info, size_t, void*)
{
    // The main program is reported with an empty name and is skipped. Returning 0 makes
    // dl_iterate_phdr go on to the next library.
    const char* path = info->dlpi_name;
    if (!path || !path[0])
        return 0;
    static const char* const kParts[] = {"/dri/", "libEGL", "libGLX", "libGL.", "libglapi", "libLLVM", "libgallium"};
    for (const char* part : kParts)
        if (std::strstr(path, part))
        {
            // RTLD_NOLOAD opens the library only if it is in memory already, and RTLD_NODELETE
            // marks it to stay. The mark holds without the returned handle.
            dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    return 0;
}

}  // namespace

// Pins whatever driver libraries are loaded now; called again once more of
// them are (a window loads some, a context the rest). Pinning twice is harmless.
void ZPinGLDriver()
{
    dl_iterate_phdr(&PinGLDriverModule, nullptr);
}

// What depends on the context. Destroy replaces the whole object, so the initial values here are
// what the caches hold when the next context starts. Where a setter skips equal values they have
// to agree with OpenGL's own start values or be overridden in SetDefaultState.
struct ZGraphicsDevice::State
{
    ZArray<ZGfxTexture*> textures;
    ZArray<ZGfxDepthStencil*> depths;
    ZArray<ZGfxBuffer*> buffers;
    ZArray<ZGfxVertexLayout*> layouts;
    ZArray<ZGfxProgram*> programs;

    // A core profile draws only with a vertex array object bound. This one stays bound while the
    // context lives and also holds the index buffer binding.
    GLuint vao = 0;
    // drawFbo holds the targets being drawn; copies and read-backs use readFbo, so they leave the
    // attachments of drawFbo alone.
    GLuint drawFbo = 0;
    GLuint readFbo = 0;
    GLuint depthClearFbo = 0;
    GLuint samplers[16] = {};
    ZGfxSamplerState samplerStates[16];
    ZGfxTexture* unitTextures[16] = {};
    GLsync fence = nullptr;
    bool clipControl = false;
    ClipControlProc clipControlProc = nullptr;
    bool anisotropy = false;
    f32 maxAnisotropy = 1.0f;

    // Set when a target, the depth surface or the window setting changes; ApplyFramebuffer does
    // more than bind only when it is set.
    bool fboDirty = true;
    // Drawing into the back buffer goes into the window's own framebuffer
    // (asked for, and true for the framebuffer bound now).
    bool backBufferInWindow = false;
    bool drawingToWindow = false;
    // The window holds the frame drawn so far (Present only swaps), and
    // the back buffer's texture is older than it.
    bool windowHoldsFrame = false;
    bool backBufferStale = false;
    GLuint attachedColor[4] = {};
    GLuint attachedDepth = 0;

    struct Stream
    {
        ZGfxBuffer* buffer = nullptr;
        u32 offset = 0;
        u32 stride = 0;
    };
    Stream streams[16];
    ZGfxVertexLayout* layout = nullptr;
    ZGfxBuffer* indexBuffer = nullptr;
    bool vertexDirty = true;
    i32 appliedBaseVertex = 0;
    u32 enabledAttribs = 0;

    // Cached render state.
    ZGfxCull cull = ZGfxCull::None;
    bool depthTest = false, depthWrite = true;
    ZGfxCompare depthFunc = ZGfxCompare::Less;
    bool blend = false;
    ZGfxBlend src = ZGfxBlend::One, dst = ZGfxBlend::Zero;
    // SetBlendFunc sets these along with src and dst; SetBlendFuncAlpha makes them differ.
    ZGfxBlend srcAlpha = ZGfxBlend::One, dstAlpha = ZGfxBlend::Zero;
    ZGfxBlendOp blendOp = ZGfxBlendOp::Add;
    u32 colorMask = 0xF;
    bool scissor = false;
    ZGfxRect scissorRect;
    f32 minZ = 0.0f, maxZ = 1.0f;
};

// ---------------------------------------------------------------------------

u32 ZGfxBytesPerPixel(ZGfxFormat format)
{
    switch (format)
    {
    case ZGfxFormat::BGRA8:
    case ZGfxFormat::BGRX8: return 4;
    case ZGfxFormat::A8:
    case ZGfxFormat::L8: return 1;
    case ZGfxFormat::R5G6B5:
    case ZGfxFormat::A1R5G5B5:
    case ZGfxFormat::A4R4G4B4:
    case ZGfxFormat::R16F: return 2;
    case ZGfxFormat::RGBA16F: return 8;
    case ZGfxFormat::RGBA32F: return 16;
    default: return 0;
    }
}

u32 ZGfxBytesPerBlock(ZGfxFormat format)
{
    switch (format)
    {
    case ZGfxFormat::DXT1: return 8;
    case ZGfxFormat::DXT3:
    case ZGfxFormat::DXT5: return 16;
    default: return 0;
    }
}

// Bytes of one level, rows packed tightly. Compressed sizes count whole 4 x 4 blocks: a 5 x 5 DXT5
// level takes 2 x 2 blocks of 16 bytes, 64 in all, and a 1 x 1 level still takes 16. In BGRA8 the
// 5 x 5 level is 100 bytes.
u32 ZGfxLevelSize(ZGfxFormat format, u32 width, u32 height)
{
    if (u32 block = ZGfxBytesPerBlock(format))
    {
        u32 bw = (width + 3) / 4, bh = (height + 3) / 4;
        return (bw ? bw : 1) * (bh ? bh : 1) * block;
    }
    return width * height * ZGfxBytesPerPixel(format);
}

bool ZGfxIsRenderableFormat(ZGfxFormat format)
{
    switch (format)
    {
    case ZGfxFormat::BGRA8:
    case ZGfxFormat::BGRX8:
    case ZGfxFormat::RGBA16F:
    case ZGfxFormat::RGBA32F:
    case ZGfxFormat::R16F: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------

ZGraphicsDevice::ZGraphicsDevice() : state(new State) {}

ZGraphicsDevice::~ZGraphicsDevice()
{
    Destroy();
    delete state;
}

ZGraphicsDevice* ZGraphicsDevice::GetInstance()
{
    if (!gDevice)
        gDevice = new ZGraphicsDevice();
    return gDevice;
}

ZGraphicsDevice* ZGraphicsDevice::GetExisting()
{
    return gDevice;
}

// The pointer is cleared before the deletion, so GetExisting answers null while the device is
// being torn down.
void ZGraphicsDevice::DestroyInstance()
{
    ZGraphicsDevice* doomed = gDevice;
    gDevice = nullptr;
    delete doomed;
}

// Builds the context, the helper objects and the back buffer, then sets the default state. A null
// sdlWindow makes the device open a hidden window of its own. An existing context goes first, with
// the objects made on it. On failure error gets the reason and the device is empty again.
bool ZGraphicsDevice::Create(void* sdlWindow, i32 width, i32 height, bool vsync, ZString* error)
{
    // The message is put together before Destroy runs, because the shutdown calls may replace
    // SDL's error text.
    auto fail = [&](const char* what) {
        if (error)
            *error = ZString(ZTempString::Format("%s: %s", what, SDL_GetError()));
        Destroy();
        return false;
    };
    if (context)
        Destroy();
    if (width <= 0 || height <= 0)
    {
        if (error)
            *error = ZString("Bad back-buffer size");
        return false;
    }
    if (!ZPlatform::StartVideo())
        return fail("SDL video could not start");
    videoStarted = true;

    // SDL reads these when the window and context are made, so they have to be set before both.
    // Depth and stencil sizes are zero because depth lives in renderbuffers of its own
    // (CreateDepthStencil), not in the window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    window = sdlWindow;
    ownWindow = false;
    if (!window)
    {
        window = SDL_CreateWindow("ZOLT", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            return fail("No window for the OpenGL context");
        ownWindow = true;
    }
    context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window));
    if (!context)
        return fail("No OpenGL 3.3 core context");
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), context) != 0)
        return fail("OpenGL context not current");
    ZPinGLDriver();

    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3))
        return fail("OpenGL 3.3 is not available");

    // Clip origin at the upper left and depth 0..1 (see ZGLPrelude.h).
    state->clipControl = major > 4 || (major == 4 && minor >= 5) ||
                         SDL_GL_ExtensionSupported("GL_ARB_clip_control");
    // An extension that is listed but offers no function counts as missing. There is nothing to
    // fall back on, as the device's row order and depth range rest on this call, so Create fails.
    if (state->clipControl)
    {
        auto clipControl = reinterpret_cast<ClipControlProc>(SDL_GL_GetProcAddress("glClipControl"));
        state->clipControlProc = clipControl;
        if (clipControl)
            clipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        else
            state->clipControl = false;
    }
    if (!state->clipControl)
        return fail("OpenGL clip control (upper-left origin, depth 0..1) is not available");
    state->anisotropy = major > 4 || (major == 4 && minor >= 6) ||
                        SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic") ||
                        SDL_GL_ExtensionSupported("GL_ARB_texture_filter_anisotropic");
    if (state->anisotropy)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &state->maxAnisotropy);

    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    // Level data has no padding between rows. A row of three R5G6B5 pixels is 6 bytes; with
    // OpenGL's usual alignment of 4 it would be taken as 8 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGenVertexArrays(1, &state->vao);
    glBindVertexArray(state->vao);
    glGenFramebuffers(1, &state->drawFbo);
    glGenFramebuffers(1, &state->readFbo);
    // Depth-stencil surfaces alone, for clears made later than asked.
    glGenFramebuffers(1, &state->depthClearFbo);
    // A framebuffer without colour attachment is incomplete in OpenGL 3.3 while its draw or read
    // buffer still names one. The framebuffer object keeps both settings, so making them once is
    // enough.
    glBindFramebuffer(GL_FRAMEBUFFER, state->depthClearFbo);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGenSamplers(16, state->samplers);
    // The sampler objects stay bound to their units and overrule the filter settings stored in
    // textures. The cached record has to agree with the sampler, since SetSamplerState sends
    // nothing for a state equal to it.
    for (u32 i = 0; i < 16; ++i)
    {
        glBindSampler(i, state->samplers[i]);
        state->samplerStates[i] = ZGfxSamplerState();
        glSamplerParameteri(state->samplers[i], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(state->samplers[i], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);

    if (!CreateBackBuffer(width, height))
        return fail("The back buffer could not be created");
    simulatedLost = false;
    needsReset = false;
    SetDefaultState();
    return true;
}

// Runs a full Create on a device of its own with a hidden 16 x 16 window, which the destructor
// undoes. No context is current afterwards, so this belongs before the real device's Create.
bool ZGraphicsDevice::CanCreate(ZString* error)
{
    ZGraphicsDevice probe;
    return probe.Create(nullptr, 16, 16, false, error);
}

// Replaces the back-buffer texture. Slots that show the old one are emptied, and slot 0 takes the
// new one unless a caller's own target is bound there. The flags about a frame in the window go
// with the old picture.
bool ZGraphicsDevice::CreateBackBuffer(i32 width, i32 height)
{
    if (backBuffer)
    {
        for (u32 i = 0; i < 4; ++i)
            if (colorTargets[i] == backBuffer)
                colorTargets[i] = nullptr;
        ReleaseTexture(backBuffer);
        backBuffer = nullptr;
    }
    ZGfxTextureDesc desc;
    desc.format = ZGfxFormat::BGRX8;
    desc.width = static_cast<u32>(width);
    desc.height = static_cast<u32>(height);
    desc.renderTarget = true;
    state->backBufferStale = false;
    state->windowHoldsFrame = false;
    backBuffer = CreateTexture(desc);
    if (!backBuffer)
        return false;
    if (!colorTargets[0])
        colorTargets[0] = backBuffer;
    state->fboDirty = true;
    return true;
}

// Each Release call takes its object off the list, which is what ends the loops. Without a context
// they drop only the records; Destroy relies on that when SDL has gone first.
void ZGraphicsDevice::DeleteAllObjects()
{
    while (state->programs.Count())
        ReleaseProgram(state->programs[state->programs.Count() - 1]);
    while (state->layouts.Count())
        ReleaseVertexLayout(state->layouts[state->layouts.Count() - 1]);
    while (state->buffers.Count())
        ReleaseBuffer(state->buffers[state->buffers.Count() - 1]);
    while (state->depths.Count())
        ReleaseDepthStencil(state->depths[state->depths.Count() - 1]);
    while (state->textures.Count())
        ReleaseTexture(state->textures[state->textures.Count() - 1]);
}

// Called by the destructor, by a failing Create and before a new one, so it undoes only what was
// made. The order counts: objects go while their context exists, then the context, then the window
// it was made for, then SDL's video.
void ZGraphicsDevice::Destroy()
{
    if (context && !SDL_WasInit(SDL_INIT_VIDEO))
    {
        // SDL was shut down under the device: its window and GL library are
        // gone, so only the records are dropped.
        context = nullptr;
        ownWindow = false;
        videoStarted = false;
        DeleteAllObjects();
    }
    if (context)
    {
        DeleteAllObjects();
        backBuffer = nullptr;
        if (state->fence)
            glDeleteSync(state->fence);
        glDeleteSamplers(16, state->samplers);
        glDeleteFramebuffers(1, &state->drawFbo);
        glDeleteFramebuffers(1, &state->readFbo);
        glDeleteFramebuffers(1, &state->depthClearFbo);
        glDeleteVertexArrays(1, &state->vao);
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr);
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (ownWindow && window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    window = nullptr;
    ownWindow = false;
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
    delete state;
    state = new State;
    for (auto& t : colorTargets)
        t = nullptr;
    boundDepth = nullptr;
    boundProgram = nullptr;
    backBuffer = nullptr;
    viewport = ZGfxRect();
    liveObjects = 0;
}

// A loss takes precedence over a pending reset. SimulateDeviceLoss(false) after a loss turns Lost
// into NotReset, and a successful Reset or Create turns that into Ok.
ZGfxDeviceState ZGraphicsDevice::TestCooperativeLevel() const
{
    if (simulatedLost)
        return ZGfxDeviceState::Lost;
    if (needsReset)
        return ZGfxDeviceState::NotReset;
    return ZGfxDeviceState::Ok;
}

void ZGraphicsDevice::SimulateDeviceLoss(bool lost)
{
    if (lost)
        simulatedLost = true;
    else if (simulatedLost)
    {
        simulatedLost = false;
        needsReset = true;
    }
}

// Changes size, vsync and full screen while keeping the context, so callers' textures, buffers and
// programs survive. Lost means no context or a simulated loss; NotReset means a bad size or a back
// buffer that could not be made. On success the render state is back at its defaults.
ZGfxDeviceState ZGraphicsDevice::Reset(i32 width, i32 height, bool vsync, bool fullscreen)
{
    if (!context)
        return ZGfxDeviceState::Lost;
    if (simulatedLost)
        return ZGfxDeviceState::Lost;
    if (width <= 0 || height <= 0)
        return ZGfxDeviceState::NotReset;
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    if (!ownWindow && window)
        SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window), fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
    const ZGfxTextureDesc* old = backBuffer ? &backBuffer->desc : nullptr;
    // With the size unchanged the back buffer and its picture stay. Otherwise a new texture
    // replaces it, and slot 0 follows if it showed the old one.
    if (!old || old->width != static_cast<u32>(width) || old->height != static_cast<u32>(height))
    {
        bool wasBound = colorTargets[0] == backBuffer;
        if (!CreateBackBuffer(width, height))
            return ZGfxDeviceState::NotReset;
        if (wasBound)
            colorTargets[0] = backBuffer;
    }
    needsReset = false;
    SetDefaultState();
    return ZGfxDeviceState::Ok;
}

bool ZGraphicsDevice::HasKeyboardFocus(void* window)
{
    return window && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyboardFocus() == static_cast<SDL_Window*>(window);
}

// --- frame -----------------------------------------------------------------

void ZGraphicsDevice::Present()
{
    // The frame reaches the screen in one of two ways: a bare swap if it was drawn straight into
    // the window, else a copy of the back buffer and then the swap. Both leave fboDirty set, so
    // the next draw or clear works out its target anew.
    if (!context || !backBuffer)
        return;
    SDL_Window* win = static_cast<SDL_Window*>(window);
    if (state->windowHoldsFrame)
    {
        // The frame was drawn into the window: nothing to copy.
        SDL_GL_SwapWindow(win);
        state->windowHoldsFrame = false;
        state->backBufferStale = false;
        state->fboDirty = true;  // the next frame's drawing marks the window again
        return;
    }
    i32 dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(win, &dw, &dh);
    MakeStorage(backBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, state->readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer->name, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit obeys the scissor test, so an active scissor would cut the picture.
    if (state->scissor)
        glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    i32 w = static_cast<i32>(backBuffer->desc.width), h = static_cast<i32>(backBuffer->desc.height);
    if (dw > 0 && dh > 0)
    {
        // The window's rows run bottom-up: turn the picture over.
        glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                          (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(win);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    if (state->scissor)
        glEnable(GL_SCISSOR_TEST);
    u32 m = state->colorMask;
    glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    state->fboDirty = true;
}

void ZGraphicsDevice::IssueFrameFence()
{
    if (!context)
        return;
    if (state->fence)
        glDeleteSync(state->fence);
    state->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Waits until the GPU has finished the commands issued before the last IssueFrameFence, then drops
// the fence, so a second call returns at once. False means a simulated loss; having no fence
// counts as success, and so does a failed wait.
bool ZGraphicsDevice::WaitFrameFence()
{
    if (simulatedLost)
        return false;
    if (!context || !state->fence)
        return true;
    for (;;)
    {
        // One round waits at most 1,000,000 ns, a millisecond, and a timeout goes round again. The
        // flush bit sends the fence on its way to the GPU; without it the wait could be for a
        // command still queued here.
        GLenum r = glClientWaitSync(state->fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000);
        if (r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED)
            break;
        if (r == GL_WAIT_FAILED)
            break;
    }
    glDeleteSync(state->fence);
    state->fence = nullptr;
    return true;
}

// --- textures --------------------------------------------------------------

u32 ZGraphicsDevice::GetMaxTextureSize() const
{
    if (!context)
        return 0;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return maxSize > 0 ? static_cast<u32>(maxSize) : 0;
}

// Settles the description, then makes the OpenGL texture. A render target has to be 2D and of a
// renderable format; it gets its name and parameters here, and its storage from MakeStorage at
// first use. A bad description, a size above the driver's limit or an OpenGL error gives null and
// leaves no texture behind.
ZGfxTexture* ZGraphicsDevice::CreateTexture(const ZGfxTextureDesc& descIn)
{
    ZGfxTextureDesc desc = descIn;
    if (desc.type == ZGfxTextureType::Cube)
        desc.height = desc.width;
    if (!context || desc.width == 0 || desc.height == 0 || desc.format == ZGfxFormat::None)
        return nullptr;
    if (desc.renderTarget && (!ZGfxIsRenderableFormat(desc.format) || desc.type != ZGfxTextureType::Texture2D))
        return nullptr;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (desc.width > static_cast<u32>(maxSize) || desc.height > static_cast<u32>(maxSize))
        return nullptr;
    // A render target's level count follows from autoMipmaps alone. Otherwise 0 means the full
    // chain and too large a number is cut to it: 64 x 64 has 7 levels, so 0 and 20 both become 7.
    u32 fullChain = MipCount(desc.width, desc.height);
    if (desc.renderTarget)
        desc.levels = desc.autoMipmaps ? fullChain : 1;
    else if (desc.levels == 0 || desc.levels > fullChain)
        desc.levels = fullChain;

    FormatInfo info = GetFormatInfo(desc.format);
    ZGfxTexture* tex = new ZGfxTexture;
    tex->desc = desc;
    tex->target = desc.type == ZGfxTextureType::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glGenTextures(1, &tex->name);
    // Unit 15 is the work unit. SetTexture refuses it, so binding here cannot disturb a texture
    // set for drawing.
    glActiveTexture(GL_TEXTURE0 + 15);
    glBindTexture(tex->target, tex->name);
    u32 faces = desc.type == ZGfxTextureType::Cube ? 6 : 1;
    ZArray<u8> zeros;
    // One run of zeros, sized for the first level, also serves the smaller levels and the other
    // faces. Uncompressed levels are made from null and hold undefined contents until an upload.
    if (info.compressed)
    {
        zeros.Resize(ZGfxLevelSize(desc.format, desc.width, desc.height));
        std::memset(zeros.Data(), 0, zeros.Count());
    }
    // Errors left by earlier calls are read away, so the check further down speaks only of this
    // texture.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    for (u32 face = 0; face < faces; ++face)
    {
        GLenum target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        u32 w = desc.width, h = desc.height;
        const u32 made = desc.renderTarget ? 0 : desc.levels;
        for (u32 level = 0; level < made; ++level)
        {
            if (info.compressed)
                glCompressedTexImage2D(target, level, info.internal, w, h, 0, ZGfxLevelSize(desc.format, w, h),
                                       zeros.Data());
            else
                glTexImage2D(target, level, info.internal, w, h, 0, info.format, info.type, nullptr);
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    glTexParameteri(tex->target, GL_TEXTURE_BASE_LEVEL, 0);
    tex->levelsMade = !(desc.renderTarget && desc.autoMipmaps && desc.levels > 1);
    tex->storageMade = !desc.renderTarget;
    // Names the last level that exists; without it a texture with a short chain is incomplete for
    // mip-mapped sampling. For a target whose levels are not made yet the limit is 0 until
    // GenerateLevels raises it.
    glTexParameteri(tex->target, GL_TEXTURE_MAX_LEVEL, tex->levelsMade ? static_cast<GLint>(desc.levels - 1) : 0);
    glTexParameteriv(tex->target, GL_TEXTURE_SWIZZLE_RGBA, info.swizzle);
    bool ok = glGetError() == GL_NO_ERROR;
    glBindTexture(tex->target, 0);
    if (!ok)
    {
        glDeleteTextures(1, &tex->name);
        delete tex;
        return nullptr;
    }
    state->textures.Add(tex);
    ++liveObjects;
    return tex;
}

// Null and pointers not on the list are ignored. Units forget the texture and target slots are
// emptied before it is deleted; slot 0 falls back to the back buffer, unless that is the texture
// being released.
void ZGraphicsDevice::ReleaseTexture(ZGfxTexture* texture)
{
    if (!texture || !RemoveItem(state->textures, texture))
        return;
    for (ZGfxTexture*& unit : state->unitTextures)
        if (unit == texture)
            unit = nullptr;
    for (u32 i = 0; i < 4; ++i)
        if (colorTargets[i] == texture)
        {
            colorTargets[i] = (i == 0 && texture != backBuffer) ? backBuffer : nullptr;
            state->fboDirty = true;
        }
    if (texture == backBuffer)
        backBuffer = nullptr;
    if (context)
        glDeleteTextures(1, &texture->name);
    state->fboDirty = true;
    --liveObjects;
    delete texture;
}

// Replaces one whole level; size has to equal ZGfxLevelSize exactly, or nothing is written and
// false comes back. Level 2 of a 10 x 4 texture is 10 >> 2 = 2 by 4 >> 2 = 1; a side that shifts
// down to 0 counts as 1.
bool ZGraphicsDevice::UploadTextureLevel(ZGfxTexture* texture, u32 face, u32 level, const void* data, u32 size)
{
    if (!context || !texture || !data)
        return false;
    const ZGfxTextureDesc& d = texture->desc;
    u32 faces = d.type == ZGfxTextureType::Cube ? 6 : 1;
    if (face >= faces || level >= d.levels)
        return false;
    u32 w = d.width >> level, h = d.height >> level;
    w = w ? w : 1;
    h = h ? h : 1;
    if (size != ZGfxLevelSize(d.format, w, h))
        return false;
    FormatInfo info = GetFormatInfo(d.format);
    MakeStorage(texture);
    if (level > 0 && !texture->levelsMade)
        GenerateLevels(texture);
    GLenum target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    glActiveTexture(GL_TEXTURE0 + 15);
    glBindTexture(texture->target, texture->name);
    if (info.compressed)
        glCompressedTexSubImage2D(target, level, 0, 0, w, h, info.internal, size, data);
    else
        glTexSubImage2D(target, level, 0, 0, w, h, info.format, info.type, data);
    glBindTexture(texture->target, 0);
    return true;
}

// glGetTexImage writes the whole level, so it goes into a temporary of full size first. A shorter
// out then gets the first size bytes, and a longer one keeps its tail untouched. Compressed
// textures are refused. Levels below the first are rebuilt beforehand if the target was drawn into
// since.
bool ZGraphicsDevice::ReadTextureLevel(ZGfxTexture* texture, u32 face, u32 level, void* out, u32 size)
{
    if (!context || !texture || !out)
        return false;
    const ZGfxTextureDesc& d = texture->desc;
    FormatInfo info = GetFormatInfo(d.format);
    u32 faces = d.type == ZGfxTextureType::Cube ? 6 : 1;
    if (info.compressed || face >= faces || level >= d.levels)
        return false;
    u32 w = d.width >> level, h = d.height >> level;
    w = w ? w : 1;
    h = h ? h : 1;
    u32 total = ZGfxLevelSize(d.format, w, h);
    ZArray<u8> temp;
    temp.Resize(total);
    MakeStorage(texture);
    if (level > 0 && (texture->mipsDirty || !texture->levelsMade))
        GenerateLevels(texture);
    GLenum target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    glActiveTexture(GL_TEXTURE0 + 15);
    glBindTexture(texture->target, texture->name);
    glGetTexImage(target, level, info.format, info.type, temp.Data());
    glBindTexture(texture->target, 0);
    std::memcpy(out, temp.Data(), size < total ? size : total);
    return true;
}

const ZGfxTextureDesc& ZGraphicsDevice::GetTextureDesc(const ZGfxTexture* texture)
{
    return texture->desc;
}

// Tells how much takes memory now: no level before the storage is made, one while only the first
// exists, then the full count.
u32 ZGraphicsDevice::GetStoredLevels(const ZGfxTexture* texture)
{
    if (!texture->storageMade)
        return 0;
    return texture->levelsMade ? texture->desc.levels : 1;
}

// Gives a render target its first level, once. GL_TEXTURE_2D is enough, as CreateTexture allows no
// other kind of target. When it makes storage it leaves unit 15 active, so a caller that binds to
// another unit has to select that afterwards.
void ZGraphicsDevice::MakeStorage(ZGfxTexture* texture)
{
    if (!texture || texture->storageMade || !context)
        return;
    texture->storageMade = true;
    const ZGfxTextureDesc& d = texture->desc;
    const FormatInfo info = GetFormatInfo(d.format);
    glActiveTexture(GL_TEXTURE0 + 15);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glTexImage2D(GL_TEXTURE_2D, 0, info.internal, d.width, d.height, 0, info.format, info.type, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// --- depth-stencil ---------------------------------------------------------

ZGfxDepthStencil* ZGraphicsDevice::CreateDepthStencil(u32 width, u32 height)
{
    if (!context || width == 0 || height == 0)
        return nullptr;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width > static_cast<u32>(maxSize) || height > static_cast<u32>(maxSize))
        return nullptr;
    ZGfxDepthStencil* ds = new ZGfxDepthStencil;
    ds->width = width;
    ds->height = height;
    glGenRenderbuffers(1, &ds->name);
    glBindRenderbuffer(GL_RENDERBUFFER, ds->name);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    state->depths.Add(ds);
    ++liveObjects;
    return ds;
}

void ZGraphicsDevice::ReleaseDepthStencil(ZGfxDepthStencil* surface)
{
    if (!surface || !RemoveItem(state->depths, surface))
        return;
    if (boundDepth == surface)
        boundDepth = nullptr;
    if (context)
        glDeleteRenderbuffers(1, &surface->name);
    state->fboDirty = true;
    --liveObjects;
    delete surface;
}

void ZGraphicsDevice::GetDepthStencilSize(const ZGfxDepthStencil* surface, u32& width, u32& height)
{
    width = surface ? surface->width : 0;
    height = surface ? surface->height : 0;
}

// --- targets ---------------------------------------------------------------

bool ZGraphicsDevice::SetColorTarget(u32 index, ZGfxTexture* texture)
{
    // The slot is only recorded; ApplyFramebuffer attaches it at the next draw or clear. Null in
    // slot 0 means the back buffer, in slots 1 to 3 it empties the slot. A texture made without
    // renderTarget is refused and the old binding stays.
    if (index >= 4)
        return false;
    if (index == 0 && !texture)
        texture = backBuffer;
    if (texture && !texture->desc.renderTarget)
        return false;
    if (colorTargets[index] != texture)
    {
        colorTargets[index] = texture;
        state->fboDirty = true;
    }
    return true;
}

ZGfxTexture* ZGraphicsDevice::GetColorTarget(u32 index) const
{
    return index < 4 ? colorTargets[index] : nullptr;
}

void ZGraphicsDevice::SetDepthStencil(ZGfxDepthStencil* surface)
{
    if (boundDepth != surface)
    {
        boundDepth = surface;
        state->fboDirty = true;
    }
}

// Only a wish: at the next draw or clear ApplyFramebuffer asks IsDrawingBackBufferInWindow whether
// the window can take the back buffer's place.
void ZGraphicsDevice::SetDrawBackBufferInWindow(bool inWindow)
{
    state->backBufferInWindow = inWindow;
    state->fboDirty = true;
}

// The window can stand in only if the caller supplied it and its drawable size equals the back
// buffer's, as nothing is scaled on this path. The size is asked for anew each time, since a
// window may change it.
bool ZGraphicsDevice::IsDrawingBackBufferInWindow() const
{
    if (!context || !state->backBufferInWindow || ownWindow || !window || !backBuffer)
        return false;
    i32 dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), &dw, &dh);
    return dw == static_cast<i32>(backBuffer->desc.width) && dh == static_cast<i32>(backBuffer->desc.height);
}

// Gives the row OpenGL counts a top-down rectangle from. In a 720-row window a rectangle at y =
// 20, 100 rows high, starts at 720 - 20 - 100 = 600; in a texture target it stays at 20.
i32 ZGraphicsDevice::FramebufferY(const ZGfxRect& rect) const
{
    // The window's rows run bottom-up.
    return state->drawingToWindow ? static_cast<i32>(backBuffer->desc.height) - rect.y - rect.height : rect.y;
}

void ZGraphicsDevice::ApplyScissorRect(const ZGfxRect& rect)
{
    glScissor(rect.x, FramebufferY(rect), rect.width, rect.height);
}

// Brings the texture up to date with a frame drawn into the window, turning the rows over on the
// way. It has to run before the swap, after which the window's back buffer is undefined. The last
// line binds the framebuffer that drawing was using again.
void ZGraphicsDevice::CopyWindowToBackBuffer()
{
    state->backBufferStale = false;
    MakeStorage(backBuffer);
    const i32 w = static_cast<i32>(backBuffer->desc.width), h = static_cast<i32>(backBuffer->desc.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, state->readFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer->name, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    if (state->scissor)
        glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    if (state->scissor)
        glEnable(GL_SCISSOR_TEST);
    u32 m = state->colorMask;
    glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, state->drawingToWindow ? 0 : state->drawFbo);
}

// Makes the bound framebuffer match the recorded targets; Draw, DrawIndexed and Clear call it
// before anything else that touches OpenGL. The window is used only when the back buffer is the
// sole colour target and IsDrawingBackBufferInWindow agrees; otherwise drawFbo is.
void ZGraphicsDevice::ApplyFramebuffer()
{
    if (state->fboDirty)
    {
        const bool toWindow = colorTargets[0] == backBuffer && !colorTargets[1] && !colorTargets[2] &&
                              !colorTargets[3] && IsDrawingBackBufferInWindow();
        // The frame so far is in the window, but drawing goes on in the texture, for instance
        // because a second target joined. The copy comes first so that later drawing lands on top
        // of it.
        if (!toWindow && state->backBufferStale && backBuffer)
            for (ZGfxTexture* target : colorTargets)
                if (target == backBuffer)
                    CopyWindowToBackBuffer();
        if (toWindow != state->drawingToWindow)
        {
            // The window is drawn with its rows turned over by the clip
            // origin, so its top row is the back buffer's row 0; viewport
            // and scissor are placed again in its rows.
            state->drawingToWindow = toWindow;
            state->clipControlProc(toWindow ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
            glViewport(viewport.x, FramebufferY(viewport), viewport.width, viewport.height);
            if (state->scissor)
                ApplyScissorRect(state->scissorRect);
        }
        if (toWindow)
        {
            state->windowHoldsFrame = true;
            state->backBufferStale = true;
        }
        else
            for (ZGfxTexture* target : colorTargets)
                if (target && target == backBuffer)
                    state->windowHoldsFrame = false;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, state->drawingToWindow ? 0 : state->drawFbo);
    if (!state->fboDirty || state->drawingToWindow)
    {
        state->fboDirty = false;
        return;
    }
    state->fboDirty = false;
    // Slot i writes to attachment i, with GL_NONE for gaps. Targets in slots 0 and 2 give
    // attachment 0, none, attachment 2 and a count of 3. With no colour target a single GL_NONE is
    // passed, which leaves depth-only drawing.
    GLenum drawBuffers[4];
    GLsizei drawCount = 0;
    for (u32 i = 0; i < 4; ++i)
    {
        MakeStorage(colorTargets[i]);
        GLuint name = colorTargets[i] ? colorTargets[i]->name : 0;
        if (state->attachedColor[i] != name)
        {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, name, 0);
            state->attachedColor[i] = name;
        }
        drawBuffers[i] = name ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (name)
            drawCount = static_cast<GLsizei>(i + 1);
    }
    glDrawBuffers(drawCount ? drawCount : 1, drawBuffers);
    GLuint depth = boundDepth ? boundDepth->name : 0;
    if (state->attachedDepth != depth)
    {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        state->attachedDepth = depth;
    }
}

// The levels of a target with generated mip levels are rebuilt only when
// something reads them after the target was drawn into: a draw whose
// sampler uses mip levels, or a read of a level below the first. A target
// that is drawn every frame but only ever sampled at its first level (the
// screen-sized pictures of the post-processing) never pays for them, nor
// holds their memory: their storage is made when they are first built.
void ZGraphicsDevice::MarkTargetsDrawn()
{
    for (ZGfxTexture* target : colorTargets)
        if (target && target->desc.autoMipmaps && target->desc.levels > 1)
            target->mipsDirty = true;
}

// glGenerateMipmap fills levels only up to GL_TEXTURE_MAX_LEVEL, which CreateTexture set to 0 for
// a target with unmade levels. The limit therefore has to be raised before the generation, or no
// level would appear.
void ZGraphicsDevice::GenerateLevels(ZGfxTexture* texture)
{
    texture->mipsDirty = false;
    MakeStorage(texture);
    glActiveTexture(GL_TEXTURE0 + 15);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    if (!texture->levelsMade)
    {
        // The levels' storage, made now; the generation fills it.
        texture->levelsMade = true;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture->desc.levels - 1));
    }
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ZGraphicsDevice::UpdateSampledLevels()
{
    for (u32 unit = 0; unit < 15; ++unit)
    {
        ZGfxTexture* texture = state->unitTextures[unit];
        if (!texture || (!texture->mipsDirty && texture->levelsMade) ||
            state->samplerStates[unit].mipFilter == ZGfxFilter::None)
            continue;
        // A target still being drawn into keeps its old levels.
        bool bound = false;
        for (ZGfxTexture* target : colorTargets)
            bound = bound || target == texture;
        if (!bound)
            GenerateLevels(texture);
    }
}

// Gives the first level of a render target, cut to size bytes as in ReadTextureLevel. The
// upper-left origin puts the top row at row 0 of the texture, so glReadPixels returns it first and
// nothing is turned over here.
bool ZGraphicsDevice::ReadPixels(ZGfxTexture* target, void* out, u32 size)
{
    if (!context || !target || !out || !target->desc.renderTarget)
        return false;
    if (target == backBuffer && state->backBufferStale)
        CopyWindowToBackBuffer();
    MakeStorage(target);
    const ZGfxTextureDesc& d = target->desc;
    FormatInfo info = GetFormatInfo(d.format);
    u32 total = ZGfxLevelSize(d.format, d.width, d.height);
    ZArray<u8> temp;
    temp.Resize(total);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, state->readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->name, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, d.width, d.height, info.format, info.type, temp.Data());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    std::memcpy(out, temp.Data(), size < total ? size : total);
    return true;
}

// --- state -----------------------------------------------------------------

void ZGraphicsDevice::SetViewport(const ZGfxRect& rect, f32 minZ, f32 maxZ)
{
    // Kept even without a context, in top-down rows. Clear and ApplyPixelFixup work from this
    // record, and ApplyFramebuffer places it again when drawing moves between window and texture.
    viewport = rect;
    if (!context)
        return;
    glViewport(rect.x, FramebufferY(rect), rect.width, rect.height);
    if (state->minZ != minZ || state->maxZ != maxZ)
    {
        glDepthRange(minZ, maxZ);
        state->minZ = minZ;
        state->maxZ = maxZ;
    }
}

namespace
{
bool Contains(const ZGfxRect& outer, const ZGfxRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Rectangles that do not meet give a size of 0, not a negative one. {0, 0, 100, 100} and {80, -10,
// 50, 50} share x 80 to 100 and y 0 to 40, so the result is {80, 0, 20, 40}.
ZGfxRect Intersect(const ZGfxRect& a, const ZGfxRect& b)
{
    const i32 x0 = a.x > b.x ? a.x : b.x;
    const i32 y0 = a.y > b.y ? a.y : b.y;
    const i32 x1 = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
    const i32 y1 = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}
} // namespace

// Cuts down a rectangle of the largest size: a 1280 x 720 target with a 1024 x 1024 depth surface
// leaves 1024 x 720. It starts at 0, 0, so adding its size to its corner does not overflow in
// Intersect.
ZGfxRect ZGraphicsDevice::FramebufferArea() const
{
    // Drawing reaches the area every bound surface has.
    ZGfxRect area = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    for (ZGfxTexture* target : colorTargets)
        if (target)
            area = Intersect(area, {0, 0, i32(target->desc.width), i32(target->desc.height)});
    if (boundDepth)
        area = Intersect(area, {0, 0, i32(boundDepth->width), i32(boundDepth->height)});
    return area;
}

// A depth-stencil clear is only recorded on the surface: it is made before
// the first draw that tests depth against the surface. Passes that bind a
// target, clear its depth and draw without a depth test (the screen-sized
// post-processing passes) then cost no clear at all, and a run of such
// clears with the same values comes down to one. A new clear that covers a
// recorded one replaces it; one that lies inside a recorded clear of the
// same values adds nothing; otherwise the recorded one is made first.
void ZGraphicsDevice::DeferDepthClear(const ZGfxRect& area, f32 z, u8 stencil)
{
    ZGfxDepthStencil* surface = boundDepth;
    if (area.width <= 0 || area.height <= 0)
        return;
    // Say a clear of the upper left 100 x 100 is waiting. A 50 x 50 one inside it with the same
    // values is dropped; with another depth value the waiting one is made first and the small one
    // recorded; a 200 x 200 one over both takes its place.
    if (surface->clearPending)
    {
        const bool same = surface->clearZ == z && surface->clearStencil == stencil;
        if (same && Contains(surface->clearRect, area))
            return;
        if (!Contains(area, surface->clearRect))
            MakeDepthClear(surface);
    }
    surface->clearPending = true;
    surface->clearZ = z;
    surface->clearStencil = stencil;
    surface->clearRect = area;
}

// glClear obeys the scissor and the depth and stencil masks, so all three are set for it; scissor
// and depth mask then return to their cached state. The rectangle's rows need no conversion,
// because neither framebuffer used here is the window.
void ZGraphicsDevice::MakeDepthClear(ZGfxDepthStencil* surface)
{
    surface->clearPending = false;
    // In the bound framebuffer when it holds the surface and covers the
    // rectangle, else in one of the surface alone.
    const bool inPlace = surface == boundDepth && !state->fboDirty && !state->drawingToWindow &&
                         Contains(FramebufferArea(), surface->clearRect);
    if (!inPlace)
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, state->depthClearFbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->name);
    }
    const ZGfxRect& r = surface->clearRect;
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearDepth(surface->clearZ);
    glClearStencil(surface->clearStencil);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(state->depthWrite ? GL_TRUE : GL_FALSE);
    if (state->scissor)
        ApplyScissorRect(state->scissorRect);
    else
        glDisable(GL_SCISSOR_TEST);
    if (!inPlace)
    {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, state->drawingToWindow ? 0 : state->drawFbo);
    }
}

// ApplyFramebuffer comes first because the rows of the rectangle depend on whether the window is
// the target. Colour is cleared now, in the bound colour targets; depth is only recorded by
// DeferDepthClear, and without a bound surface that part does nothing.
void ZGraphicsDevice::Clear(bool colour, bool depthStencil, u32 argb, f32 z, u8 stencil, const ZGfxRect* rect)
{
    if (!context || (!colour && !depthStencil))
        return;
    ApplyFramebuffer();
    // Clears cover the viewport (or the rectangle within it) whatever the
    // write masks and scissor say.
    ZGfxRect area = viewport;
    if (rect)
        area = Intersect(area, *rect);
    if (depthStencil && boundDepth)
        DeferDepthClear(Intersect(area, FramebufferArea()), z, stencil);
    if (!colour)
        return;
    glEnable(GL_SCISSOR_TEST);
    ApplyScissorRect(area);
    f32 c[4];
    UnpackColor(argb, c);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    MarkTargetsDrawn();
    u32 m = state->colorMask;
    glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    if (state->scissor)
        ApplyScissorRect(state->scissorRect);
    else
        glDisable(GL_SCISSOR_TEST);
}

// The setters used here for cached state return early on an equal value, so the cache is first
// filled with values that differ from the defaults that follow. Whoever changes a default has to
// check that its filler still differs, or the call never reaches OpenGL.
void ZGraphicsDevice::SetDefaultState()
{
    if (!context)
        return;
    // Force every setter to reach the device.
    state->cull = ZGfxCull::CCW;
    state->depthTest = false;
    state->depthWrite = false;
    state->depthFunc = ZGfxCompare::Never;
    state->blend = true;
    state->blendOp = ZGfxBlendOp::Subtract;
    state->colorMask = 0;
    state->scissor = true;
    SetCullMode(ZGfxCull::CW);
    SetDepthTest(true);
    SetDepthWrite(true);
    SetDepthFunc(ZGfxCompare::LessEqual);
    SetBlendEnable(false);
    state->src = state->dst = ZGfxBlend::Zero;
    SetBlendFunc(ZGfxBlend::SrcAlpha, ZGfxBlend::InvSrcAlpha);
    SetBlendOp(ZGfxBlendOp::Add);
    SetBlendFactor(0xFFFFFFFFu);
    SetColorWriteMask(0xF);
    SetScissor(false, ZGfxRect());
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void ZGraphicsDevice::SetCullMode(ZGfxCull cull)
{
    if (!context || state->cull == cull)
        return;
    state->cull = cull;
    if (cull == ZGfxCull::None)
    {
        glDisable(GL_CULL_FACE);
        return;
    }
    // Windings are judged in clip space with y up, where a face that runs
    // clockwise on screen also runs clockwise; the upper-left origin does
    // not change which faces count as front faces.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // Counterclockwise faces are the front ones, so removing clockwise faces means culling the
    // back.
    glCullFace(cull == ZGfxCull::CW ? GL_BACK : GL_FRONT);
}

// With the test off OpenGL neither compares nor writes depth, which is why the draw calls can
// leave a recorded clear waiting in that case.
void ZGraphicsDevice::SetDepthTest(bool enable)
{
    if (!context || state->depthTest == enable)
        return;
    state->depthTest = enable;
    enable ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
}

void ZGraphicsDevice::SetDepthWrite(bool enable)
{
    if (!context || state->depthWrite == enable)
        return;
    state->depthWrite = enable;
    glDepthMask(enable ? GL_TRUE : GL_FALSE);
}

void ZGraphicsDevice::SetDepthFunc(ZGfxCompare func)
{
    if (!context || state->depthFunc == func)
        return;
    state->depthFunc = func;
    glDepthFunc(ToGL(func));
}

void ZGraphicsDevice::SetBlendEnable(bool enable)
{
    if (!context || state->blend == enable)
        return;
    state->blend = enable;
    enable ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
}

// Sets colour and alpha factors alike and so undoes an earlier SetBlendFuncAlpha; for separate
// alpha factors call this first and that one after it. The early exit compares all four factors
// for the same reason.
void ZGraphicsDevice::SetBlendFunc(ZGfxBlend src, ZGfxBlend dst)
{
    if (!context || (state->src == src && state->dst == dst && state->srcAlpha == src && state->dstAlpha == dst))
        return;
    state->src = state->srcAlpha = src;
    state->dst = state->dstAlpha = dst;
    glBlendFunc(ToGL(src), ToGL(dst));
}

void ZGraphicsDevice::SetBlendFuncAlpha(ZGfxBlend src, ZGfxBlend dst)
{
    if (!context || (state->srcAlpha == src && state->dstAlpha == dst))
        return;
    state->srcAlpha = src;
    state->dstAlpha = dst;
    glBlendFuncSeparate(ToGL(state->src), ToGL(state->dst), ToGL(src), ToGL(dst));
}

void ZGraphicsDevice::SetBlendOp(ZGfxBlendOp op)
{
    if (!context || state->blendOp == op)
        return;
    state->blendOp = op;
    glBlendEquation(ToGL(op));
}

void ZGraphicsDevice::SetBlendFactor(u32 argb)
{
    if (!context)
        return;
    f32 c[4];
    UnpackColor(argb, c);
    glBlendColor(c[0], c[1], c[2], c[3]);
}

// Bits 0 to 3 stand for red, green, blue and alpha; higher bits are ignored. 0x7 writes the
// colours and keeps the target's alpha. Clear restores the mask from the cached value.
void ZGraphicsDevice::SetColorWriteMask(u32 mask)
{
    if (!context || state->colorMask == (mask & 0xF))
        return;
    state->colorMask = mask & 0xF;
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
}

// The rectangle is kept in top-down rows, because ApplyFramebuffer, Clear and MakeDepthClear set
// it again after they have moved the scissor or changed the target.
void ZGraphicsDevice::SetScissor(bool enable, const ZGfxRect& rect)
{
    if (!context)
        return;
    state->scissor = enable;
    state->scissorRect = rect;
    if (enable)
    {
        glEnable(GL_SCISSOR_TEST);
        ApplyScissorRect(rect);
    }
    else
        glDisable(GL_SCISSOR_TEST);
}

void ZGraphicsDevice::SetAlphaToCoverage(bool enable)
{
    if (!context)
        return;
    enable ? glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE) : glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

// --- geometry --------------------------------------------------------------

ZGfxBuffer* ZGraphicsDevice::CreateVertexBuffer(u32 size, bool dynamic, const void* data)
{
    if (!context || size == 0)
        return nullptr;
    ZGfxBuffer* b = new ZGfxBuffer;
    b->size = size;
    b->dynamic = dynamic;
    glGenBuffers(1, &b->name);
    // GL_COPY_WRITE_BUFFER is a binding point that draws do not look at, so working on a buffer
    // through it leaves the vertex and index bindings alone. Null data reserves the bytes without
    // filling them.
    glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
    glBufferData(GL_COPY_WRITE_BUFFER, size, data, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    state->buffers.Add(b);
    ++liveObjects;
    return b;
}

ZGfxBuffer* ZGraphicsDevice::CreateIndexBuffer(u32 indexCount, const u16* indices)
{
    ZGfxBuffer* b = CreateVertexBuffer(indexCount * 2, false, indices);
    if (b)
        b->index = true;
    return b;
}

// Streams and the index binding let go of the buffer before it is deleted. vertexDirty makes the
// next ApplyVertexInput leave out the attributes it fed, and DrawIndexed does nothing until
// another index buffer is set.
void ZGraphicsDevice::ReleaseBuffer(ZGfxBuffer* buffer)
{
    if (!buffer || !RemoveItem(state->buffers, buffer))
        return;
    for (auto& s : state->streams)
        if (s.buffer == buffer)
        {
            s = State::Stream();
            state->vertexDirty = true;
        }
    if (state->indexBuffer == buffer)
    {
        state->indexBuffer = nullptr;
        if (context)
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (context)
    {
        if (buffer->mapped)
        {
            glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
            glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        }
        glDeleteBuffers(1, &buffer->name);
    }
    --liveObjects;
    delete buffer;
}

// Maps the whole buffer; null comes back if it is mapped already or OpenGL refuses. With discard
// the old contents are given up and the memory is for writing only, which can spare a wait for the
// GPU; without it they stay and can be read. UnmapBuffer has to come before a draw that uses the
// buffer.
void* ZGraphicsDevice::MapBuffer(ZGfxBuffer* buffer, bool discard)
{
    if (!context || !buffer || buffer->mapped)
        return nullptr;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    GLbitfield access = GL_MAP_WRITE_BIT | (discard ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_READ_BIT);
    void* p = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, buffer->size, access);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    buffer->mapped = p != nullptr;
    return p;
}

void ZGraphicsDevice::UnmapBuffer(ZGfxBuffer* buffer)
{
    if (!context || !buffer || !buffer->mapped)
        return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    buffer->mapped = false;
}

u32 ZGraphicsDevice::GetBufferSize(const ZGfxBuffer* buffer)
{
    return buffer ? buffer->size : 0;
}

// The elements are copied, so the caller's array may go. More than 16 of them, or a stream or
// location of 16 and up, gives null, because ApplyVertexInput uses both numbers without checking
// them again.
ZGfxVertexLayout* ZGraphicsDevice::CreateVertexLayout(const ZGfxVertexElement* elements, u32 count)
{
    if (!context || count > 16)
        return nullptr;
    ZGfxVertexLayout* l = new ZGfxVertexLayout;
    for (u32 i = 0; i < count; ++i)
    {
        if (elements[i].stream >= 16 || elements[i].location >= 16)
        {
            delete l;
            return nullptr;
        }
        l->elements[i] = elements[i];
    }
    l->count = count;
    state->layouts.Add(l);
    ++liveObjects;
    return l;
}

u32 ZGraphicsDevice::GetVertexLayoutElements(const ZGfxVertexLayout* layout, const ZGfxVertexElement** out)
{
    if (out)
        *out = layout ? layout->elements : nullptr;
    return layout ? layout->count : 0;
}

void ZGraphicsDevice::ReleaseVertexLayout(ZGfxVertexLayout* layout)
{
    if (!layout || !RemoveItem(state->layouts, layout))
        return;
    if (state->layout == layout)
    {
        state->layout = nullptr;
        state->vertexDirty = true;
    }
    --liveObjects;
    delete layout;
}

void ZGraphicsDevice::SetVertexLayout(ZGfxVertexLayout* layout)
{
    if (state->layout != layout)
    {
        state->layout = layout;
        state->vertexDirty = true;
    }
}

// Takes effect at the next draw. offset is in bytes and is added to each element's own, so several
// meshes can share one buffer. Slots of 16 and up are ignored.
void ZGraphicsDevice::SetStreamSource(u32 slot, ZGfxBuffer* buffer, u32 offset, u32 stride)
{
    if (slot >= 16)
        return;
    State::Stream& s = state->streams[slot];
    if (s.buffer != buffer || s.offset != offset || s.stride != stride)
    {
        s.buffer = buffer;
        s.offset = offset;
        s.stride = stride;
        state->vertexDirty = true;
    }
}

void ZGraphicsDevice::SetIndexBuffer(ZGfxBuffer* buffer)
{
    if (!context || state->indexBuffer == buffer)
        return;
    state->indexBuffer = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer ? buffer->name : 0);
}

// Turns layout and streams into attribute pointers, only after one of them changed. baseVertex
// plays no part, because DrawIndexed hands it to glDrawElementsBaseVertex; draws that differ only
// in it therefore need no new pointers.
void ZGraphicsDevice::ApplyVertexInput(i32 baseVertex)
{
    (void)baseVertex;
    if (!state->vertexDirty)
        return;
    state->vertexDirty = false;
    u32 enabled = 0;
    if (ZGfxVertexLayout* l = state->layout)
    {
        for (u32 i = 0; i < l->count; ++i)
        {
            const ZGfxVertexElement& e = l->elements[i];
            const State::Stream& s = state->streams[e.stream];
            // An element whose stream has no buffer is left out and its location switched off; the
            // shader then reads OpenGL's constant value for that attribute.
            if (!s.buffer)
                continue;
            glBindBuffer(GL_ARRAY_BUFFER, s.buffer->name);
            const void* ptr = reinterpret_cast<const void*>(static_cast<uintptr_t>(s.offset + e.offset));
            switch (e.type)
            {
            case ZGfxAttribType::Float1:
            case ZGfxAttribType::Float2:
            case ZGfxAttribType::Float3:
            case ZGfxAttribType::Float4:
                // The enum value itself is passed as the component count, so Float1 to Float4 have
                // to keep the values 1 to 4.
                glVertexAttribPointer(e.location, static_cast<GLint>(e.type), GL_FLOAT, GL_FALSE, s.stride, ptr);
                break;
            case ZGfxAttribType::ColorBGRA:
                // GL_BGRA in place of a count brings bytes stored as B, G, R, A into r, g, b, a
                // order; OpenGL allows it only with normalised data.
                glVertexAttribPointer(e.location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s.stride, ptr);
                break;
            case ZGfxAttribType::UByte4:
                // Not normalised: a byte of 7 reaches the shader as 7.0, where UByte4N would give
                // 7/255.
                glVertexAttribPointer(e.location, 4, GL_UNSIGNED_BYTE, GL_FALSE, s.stride, ptr);
                break;
            case ZGfxAttribType::UByte4N:
                glVertexAttribPointer(e.location, 4, GL_UNSIGNED_BYTE, GL_TRUE, s.stride, ptr);
                break;
            }
            enabled |= 1u << e.location;
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // Only differences are sent. With locations 0 and 2 on before and 0 and 1 wanted now, 1 is
    // switched on and 2 off.
    for (u32 loc = 0; loc < 16; ++loc)
    {
        u32 bit = 1u << loc;
        if ((enabled & bit) && !(state->enabledAttribs & bit))
            glEnableVertexAttribArray(loc);
        else if (!(enabled & bit) && (state->enabledAttribs & bit))
            glDisableVertexAttribArray(loc);
    }
    state->enabledAttribs = enabled;
}

// Sends the shift for the current viewport to the bound program if it differs from the last one
// sent there. shift is 2 * (0.5 - 0.00390625) = 0.9921875, so a 1280 x 720 viewport gives about
// 0.000775 for x and -0.001378 for y. y is negative because clip space has y up and the move goes
// down.
void ZGraphicsDevice::ApplyPixelFixup()
{
    ZGfxProgram* p = boundProgram;
    if (!p || p->fixupLocation < 0)
        return;
    // Half a pixel less 1/256 (the rasterizer's finest step): edges that
    // fall on pixel centres then never tie, and the pixels they cover are
    // those of a top-left fill rule, whatever rule the rasterizer breaks
    // ties with. In clip units one pixel is 2 / size.
    const f32 shift = 2.0f * (0.5f - 1.0f / 256.0f);
    f32 fx = viewport.width > 0 ? shift / static_cast<f32>(viewport.width) : 0.0f;
    f32 fy = viewport.height > 0 ? -shift / static_cast<f32>(viewport.height) : 0.0f;
    if (p->fixup[0] != fx || p->fixup[1] != fy)
    {
        p->fixup[0] = fx;
        p->fixup[1] = fy;
        glUniform2f(p->fixupLocation, fx, fy);
    }
}

// The order of the preparation counts. ApplyFramebuffer may change the bound target, and
// MakeDepthClear works in place only once that is settled. Levels are rebuilt before the draw
// samples them, and the targets are marked as drawn after it. Without a program or with zero
// primitives nothing happens.
void ZGraphicsDevice::Draw(ZGfxPrimitive primitive, u32 startVertex, u32 primitiveCount)
{
    if (!context || !boundProgram)
        return;
    u32 count = VertexCountFor(primitive, primitiveCount);
    if (!count)
        return;
    ApplyFramebuffer();
    if (state->depthTest && boundDepth && boundDepth->clearPending)
        MakeDepthClear(boundDepth);
    UpdateSampledLevels();
    ApplyVertexInput(0);
    ApplyPixelFixup();
    glDrawArrays(ToGL(primitive), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    MarkTargetsDrawn();
    ++drawCount;
}

void ZGraphicsDevice::DrawIndexed(ZGfxPrimitive primitive, i32 baseVertex, u32 startIndex, u32 primitiveCount)
{
    if (!context || !boundProgram || !state->indexBuffer)
        return;
    u32 count = VertexCountFor(primitive, primitiveCount);
    // A range that leaves the index buffer drops the whole draw. Four listed triangles from
    // startIndex 6 have a count of 12 and need (6 + 12) * 2 = 36 bytes, at two bytes an index. The
    // vertices that the indices name are not checked.
    if (!count || (startIndex + count) * 2 > state->indexBuffer->size)
        return;
    ApplyFramebuffer();
    if (state->depthTest && boundDepth && boundDepth->clearPending)
        MakeDepthClear(boundDepth);
    UpdateSampledLevels();
    ApplyVertexInput(baseVertex);
    ApplyPixelFixup();
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * 2);
    glDrawElementsBaseVertex(ToGL(primitive), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, offset, baseVertex);
    MarkTargetsDrawn();
    ++drawCount;
}

// --- programs --------------------------------------------------------------

namespace
{
// Joins five strings, six for a vertex shader, in a fixed order: GLSL wants #version first, and
// the stage macro has to precede the prelude that tests it. A source therefore brings no #version
// of its own. Messages are added to log even when compilation succeeds; 0 is the sign of failure.
GLuint CompileStage(GLenum stage, const char* source, ZString* log)
{
    const bool vertex = stage == GL_VERTEX_SHADER;
    const char* parts[6];
    GLsizei n = 0;
    parts[n++] = kZGLSLVersion;
    parts[n++] = vertex ? "#define Z_VERTEX_SHADER 1\n" : "#define Z_FRAGMENT_SHADER 1\n";
    parts[n++] = kZGLSLPrelude;
    // The source's main runs inside the device's own, which places the
    // position on whole-pixel centres afterwards (see ZGLPrelude.h).
    parts[n++] = vertex ? "#define main ZSourceMain\n#line 1 1\n" : "#line 1 1\n";
    // The #line just before makes messages count lines from the start of this source, not from the
    // start of the joined text.
    parts[n++] = source;
    // The macro is lifted so that the real main can be defined. Multiplying the shift by w cancels
    // the later division by w, so a vertex moves by the same part of a pixel at any depth.
    if (vertex)
        parts[n++] =
            "\n#undef main\n"
            "void main() { ZSourceMain(); gl_Position.xy += zPixelFixup * gl_Position.w; }\n";
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, n, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0, length = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (log && length > 1)
    {
        ZArray<char> text;
        text.Resize(static_cast<u32>(length) + 1);
        glGetShaderInfoLog(shader, length, nullptr, text.Data());
        text[static_cast<u32>(length)] = 0;
        *log = *log + ZString(vertex ? "vertex: " : "fragment: ") + ZString(text.Data());
    }
    if (!ok)
    {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

ZGraphicsDevice::UniformType ToUniformType(GLenum t)
{
    switch (t)
    {
    case GL_FLOAT: return ZGraphicsDevice::UniformType::Float;
    case GL_FLOAT_VEC2: return ZGraphicsDevice::UniformType::Vec2;
    case GL_FLOAT_VEC3: return ZGraphicsDevice::UniformType::Vec3;
    case GL_FLOAT_VEC4: return ZGraphicsDevice::UniformType::Vec4;
    case GL_INT: return ZGraphicsDevice::UniformType::Int;
    case GL_BOOL: return ZGraphicsDevice::UniformType::Bool;
    case GL_FLOAT_MAT3: return ZGraphicsDevice::UniformType::Mat3;
    case GL_FLOAT_MAT4: return ZGraphicsDevice::UniformType::Mat4;
    case GL_SAMPLER_2D: return ZGraphicsDevice::UniformType::Sampler2D;
    case GL_SAMPLER_CUBE: return ZGraphicsDevice::UniformType::SamplerCube;
    default: return ZGraphicsDevice::UniformType::Other;
    }
}
}  // namespace

// Both stages are compiled even if the first fails, so one call reports the errors of both. log is
// emptied first and may hold messages for a good program too; a null result tells of failure. The
// linked program no longer needs the shader objects.
ZGfxProgram* ZGraphicsDevice::CreateProgram(const char* vertexSource, const char* fragmentSource, ZString* log)
{
    if (log)
        *log = ZString();
    if (!context || !vertexSource || !fragmentSource)
        return nullptr;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, log);
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!vs || !fs)
    {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return nullptr;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    glDetachShader(prog, vs);
    glDetachShader(prog, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0, length = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &length);
    if (log && length > 1)
    {
        ZArray<char> text;
        text.Resize(static_cast<u32>(length) + 1);
        glGetProgramInfoLog(prog, length, nullptr, text.Data());
        text[static_cast<u32>(length)] = 0;
        *log = *log + ZString("link: ") + ZString(text.Data());
    }
    if (!ok)
    {
        glDeleteProgram(prog);
        return nullptr;
    }
    ZGfxProgram* p = new ZGfxProgram;
    p->name = prog;
    p->fixupLocation = glGetUniformLocation(prog, "zPixelFixup");
    GLint count = 0, maxName = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(prog, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxName);
    ZArray<char> name;
    name.Resize(static_cast<u32>(maxName) + 1);
    for (GLint i = 0; i < count; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        GLsizei len = 0;
        glGetActiveUniform(prog, static_cast<GLuint>(i), maxName, &len, &size, &type, name.Data());
        name[static_cast<u32>(len)] = 0;
        // OpenGL reports an array by its first element. A name such as "bones[0]" is cut to
        // "bones", so GetUniformLocation finds it by the plain name; arraySize holds the number of
        // elements.
        if (len > 3 && std::strcmp(name.Data() + len - 3, "[0]") == 0)
            name[static_cast<u32>(len - 3)] = 0;
        GLint location = glGetUniformLocation(prog, name.Data());
        // Uniforms inside blocks have no location and cannot be set one by one. zPixelFixup is
        // left off the list because ApplyPixelFixup owns it and caches what it sent.
        if (location < 0 || std::strcmp(name.Data(), "zPixelFixup") == 0)
            continue;
        UniformInfo info;
        info.name = ZString(name.Data());
        info.type = ToUniformType(type);
        info.arraySize = size;
        info.location = location;
        p->uniforms.Add(info);
    }
    state->programs.Add(p);
    ++liveObjects;
    return p;
}

void ZGraphicsDevice::ReleaseProgram(ZGfxProgram* program)
{
    if (!program || !RemoveItem(state->programs, program))
        return;
    if (boundProgram == program)
    {
        boundProgram = nullptr;
        if (context)
            glUseProgram(0);
    }
    if (context)
        glDeleteProgram(program->name);
    --liveObjects;
    delete program;
}

// The SetUniform functions act on the program bound here, so it has to be in use before its
// uniforms are set. The values stay with it while other programs are used.
void ZGraphicsDevice::UseProgram(ZGfxProgram* program)
{
    if (!context || boundProgram == program)
        return;
    boundProgram = program;
    glUseProgram(program ? program->name : 0);
}

u32 ZGraphicsDevice::GetUniformCount(const ZGfxProgram* program)
{
    return program ? program->uniforms.Count() : 0;
}

const ZGraphicsDevice::UniformInfo* ZGraphicsDevice::GetUniform(const ZGfxProgram* program, u32 index)
{
    if (!program || index >= program->uniforms.Count())
        return nullptr;
    return &const_cast<ZGfxProgram*>(program)->uniforms[index];
}

// Searches the names one by one, so a caller that sets a uniform often may want to keep the
// number. The -1 for an unknown name can be handed to the setters, which ignore it.
i32 ZGraphicsDevice::GetUniformLocation(const ZGfxProgram* program, const char* name)
{
    if (!program || !name)
        return -1;
    for (const UniformInfo& u : const_cast<ZGfxProgram*>(program)->uniforms)
        if (std::strcmp(u.name.GetText(), name) == 0)
            return u.location;
    return -1;
}

// count is in array elements, not floats: 3 elements of 4 components read 12 floats from values. A
// component count outside 1 to 4 sets nothing.
void ZGraphicsDevice::SetUniformFloats(i32 location, const f32* values, u32 count, u32 components)
{
    if (!context || location < 0 || !boundProgram || !values || count == 0)
        return;
    switch (components)
    {
    case 1: glUniform1fv(location, count, values); break;
    case 2: glUniform2fv(location, count, values); break;
    case 3: glUniform3fv(location, count, values); break;
    case 4: glUniform4fv(location, count, values); break;
    default: break;
    }
}

// Serves sampler uniforms too, whose value is the number of the texture unit.
void ZGraphicsDevice::SetUniformInts(i32 location, const i32* values, u32 count)
{
    if (!context || location < 0 || !boundProgram || !values || count == 0)
        return;
    glUniform1iv(location, count, values);
}

// Reads 16 floats per matrix. GL_FALSE means no transposition: the engine's rows go in as columns,
// which the prelude's mul() is written for.
void ZGraphicsDevice::SetUniformMatrices(i32 location, const f32* rowMajor, u32 count)
{
    if (!context || location < 0 || !boundProgram || !rowMajor || count == 0)
        return;
    glUniformMatrix4fv(location, count, GL_FALSE, rowMajor);
}

void ZGraphicsDevice::SetUniformMatrices3(i32 location, const f32* rowMajor3x3, u32 count)
{
    if (!context || location < 0 || !boundProgram || !rowMajor3x3 || count == 0)
        return;
    glUniformMatrix3fv(location, count, GL_FALSE, rowMajor3x3);
}

// --- texture units ---------------------------------------------------------

void ZGraphicsDevice::SetTexture(u32 unit, ZGfxTexture* texture)
{
    // The copy from the window and MakeStorage come before glActiveTexture below, since making
    // storage switches to unit 15; in the other order the texture would be bound there.
    if (!context || unit >= 15)
        return;
    if (texture && texture == backBuffer && state->backBufferStale)
        CopyWindowToBackBuffer();
    MakeStorage(texture);
    state->unitTextures[unit] = texture;
    glActiveTexture(GL_TEXTURE0 + unit);
    if (texture)
        glBindTexture(texture->target, texture->name);
    else
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
}

void ZGraphicsDevice::SetSamplerState(u32 unit, const ZGfxSamplerState& s)
{
    if (!context || unit >= 15)
        return;
    ZGfxSamplerState& cached = state->samplerStates[unit];
    if (std::memcmp(&cached, &s, sizeof(s)) == 0)
        return;
    cached = s;
    GLuint sampler = state->samplers[unit];
    bool linearMin = s.minFilter == ZGfxFilter::Linear || s.minFilter == ZGfxFilter::Anisotropic;
    bool linearMag = s.magFilter == ZGfxFilter::Linear || s.magFilter == ZGfxFilter::Anisotropic;
    GLenum minFilter;
    // With mipFilter None the sampler reads the first level alone, and UpdateSampledLevels relies
    // on that when it passes such units over.
    if (s.mipFilter == ZGfxFilter::None)
        minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    else if (s.mipFilter == ZGfxFilter::Point)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, ToGL(s.addressU));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, ToGL(s.addressV));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, ToGL(s.addressW));
    f32 border[4];
    UnpackColor(s.borderColor, border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, s.mipLodBias);
    // maxMipLevel names the largest picture allowed, which is the lowest level number: 2 keeps
    // levels 0 and 1 from being used.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<f32>(s.maxMipLevel));
    if (state->anisotropy)
    {
        // Filters other than Anisotropic get 1, which means none. A request is held between 1 and
        // the driver's limit: 16 on a driver that offers 8 becomes 8, and 0 becomes 1.
        f32 aniso = s.minFilter == ZGfxFilter::Anisotropic ? static_cast<f32>(s.maxAnisotropy) : 1.0f;
        if (aniso < 1.0f)
            aniso = 1.0f;
        if (aniso > state->maxAnisotropy)
            aniso = state->maxAnisotropy;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, aniso);
    }
}
