// The game's frame and state changes, its developer commands and the
// set-up of the overlays (wipe, tuner), the menu sound, the shake noise and
// the world cameras.
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "audio/ZAudioMgr.h"
#include "audio/ZMultiSynthSound.h"
#include "core/ZBase32.h"
#include "core/ZBitStream.h"
#include "core/ZHashedString.h"
#include "core/ZNoise.h"
#include "core/ZRandom.h"
#include "core/ZTempString.h"
#include "entity/ZActorEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZSaveData.h"
#include "game/app/OstrelGame.h"
#include "game/display/LowResTargets.h"
#include "game/display/OverlayShaders.h"
#include "game/world/GameEntities.h"
#include "game/world/IdleComponent.h"
#include "game/world/WorldEntities.h"
#include "input/ZInputHandler.h"
#include "input/ZKeyCodes.h"
#include "render/ZCamera.h"
#include "render/ZFont.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "ui/ZMenuMgr.h"

namespace
{
// The unit quad of the tuner's pictures: corners (0, 0) to (1, 1), the
// picture's top row at y = 1.
ZDrawable* MakeTunerQuad()
{
    // The result is never null. Without an initialised renderer the drawable comes back with no
    // geometry, so callers can set their shader and flags on it either way.
    ZDrawable* quad = new ZDrawable();
    // Positions and texture coordinates run in the same corner order, with v turned over: the
    // corner at y = 0 has v = 1. The triangles 0-1-2 and 0-2-3 share the diagonal from (0, 0) to
    // (1, 1).
    static const f32 positions[12] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    static const f32 texCoords[8] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    if (ZRenderer* renderer = ZRenderer::GetExisting(); renderer && renderer->IsInitialised())
    {
        ZStreamDesc streams[2];
        streams[0].data = positions;
        // The strides are in bytes: three floats make 12 for a position, two make 8 for a texture
        // coordinate.
        streams[0].stride = 12;
        streams[0].usageHint = 0;
        streams[1].data = texCoords;
        streams[1].stride = 8;
        streams[1].usageHint = 5;
        ZVertexData* vertices = new ZVertexData();
        ZIndexBuffer* indexBuffer = new ZIndexBuffer();
        vertices->Create(streams, 2, 4);
        indexBuffer->Create(6, indices);
        quad->AdoptGeometry(vertices, indexBuffer);
    }
    return quad;
}

// Puts the drawable with its shader under a new plain entity in the group;
// without an entity the drawable just takes the shader.
ZHandle AddUnderPlainEntity(ZShaderBase* shader, ZDrawable* drawable, ZHashedString group)
{
    // The returned handle is what DestroyPlainEntity takes later; it is an empty one when no
    // entity could be made. The caller keeps its own pointers to the shader and the drawable and
    // deletes both in ReleaseOverlays.
    ZPlainEntity* entity = CreateEntity<ZPlainEntity>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
    if (!entity)
    {
        drawable->shader = shader;
        return ZHandle();
    }
    ZPlainEntity::AddPlainTarget(shader, entity, drawable, group);
    return ZHandle::FromObject(static_cast<ZEntity*>(entity));
}

// Goes through the handle table instead of a kept pointer, so an entity that no longer resolves is
// left alone. The caller's handle is emptied in either case, which makes a second call harmless.
void DestroyPlainEntity(ZHandle& handle)
{
    if (const ZHandleTable* table = ZHandleTable::GetExisting())
        if (ZEntity* entity = DynamicCast<ZEntity>(table->Resolve(handle)))
            ZEntity::Destroy(entity);
    handle = ZHandle();
}

// The reverse of a pack: the bytes of the words, first word first, each
// word's bytes in memory order.
void StreamBytes(const ZBitStream& stream, ZArray<u8>& out)
{
    // The low byte comes first: the word 0x11223344 gives 44 33 22 11.
    for (u32 word : stream.GetWords())
        for (u32 b = 0; b < 4; ++b)
            out.Add(static_cast<u8>(word >> (8u * b)));
}

// Changes the stream it is given, so the stream should not be read afterwards. The swap makes up
// for the low-byte-first order of StreamBytes: 0xDEADBEEF becomes 0xEFBEADDE, which is then listed
// as DE AD BE EF. DecodeFields swaps once more to undo this.
ZString EncodeStream(ZBitStream& stream)
{
    stream.SwapWordBytes();
    ZArray<u8> bytes;
    StreamBytes(stream, bytes);
    char* text = nullptr;
    i32 textBits = 0;
    // Lengths are counted in bits here, hence the 8 per byte. An empty stream passes null, since
    // bytes[0] would not exist. The text buffer is released by this function after the result is
    // built.
    ZBase32::Encode(bytes.Count() ? &bytes[0] : nullptr, static_cast<i32>(bytes.Count() * 8), text, textBits);
    ZString result(text ? text : "");
    delete[] text;
    return result;
}

// The text's fields after unpacking; bits the text does not hold read 0.
void DecodeFields(const char* text, u32& first, u32& second)
{
    // Mirrors EncodeStream: text to bytes, bytes to words, then the byte swap. Null text counts as
    // empty. One position runs through both reads, so the second field begins where the first
    // ended.
    u8* data = nullptr;
    i32 dataBits = 0;
    const i32 textBits = static_cast<i32>(std::strlen(text ? text : "")) * 8;
    ZBase32::Decode(text ? text : "", textBits, data, dataBits);
    ZBitStream stream(dataBits, data);
    delete[] data;
    stream.SwapWordBytes();
    ZBitField a{0, 32}, b{0, 32};
    i32 position = 0;
    stream.ReadField(a, position);
    stream.ReadField(b, position);
    first = a.value;
    second = b.value;
}

// Folds the upper half of the clock's count into the lower, so that both halves influence the
// 32-bit seed.
u32 ClockSeed()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<u32>(now) ^ static_cast<u32>(static_cast<u64>(now) >> 32);
}

// Compares without regard to case; a missing word matches no name.
bool Is(const char* word, const char* name)
{
    return word && ZString(word).EqualsNoCase(name);
}
} // namespace

// ---- Packing -----------------------------------------------------------------------------------

u32 ParseHexValue(const char* text)
{
    // Each character shifts the value by one hex digit, and one that is no hex digit counts as 0.
    // So "0x1F" reads as 0, 0, 1, F and gives 0x1F, while "1g" gives 0x10. Past eight characters
    // the earliest digits are pushed out at the top. Null text gives 0.
    u32 value = 0;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        const char c = *p;
        u32 digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<u32>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<u32>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<u32>(c - 'A' + 10);
        value = (value << 4) + digit;
    }
    return value;
}

// The mask travels in front of the masked value, so the text can be unpacked without knowing the
// mask. With value 0x0F and mask 0xF0 the fields are 0xF0 and 0xFF, and UnpackMaskedValue gets
// 0xFF ^ 0xF0 = 0x0F back. The field order must match the one DecodeFields reads.
ZString PackMaskedValue(u32 value, u32 mask)
{
    ZArray<ZBitField> fields;
    fields.Add(ZBitField{mask, 32});
    fields.Add(ZBitField{value ^ mask, 32});
    ZBitStream stream;
    stream.WriteFields(fields);
    return EncodeStream(stream);
}

u32 UnpackMaskedValue(const char* text)
{
    u32 mask = 0, masked = 0;
    DecodeFields(text, mask, masked);
    return masked ^ mask;
}

// Writes a single field with no mask in front, the form that UnpackFirstField reads back.
ZString PackPlainValue(u32 value)
{
    ZBitStream stream;
    stream.AppendField(ZBitField{value, 32});
    return EncodeStream(stream);
}

u32 UnpackFirstField(const char* text)
{
    u32 first = 0, second = 0;
    DecodeFields(text, first, second);
    return first;
}

// ---- Set-up blocks -------------------------------------------------------------------------------

void OstrelGame::SetupOverlayDrawables()
{
    // May be called again: what already exists is kept. The ball's quad, shader and entity have no
    // test of their own but hang on the back quad's, so the two sets must be made and released
    // together.
    static const ZHashedString kWipeGroup("Wipe Group"), kBackGroup("Tuner Back Group"),
        kBallGroup("Tuner Ball Group");
    if (!WipeQuad)
    {
        WipeQuad = new LowResScreenQuad(FrameWidth);
        Wipe = new WipeShader();
        WipeEntity = AddUnderPlainEntity(Wipe, WipeQuad, kWipeGroup);
        // Transitions show it.
        WipeQuad->enabled = false;
    }
    if (!TunerBackQuad)
    {
        TunerBackQuad = MakeTunerQuad();
        TunerBack = new TunerBackTexture();
        TunerBackEntity = AddUnderPlainEntity(TunerBack, TunerBackQuad, kBackGroup);
        TunerBallQuad = MakeTunerQuad();
        TunerBall = new TunerBallTexture();
        TunerBallEntity = AddUnderPlainEntity(TunerBall, TunerBallQuad, kBallGroup);
        // The CRT simulation menu shows them.
        TunerBackQuad->enabled = false;
        TunerBallQuad->enabled = false;
    }
}

void OstrelGame::SetupMenuSound()
{
    static const ZHashedString kBoop("Boop");
    if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
    {
        // The game's sounds go into the effects group, each under the hash of its bare name and
        // loaded from that name with ".wav" added. ReleaseOverlays releases them by the same
        // hashes, so both loops must walk the same list.
        ZHashedString group;
        GetSFXSoundGroupName(group);
        audio->CreateSound("menu.wav", kBoop.GetValue(), group.GetValue(), false);
        for (const char* sound : kGameSounds)
            audio->CreateSound(ZTempString::Format("%s.wav", sound), ZHashedString(sound).GetValue(), group.GetValue(),
                               false);
    }
    // Set even when there is no audio manager; the menus then merely hold the name of a sound that
    // was not created here.
    ZMenuMgr::GetInstance()->soundName = kBoop;
}

void OstrelGame::SetupShakeNoise()
{
    for (ZNoiseGenerator*& noise : ShakeNoise)
        if (!noise)
            noise = new ZNoiseGenerator();
}

void OstrelGame::SetupWorldCameras()
{
    // Existing views are kept, but the positions are reset on every call. The casts keep the
    // aspect ratio from being cut to a whole number by integer division.
    for (ZCamera*& view : CameraViews)
        if (!view)
            view = new ScaledViewFrame(90.0f, static_cast<f32>(FrameWidth) / static_cast<f32>(kLowResWorldHeight),
                                       0.1f, 100.0f, FrameWidth);
    ResetCameraPositions();
}

// Takes down what the set-up functions above made, apart from the world cameras. The entities go
// while their quads and shaders still exist, and the quads go before the shaders they draw with.
// Each pointer is set to null after its delete, so a second call deletes nothing and the set-up
// functions can build afresh.
void OstrelGame::ReleaseOverlays()
{
    // The plain entities leave their drawables to us.
    DestroyPlainEntity(WipeEntity);
    DestroyPlainEntity(TunerBackEntity);
    DestroyPlainEntity(TunerBallEntity);
    delete WipeQuad;
    WipeQuad = nullptr;
    delete Wipe;
    Wipe = nullptr;
    delete TunerBackQuad;
    TunerBackQuad = nullptr;
    delete TunerBallQuad;
    TunerBallQuad = nullptr;
    delete TunerBack;
    TunerBack = nullptr;
    delete TunerBall;
    TunerBall = nullptr;
    for (ZNoiseGenerator*& noise : ShakeNoise)
    {
        delete noise;
        noise = nullptr;
    }
    // The names here must be the ones SetupMenuSound created, the menu sound and the kGameSounds
    // list.
    if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
    {
        audio->ReleaseSound(ZHashedString("Boop").GetValue());
        for (const char* sound : kGameSounds)
            audio->ReleaseSound(ZHashedString(sound).GetValue());
    }
}

// ---- Frame -------------------------------------------------------------------------------------

void OstrelGame::Update()
{
    // The swap and the clear come before the base class's update, while the shake and the music
    // volume come after it and so work from the camera and menu state it leaves behind.
    SwapCompositeFrames();
    ClearToTheBackdrop();
    ZBaseGame::Update();
    if (DemoMode)
    {
        if (OverlayFont)
        {
            static const char kTag[] = "#Palovex";
            // Ties the tag to the window's height: 0.55 at a height of 720, 1.1 at 1440.
            const f32 scale = static_cast<f32>(GameHeight) / 720.0f * 0.55f;
            f32 width = 0.0f, height = 0.0f;
            OverlayFont->MeasureText(kTag, 0x7FFFFFFF, &width, &height, scale, scale, 0.0f, 0.0f, false);
            // Measured first so that the text can end 6 units from the right edge: with a width of
            // 1280 and a text 100 wide it starts at 1174. The length leaves out the terminating
            // zero, 8 characters here.
            OverlayFont->QueueText(kTag, static_cast<i32>(sizeof(kTag) - 1), static_cast<f32>(GameWidth) - width - 6.0f, 0.0f, scale, scale,
                                   0x60FFFFFFu, 0xFFFFFFFFu, false, 0.0f, 0.0f, false);
        }
        const ZInputHandler* input = ZInputHandler::GetExisting();
        if (input)
        {
            // The top bit of a key's byte marks it as held.
            const auto down = [input](u8 key) { return (input->current.keys[key] & 0x80) != 0; };
            const bool ctrl = down(ZKeyCodes::kLeftCtrl) || down(ZKeyCodes::kRightCtrl);
            // True just in the frame where R goes down, so holding the keys does not open a new
            // menu every frame.
            const bool pressedR = down(ZKeyCodes::kR) && (input->previous.keys[ZKeyCodes::kR] & 0x80) == 0;
            if (ctrl && pressedR)
            {
                ZMenuMgr* menus = ZMenuMgr::GetInstance();
                // Closing comes first; the other way round the new menu would be closed along with
                // the old ones.
                menus->CloseAll(0);
                menus->OpenMenu(new DemoIdleMenu(true, 5.99f));
            }
        }
    }
    UpdateCameraShake();
    UpdateMusicUnderMenus(FrameDelta);
}

void OstrelGame::BeforeDrawingPasses()
{
    UpdateGlassTerms();
}

// Lowers the music while a menu is up. The countdown spaces out the checks, so most frames return
// early and the volume follows the menu's fade in small steps.
void OstrelGame::UpdateMusicUnderMenus(f32 realDelta)
{
    MusicVolumeCountdown -= realDelta;
    if (MusicVolumeCountdown > 0.0f)
        return;
    // Set back to the full interval rather than added to, so a very long frame is followed by one
    // check and not by a row of them.
    MusicVolumeCountdown = 0.1f;
    if (!TuneVoice)
        return;
    f32 fade = 0.0f;
    if (ZMenuMgr* menus = ZMenuMgr::GetExisting())
        fade = menus->GetTopMenuFade();
    // No menu (fade 0) leaves the volume at 1, a half-faded one gives 0.675 and a fully shown one
    // 0.35.
    const f32 volume = 1.0f - 0.65f * fade;
    // The voice is called just when the value differs. The exact comparison works because an
    // unchanged fade computes the very same float.
    if (volume != LastMusicVolume)
        TuneVoice->SetVolume(volume);
    LastMusicVolume = volume;
}

// Builds the shaken view from fixed rest axes in every frame, so the turns never add up over time.
void OstrelGame::UpdateCameraShake()
{
    ZCamera* camera = GetCamera();
    if (!camera)
        return;
    // At rest the camera looks along the first axis with the third up.
    const ZVector3 forward(1.0f, 0.0f, 0.0f);
    const ZVector3 up(0.0f, 0.0f, 1.0f);
    const ZVector3 right(0.0f, 1.0f, 0.0f);
    // The camera keeps its own up (as the set-up leaves it), so the turns
    // below are not pulled back to the world's.
    camera->SetFixedAxis(false);
    // Done before the test for shake, so switching the effects off leaves the camera straight and
    // not in its last shaken pose. That path does not touch the field of view.
    camera->SetAxes(right, up, forward);
    const f32 amount = GetCameraEffectsAmount();
    if (!ShakeNoise[0] || !ShakeNoise[1] || !ShakeNoise[2] || amount <= 0.0f)
        return;
    f32 shake[3][2];
    for (i32 i = 0; i < 3; ++i)
    {
        ShakeNoise[i]->SetSpeed(ShakyCamSpeed);
        f32 a = 0.0f, b = 0.0f;
        ShakeNoise[i]->Sample(a, b);
        const f32 length = std::sqrt(a * a + b * b);
        // Shapes the strength and keeps the direction. With a = 0.3, b = 0.4, amount 1 and power 2
        // the length 0.5 becomes 0.25, the scale is 0.5 and the pair ends as 0.15, 0.2. A zero
        // length would divide by zero, so its scale is 0.
        const f32 m = std::pow(length * amount, ShakyCamPower);
        const f32 scale = length > 0.0f ? m / length : 0.0f;
        shake[i][0] = a * scale;
        shake[i][1] = b * scale;
    }
    // The first generator drives roll and yaw, the second pitch, the third the field of view.
    const f32 p = shake[0][0], q = shake[0][1], r = shake[1][0], t = shake[2][0];
    const f32 effective = GetEffectiveFieldOfView();
    constexpr f32 kDegrees = 0.017453292f;
    // The registered default of "FOV", not its current value.
    const f32 defaultFov = GetDefaultFOV();
    const f32 base = std::tan(defaultFov * 0.5f * kDegrees);
    // Compares the present view's half-width with the default's. At 60 degrees against a default
    // of 90 it is tan 30 / tan 45, about 0.58, so a narrower view rolls and yaws less. A default
    // of 0 would divide by zero and gives 1 instead. Pitch does not use it.
    const f32 ratio = base != 0.0f ? std::tan(effective * 0.5f * kDegrees) / base : 1.0f;
    // One full turn in radians. A noise value of 1 with ShakyCam and ratio at 1 therefore rolls by
    // a thousandth of a turn, 0.36 degrees; pitch has the larger factor 0.0025, which is 0.9
    // degrees.
    constexpr f32 kTurn = 6.2831855f;
    // Roll turns right about forward, yaw turns right about up, pitch turns
    // forward about right; the camera rebuilds up from the two it keeps.
    const auto rotate = [](const ZVector3& v, const ZVector3& axis, f32 angle) {
        // Multiplies the vector as a row from the left, so the matrix is read column by column.
        // Swapping the indices would turn the other way.
        const ZMatrix4 m = ZMatrix4::MakeRotationAxis(angle, axis);
        return ZVector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                        v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                        v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
    };
    ZVector3 turnedRight = rotate(right, forward, p * kTurn * 0.001f * ShakyCam * ratio).Normalized();
    turnedRight = rotate(turnedRight, up, q * kTurn * 0.001f * ShakyCam * ratio).Normalized();
    // Turns about the already turned right axis, so this step depends on the two before it.
    const ZVector3 turnedForward = rotate(forward, turnedRight, r * kTurn * 0.0025f * ShakyCamRoll).Normalized();
    camera->SetAxes(turnedRight, up, turnedForward);
    // Scales the tangent of the half angle, which is the size of the view, and converts back to
    // degrees. From 90 degrees with ShakyCamFOV and t at 1, tan 45 = 1 becomes 1.025 and the angle
    // about 91.4.
    const f32 fov =
        2.0f * std::atan(std::tan(effective * 0.5f * kDegrees) * (1.0f + 0.025f * ShakyCamFOV * t)) / kDegrees;
    camera->SetFieldOfView(fov);
    // Comes after the new angle is set, so that the projection is set up from it.
    SetUpCameraProjection();
}

// ---- State changes -----------------------------------------------------------------------------

void OstrelGame::ResetGame(bool destroyPlayer)
{
    // With destroyPlayer nothing of the old player may reach the next one. The carried data would
    // otherwise be applied by the next LoadMap that makes a player, and a pending set-up would be
    // run on it.
    if (destroyPlayer)
    {
        if (PlayerBase* player = GetPlayer())
            ZEntity::Destroy(player);
        Player = ZHandle();
        CarriedPlayerData.Clear();
        PlayerSetUpPending = false;
        PendingPlayerSetUp = EZNode::GetNullNode();
    }
    DestroyAllEntities(false);
    ZSaveData::GetInstance()->LoadSlot(0);
    // Asked for afresh, because entities were destroyed and the save was loaded since the first
    // look.
    if (PlayerBase* player = GetPlayer())
    {
        ZEntity::FinishLoad(player, ZHashedString().GetValue(), ZHandle());
        player->ResetJumpAbilities();
    }
    if (GroupManager* groups = GroupManager::GetCurrent())
        ZEntity::FinishLoad(groups, ZHashedString().GetValue(), ZHandle());
}

void OstrelGame::Exit()
{
    // The player's files before anything that waits for another thread
    // (the music's lock below).
    WritePlayersFiles();
    if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
        if (TuneVoice)
        {
            TuneVoice->StopAllTunes();
            audio->ReleaseSound(ZHashedString("MultiSynth").GetValue());
        }
    // Cleared even without an audio manager. The music volume update and the "multisynth" command
    // test this pointer before they use the voice.
    TuneVoice = nullptr;
    ZBaseGame::Exit();
}

// ---- Developer commands ------------------------------------------------------------------------

bool OstrelGame::RunDeveloperCommand(ZWordList& words)
{
    // Returns true when the first word is one of the commands here, even if there was nothing to
    // act on, and false to leave the line to someone else. Arguments that were not typed are null
    // below.
    if (words.Count() == 0)
        return false;
    const char* command = words[0];
    const char* first = words.Count() > 1 ? words[1] : nullptr;
    const char* second = words.Count() > 2 ? words[2] : nullptr;
    if (Is(command, "crtref"))
    {
        if (const auto* node = EntityMap.FindNode(ZHashedString("Debug Background Entity")))
            if (CRTRef* reference = DynamicCast<CRTRef>(node->value))
                if (ZDrawable* quad = reference->GetQuad())
                    quad->enabled = !quad->enabled;
        return true;
    }
    if (Is(command, "gifmode"))
    {
        // The order matters: the reset comes first, as it would otherwise undo the crt values set
        // after it.
        for (const char* line : {"resetall crt", "set video crtsim 0", "set crt pixelaspectratio 1",
                                 "set crt pixelsharpness 1", "setres 512x480", "set video vsync 1"})
            RunConsoleLine(line);
        return true;
    }
    if (Is(command, "ungifmode"))
    {
        for (const char* line : {"resetall crt", "reset video crtsim", "setres 1600x1000", "set video vsync 0"})
            RunConsoleLine(line);
        return true;
    }
    if (Is(command, "pack"))
    {
        // Seeded from the clock for each command, so packing one value twice normally gives two
        // different texts. Both unpack to the same value.
        ZRandom random;
        random.Seed(ClockSeed());
        const ZString text = PackMaskedValue(ParseHexValue(first), random.Next());
        Console.AddLine(ZTempString::Format("Base 32 string: %s", text.GetText()));
        return true;
    }
    if (Is(command, "unpack"))
    {
        Console.AddLine(ZTempString::Format("Recovered value: 0x%08x", UnpackMaskedValue(first ? first : "")));
        return true;
    }
    if (Is(command, "testpack"))
    {
        // A round trip through the unmasked form: the second line shows 0xdeadbeef when packing
        // and unpacking agree.
        const ZString text = PackPlainValue(0xDEADBEEFu);
        Console.AddLine(ZTempString::Format("Base 32 string: %s", text.GetText()));
        Console.AddLine(ZTempString::Format("Recovered value: 0x%08x", UnpackFirstField(text.GetText())));
        return true;
    }
    if (Is(command, "currentroom") || Is(command, "room") || Is(command, "which"))
    {
        Console.AddLine(ZTempString::Format("The active room is located at ( %d, %d ).", Map.CurrentRoomX,
                                            Map.CurrentRoomY));
        return true;
    }
    if (Is(command, "glitch"))
    {
        ZCamera* camera = GetGameCamera();
        if (!camera)
            return true;
        ZVector3 position = camera->GetPosition();
        // Printed before any move, so the line shows where the camera was.
        Console.AddLine(ZTempString::Format("Camera position is: %f %f %f", position.x, position.y, position.z));
        if (first)
        {
            // The first number is y and the second x: "glitch 2 5" moves to x = 5, y = 2 and keeps
            // z. Text that is no number reads as 0.
            position.y = static_cast<f32>(std::atof(first));
            if (second)
                position.x = static_cast<f32>(std::atof(second));
            camera->SetPosition(position);
        }
        return true;
    }
    return false;
}
