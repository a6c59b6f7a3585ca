// The test world of the smaller gameplay components: a host that keeps
// named entities, a HUD font, a window size, the sounds played with their
// volumes and the game time; fixed steps run through the tick manager; and
// an effect parameter that records what it is given.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "components/ComponentWorld.h"
#include "core/ZTickManager.h"
#include "entity/ZScriptLogic.h"
#include "render/ZEffect.h"
#include "render/ZFont.h"

class GameplayHost : public TestHost
{
public:
    void PlaySound(ZHashedString name, f32 volume) override
    {
        sounds.push_back(name.GetString() ? name.GetString() : "");
        volumes.push_back(volume);
    }
    // By handle, so an entity destroyed before it leaves the map is not
    // found.
    ZEntity* FindNamedEntity(ZHashedString name) override
    {
        const auto it = named.find(name.GetValue());
        return it == named.end() ? nullptr : DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(it->second));
    }
    ZFont* GetHUDFont() override { return hudFont; }
    ZFont* GetDialogFont() override { return dialogFont; }
    void GetWindowSize(i32& width, i32& height) override
    {
        width = windowWidth;
        height = windowHeight;
    }

    std::vector<std::string> sounds;
    std::vector<f32> volumes;
    std::map<u32, ZHandle> named;
    ZFont* hudFont = nullptr;
    ZFont* dialogFont = nullptr;
    i32 windowWidth = 1024;
    i32 windowHeight = 768;
};

// Records the last value set (a matrix, a float or a texture).
class RecordingParam : public ZEffectParam
{
public:
    explicit RecordingParam(const char* name) : ZEffectParam(nullptr, name, kMatrix, 1) {}
    void SetMatrix(const f32 value[16]) override
    {
        for (int i = 0; i < 16; ++i)
            matrix.m[i / 4][i % 4] = value[i];
        ++sets;
    }
    void SetFloat(f32 value) override
    {
        number = value;
        ++sets;
    }
    void SetTexture(ZHashedString id) override
    {
        texture = id;
        ++sets;
    }

    ZMatrix4 matrix;
    f32 number = -1.0f;
    ZHashedString texture;
    int sets = 0;
};

class GameplayWorld : public ComponentWorld
{
protected:
    void SetUp() override
    {
        ComponentWorld::SetUp();
        gameplayHost.savesFolder = host.savesFolder;
        ZEntityHost::Set(&gameplayHost);
    }

    void TearDown() override
    {
        DestroyLiveEntities();
        while (GetDeferredActions().Count() > 0)
            RunDeferredActions();
        ComponentWorld::TearDown();
    }

    // Fixed steps of dt, each followed by the after-steps phase.
    static void Step(f32 dt, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFixed, dt);
            ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseLate, dt);
        }
    }

    static bool Near(const ZMatrix4& a, const ZMatrix4& b, f32 tolerance = 1e-4f)
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (!(std::abs(a.m[i][j] - b.m[i][j]) <= tolerance))
                    return false;
        return true;
    }

    static std::string Text(const ZMatrix4& m)
    {
        std::string out;
        for (int i = 0; i < 4; ++i)
        {
            for (int j = 0; j < 4; ++j)
                out += std::to_string(m.m[i][j]) + " ";
            out += "| ";
        }
        return out;
    }

    GameplayHost gameplayHost;
};
