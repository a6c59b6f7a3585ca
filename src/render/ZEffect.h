// Effects: the compiled form of an effect file (ZFxEffect: programs per
// pass, the parameter values kept on the CPU side and uploaded when a pass
// begins or changes are committed), the engine's view of a loaded effect
// (ZEffect: techniques and the engine-managed parameters sorted into four
// scope lists), the parameter records (ZEffectParam) and the effect
// manager that shares effects by hashed id with reference counts.
//
// A parameter handle is the parameter's hashed name, so a handle found in
// one effect is valid with any other effect that has a parameter of that
// name.
#pragma once

#include <string>
#include <vector>

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "render/ZEffectFile.h"

struct ZGfxTexture;
struct ZGfxProgram;
class ZEffect;

typedef ZHashedString ZFxHandle;

// Result codes of the effect calls.
enum : i32
{
    kFxOk = 0,
    kFxNotFound = -1,
    kFxBadCall = -2,
};

class ZFxEffect
{
public:
    // Reads and compiles an effect file. Null on failure with the reason in
    // error (parse errors as "name(line): text", compile and link errors
    // with the GL log).
    static ZFxEffect* Create(const char* text, u32 length, const char* nameForLog, ZString* error);
    ~ZFxEffect();
    ZFxEffect(const ZFxEffect&) = delete;
    ZFxEffect& operator=(const ZFxEffect&) = delete;

    const ZFxDesc& GetDesc() const { return desc; }

    // Technique handles are 1-based indices; 0 is no technique.
    i32 GetTechniqueByName(const char* name) const;
    bool HasParameter(ZFxHandle handle) const { return FindVar(handle) >= 0; }

    // Setters: values are converted to the parameter's type; vectors and
    // matrices fill as many components as the parameter has (a 3x3 takes
    // the upper-left block). kFxNotFound for a name the effect lacks.
    i32 SetBool(ZFxHandle handle, bool value);
    i32 SetBoolArray(ZFxHandle handle, const bool* values, u32 count);
    i32 SetInt(ZFxHandle handle, i32 value);
    i32 SetIntArray(ZFxHandle handle, const i32* values, u32 count);
    i32 SetFloat(ZFxHandle handle, f32 value);
    i32 SetFloatArray(ZFxHandle handle, const f32* values, u32 count);
    i32 SetVector(ZFxHandle handle, const f32 value[4]);
    i32 SetVectorArray(ZFxHandle handle, const f32* values, u32 count);  // four f32 each
    i32 SetMatrix(ZFxHandle handle, const f32 value[16]);
    i32 SetMatrixArray(ZFxHandle handle, const f32* values, u32 count);  // sixteen f32 each
    i32 SetTexture(ZFxHandle handle, ZGfxTexture* texture);

    // Reading back (tests, tools): the stored values, components x elements.
    bool GetFloats(ZFxHandle handle, f32* out, u32 count) const;
    ZGfxTexture* GetTexture(ZFxHandle handle) const;

    i32 SetTechnique(i32 technique);
    i32 GetTechnique() const { return technique; }
    // Pass count of the current technique.
    i32 Begin(u32* passes);
    // Uses the pass's program and states and uploads every value.
    i32 BeginPass(u32 pass);
    // Uploads the values set since the pass began or was last committed.
    i32 CommitChanges();
    i32 EndPass();
    i32 End();

    // Drops and rebuilds the programs (device loss and reset).
    void OnLostDevice();
    bool OnResetDevice(ZString* error);

private:
    struct Var
    {
        ZFxHandle handle;
        std::string glslName;
        ZFxType type = ZFxType::Float;
        u32 elements = 1;
        std::vector<f32> floats;
        std::vector<i32> ints;
        ZGfxTexture* texture = nullptr;
        bool dirty = true;
    };
    struct PassProgram
    {
        ZGfxProgram* program = nullptr;
        std::vector<i32> locations;         // per variable
        std::vector<i32> samplerLocations;  // per sampler
        const ZFxPassDesc* desc = nullptr;
    };

    ZFxEffect() = default;
    i32 FindVar(ZFxHandle handle) const;
    void AddVar(const ZFxParam& p, const std::string& glslName);
    bool Compile(ZString* error);
    void Upload(bool all);
    i32 Store(ZFxHandle handle, const f32* values, u32 stride, u32 count);
    i32 StoreInts(ZFxHandle handle, const i32* values, u32 count);

    ZFxDesc desc;
    std::string name;
    std::vector<Var> vars;
    std::vector<i32> samplerTextureVar;
    std::vector<std::vector<PassProgram>> programs;  // per technique, per pass
    i32 technique = 0;
    i32 activePass = -1;
};

// One engine-managed parameter of an effect. Its setters act on the
// effect that is current, not on its own (the pass renderer makes its
// effect current before asking for values).
class ZEffectParam
{
public:
    enum : i32
    {
        kInt = 1,
        kFloat = 2,
        kVector = 3,
        kMatrix = 4,
        kBool = 5,
        kTexture = 6,
    };

    ZEffectParam(ZEffect* effect, const char* name, i32 kind, i32 elementCount);
    virtual ~ZEffectParam();

    virtual void SetBool(bool value);
    virtual void SetBoolArray(const bool* values, u32 count);
    virtual void SetInt(i32 value);
    virtual void SetIntArray(const i32* values, u32 count);
    virtual void SetFloat(f32 value);
    virtual void SetFloatArray(const f32* values, u32 count);
    virtual void SetVector(f32 x, f32 y, f32 z, f32 w);
    virtual void SetVectorArray(const f32* values, u32 count);
    virtual void SetMatrix(const f32 value[16]);
    virtual void SetMatrixArray(const f32* values, u32 count);
    virtual void SetTexture(ZHashedString textureId);
    virtual void Reset();
    // Makes the parameter's effect the current one (no pass open) and
    // resets the parameter there.
    void ResetOnItsEffect();
    virtual ZEffectParam* Clone() const;

    ZFxHandle handle;
    ZHashedString name;
    i32 kind = 0;
    i32 elementCount = 0;
    ZEffect* effect = nullptr;

private:
    ZEffectParam() = default;
};

class ZEffectParamList
{
public:
    ZEffectParamList() = default;
    ~ZEffectParamList();
    ZEffectParamList(const ZEffectParamList&) = delete;
    ZEffectParamList& operator=(const ZEffectParamList&) = delete;

    virtual void CopyFrom(const ZEffectParamList& other);
    void Empty();

    ZArray<ZEffectParam*> params;
};

struct ZEffectScopeSet
{
    enum : i32
    {
        kMaterial = 0,
        kMaterialInstance = 1,
        kRenderable = 2,
        kRenderInstance = 3,
        kScopeCount = 4,
    };
    ZEffectParamList lists[kScopeCount];
};

class ZEffectTechnique
{
public:
    ZEffectTechnique(ZEffect* effect, const char* name);

    ZEffect* effect = nullptr;
    ZHashedString name;
    i32 handle = 0;
};

class ZEffect
{
public:
    // Loads the file (see ZShaderMgr::AcquireEffect); a file that cannot be
    // read or compiled shows "Shader Compilation Error" and leaves the
    // effect without interface, techniques or parameters.
    ZEffect(const char* fileName, ZHashedString id);
    ~ZEffect();
    ZEffect(const ZEffect&) = delete;
    ZEffect& operator=(const ZEffect&) = delete;

    ZEffectTechnique* FindTechnique(ZHashedString name) const;
    void ResetParams();

    ZEffectParamList& GetScopeList(i32 scope) { return scopeSets.FindOrInsert(0)->lists[scope]; }
    ZFxEffect* GetInterface() const { return effectInterface; }

    ZMap<u32, ZEffectScopeSet*> scopeSets;
    ZHashedString id;
    ZFxEffect* effectInterface = nullptr;
    ZMap<ZHashedString, ZEffectTechnique*> techniques;

private:
    void ReadParam(const ZFxParam& param);
};

// Releases one reference of a texture that its holder, a drawable, gives to
// a shared effect's texture parameter whenever it is drawn. The parameter
// keeps the texture of the drawable drawn last, after that drawable has gone;
// so at the last reference the parameters still showing the texture let go
// of it first, and it is not deleted under them.
void ZReleaseDrawnTexture(ZHashedString textureId);

class ZShaderMgr
{
public:
    struct Entry
    {
        ZEffect* effect = nullptr;
        i32 refCount = 0;
    };

    // Created on first use; installs the renderer's device hooks and the
    // texture manager's parameter-reset hook.
    static ZShaderMgr* GetInstance();
    static ZShaderMgr* GetExisting();
    // Deletes every effect still loaded.
    static void DestroyInstance();

    ZEffect* AcquireEffect(const char* fileName, ZHashedString id);
    static ZEffect* StaticAcquireEffect(const char* fileName, ZHashedString id);
    void ReleaseEffect(ZHashedString id);
    void OnLostDevice();
    void OnResetDevice();
    void ResetAllEffects();
    i32 GetRefCount(ZHashedString id) const;
    u32 GetEffectCount() const { return effects.Count(); }
    // The file's bytes compiled; null on failure with the reason in error.
    static ZFxEffect* LoadEffectFile(const char* fileName, ZString* error);

    // The current effect interface (the one whose technique is open, or the
    // one whose parameters were reset last), the open pass count and the
    // result of the last effect call.
    static ZFxEffect* GetCurrentEffect() { return currentEffect; }
    static void SetCurrentEffect(ZFxEffect* effect) { currentEffect = effect; }
    static u32 openPassCount;
    static i32 lastResult;

    // Number of effect files read since start (tests: one load for two
    // acquisitions).
    static u32 loadCount;

private:
    ZShaderMgr() = default;
    ~ZShaderMgr();

    static ZFxEffect* currentEffect;
    ZMap<ZHashedString, Entry> effects;
};
