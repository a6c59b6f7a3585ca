// Render objects: everything drawn is a drawable, everything that decides
// how it is drawn is a shader. Both answer effect parameters through
// SetShaderParam: a class sets the names it knows and hands the others to
// its base class or, at the base, to its parent object.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "render/ZVertexData.h"

class ZEffectParam;
class ZEffectTechnique;
class ZShaderBase;
class ZRenderer;

class ZRenderObject
{
public:
    virtual ~ZRenderObject() = default;
    // True when the parameter was set; the base asks the parent.
    virtual bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner);

    // Refused when the object is in the chain starting at the new parent,
    // or that chain holds more than 10 objects; null is always accepted.
    bool SetParent(ZRenderObject* newParent);
    ZRenderObject* GetParent() const { return parent; }

    ZRenderObject* parent = nullptr;
};

class ZDrawable : public ZRenderObject, public ZDynamicResource
{
public:
    enum : i32
    {
        kTriangleList = 0,
        kLineList = 1,
        kPointList = 2,
    };

    ZDrawable() = default;
    // Leaves every render group.
    ~ZDrawable() override;

    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
    virtual ZShaderBase* GetShader() { return shader; }
    virtual ZRenderObject* GetRenderInstance() { return nullptr; }
    virtual ZDrawable* GetRenderable() { return this; }
    virtual void Render(ZRenderer* renderer, ZRenderObject* renderInstance);
    virtual void OnFirstInstance() {}
    virtual void OnLastInstance() {}

    void ReleaseDynamicResources() override {}
    void RenewDynamicResources() override {}

    // Builds the full-screen quad of a target of the size into the
    // drawable's own geometry (replacing any it had).
    bool BuildScreenQuad(i32 width, i32 height);
    void FreeGeometry();
    // Frees the geometry the drawable owns and takes these two in its place.
    void AdoptGeometry(ZVertexData* vertices, ZIndexBuffer* indices);

    bool enabled = true;
    ZShaderBase* shader = nullptr;
    i32 instanceCount = 0;
    ZVertexData* vertexData = nullptr;
    ZIndexBuffer* indexBuffer = nullptr;
    i32 primitiveType = kTriangleList;

private:
    bool ownsGeometry = false;
};

class ZShaderBase : public ZRenderObject
{
public:
    ~ZShaderBase() override = default;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
    virtual ZEffectTechnique* GetTechniqueForPass(ZHashedString passName);
    virtual void ResetParams();
    virtual ZRenderObject* GetMaterialInstance() { return nullptr; }
    virtual ZRenderObject* GetMaterial() { return this; }
    virtual void Reserved6() {}
    virtual void Reserved7() {}

    ZEffectTechnique* defaultTechnique = nullptr;
    ZMap<ZHashedString, ZEffectTechnique*> passTechniques;
};

// The screen shader most shaders derive from: an effect, a technique and
// two textures (element and modulation) by file name and id.
class ZShader : public ZShaderBase
{
public:
    ZShader() = default;
    ZShader(const char* effectFile, ZHashedString effectId, ZHashedString techniqueName);
    // Releases the effect and both textures.
    ~ZShader() override;

    void AcquireResources();
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    struct TextureBinding
    {
        ZString fileName;
        ZHashedString id;
    };

    ZString effectFile;
    ZHashedString effectId;
    ZHashedString techniqueName;
    TextureBinding elementTexture;
    TextureBinding modulationTexture;

private:
    bool acquired = false;
};

// A render instance: stands in groups for one shared drawable with its own
// per-instance parameters.
class ZRenderObjectRef : public ZDrawable
{
public:
    explicit ZRenderObjectRef(ZDrawable* shared);
    ~ZRenderObjectRef() override;

    ZShaderBase* GetShader() override;
    ZRenderObject* GetRenderInstance() override { return this; }
    ZDrawable* GetRenderable() override { return sharedDrawable; }
    void Render(ZRenderer*, ZRenderObject*) override {}

    ZDrawable* sharedDrawable = nullptr;
};

// The shared, reference-counted shader behind parameter blocks.
class ZSharedShader : public ZShaderBase
{
public:
    i32 refCount = 0;
    // Destroys the object (the eighth operation of the shader).
    void Reserved7() override { delete this; }
};

// A shader face over one shared shader: material parameters come from the
// shared shader, material-instance parameters from the block.
class ZShaderParamBlock : public ZShaderBase
{
public:
    explicit ZShaderParamBlock(ZSharedShader* shared);
    ~ZShaderParamBlock() override;

    ZEffectTechnique* GetTechniqueForPass(ZHashedString passName) override;
    void ResetParams() override;
    ZRenderObject* GetMaterialInstance() override { return this; }
    ZRenderObject* GetMaterial() override { return sharedShader; }

    ZSharedShader* sharedShader = nullptr;
};
