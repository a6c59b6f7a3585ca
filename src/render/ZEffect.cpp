/*
 * Turns parsed effect text into device programs and feeds them parameter values. ZFxEffect keeps a
 * CPU copy of the values, which the Set calls change and BeginPass or CommitChanges uploads, so a
 * value can be set while no pass is open. A drawing runs SetTechnique, Begin, BeginPass,
 * CommitChanges for changes inside the pass, EndPass and End. Above it, ZShaderMgr shares ZEffect
 * objects by id and reference count, and ZEffectParam forwards values to whichever effect is
 * current in ZShaderMgr, so the right effect must be made current first. Device loss drops the
 * programs but keeps the values.
 */
#include "render/ZEffect.h"

#include <cstdlib>
#include <cstring>

#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "platform/ZGraphicsDevice.h"
#include "platform/ZPlatform.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

// ---------------------------------------------------------------------------
// ZFxEffect

namespace
{
// Decides which of a variable's two arrays holds its value: ints for these two types, floats for
// the other numeric ones. Code that touches a value has to choose by this test, because the other
// array stays empty.
bool IsIntType(ZFxType type) { return type == ZFxType::Int || type == ZFxType::Bool; }
}  // namespace

// Parses, creates the variables, links the samplers to them and compiles, in that order, as the
// later steps read what the earlier ones filled. The caller owns the result; on failure it gets
// null and, if it passed error, the message.
ZFxEffect* ZFxEffect::Create(const char* text, u32 length, const char* nameForLog, ZString* error)
{
    ZFxEffect* effect = new ZFxEffect();
    effect->name = nameForLog ? nameForLog : "";
    std::string parseError;
    if (!ZFxParse(text, length, effect->desc, parseError))
    {
        if (error)
            *error = ZString(ZTempString::Format("%s: %s", effect->name.c_str(), parseError.c_str()));
        delete effect;
        return nullptr;
    }
    for (const ZFxParam& p : effect->desc.params)
    {
        // A struct gets no variable of its own. Its members are found by their bare name but
        // uploaded under the qualified one: member Color of a struct Light has the handle Color
        // and the uniform name Light.Color.
        if (p.type == ZFxType::Struct)
        {
            for (const ZFxParam& m : p.members)
                effect->AddVar(m, p.name + "." + m.name);
        }
        else
            effect->AddVar(p, p.name);
    }
    // Runs after all variables exist, since it stores indices into vars. A sampler whose texture
    // matches no variable keeps -1, and Upload then binds no texture for it.
    for (const ZFxSampler& s : effect->desc.samplers)
        effect->samplerTextureVar.push_back(effect->FindVar(ZFxHandle(s.texture.c_str())));
    if (!effect->Compile(error))
    {
        delete effect;
        return nullptr;
    }
    return effect;
}

// Releases the programs through the same path as a lost device, which also copes with the device
// being gone already.
ZFxEffect::~ZFxEffect() { OnLostDevice(); }

void ZFxEffect::AddVar(const ZFxParam& p, const std::string& glslName)
{
    Var v;
    v.handle = ZFxHandle(p.name.c_str());
    v.glslName = glslName;
    v.type = p.type;
    // An array size of 0 means a plain variable, which is stored as one element. The value arrays
    // hold components times elements, so a Float4 array of 3 takes 12 floats.
    v.elements = p.arraySize ? p.arraySize : 1;
    const u32 n = ZFxComponentCount(p.type) * v.elements;
    if (IsIntType(p.type))
    {
        // Starts from zeros, so a default list shorter than the variable leaves the rest 0, and
        // surplus defaults are ignored.
        v.ints.assign(n, 0);
        for (u32 i = 0; i < n && i < p.defaults.size(); ++i)
            v.ints[i] = i32(p.defaults[i]);
    }
    else if (n)
    {
        v.floats.assign(n, 0.0f);
        for (u32 i = 0; i < n && i < p.defaults.size(); ++i)
            v.floats[i] = p.defaults[i];
    }
    vars.push_back(std::move(v));
}

// Linear search in which the first match wins if a name occurs twice. The index also selects the
// uniform location in PassProgram::locations, so the order of vars must not change once programs
// are compiled.
i32 ZFxEffect::FindVar(ZFxHandle handle) const
{
    for (u32 i = 0; i < vars.size(); ++i)
        if (vars[i].handle == handle)
            return i32(i);
    return -1;
}

// Builds a program for each pass of each technique. It is all or nothing: one failing pass
// discards the programs already built.
bool ZFxEffect::Compile(ZString* error)
{
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    if (!device || !device->IsCreated())
    {
        if (error)
            *error = ZString(ZTempString::Format("%s: no graphics device", name.c_str()));
        return false;
    }
    programs.clear();
    // Sized up front so that programs[t] matches desc.techniques[t]. Begin and BeginPass compare
    // the two sizes to tell whether the effect is compiled.
    programs.resize(desc.techniques.size());
    for (u32 t = 0; t < desc.techniques.size(); ++t)
    {
        for (const ZFxPassDesc& pass : desc.techniques[t].passes)
        {
            const std::string vs = ZFxBuildStageSource(desc, pass, true);
            const std::string fs = ZFxBuildStageSource(desc, pass, false);
            ZString log;
            PassProgram pp;
            // Points into desc, so the techniques and passes there must not be moved or changed
            // while programs exist.
            pp.desc = &pass;
            pp.program = device->CreateProgram(vs.c_str(), fs.c_str(), &log);
            if (!pp.program)
            {
                if (error)
                    *error = ZString(ZTempString::Format("%s, technique '%s', pass '%s':\n%s", name.c_str(),
                                                         desc.techniques[t].name.c_str(), pass.name.c_str(),
                                                         log.GetText() ? log.GetText() : ""));
                programs[t].push_back(pp);
                // Releases the programs of the earlier passes and empties the list, after which
                // Begin and BeginPass refuse with kFxBadCall.
                OnLostDevice();
                return false;
            }
            // One entry per variable, in the order of vars, including negative ones for uniforms
            // this program does not have. Leaving those out would shift the later entries, as
            // Upload looks up locations[i] for vars[i].
            for (const Var& v : vars)
                pp.locations.push_back(ZGraphicsDevice::GetUniformLocation(pp.program, v.glslName.c_str()));
            for (const ZFxSampler& s : desc.samplers)
                pp.samplerLocations.push_back(ZGraphicsDevice::GetUniformLocation(pp.program, s.name.c_str()));
            programs[t].push_back(std::move(pp));
        }
    }
    return true;
}

// Drops the programs but leaves vars alone, so parameter values survive until OnResetDevice
// compiles again. The destructor and a failed Compile use it as well.
void ZFxEffect::OnLostDevice()
{
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    for (auto& technique : programs)
        for (PassProgram& pp : technique)
        {
            if (pp.program && device)
            {
                // The program is unbound before its release so that the device does not go on
                // holding a released program as its current one.
                if (device->GetProgram() == pp.program)
                    device->UseProgram(nullptr);
                device->ReleaseProgram(pp.program);
            }
            pp.program = nullptr;
        }
    programs.clear();
    activePass = -1;
}

bool ZFxEffect::OnResetDevice(ZString* error)
{
    // Programs still present mean that nothing was lost, so a repeated reset costs nothing.
    if (!programs.empty())
        return true;
    // New programs know none of the stored values, so the variables are marked as not yet
    // uploaded.
    for (Var& v : vars)
        v.dirty = true;
    return Compile(error);
}

// Handles count from 1 so that 0 can mean not found: the second technique in the file gives 2.
// Users of the handle subtract 1 before indexing.
i32 ZFxEffect::GetTechniqueByName(const char* techniqueName) const
{
    const std::string wanted = techniqueName ? techniqueName : "";
    for (u32 i = 0; i < desc.techniques.size(); ++i)
        if (desc.techniques[i].name == wanted)
            return i32(i + 1);
    return 0;
}

// Reads count elements that lie stride floats apart and converts them to the variable's type.
// Elements beyond the variable's size are ignored, and with fewer given the remaining ones keep
// their old values. Components the input lacks become 0: SetFloat on a Float4 (stride 1) stores x
// and zeros y, z and w, while SetVector on a Float3 (stride 4) drops w.
i32 ZFxEffect::Store(ZFxHandle handle, const f32* values, u32 stride, u32 count)
{
    const i32 index = FindVar(handle);
    if (index < 0)
        return kFxNotFound;
    Var& v = vars[index];
    if (v.type == ZFxType::Texture || !values)
        return kFxBadCall;
    const u32 comps = ZFxComponentCount(v.type);
    const u32 n = count < v.elements ? count : v.elements;
    for (u32 e = 0; e < n; ++e)
    {
        const f32* in = values + e * stride;
        for (u32 c = 0; c < comps; ++c)
        {
            f32 value = 0.0f;
            // The nine values are stored packed while the input rows are four floats long. For c =
            // 5, row 1 and column 2, this reads in[1 * 4 + 2], which is in[6].
            if (v.type == ZFxType::Float3x3)
                value = in[(c / 3) * 4 + c % 3];  // upper-left block of a 4x4 input
            else if (c < stride)
                value = in[c];
            // Bool is compared with zero rather than truncated, so 0.5 becomes 1, whereas an Int
            // given 2.7 becomes 2.
            if (IsIntType(v.type))
                v.ints[e * comps + c] = v.type == ZFxType::Bool ? (value != 0.0f) : i32(value);
            else
                v.floats[e * comps + c] = value;
        }
    }
    v.dirty = true;
    return kFxOk;
}

// Takes one integer per element, not per component. It goes into the first component and the
// others are zeroed, so SetInt with 3 on a Float4 gives (3, 0, 0, 0).
i32 ZFxEffect::StoreInts(ZFxHandle handle, const i32* values, u32 count)
{
    const i32 index = FindVar(handle);
    if (index < 0)
        return kFxNotFound;
    Var& v = vars[index];
    if (v.type == ZFxType::Texture || !values)
        return kFxBadCall;
    const u32 n = count < v.elements ? count : v.elements;
    const u32 comps = ZFxComponentCount(v.type);
    for (u32 e = 0; e < n; ++e)
        for (u32 c = 0; c < comps; ++c)
        {
            const i32 value = c == 0 ? values[e] : 0;
            if (IsIntType(v.type))
                v.ints[e * comps + c] = v.type == ZFxType::Bool ? (value != 0) : value;
            else
                v.floats[e * comps + c] = f32(value);
        }
    v.dirty = true;
    return kFxOk;
}

i32 ZFxEffect::SetBool(ZFxHandle handle, bool value)
{
    const i32 i = value ? 1 : 0;
    return StoreInts(handle, &i, 1);
}

i32 ZFxEffect::SetBoolArray(ZFxHandle handle, const bool* values, u32 count)
{
    // Checked here because the loop below reads the values before StoreInts could reject a null
    // pointer.
    if (!values)
        return kFxBadCall;
    std::vector<i32> ints(count);
    for (u32 i = 0; i < count; ++i)
        ints[i] = values[i] ? 1 : 0;
    return StoreInts(handle, ints.data(), count);
}

// The setters below differ in the stride they pass on: 1 for floats, 4 for vectors and 16 for
// matrices. Count is in elements, not floats, so SetVectorArray with count 2 covers 8 floats.
i32 ZFxEffect::SetInt(ZFxHandle handle, i32 value) { return StoreInts(handle, &value, 1); }
i32 ZFxEffect::SetIntArray(ZFxHandle handle, const i32* values, u32 count) { return StoreInts(handle, values, count); }
i32 ZFxEffect::SetFloat(ZFxHandle handle, f32 value) { return Store(handle, &value, 1, 1); }
i32 ZFxEffect::SetFloatArray(ZFxHandle handle, const f32* values, u32 count) { return Store(handle, values, 1, count); }
i32 ZFxEffect::SetVector(ZFxHandle handle, const f32 value[4]) { return Store(handle, value, 4, 1); }
i32 ZFxEffect::SetVectorArray(ZFxHandle handle, const f32* values, u32 count) { return Store(handle, values, 4, count); }
i32 ZFxEffect::SetMatrix(ZFxHandle handle, const f32 value[16]) { return Store(handle, value, 16, 1); }
i32 ZFxEffect::SetMatrixArray(ZFxHandle handle, const f32* values, u32 count)
{
    return Store(handle, values, 16, count);
}

// Accepts null, which unbinds. The stored pointer is used again at later uploads, so it has to be
// replaced before the texture goes away; ZReleaseDrawnTexture and OnParamTextureDeleted do this
// through the parameters.
i32 ZFxEffect::SetTexture(ZFxHandle handle, ZGfxTexture* texture)
{
    const i32 index = FindVar(handle);
    if (index < 0)
        return kFxNotFound;
    if (vars[index].type != ZFxType::Texture)
        return kFxBadCall;
    vars[index].texture = texture;
    vars[index].dirty = true;
    return kFxOk;
}

// Fills all count floats, with 0 beyond the stored components; integers are converted. A Float3x3
// comes back as its nine packed values, not in the 4x4 layout it was set from. A texture variable
// has no numbers and yields zeros.
bool ZFxEffect::GetFloats(ZFxHandle handle, f32* out, u32 count) const
{
    const i32 index = FindVar(handle);
    if (index < 0 || !out)
        return false;
    const Var& v = vars[index];
    for (u32 i = 0; i < count; ++i)
    {
        if (IsIntType(v.type))
            out[i] = i < v.ints.size() ? f32(v.ints[i]) : 0.0f;
        else
            out[i] = i < v.floats.size() ? v.floats[i] : 0.0f;
    }
    return true;
}

ZGfxTexture* ZFxEffect::GetTexture(ZFxHandle handle) const
{
    const i32 index = FindVar(handle);
    return index < 0 ? nullptr : vars[index].texture;
}

// Takes the handle from GetTechniqueByName; 0 or a number past the last technique is refused and
// the previous choice stays.
i32 ZFxEffect::SetTechnique(i32 newTechnique)
{
    if (newTechnique < 1 || newTechnique > i32(desc.techniques.size()))
        return kFxBadCall;
    technique = newTechnique;
    return kFxOk;
}

// Touches no device state; it reports how many passes to run. It fails, with a count of 0, until a
// technique is chosen and while the programs are lost.
i32 ZFxEffect::Begin(u32* passes)
{
    if (technique < 1 || programs.size() != desc.techniques.size())
    {
        if (passes)
            *passes = 0;
        return kFxBadCall;
    }
    if (passes)
        *passes = u32(desc.techniques[technique - 1].passes.size());
    return kFxOk;
}

// Binds the pass's program, applies its render states and uploads the values. Nothing here saves
// the earlier states, and EndPass does not put them back.
i32 ZFxEffect::BeginPass(u32 pass)
{
    if (technique < 1 || programs.size() != desc.techniques.size() || pass >= programs[technique - 1].size())
        return kFxBadCall;
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    const PassProgram& pp = programs[technique - 1][pass];
    if (!device || !pp.program)
        return kFxBadCall;
    // Must be set before Upload, which does nothing while no pass is active.
    activePass = i32(pass);
    device->UseProgram(pp.program);
    const ZFxPassDesc& s = *pp.desc;
    device->SetCullMode(s.cull);
    device->SetDepthTest(s.depthTest);
    device->SetDepthWrite(s.depthWrite);
    device->SetDepthFunc(s.depthFunc);
    device->SetBlendEnable(s.blendEnable);
    device->SetBlendFunc(s.srcBlend, s.dstBlend);
    device->SetBlendFuncAlpha(s.srcBlend, s.dstBlend);
    device->SetBlendOp(s.blendOp);
    device->SetColorWriteMask(s.colorWriteMask);
    // Uploads everything, not just dirty variables: the dirty flag belongs to the variable, not to
    // a program. A value uploaded in pass 0 is no longer dirty, yet the program of pass 1 has not
    // received it.
    Upload(true);
    return kFxOk;
}

// Sends the values changed since the last upload. A Set call made after BeginPass reaches the
// program through this, so it belongs before the draw.
i32 ZFxEffect::CommitChanges()
{
    if (activePass < 0)
        return kFxBadCall;
    Upload(false);
    return kFxOk;
}

// Marks the pass as closed, so CommitChanges is refused until the next BeginPass. The program and
// the render states stay on the device.
i32 ZFxEffect::EndPass()
{
    activePass = -1;
    return kFxOk;
}

i32 ZFxEffect::End()
{
    activePass = -1;
    return kFxOk;
}

// Copies values from vars to the active pass's program, all of them or just the dirty ones, and
// then rebinds the textures if one of them may have changed.
void ZFxEffect::Upload(bool all)
{
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    if (!device || technique < 1 || activePass < 0)
        return;
    const PassProgram& pp = programs[technique - 1][activePass];
    bool texturesChanged = all;
    for (u32 i = 0; i < vars.size(); ++i)
    {
        Var& v = vars[i];
        if (!all && !v.dirty)
            continue;
        // Cleared even if this program lacks the uniform; another pass gets the value from the
        // full upload in its own BeginPass.
        v.dirty = false;
        if (v.type == ZFxType::Texture)
        {
            // Textures are bound per sampler, not per variable, so a change is noted here and the
            // loop at the end rebinds all samplers.
            texturesChanged = true;
            continue;
        }
        const i32 loc = pp.locations[i];
        if (loc < 0)
            continue;
        switch (v.type)
        {
        case ZFxType::Bool:
        case ZFxType::Int: device->SetUniformInts(loc, v.ints.data(), v.elements); break;
        case ZFxType::Float3x3: device->SetUniformMatrices3(loc, v.floats.data(), v.elements); break;
        case ZFxType::Float4x4: device->SetUniformMatrices(loc, v.floats.data(), v.elements); break;
        default: device->SetUniformFloats(loc, v.floats.data(), v.elements, ZFxComponentCount(v.type)); break;
        }
    }
    if (!texturesChanged)
        return;
    // Sampler s uses texture unit s: the uniform of the third sampler is set to 2, and its texture
    // and sampler state go to unit 2.
    for (u32 s = 0; s < desc.samplers.size(); ++s)
    {
        const i32 unit = i32(s);
        if (pp.samplerLocations[s] >= 0)
            device->SetUniformInts(pp.samplerLocations[s], &unit, 1);
        const i32 var = samplerTextureVar[s];
        device->SetTexture(s, var >= 0 ? vars[var].texture : nullptr);
        device->SetSamplerState(s, desc.samplers[s].state);
    }
}

// ---------------------------------------------------------------------------
// ZEffectParam

ZEffectParam::ZEffectParam(ZEffect* effect, const char* paramName, i32 kind, i32 elementCount)
    : kind(kind), elementCount(elementCount), effect(effect)
{
    // The handle is filled in only if the loaded effect has a parameter of that name, while the
    // name is kept either way for matching and for log lines.
    if (paramName)
    {
        name = ZHashedString(paramName);
        if (effect && effect->effectInterface && effect->effectInterface->HasParameter(name))
            handle = name;
    }
}

ZEffectParam::~ZEffectParam()
{
    // Clears the texture manager's record of this parameter, so that it is not asked to reset a
    // deleted object. GetExisting avoids creating a manager during shutdown.
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->SetParamTexture(this, ZHashedString());
}

namespace
{
// Runs a setter on the current effect, which need not be the parameter's own, and keeps its result
// in lastResult. With no current effect the value is dropped and lastResult stays as it was.
template <class F>
void OnCurrent(F&& call)
{
    if (ZFxEffect* current = ZShaderMgr::GetCurrentEffect())
        ZShaderMgr::lastResult = call(current);
}
}  // namespace

void ZEffectParam::SetBool(bool value)
{
    OnCurrent([&](ZFxEffect* e) { return e->SetBool(handle, value); });
}
void ZEffectParam::SetBoolArray(const bool* values, u32 count)
{
    OnCurrent([&](ZFxEffect* e) { return e->SetBoolArray(handle, values, count); });
}
void ZEffectParam::SetInt(i32 value)
{
    OnCurrent([&](ZFxEffect* e) { return e->SetInt(handle, value); });
}
void ZEffectParam::SetIntArray(const i32* values, u32 count)
{
    OnCurrent([&](ZFxEffect* e) { return e->SetIntArray(handle, values, count); });
}
void ZEffectParam::SetFloat(f32 value)
{
    OnCurrent([&](ZFxEffect* e) { return e->SetFloat(handle, value); });
}
void ZEffectParam::SetFloatArray(const f32* values, u32 count)
{
    OnCurrent([&](ZFxEffect* e) { return e->SetFloatArray(handle, values, count); });
}
void ZEffectParam::SetVector(f32 x, f32 y, f32 z, f32 w)
{
    const f32 v[4] = {x, y, z, w};
    OnCurrent([&](ZFxEffect* e) { return e->SetVector(handle, v); });
}
void ZEffectParam::SetVectorArray(const f32* values, u32 count)
{
    OnCurrent([&](ZFxEffect* e) { return e->SetVectorArray(handle, values, count); });
}
void ZEffectParam::SetMatrix(const f32 value[16])
{
    OnCurrent([&](ZFxEffect* e) { return e->SetMatrix(handle, value); });
}
void ZEffectParam::SetMatrixArray(const f32* values, u32 count)
{
    OnCurrent([&](ZFxEffect* e) { return e->SetMatrixArray(handle, values, count); });
}

// The id is recorded with the texture manager first, even when no effect is current, because that
// record is how parameters showing a texture are found when it is released.
void ZEffectParam::SetTexture(ZHashedString textureId)
{
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    textures->SetParamTexture(this, textureId);
    ZFxEffect* current = ZShaderMgr::GetCurrentEffect();
    if (!current)
        return;
    // No id: no texture; an id the manager does not hold changes nothing.
    if (textureId.IsNull() || textureId == ZHashedString(""))
    {
        ZShaderMgr::lastResult = current->SetTexture(handle, nullptr);
        return;
    }
    if (ZTexture* texture = textures->FindTexture(textureId))
        ZShaderMgr::lastResult = current->SetTexture(handle, texture->texture);
}

// Reset writes to the current effect, so the parameter's own effect has to be current first. It
// stays current afterwards and the open pass count is cleared, so a caller in the middle of
// drawing must select its effect again.
void ZEffectParam::ResetOnItsEffect()
{
    ZShaderMgr::SetCurrentEffect(effect ? effect->effectInterface : nullptr);
    ZShaderMgr::openPassCount = 0;
    Reset();
}

// Removes the texture binding; numeric parameters keep their values.
void ZEffectParam::Reset()
{
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->SetParamTexture(this, ZHashedString());
    if (kind == kTexture)
        OnCurrent([&](ZFxEffect* e) { return e->SetTexture(handle, nullptr); });
}

// The caller owns the copy. It refers to the same effect, but the texture shown by the original is
// not recorded for it.
ZEffectParam* ZEffectParam::Clone() const
{
    ZEffectParam* copy = new ZEffectParam();
    copy->handle = handle;
    copy->name = name;
    copy->kind = kind;
    copy->elementCount = elementCount;
    copy->effect = effect;
    return copy;
}

// ---------------------------------------------------------------------------
// ZEffectParamList, technique records

void ZEffectParamList::Empty()
{
    // The list owns its parameters, so they are deleted before the pointers are dropped.
    for (u32 i = 0; i < params.Count(); ++i)
        delete params[i];
    params.Clear();
}

ZEffectParamList::~ZEffectParamList() { Empty(); }

void ZEffectParamList::CopyFrom(const ZEffectParamList& other)
{
    Empty();
    const ZEffectParamList& source = other;
    // Clones rather than shares the parameters, since both lists delete what they hold.
    for (u32 i = 0; i < source.params.Count(); ++i)
        params.Add(const_cast<ZArray<ZEffectParam*>&>(source.params)[i]->Clone());
}

ZEffectTechnique::ZEffectTechnique(ZEffect* effect, const char* techniqueName) : effect(effect)
{
    name = techniqueName && techniqueName[0] ? ZHashedString(techniqueName) : ZHashedString("");
    // Without a loaded effect the handle keeps its initial value.
    if (effect && effect->effectInterface)
        handle = effect->effectInterface->GetTechniqueByName(techniqueName);
}

// ---------------------------------------------------------------------------
// ZEffect

ZEffect::ZEffect(const char* fileName, ZHashedString acquiredId)
{
    // Inserted before loading can fail, so set 0 exists even in an effect without an interface.
    scopeSets.Insert(0, new ZEffectScopeSet());
    id = acquiredId;
    ZString error;
    // On failure the object remains, with a null effectInterface and no parameters or techniques;
    // users of the interface have to test for null.
    effectInterface = ZShaderMgr::LoadEffectFile(fileName, &error);
    if (!effectInterface)
    {
        // An unreadable file leaves error empty, hence the general text.
        const char* text = error.IsEmpty() ? "Error loading effect file" : error.GetText();
        ZLog::LogLine(ZTempString::Format("Shader Compilation Error: %s", text));
        ZPlatform::ShowMessageBox("Shader Compilation Error", text, ZMessageBoxIcon::Error);
        return;
    }
    for (const ZFxParam& p : effectInterface->GetDesc().params)
        ReadParam(p);
    for (const ZFxTechniqueDesc& t : effectInterface->GetDesc().techniques)
    {
        ZEffectTechnique* record = new ZEffectTechnique(this, t.name.c_str());
        // When a technique name is repeated, the later record takes over the map node and the
        // earlier one is deleted.
        if (ZMapNode<ZHashedString, ZEffectTechnique*>* old = techniques.FindNode(record->name))
        {
            delete old->value;
            old->value = record;
        }
        else
            techniques.Insert(record->name, record);
    }
}

// Creates the parameter object and files it in the list its Scope annotation selects: "Renderable"
// goes to kRenderable, while a missing or unknown scope stays with the material. AutoGen set to
// false suppresses the object.
void ZEffect::ReadParam(const ZFxParam& param)
{
    i32 scope = ZEffectScopeSet::kMaterial;
    bool autoGen = true;
    for (const ZFxAnnotation& a : param.annotations)
    {
        if (a.name == "Scope" && a.type == ZFxType::String)
        {
            if (a.text == "MatInst")
                scope = ZEffectScopeSet::kMaterialInstance;
            else if (a.text == "Renderable")
                scope = ZEffectScopeSet::kRenderable;
            else if (a.text == "RendInst" || a.text == "Instance")
                scope = ZEffectScopeSet::kRenderInstance;
        }
        else if (a.name == "AutoGen" && a.type == ZFxType::Bool && !a.values.empty())
            autoGen = a.values[0] != 0.0f;
        // "DefVal" of the parameter's own type is recognised and has no
        // effect; the default is the declaration's initial value.
    }
    if (autoGen)
    {
        i32 kind = 0;
        switch (param.type)
        {
        case ZFxType::Float: kind = ZEffectParam::kFloat; break;
        case ZFxType::Int: kind = ZEffectParam::kInt; break;
        case ZFxType::Bool: kind = ZEffectParam::kBool; break;
        case ZFxType::Float2:
        case ZFxType::Float3:
        case ZFxType::Float4: kind = ZEffectParam::kVector; break;
        case ZFxType::Float3x3:
        case ZFxType::Float4x4: kind = ZEffectParam::kMatrix; break;
        case ZFxType::Texture: kind = ZEffectParam::kTexture; break;
        default: break;
        }
        // Types without a kind, such as Struct, get no object. The array size is passed on
        // unchanged, so it is 0 for a plain parameter.
        if (kind)
            GetScopeList(scope).params.Add(new ZEffectParam(this, param.name.c_str(), kind, i32(param.arraySize)));
    }
    // Outside the AutoGen test, so members are read even if the struct itself is suppressed. They
    // follow their own annotations and inherit none from the struct.
    if (param.type == ZFxType::Struct)
        for (const ZFxParam& member : param.members)
            ReadParam(member);
}

ZEffect::~ZEffect()
{
    id = ZHashedString("");
    // The current effect is a bare pointer, so it is cleared before the interface is deleted;
    // otherwise the next parameter setter would write to freed memory.
    if (ZShaderMgr::GetCurrentEffect() == effectInterface)
        ZShaderMgr::SetCurrentEffect(nullptr);
    for (auto it = scopeSets.Begin(); it.IsValid(); it.Next())
        delete it.Value();
    scopeSets.Clear();
    techniques.DeleteAll();
    delete effectInterface;
}

ZEffectTechnique* ZEffect::FindTechnique(ZHashedString techniqueName) const
{
    ZMapNode<ZHashedString, ZEffectTechnique*>* node = techniques.FindNode(techniqueName);
    return node ? node->value : nullptr;
}

// Makes this effect current once and then resets the parameters of all its scope sets. It remains
// current afterwards.
void ZEffect::ResetParams()
{
    ZShaderMgr::SetCurrentEffect(effectInterface);
    ZShaderMgr::openPassCount = 0;
    for (auto it = scopeSets.Begin(); it.IsValid(); it.Next())
        for (ZEffectParamList& list : it.Value()->lists)
            for (u32 i = 0; i < list.params.Count(); ++i)
                list.params[i]->Reset();
}

// ---------------------------------------------------------------------------
// ZShaderMgr

namespace
{
ZShaderMgr* gShaderMgr = nullptr;

// The device hooks are plain functions without a context argument, so they reach the manager
// through gShaderMgr.
void OnEffectsLost()
{
    if (gShaderMgr)
        gShaderMgr->OnLostDevice();
}

void OnEffectsReset()
{
    if (gShaderMgr)
        gShaderMgr->OnResetDevice();
}

// A texture about to be deleted is still shown by a parameter: warn and
// reset the parameter.
void OnParamTextureDeleted(ZEffectParam* param, const ZTexture* texture)
{
    ZEffect* effect = param->effect;
    ZFxEffect* effectInterface = effect ? effect->effectInterface : nullptr;
    if (ZLog::IsLoggingEnabled())
        ZLog::LogLine(ZTempString::Format(
            "WARNING: %s '%s' pending deletion is referenced by param '%s' in %s shader '%s'",
            texture && texture->renderTarget ? "Render target texture" : "Texture",
            texture ? texture->id.GetString() : "", param->name.GetString(),
            effectInterface && effectInterface == ZShaderMgr::GetCurrentEffect() ? "active" : "inactive",
            effect ? effect->id.GetString() : ""));
    // Comes after the log line, because it makes this effect current and the line would then
    // report the shader as active in any case.
    param->ResetOnItsEffect();
}
}  // namespace

// A reference count of 1 means this call gives up the last reference, so parameters showing the
// texture are reset while it still exists. With a count of 2 they keep it, as another holder
// remains.
void ZReleaseDrawnTexture(ZHashedString textureId)
{
    ZTextureMgr* textures = ZTextureMgr::GetExisting();
    if (!textures)
        return;
    if (textures->GetRefCount(textureId) == 1)
        if (const ZTexture* texture = textures->FindTexture(textureId))
            for (ZEffectParam* param : textures->GetParamsShowing(texture))
                param->ResetOnItsEffect();
    textures->ReleaseTexture(textureId);
}

// Not owned. This is the effect that ZEffectParam setters write to.
ZFxEffect* ZShaderMgr::currentEffect = nullptr;
u32 ZShaderMgr::openPassCount = 0;
i32 ZShaderMgr::lastResult = 0;
u32 ZShaderMgr::loadCount = 0;

// Creates the manager on first use and installs the renderer and texture hooks with it; the
// destructor removes them.
ZShaderMgr* ZShaderMgr::GetInstance()
{
    if (!gShaderMgr)
    {
        gShaderMgr = new ZShaderMgr();
        ZRenderer::SetEffectDeviceHooks(&OnEffectsLost, &OnEffectsReset);
        ZTextureMgr::SetParamResetHook(&OnParamTextureDeleted);
    }
    return gShaderMgr;
}

ZShaderMgr* ZShaderMgr::GetExisting() { return gShaderMgr; }

void ZShaderMgr::DestroyInstance()
{
    delete gShaderMgr;
    gShaderMgr = nullptr;
}

// Deletes the effects whatever their reference counts, so pointers from AcquireEffect end here.
ZShaderMgr::~ZShaderMgr()
{
    for (auto it = effects.Begin(); it.IsValid(); it.Next())
        delete it.Value().effect;
    effects.Clear();
    currentEffect = nullptr;
    openPassCount = 0;
    ZRenderer::SetEffectDeviceHooks(nullptr, nullptr);
    ZTextureMgr::SetParamResetHook(nullptr);
}

// The id alone identifies an effect: if it is already held, fileName is ignored and the count goes
// up. An effect that failed to load is stored too, so asking again neither reads the file nor
// shows the message until it is released.
ZEffect* ZShaderMgr::AcquireEffect(const char* fileName, ZHashedString id)
{
    if (!fileName)
        return nullptr;
    if (ZMapNode<ZHashedString, Entry>* node = effects.FindNode(id))
    {
        ++node->value.refCount;
        return node->value.effect;
    }
    Entry entry;
    entry.effect = new ZEffect(fileName, id);
    entry.refCount = 1;
    effects.Insert(id, entry);
    return entry.effect;
}

ZEffect* ZShaderMgr::StaticAcquireEffect(const char* fileName, ZHashedString id)
{
    return GetInstance()->AcquireEffect(fileName, id);
}

void ZShaderMgr::ReleaseEffect(ZHashedString id)
{
    ZMapNode<ZHashedString, Entry>* node = effects.FindNode(id);
    if (!node)
        return;
    // Happens on each release, not just the last: going from 2 to 1 also clears the textures the
    // remaining holders had set, and leaves this effect current.
    node->value.effect->ResetParams();
    if (--node->value.refCount <= 0)
    {
        // Copied out first, because node is no longer valid after Erase.
        ZEffect* effect = node->value.effect;
        effects.Erase(id);
        delete effect;
    }
}

void ZShaderMgr::OnLostDevice()
{
    for (auto it = effects.Begin(); it.IsValid(); it.Next())
        if (ZFxEffect* e = it.Value().effect->effectInterface)
            e->OnLostDevice();
}

void ZShaderMgr::OnResetDevice()
{
    // One effect failing to compile does not stop the others. It stays without programs, so the
    // next reset tries it again.
    for (auto it = effects.Begin(); it.IsValid(); it.Next())
        if (ZFxEffect* e = it.Value().effect->effectInterface)
        {
            ZString error;
            if (!e->OnResetDevice(&error))
                ZLog::LogLine(ZTempString::Format("Shader Compilation Error: %s", error.GetText()));
        }
}

// The effect visited last remains the current one.
void ZShaderMgr::ResetAllEffects()
{
    for (auto it = effects.Begin(); it.IsValid(); it.Next())
        it.Value().effect->ResetParams();
}

i32 ZShaderMgr::GetRefCount(ZHashedString id) const
{
    ZMapNode<ZHashedString, Entry>* node = effects.FindNode(id);
    return node ? node->value.refCount : 0;
}

// Returns null both for an unreadable file, with error left untouched, and for text that does not
// compile, with error set. The buffer is freed on both paths.
ZFxEffect* ZShaderMgr::LoadEffectFile(const char* fileName, ZString* error)
{
    char* bytes = nullptr;
    i32 size = -1;
    ZStreamMgr::GetInstance()->ReadFile(fileName, &bytes, &size);
    if (!bytes || size < 0)
    {
        std::free(bytes);
        return nullptr;
    }
    // Counts files that were read, whether or not they compile afterwards.
    ++loadCount;
    ZFxEffect* effect = ZFxEffect::Create(bytes, u32(size), fileName, error);
    std::free(bytes);
    return effect;
}
