// The bindings file: round trip, the oldest layout, foreign and damaged
// files, defaults written on a first load.
#include <cstdio>
#include <string>
#include <vector>

#include "core/ZTempHome.h"
#include "InputTestUtil.h"

namespace
{
// Checks how ZControlMap loads and saves its bindings file, using real files in a temporary home.
// The fixture registers one group with two controls and installs a host that supplies default
// bindings; a test then loads a file and compares the codes the controls hold. One test lets the
// map write the file itself, the other writes byte images built by Image. Registration has to come
// before a load, since names the map does not know are skipped.
const ZHashedString kGroup("Menus");
const ZHashedString kAccept("Accept");
const ZHashedString kCancel("Cancel");

// Gives Accept two inputs and Cancel one, and counts the requests so that a test can tell a load
// asked for the defaults.
class DefaultsHost : public ZInputHost
{
public:
    void SetUpDefaultControlBindings() override
    {
        ++calls;
        ZControlMap* map = ZControlMap::GetInstance();
        // Bindings keep the order they are added in, so Codes(kAccept) gives 28, then 0x1000.
        map->SetBinding(kGroup, kAccept, ZInputBinding::Button(ZInputBinding::kDeviceKey, 28));
        map->SetBinding(kGroup, kAccept, ZInputBinding::Button(ZInputBinding::kDeviceXInput, 0x1000));
        map->SetBinding(kGroup, kCancel, ZInputBinding::Button(ZInputBinding::kDeviceKey, 1));
    }
    i32 calls = 0;
};

// Builds file images field by field.
struct Image
{
    std::vector<u8> bytes;
    Image& Tag(const char* t)
    {
        // Copies four characters without a terminating zero, so t must hold at least four.
        bytes.insert(bytes.end(), t, t + 4);
        return *this;
    }
    Image& U32(u32 v)
    {
        // Least significant byte first: 3 becomes 3, 0, 0, 0.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<u8>(v >> (8 * i)));
        return *this;
    }
    Image& Name(const char* n)
    {
        // The length counts the terminating zero, which is written too: "Menus" gives 6 and then
        // six bytes.
        const u32 len = static_cast<u32>(std::string(n).size() + 1);
        U32(len);
        bytes.insert(bytes.end(), n, n + len);
        return *this;
    }
    // A binding takes three words, 12 bytes, with the code last.
    Image& Key(u32 code) { return U32(1).U32(1).U32(code); }
};

class BindingsFileTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ZInputHost::Set(&host);
        map = ZControlMap::GetInstance();
        map->AddGroup(kGroup, false, false, true, false);
        map->AddControl(kGroup, kAccept, false);
        map->AddControl(kGroup, kCancel, false);
        path = home.Path() + "/ControlBindings.bnd";
    }

    void WriteFile(const std::vector<u8>& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // An empty vector's data() may be null; skipping the write still leaves a file of length
        // 0.
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<u8> ReadFile()
    {
        std::vector<u8> out;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return out;
        // An int, so that the byte 0xFF stays distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(static_cast<u8>(c));
        std::fclose(f);
        return out;
    }
    std::vector<u32> Codes(ZHashedString control)
    {
        std::vector<u32> out;
        for (const ZInputBinding& b : map->GetControl(kGroup, control)->bindings)
            out.push_back(b.code);
        return out;
    }

    ZTempHome home;
    // InputTest::TearDown clears the host pointer before this member is destroyed.
    DefaultsHost host;
    ZControlMap* map = nullptr;
    std::string path;
};
}  // namespace

TEST_F(BindingsFileTest, FirstLoadWritesTheDefaultsAndTheyRoundTrip)
{
    map->LoadBindings(path.c_str());
    EXPECT_EQ(host.calls, 1);
    const std::vector<u8> written = ReadFile();
    ASSERT_GE(written.size(), 12u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "obnd");
    EXPECT_EQ(written[4], 3);
    EXPECT_EQ(std::string(written.begin() + 8, written.begin() + 12), "zolt");

    // This axis is not among the defaults, so finding it again after the clear and the load proves
    // that the file was read.
    map->SetBinding(kGroup, kAccept, ZInputBinding::Axis(ZInputBinding::kAxisXboxLT, 1.0f));
    ASSERT_TRUE(map->SaveBindings(path.c_str()));
    map->ClearAllBindings(false);
    map->LoadBindings(path.c_str());
    const std::vector<u32> accept = Codes(kAccept);
    ASSERT_EQ(accept.size(), 3u);
    EXPECT_EQ(accept[0], 28u);
    EXPECT_EQ(accept[1], 0x1000u);
    EXPECT_EQ(map->GetControl(kGroup, kAccept)->bindings[2].GetDirection(), 1.0f);
    EXPECT_EQ(Codes(kCancel), std::vector<u32>{1u});
}

TEST_F(BindingsFileTest, FilesOfEveryLayoutAndTheirFaults)
{
    struct Case
    {
        const char* what;
        Image image;
        std::vector<u32> accept;  // expected afterwards
        std::vector<u32> cancel;
    };
    const std::vector<u32> defaultsAccept{28, 0x1000};
    const std::vector<u32> defaultsCancel{1};
    // A control listed in the file has its bindings replaced, so Accept becomes {57}; an unlisted
    // one keeps its defaults. A count of 0 empties Accept, which shows whether a file was taken:
    // the foreign tag row has one too, yet the defaults stay. The oldest layout has no version
    // word. A damaged file is dropped whole, so the truncated row loses its intact 57 as well.
    // 0x40000000 records of 12 bytes come to 0 in 32-bit arithmetic.
    const Case cases[] = {
        {"version 3", Image().Tag("obnd").U32(3).Tag("zolt").U32(1).Name("Menus").U32(1).Name("Accept").U32(1).Key(57),
         {57}, defaultsCancel},
        {"oldest layout", Image().Tag(".bnd").U32(1).Name("menus").U32(1).Name("CANCEL").U32(2).Key(14).Key(28),
         {0x1000}, {14, 28}},  // Enter is taken from Accept
        {"other version, no tag", Image().Tag("obnd").U32(2).U32(1).Name("Menus").U32(1).Name("Accept").U32(0), {},
         defaultsCancel},
        {"foreign engine tag", Image().Tag("obnd").U32(3).Tag("abcd").U32(1).Name("Menus").U32(1).Name("Accept").U32(0),
         defaultsAccept, defaultsCancel},
        {"unknown names skipped",
         Image().Tag("obnd").U32(3).Tag("zolt").U32(2).Name("Other").U32(1).Name("Accept").U32(1).Key(5)
             .Name("Menus").U32(1).Name("Nope").U32(1).Key(6),
         defaultsAccept, defaultsCancel},
        {"truncated", Image().Tag("obnd").U32(3).Tag("zolt").U32(1).Name("Menus").U32(1).Name("Accept").U32(2).Key(57),
         defaultsAccept, defaultsCancel},
        {"huge name length", Image().Tag("obnd").U32(3).Tag("zolt").U32(1).U32(0xFFFFFFF0u), defaultsAccept,
         defaultsCancel},
        {"huge binding count",
         Image().Tag("obnd").U32(3).Tag("zolt").U32(1).Name("Menus").U32(1).Name("Accept").U32(0x40000000u),
         defaultsAccept, defaultsCancel},
        {"negative group count", Image().Tag("obnd").U32(3).Tag("zolt").U32(0xFFFFFFFFu), defaultsAccept,
         defaultsCancel},
        {"empty file", Image(), defaultsAccept, defaultsCancel},
    };
    for (const Case& c : cases)
    {
        WriteFile(c.image.bytes);
        // The rows share one map, so a load has to start again from the defaults: the oldest
        // layout leaves {14, 28} on Cancel, and the next row expects {1}.
        map->LoadBindings(path.c_str());
        EXPECT_EQ(Codes(kAccept), c.accept) << c.what;
        EXPECT_EQ(Codes(kCancel), c.cancel) << c.what;
        EXPECT_EQ(ReadFile(), c.image.bytes) << c.what;  // reading never rewrites an existing file
    }
}
