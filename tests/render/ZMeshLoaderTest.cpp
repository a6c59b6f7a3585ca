// M3D meshes: versions, tangents, skipped streams and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EffectTestUtil.h"
#include "platform/ZPlatform.h"
#include "render/ZMeshLoader.h"
#include "render/ZShader.h"

namespace
{
struct Stream
{
    u32 type, elementSize;
    std::vector<f32> floats;  // or raw bytes via elementSize x V zeros
};

void Put32(std::string& s, u32 v)
{
    s.append(reinterpret_cast<const char*>(&v), 4);
}

// A quad of two triangles in the z = 0 plane, u along x and v along -y.
std::string Mesh(u8 major, u8 minor, int tangentFlag, const std::vector<Stream>& streams,
                 std::vector<u16> indices = {0, 1, 2, 2, 1, 3}, i32 vertexCount = 4, u32 indexSize = 2)
{
    // Order in the file: mark, version, two zero bytes, the stream, vertex and index counts, an
    // optional flag byte, the index size, the indices, the streams. A negative tangentFlag leaves
    // the flag byte out. indexSize changes just the header; the indices are written as 16 bits.
    std::string s = ".m3d";
    s += char(major);
    s += char(minor);
    s += std::string(2, '\0');
    Put32(s, u32(streams.size()));
    Put32(s, u32(vertexCount));
    Put32(s, u32(indices.size()));
    if (tangentFlag >= 0)
        s += char(tangentFlag);
    Put32(s, indexSize);
    for (u16 i : indices)
        s.append(reinterpret_cast<const char*>(&i), 2);
    for (const Stream& st : streams)
    {
        Put32(s, st.type);
        Put32(s, st.elementSize);
        // A negative vertexCount would turn into a huge size here, so the caller that passes -1
        // gives no streams. Vertices beyond the given floats stay zero, which is how 70000
        // vertices come from four positions.
        std::string data(size_t(st.elementSize) * vertexCount, '\0');
        if (!st.floats.empty())
            std::memcpy(data.data(), st.floats.data(), std::min(data.size(), st.floats.size() * 4));
        s += data;
    }
    return s;
}

const Stream kPositions{0, 12, {0, 0, 0, 1, 0, 0, 0, -1, 0, 1, -1, 0}};
// The normals have length 2 so that the loader's normalising shows.
const Stream kNormals{1, 12, {0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2}};
const Stream kUVs{5, 8, {0, 0, 1, 0, 0, 1, 1, 1}};
const Stream kColors{4, 4, {}};

bool Parse(const std::string& bytes, ZM3DMesh& mesh)
{
    return ZMeshLoader::ParseM3D(reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()), mesh, "test.m3d");
}
}  // namespace

TEST(MeshLoaderTest, VersionsAndTangentFlag)
{
    ZPlatform::SetMessageBoxesEnabled(false);
    struct Case
    {
        u8 major, minor;
        int flag;  // -1: no flag byte
        u32 streams;
    } cases[] = {{2, 0, -1, 3}, {2, 1, 0, 3}, {2, 1, 1, 4}, {1, 5, -1, 3}};
    // A flag of 1 in version 2.1 adds a generated tangent stream, 3 + 1 = 4. Reading a flag byte
    // where the version has none would shift the index size and what follows by one byte.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        ZM3DMesh mesh;
        ASSERT_TRUE(Parse(Mesh(c.major, c.minor, c.flag, {kPositions, kNormals, kUVs}), mesh));
        EXPECT_EQ(mesh.vertexCount, 4);
        EXPECT_EQ(mesh.indices.Count(), 6u);
        ASSERT_EQ(mesh.streams.Count(), c.streams);
        EXPECT_EQ(mesh.streams[2].type, 5);
    }
}

TEST(MeshLoaderTest, TangentsFollowTheTextureUAxisAndNormalsAreNormalised)
{
    ZM3DMesh mesh;
    ASSERT_TRUE(Parse(Mesh(2, 1, 1, {kPositions, kNormals, kUVs}), mesh));
    ASSERT_EQ(mesh.streams.Count(), 4u);
    const ZM3DStream& t = mesh.streams[3];
    EXPECT_EQ(t.type, 2);
    EXPECT_EQ(t.stride, 12);
    for (int v = 0; v < 4; ++v)
    {
        f32 tangent[3], normal[3];
        std::memcpy(tangent, const_cast<ZArray<u8>&>(t.data).Data() + v * 12, 12);
        std::memcpy(normal, mesh.streams[1].data.Data() + v * 12, 12);
        // From vertex 0 to 1 both x and u grow by 1, so the tangent is (1, 0, 0).
        EXPECT_NEAR(tangent[0], 1.0f, 1e-5) << v;
        EXPECT_NEAR(tangent[1], 0.0f, 1e-5) << v;
        EXPECT_NEAR(normal[2], 1.0f, 1e-5) << v;
    }
    // A vertex no index uses keeps a zero tangent.
    ZM3DMesh unused;
    // Without the second triangle, vertex 3 has no face to take a tangent from; its three floats
    // start at 3 x 12 = 36.
    ASSERT_TRUE(Parse(Mesh(2, 1, 1, {kPositions, kNormals, kUVs}, {0, 1, 2}), unused));
    f32 last[3];
    std::memcpy(last, unused.streams[3].data.Data() + 36, 12);
    EXPECT_EQ(last[0], 0.0f);
}

TEST(MeshLoaderTest, UnsupportedStreamsAreSkippedSoLaterStreamsReadRight)
{
    const Stream odd{6, 12, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}};  // texture set 1 of 3 floats
    const Stream unknown{20, 4, {7, 7, 7, 7}};
    ZM3DMesh mesh;
    // The two unsupported streams hold 12 x 4 and 4 x 4 bytes that must be stepped over, or the
    // colours would be read from the wrong place. Six streams, less two, plus the tangents, make
    // five.
    ASSERT_TRUE(Parse(Mesh(2, 1, 1, {kPositions, kNormals, kUVs, odd, unknown, kColors}), mesh));
    ASSERT_EQ(mesh.streams.Count(), 5u);  // positions, normals, uvs, colours, tangents
    EXPECT_EQ(mesh.streams[3].type, 4);
    EXPECT_EQ(mesh.streams[3].stride, 4);
    EXPECT_EQ(mesh.streams[4].type, 2);
}

TEST(MeshLoaderTest, DamagedMeshesAreRefused)
{
    // Four vertices allow indices up to 3, so 4 is the first bad one. The cut at 10 bytes falls
    // inside the stream count.
    const std::string good = Mesh(2, 0, -1, {kPositions, kUVs});
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"index past the vertices", Mesh(2, 0, -1, {kPositions}, {0, 1, 4})},
        {"index size 4", Mesh(2, 0, -1, {kPositions}, {0, 1, 2}, 4, 4)},
        {"cut in the header", good.substr(0, 10)},
        {"cut in a stream", good.substr(0, good.size() - 1)},
        {"negative vertex count", Mesh(2, 0, -1, {}, {}, -1)},
        {"position of two floats", Mesh(2, 0, -1, {Stream{0, 8, {}}})},
    };
    ZM3DMesh mesh;
    // Parsing the undamaged mesh first shows that the two cut copies are refused for the cut.
    ASSERT_TRUE(Parse(good, mesh));
    for (const Case& c : cases)
        EXPECT_FALSE(Parse(c.bytes, mesh)) << c.what;
}

namespace
{
// GoogleTest wants one fixture class per suite name, so the test that needs this fixture gets a
// suite apart from the plain MeshLoaderTest ones.
class MeshLoadTest : public render_test::EffectTest
{
};
}  // namespace

TEST_F(MeshLoadTest, TheDrawableKeepsTheLoadedGeometryAndADamagedFileLeavesItAlone)
{
    InitEffects(8, 8);
    Write("quad.m3d", Mesh(2, 1, 1, {kPositions, kNormals, kUVs}));
    Write("broken.m3d", Mesh(2, 0, -1, {kPositions}, {0, 1, 9}));
    // More vertices than 16-bit indices reach: the unused ones load too.
    Write("big.m3d", Mesh(2, 0, -1, {kPositions}, {0, 1, 2}, 70000));

    ZDrawable drawable;
    ASSERT_TRUE(ZMeshLoader::LoadM3D("quad.m3d", &drawable));
    ASSERT_NE(drawable.vertexData, nullptr);
    ASSERT_NE(drawable.indexBuffer, nullptr);
    EXPECT_EQ(drawable.vertexData->GetVertexCount(), 4);
    EXPECT_EQ(drawable.vertexData->GetStreamCount(), 4);  // with the tangents
    EXPECT_EQ(drawable.indexBuffer->GetIndexCount(), 6);

    // The same pointer afterwards shows that a failed load, from a bad index or an absent file,
    // does not replace the drawable's vertices.
    ZVertexData* kept = drawable.vertexData;
    EXPECT_FALSE(ZMeshLoader::LoadM3D("broken.m3d", &drawable));
    EXPECT_FALSE(ZMeshLoader::LoadM3D("missing.m3d", &drawable));
    EXPECT_EQ(drawable.vertexData, kept);

    // A good load replaces the geometry already there. 16-bit indices reach 65536 vertices, so
    // 4464 of these 70000 lie beyond them.
    ASSERT_TRUE(ZMeshLoader::LoadM3D("big.m3d", &drawable));
    EXPECT_EQ(drawable.vertexData->GetVertexCount(), 70000);
}
