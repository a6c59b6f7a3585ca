// Textures through the manager: files found by the stream manager,
// decoded, uploaded and sampled; sharing by id; blank textures and their
// locks; parameters that still show a texture being deleted.
#include <filesystem>
#include <fstream>

#include "core/ZStreamMgr.h"
#include "core/ZTempHome.h"
#include "render/ImageBytes.h"
#include "render/RendererTestUtil.h"

using render_test::RendererTest;

namespace
{
// Writes small image files into a temporary content folder, acquires them by name and id from the
// texture manager, and checks the pixels that come out of a draw or a level read. The fixture
// registers the folder with the stream manager, so a file goes from Write through AcquireTexture
// to Sample, which reads back the 2x2 back buffer. The tests share the manager singletons, which
// the fixture takes down after each test. The parameter test also uses a static hook and a global
// list, which it resets itself.
class TextureMgrTest : public RendererTest
{
protected:
    void SetUp() override
    {
        Init(2, 2);
        folder = home.Path() + "/content";
        std::filesystem::create_directories(folder);
        ZStreamMgr::GetInstance()->AddFolderSource(folder.c_str());
    }
    void TearDown() override
    {
        // The folder source is registered on a singleton, so it would outlive this test's
        // temporary home if the manager stayed alive. The next SetUp then registers its own folder
        // on a new instance.
        ZStreamMgr::DestroyInstance();
        RendererTest::TearDown();
    }
    void Write(const char* name, const std::string& bytes)
    {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    // The texture drawn over the 2x2 back buffer.
    std::vector<u32> Sample(ZTexture* texture)
    {
        // The clear to opaque black keeps pixels of an earlier draw out of the result, so what is
        // read back comes from this quad alone.
        renderer->Clear(true, true, 0xFF000000u, 1.0f);
        DrawScreenQuad(texture->texture, 2, 2);
        return Read(renderer->GetBackBuffer());
    }

    ZTempHome home;
    std::string folder;
};

struct Param;  // stands for an effect parameter
// Filled by ResetHook, in call order. It is a global that the fixture does not empty, so a test
// must clear it before use.
std::vector<const ZTexture*> gResetFor;
// Plays the part of the code that owns the parameters: it notes which texture is going away, then
// unbinds the parameter by setting a default id, just as the test does by hand for p3.
void ResetHook(ZEffectParam* param, const ZTexture* texture)
{
    gResetFor.push_back(texture);
    ZTextureMgr::GetInstance()->SetParamTexture(param, ZHashedString());
}
}  // namespace

TEST_F(TextureMgrTest, DdsLoadsOnceAndSamplesTopRowFirst)
{
    using namespace image_test;
    DdsHeader h;
    h.width = 2;
    h.height = 2;
    std::string pixels;
    // One pixel per colour, top row first. The last has alpha 0x80, yet white is expected back
    // unchanged over the black clear, so the quad must be drawn without blending by alpha.
    for (u32 c : {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu})  // B, G, R, A bytes in memory
        PutU32(pixels, c);
    Write("tex.dds", DdsHeaderBytes(h) + pixels);
    ZTextureMgr* mgr = ZTextureMgr::GetInstance();
    const ZHashedString id("tex.dds");
    ZTexture* a = mgr->AcquireTexture("tex.dds", id);
    std::filesystem::remove(folder + "/tex.dds");  // a second acquisition does not read the file
    ZTexture* b = mgr->AcquireTexture("tex.dds", id);
    ASSERT_EQ(a, b);
    ASSERT_NE(a->texture, nullptr);
    EXPECT_EQ(a->width, 2);
    EXPECT_EQ(a->mipLevels, 1);
    EXPECT_EQ(a->id, id);
    // X8 back buffer: alpha reads 1.
    EXPECT_EQ(Sample(a), (std::vector<u32>{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu}));
    // Two acquisitions hold two references, although the file was read once. The first release
    // leaves the texture findable and the second deletes it, after which a must not be used.
    mgr->ReleaseTexture(id);
    EXPECT_EQ(mgr->FindTexture(id), a);
    mgr->ReleaseTexture(id);
    EXPECT_EQ(mgr->FindTexture(id), nullptr);
}

TEST_F(TextureMgrTest, TwentyFourBitDdsReadsAlphaOne)
{
    using namespace image_test;
    DdsHeader h;
    h.width = 2;
    h.height = 2;
    h.rgbBits = 24;
    // Four pixels of three bytes in B, G, R order, with no padding between the rows. The first, 10
    // 20 30, is expected as 0xFF302010, where the alpha of FF is supplied because the file has
    // none.
    const std::string pixels("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12);
    Write("rgb.dds", DdsHeaderBytes(h) + pixels);
    ZTexture* t = ZTextureMgr::GetInstance()->AcquireTexture("rgb.dds", ZHashedString("rgb.dds"));
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(ZGraphicsDevice::GetTextureDesc(t->texture).format, ZGfxFormat::BGRX8);
    // Drawn into an A8R8G8B8 target so alpha is kept as sampled.
    ZRenderTarget target(2, 2, ZRenderTarget::kFormatA8R8G8B8, false, false);
    target.Create(ZHashedString(), false);
    renderer->SetRenderTarget(0, &target);
    DrawScreenQuad(t->texture, 2, 2);
    EXPECT_EQ(Read(target.texture), (std::vector<u32>{0xFF302010u, 0xFF605040u, 0xFF908070u, 0xFFC0B0A0u}));
    // The target is a local object, so it is unbound before its texture is freed and it goes out
    // of scope.
    renderer->SetRenderTarget(0, nullptr);
    target.Free(false);
}

TEST_F(TextureMgrTest, BmpWithPaddedRowsLoadsTopDown)
{
    using namespace image_test;
    BmpSpec spec;
    spec.width = 2;
    spec.height = 2;
    // Rows bottom-up in the file, each padded from 6 to 8 bytes.
    Write("pic.bmp", Bmp(spec, {std::string("\x01\x02\x03\x04\x05\x06", 6), std::string("\x0A\x0B\x0C\x0D\x0E\x0F", 6)},
                         {}, '\x77'));
    ZTexture* t = ZTextureMgr::GetInstance()->AcquireTexture("pic.bmp", ZHashedString("pic.bmp"));
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->mipLevels, 1);
    // The second row in the file is the top of the picture, so its bytes 0A 0B 0C come out first
    // as 0xFF0C0B0A. The file's first row, 01 02 03, follows as the third pixel, 0xFF030201.
    EXPECT_EQ(Sample(t), (std::vector<u32>{0xFF0C0B0Au, 0xFF0F0E0Du, 0xFF030201u, 0xFF060504u}));
}

TEST_F(TextureMgrTest, UnreadableOrUnknownFilesLeaveNoDeviceTexture)
{
    ZTextureMgr* mgr = ZTextureMgr::GetInstance();
    // The text begins with the DDS signature but is far shorter than a DDS header, so checking the
    // signature alone would not be enough to reject it.
    Write("broken.dds", "DDS not really");
    Write("pic.png", "whatever");
    for (const char* name : {"broken.dds", "pic.png", "missing.bmp", "upper.DDS"})
    {
        ZTexture* t = mgr->AcquireTexture(name, ZHashedString(name));
        // A failed load still gives a texture object holding one reference. Callers must therefore
        // test its texture member, not the returned pointer, and still owe a release.
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->texture, nullptr) << name;
        EXPECT_EQ(mgr->GetRefCount(ZHashedString(name)), 1) << name;
    }
    // A null file name is the different case: no texture object is returned at all.
    EXPECT_EQ(mgr->AcquireTexture(nullptr, ZHashedString("x")), nullptr);
}

TEST_F(TextureMgrTest, BlankTextureLocksAndSamples)
{
    ZTexture* t = ZTextureMgr::StaticAcquireBlankTexture(ZHashedString("blank"), 2, 2);
    ASSERT_NE(t->texture, nullptr);
    u32 pitch = 0;
    u32* bits = static_cast<u32*>(t->LockRect(&pitch));
    ASSERT_NE(bits, nullptr);
    // Two pixels of four bytes make 8, so the rows lie back to back. The loop below relies on this
    // when it writes all four pixels as one array without stepping by the pitch.
    EXPECT_EQ(pitch, 8u);
    const u32 colours[4] = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu};
    for (u32 i = 0; i < 4; ++i)
        bits[i] = colours[i];
    t->UnlockRect();
    EXPECT_EQ(Sample(t), std::vector<u32>(colours, colours + 4));
}

TEST_F(TextureMgrTest, DeletingATextureStillShownResetsItsParameters)
{
    ZTextureMgr* mgr = ZTextureMgr::GetInstance();
    ZTextureMgr::SetParamResetHook(&ResetHook);
    gResetFor.clear();
    const ZHashedString id("shown");
    ZTexture* t = mgr->AcquireBlankTexture(id, 1, 1);
    // Made-up addresses that serve as keys. Nothing on this path, the hook included, may
    // dereference them.
    auto* p1 = reinterpret_cast<ZEffectParam*>(0x1000);
    auto* p2 = reinterpret_cast<ZEffectParam*>(0x2000);
    auto* p3 = reinterpret_cast<ZEffectParam*>(0x3000);
    mgr->SetParamTexture(p1, id);
    mgr->SetParamTexture(p2, id);
    mgr->SetParamTexture(p3, id);
    mgr->SetParamTexture(p3, ZHashedString());  // p3 shows nothing now
    EXPECT_EQ(mgr->GetParamTexture(p1), t);
    // This drops the single reference from AcquireBlankTexture. Showing a texture in a parameter
    // does not keep it alive, so it is deleted here while p1 and p2 still show it.
    mgr->ReleaseTexture(id);
    // One call each for p1 and p2 and none for p3, which was unbound earlier. The pointer t is now
    // compared by address only, since the texture is gone.
    EXPECT_EQ(gResetFor, (std::vector<const ZTexture*>{t, t}));
    EXPECT_EQ(mgr->GetParamTexture(p1), nullptr);
    EXPECT_EQ(mgr->GetParamTexture(p2), nullptr);
    // The hook is static and would otherwise stay set for later tests.
    ZTextureMgr::SetParamResetHook(nullptr);
}

TEST_F(TextureMgrTest, CubeDdsFillsEveryLevelOfSixFaces)
{
    using namespace image_test;
    DdsHeader h;
    h.width = 2;
    h.height = 2;
    h.cube = true;
    h.mipFlag = true;
    h.mipCount = 2;
    // Each face: a 2x2 level then a 1x1 level, 32-bit pixels.
    const u32 perFace = (4 + 1) * 4;
    Write("sky.dds", Dds(h, 6 * perFace));
    ZTexture* t = ZTextureMgr::GetInstance()->AcquireTexture("sky.dds", ZHashedString("sky.dds"));
    ASSERT_NE(t->texture, nullptr);
    EXPECT_TRUE(t->cubeMap);
    EXPECT_EQ(t->mipLevels, 2);
    for (u32 face = 0; face < 6; ++face)
    {
        u8 level0[16], level1[4];
        ASSERT_TRUE(device->ReadTextureLevel(t->texture, face, 0, level0, sizeof(level0)));
        ASSERT_TRUE(device->ReadTextureLevel(t->texture, face, 1, level1, sizeof(level1)));
        // Byte i of the file's data is i (mod 256).
        EXPECT_EQ(level0[0], u8(face * perFace)) << face;
        EXPECT_EQ(level0[15], u8(face * perFace + 15)) << face;
        EXPECT_EQ(level1[0], u8(face * perFace + 16)) << face;
        EXPECT_EQ(level1[3], u8(face * perFace + 19)) << face;
    }
}
