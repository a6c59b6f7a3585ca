// The graphics device: one OpenGL 3.3 core context created through SDL,
// and the small set of device objects the renderer draws with (textures,
// depth-stencil surfaces, vertex and index buffers, vertex layouts, shader
// programs) plus the render state. No GL type or call leaves this layer:
// the renderer and the effects hold the opaque objects below and call the
// device's methods. The conventions shared with shader code (rows top-down,
// depth 0..1, row-major matrices, pixel centres, vertex colours) are set
// out in platform/ZGLPrelude.h.
//
// Everything here runs on the main thread, the thread that created the
// device.
#pragma once

#include "core/ZString.h"
#include "core/ZTypes.h"

// Pixel formats of textures and colour targets. The 8-bit formats keep the
// byte order of their names in memory: BGRA8 is B, G, R, A bytes. The X
// formats read alpha as 1 wherever they are sampled or read back.
enum class ZGfxFormat : u8
{
    None = 0,
    BGRA8,
    BGRX8,
    DXT1,
    DXT3,
    DXT5,
    A8,        // samples as (0, 0, 0, a)
    L8,        // samples as (l, l, l, 1)
    R5G6B5,    // one u16 per pixel
    A1R5G5B5,  // one u16 per pixel
    A4R4G4B4,  // one u16 per pixel
    RGBA16F,   // four half floats, red first
    RGBA32F,   // four floats, red first
    R16F,      // one half float; samples as (r, 1, 1, 1)
};

// Bytes of one pixel (block formats: 0), and of one 4x4 block (8 or 16) or 0.
u32 ZGfxBytesPerPixel(ZGfxFormat format);
u32 ZGfxBytesPerBlock(ZGfxFormat format);
// Bytes of a tightly packed level of that size (block formats count 4x4
// blocks, at least one each way).
u32 ZGfxLevelSize(ZGfxFormat format, u32 width, u32 height);
// True for the formats a texture can be drawn into.
bool ZGfxIsRenderableFormat(ZGfxFormat format);

enum class ZGfxTextureType : u8 { Texture2D, Cube };

struct ZGfxTextureDesc
{
    ZGfxTextureType type = ZGfxTextureType::Texture2D;
    ZGfxFormat format = ZGfxFormat::BGRA8;
    u32 width = 0, height = 0;  // cube maps: width is the edge
    u32 levels = 1;             // 0: the full chain down to 1x1
    bool renderTarget = false;  // can be bound as a colour target
    bool autoMipmaps = false;   // render targets: levels rebuilt when read through a mip filter after drawing
};

// Opaque device objects. Their fields are the device's; the read-only
// accessors below are for callers.
struct ZGfxTexture;
struct ZGfxDepthStencil;
struct ZGfxBuffer;
struct ZGfxVertexLayout;
struct ZGfxProgram;

// Vertex attribute types of a layout element.
enum class ZGfxAttribType : u8
{
    Float1 = 1,
    Float2,
    Float3,
    Float4,
    ColorBGRA,  // one u32 0xAARRGGBB: bytes B, G, R, A in memory; reaches the shader as (r, g, b, a) in 0..1
    UByte4,     // four bytes as 0..255 floats
    UByte4N,    // four bytes as 0..1 floats
};

// One attribute: read from the stream slot at offset 0 of every stride, fed
// to the vertex shader input at the location (see ZGLPrelude.h for the
// location of each kind of data).
struct ZGfxVertexElement
{
    u32 stream = 0;
    ZGfxAttribType type = ZGfxAttribType::Float3;
    u32 location = 0;
    u32 offset = 0;
};

enum class ZGfxPrimitive : u8 { PointList, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

enum class ZGfxBlend : u8
{
    Zero, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
    DestColor, InvDestColor, SrcAlphaSat, BlendFactor, InvBlendFactor,
};
enum class ZGfxBlendOp : u8 { Add, Subtract, RevSubtract, Min, Max };
enum class ZGfxCompare : u8 { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
// Faces culled: None, the ones clockwise on screen, or counter-clockwise.
enum class ZGfxCull : u8 { None, CW, CCW };
enum class ZGfxFilter : u8 { None, Point, Linear, Anisotropic };
enum class ZGfxAddress : u8 { Wrap, Mirror, Clamp, Border, MirrorOnce };

struct ZGfxSamplerState
{
    ZGfxFilter minFilter = ZGfxFilter::Point;
    ZGfxFilter magFilter = ZGfxFilter::Point;
    ZGfxFilter mipFilter = ZGfxFilter::None;  // None: level 0 only
    ZGfxAddress addressU = ZGfxAddress::Wrap;
    ZGfxAddress addressV = ZGfxAddress::Wrap;
    ZGfxAddress addressW = ZGfxAddress::Wrap;
    u32 borderColor = 0;  // 0xAARRGGBB
    u32 maxAnisotropy = 1;
    f32 mipLodBias = 0.0f;
    u32 maxMipLevel = 0;  // the most detailed level used
};

// What the device answers when asked whether it can be used (a D3D-style
// cooperative level). OpenGL never loses its device; only the debug hook
// SimulateDeviceLoss makes it answer Lost and then NotReset.
enum class ZGfxDeviceState : u8 { Ok, Lost, NotReset };

struct ZGfxRect
{
    i32 x = 0, y = 0, width = 0, height = 0;
};

// Keeps the OpenGL driver's libraries loaded until the process ends, so a
// later window or device does not load them again and what they allocate
// stays attributable to them.
void ZPinGLDriver();

class ZGraphicsDevice
{
public:
    static ZGraphicsDevice* GetInstance();  // created on first use (nothing on the GPU until Create)
    static ZGraphicsDevice* GetExisting();
    static void DestroyInstance();  // Destroy, then delete

    // Creates the context on the window (an SDL_Window* made with the
    // OpenGL flag) or, with none, on a hidden window of the device's own,
    // and a back buffer of the given size: an offscreen BGRX8 colour target
    // that Present copies to the window. False (and the reason in error)
    // when SDL or OpenGL cannot give a 3.3 core context.
    bool Create(void* window, i32 width, i32 height, bool vsync, ZString* error);
    // Whether a device as Create makes it can be had here: one is created
    // on a hidden window of its own and destroyed again (which stops the
    // video, as Destroy does). False (and the reason in error) when not.
    static bool CanCreate(ZString* error);
    // Releases every device object still held, the context and the own
    // window. Objects the caller still holds must not be used afterwards.
    void Destroy();
    bool IsCreated() const { return context != nullptr; }

    // Rebuilds the back buffer for a new size and applies vsync and full
    // screen to the window (full screen only on a window of the caller's).
    // Answers the state afterwards (NotReset stays NotReset until a
    // simulated loss has ended). Resets the render state to the defaults.
    ZGfxDeviceState Reset(i32 width, i32 height, bool vsync, bool fullscreen);
    ZGfxDeviceState TestCooperativeLevel() const;

    // Debug hook: while lost, the frame fence reports loss, and
    // TestCooperativeLevel answers Lost; ending the loss makes it answer
    // NotReset until the next Reset.
    void SimulateDeviceLoss(bool lost);

    // True when the SDL window (non-null) has the keyboard focus.
    static bool HasKeyboardFocus(void* window);

    // --- frame ---
    // Copies the back buffer to the window (flipped to the window's own
    // bottom-up rows) and swaps; only swaps when the frame was drawn in the
    // window (SetDrawBackBufferInWindow).
    void Present();
    // Places a fence after the commands so far.
    void IssueFrameFence();
    // Waits (flushing) until the last fence has passed: true when passed,
    // false when the device is (simulated) lost. True without a fence.
    bool WaitFrameFence();

    // --- textures ---
    // The largest width or height of a texture the device accepts; 0
    // without a context.
    u32 GetMaxTextureSize() const;
    ZGfxTexture* CreateTexture(const ZGfxTextureDesc& desc);
    void ReleaseTexture(ZGfxTexture* texture);
    // Writes one level of one face (cube faces +X, -X, +Y, -Y, +Z, -Z):
    // rows top-down and tightly packed in the texture's format; size must be
    // ZGfxLevelSize of that level. False on a bad face, level or size.
    bool UploadTextureLevel(ZGfxTexture* texture, u32 face, u32 level, const void* data, u32 size);
    // Reads one level back (uncompressed formats), rows top-down.
    bool ReadTextureLevel(ZGfxTexture* texture, u32 face, u32 level, void* out, u32 size);
    static const ZGfxTextureDesc& GetTextureDesc(const ZGfxTexture* texture);
    // The levels the texture holds storage for: all of its levels, but a
    // render target holds none until it is first drawn into, sampled, read
    // or written, and a target with generated levels holds its first only
    // until they are first built (a draw reading them through a mip
    // filter, or a level below the first read or written).
    static u32 GetStoredLevels(const ZGfxTexture* texture);

    // --- depth-stencil surfaces (24-bit depth, 8-bit stencil) ---
    ZGfxDepthStencil* CreateDepthStencil(u32 width, u32 height);
    void ReleaseDepthStencil(ZGfxDepthStencil* surface);
    static void GetDepthStencilSize(const ZGfxDepthStencil* surface, u32& width, u32& height);

    // --- targets ---
    // The back buffer's colour texture (owned by the device; recreated by
    // Reset). Bind it with SetColorTarget(0, GetBackBuffer()) or null.
    ZGfxTexture* GetBackBuffer() const { return backBuffer; }
    // While on, and the device draws on a window of the caller's whose
    // drawable has the back buffer's size, drawing into the back buffer
    // alone draws straight into the window's own framebuffer (its rows
    // turned over by the clip origin, so the picture is the same) and
    // Present only swaps. The back buffer's texture is then brought up to
    // date from the window only when it is read (ReadPixels, a texture
    // unit, or a target bound with others) before Present; after Present
    // the frame is gone from both. Off by default.
    void SetDrawBackBufferInWindow(bool inWindow);
    bool IsDrawingBackBufferInWindow() const;
    // Binds a colour target at an index 0..3 (null at 0: the back buffer;
    // null elsewhere: none). Textures without the render-target flag are
    // refused. Binding at 0 does not change the viewport.
    bool SetColorTarget(u32 index, ZGfxTexture* texture);
    ZGfxTexture* GetColorTarget(u32 index) const;
    // Binds a depth-stencil surface (null: none). It may be larger than the
    // colour target; drawing covers the colour target's area.
    void SetDepthStencil(ZGfxDepthStencil* surface);
    ZGfxDepthStencil* GetDepthStencil() const { return boundDepth; }
    // Reads the pixels of a colour target (level 0), top row first, rows
    // tightly packed, in the target's format (BGRA8 and BGRX8 as B, G, R, A
    // bytes with alpha 255 for BGRX8). Copies at most size bytes. False
    // for a texture that is not a target.
    bool ReadPixels(ZGfxTexture* target, void* out, u32 size);

    // --- state ---
    // Viewport in pixels of the bound colour target, x and y from its top
    // left; depth range minZ..maxZ within 0..1.
    void SetViewport(const ZGfxRect& rect, f32 minZ = 0.0f, f32 maxZ = 1.0f);
    const ZGfxRect& GetViewport() const { return viewport; }
    // Clears the colour targets (colour 0xAARRGGBB) and/or depth and
    // stencil, inside the rectangle (null: the whole viewport).
    void Clear(bool colour, bool depthStencil, u32 argb, f32 z, u8 stencil, const ZGfxRect* rect = nullptr);
    // Lighting-free defaults: culling of clockwise faces, depth test
    // less-or-equal with writes, no blending (factors source alpha and
    // inverse source alpha), every colour channel written, no scissor.
    void SetDefaultState();
    void SetCullMode(ZGfxCull cull);
    void SetDepthTest(bool enable);
    void SetDepthWrite(bool enable);
    void SetDepthFunc(ZGfxCompare func);
    void SetBlendEnable(bool enable);
    void SetBlendFunc(ZGfxBlend src, ZGfxBlend dst);
    // Separate factors for alpha; pass the colour ones to undo.
    void SetBlendFuncAlpha(ZGfxBlend src, ZGfxBlend dst);
    void SetBlendOp(ZGfxBlendOp op);
    void SetBlendFactor(u32 argb);
    // Bits 1 red, 2 green, 4 blue, 8 alpha.
    void SetColorWriteMask(u32 mask);
    void SetScissor(bool enable, const ZGfxRect& rect);
    void SetAlphaToCoverage(bool enable);

    // --- geometry ---
    ZGfxBuffer* CreateVertexBuffer(u32 size, bool dynamic, const void* data);
    ZGfxBuffer* CreateIndexBuffer(u32 indexCount, const u16* indices);  // 16-bit indices
    void ReleaseBuffer(ZGfxBuffer* buffer);
    // Maps the whole buffer for writing (and reading unless discarding:
    // discard drops the old contents). Unmap before drawing with it.
    void* MapBuffer(ZGfxBuffer* buffer, bool discard);
    void UnmapBuffer(ZGfxBuffer* buffer);
    static u32 GetBufferSize(const ZGfxBuffer* buffer);
    ZGfxVertexLayout* CreateVertexLayout(const ZGfxVertexElement* elements, u32 count);
    // The elements of a layout (count returned, elements through out).
    static u32 GetVertexLayoutElements(const ZGfxVertexLayout* layout, const ZGfxVertexElement** out);
    void ReleaseVertexLayout(ZGfxVertexLayout* layout);
    void SetVertexLayout(ZGfxVertexLayout* layout);
    // Stream slots 0..15.
    void SetStreamSource(u32 slot, ZGfxBuffer* buffer, u32 offset, u32 stride);
    void SetIndexBuffer(ZGfxBuffer* buffer);
    void Draw(ZGfxPrimitive primitive, u32 startVertex, u32 primitiveCount);
    // Indices from startIndex; each index is added to baseVertex.
    void DrawIndexed(ZGfxPrimitive primitive, i32 baseVertex, u32 startIndex, u32 primitiveCount);

    // --- programs ---
    // Compiles and links a program from GLSL sources of the vertex and the
    // fragment stage. Each source is preceded by the version line, a stage
    // macro (Z_VERTEX_SHADER or Z_FRAGMENT_SHADER) and the prelude, then
    // "#line 1", so log line numbers are the source's own. The compile and
    // link logs go to log (when given); null on failure.
    ZGfxProgram* CreateProgram(const char* vertexSource, const char* fragmentSource, ZString* log);
    void ReleaseProgram(ZGfxProgram* program);
    void UseProgram(ZGfxProgram* program);
    ZGfxProgram* GetProgram() const { return boundProgram; }

    // Active uniforms of a program (arrays once, by their base name).
    enum class UniformType : u8 { Other, Float, Vec2, Vec3, Vec4, Int, Bool, Mat3, Mat4, Sampler2D, SamplerCube };
    struct UniformInfo
    {
        ZString name;
        UniformType type = UniformType::Other;
        i32 arraySize = 1;
        i32 location = -1;
    };
    static u32 GetUniformCount(const ZGfxProgram* program);
    static const UniformInfo* GetUniform(const ZGfxProgram* program, u32 index);
    // -1 when the program has no such active uniform.
    static i32 GetUniformLocation(const ZGfxProgram* program, const char* name);
    // Uploads to the program in use (nothing for location -1). Matrices are
    // 16 floats each in the engine's row-major order, uploaded unchanged.
    void SetUniformFloats(i32 location, const f32* values, u32 count, u32 components);  // components 1..4
    void SetUniformInts(i32 location, const i32* values, u32 count);
    void SetUniformMatrices(i32 location, const f32* rowMajor, u32 count);
    void SetUniformMatrices3(i32 location, const f32* rowMajor3x3, u32 count);

    // --- texture units (0..15) ---
    void SetTexture(u32 unit, ZGfxTexture* texture);
    void SetSamplerState(u32 unit, const ZGfxSamplerState& state);

    // Counters for tests and the log.
    u32 GetDrawCount() const { return drawCount; }
    u32 GetLiveObjectCount() const { return liveObjects; }

    ~ZGraphicsDevice();

private:
    ZGraphicsDevice();
    ZGraphicsDevice(const ZGraphicsDevice&) = delete;
    ZGraphicsDevice& operator=(const ZGraphicsDevice&) = delete;

    struct State;
    void ApplyFramebuffer();
    i32 FramebufferY(const ZGfxRect& rect) const;
    void ApplyScissorRect(const ZGfxRect& rect);
    void CopyWindowToBackBuffer();
    void MarkTargetsDrawn();
    ZGfxRect FramebufferArea() const;
    void DeferDepthClear(const ZGfxRect& area, f32 z, u8 stencil);
    void MakeDepthClear(ZGfxDepthStencil* surface);
    void UpdateSampledLevels();
    void GenerateLevels(ZGfxTexture* texture);
    // Gives a render target the storage of its first level, the first time
    // it is drawn into, sampled, read or written.
    void MakeStorage(ZGfxTexture* texture);
    void ApplyVertexInput(i32 baseVertex);
    void ApplyPixelFixup();
    bool CreateBackBuffer(i32 width, i32 height);
    void DeleteAllObjects();

    void* window = nullptr;
    void* context = nullptr;
    bool ownWindow = false;
    bool videoStarted = false;
    bool simulatedLost = false;
    bool needsReset = false;
    ZGfxTexture* backBuffer = nullptr;
    ZGfxTexture* colorTargets[4] = {};
    ZGfxDepthStencil* boundDepth = nullptr;
    ZGfxProgram* boundProgram = nullptr;
    ZGfxRect viewport;
    State* state = nullptr;
    u32 drawCount = 0;
    u32 liveObjects = 0;
};
