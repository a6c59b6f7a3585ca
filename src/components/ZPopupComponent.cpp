/*
 * Shows queued messages one at a time, as shadowed text at the bottom of the window over a
 * textured backdrop. The component holds the queue and the measured box, while a separate named
 * entity holds the quad and its shader. The constructor makes the component the shader's parent,
 * so an opacity request the shader cannot answer climbs to SetShaderParam here. Update runs the
 * first message down and then calls Draw, which queues the text and writes the box's size into the
 * shader.
 */
#include "components/ZPopupComponent.h"

#include <vector>

#include "components/ZRenderableComponent.h"
#include "core/ZMath.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEntityHost.h"
#include "render/ZEffect.h"
#include "render/ZFont.h"
#include "render/ZScreen.h"
#include "render/ZTextureMgr.h"

namespace
{
const ZHashedString& EffectId()
{
    static const ZHashedString id("Popup Backdrop Shader");
    return id;
}

const ZHashedString& TextureId()
{
    static const ZHashedString id("Popup Backdrop Texture");
    return id;
}

const ZHashedString& BackdropName()
{
    static const ZHashedString name("Popup Backdrop");
    return name;
}
} // namespace

// ---- The component ---------------------------------------------------------

ZPopupBackdrop* ZPopupComponent::FindBackdrop()
{
    // Looked up at each use instead of being stored, so the popup and the backdrop may come and go
    // in either order; callers must test for null.
    return DynamicCast<ZPopupBackdrop>(ZEntityHost::Get()->FindNamedEntity(BackdropName()));
}

ZPopupComponent::ZPopupComponent()
{
    ZPopupBackdrop* backdrop = FindBackdrop();
    ZQuadDrawable* quad = backdrop ? backdrop->GetQuad() : nullptr;
    if (!quad)
        return;
    // Only a first setting: Draw sets the flag again from the opacity, so with no message the quad
    // goes off at the next Update.
    quad->enabled = true;
    if (ZPopupBackdropShader* shader = backdrop->GetShader())
        shader->SetParent(this);
}

ZPopupComponent::~ZPopupComponent()
{
    if (ZPopupBackdrop* backdrop = FindBackdrop())
    {
        if (ZQuadDrawable* quad = backdrop->GetQuad())
            quad->enabled = false;
        // A popup made later may have become the parent meanwhile. Only a link to this component
        // is cut, which keeps the shader from calling a destroyed popup without cutting off the
        // newer one.
        if (ZPopupBackdropShader* shader = backdrop->GetShader())
            if (shader->GetParent() == this)
                shader->SetParent(nullptr);
    }
    Messages.Clear();
}

void ZPopupComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Popup");
    out = name;
}

bool ZPopupComponent::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString opacity("BackdropOpacity");
    if (param->name == opacity)
    {
        param->SetFloat(GetOpacity());
        return true;
    }
    return parent ? parent->SetShaderParam(param, passName, owner) : false;
}

// The time starts to run only when the message reaches the front of the queue, since Update counts
// down the first one alone.
void ZPopupComponent::AddMessage(const ZString& text, f32 seconds)
{
    ZPopupMessage message;
    message.Text = text;
    message.Remaining = seconds;
    Messages.Add(message);
}

void ZPopupComponent::PopMessage()
{
    if (Messages.Count() > 0)
        Messages.RemoveAt(0);
}

// t is the time left, not the time shown. A message of 5 seconds fades in while t falls from 5 to
// 4.5 (0.5 at 4.75), stays full, and fades out below 0.5 (0.5 at 0.25). A longer one stays
// invisible until 5 seconds are left; one of 4.5 or less appears at full strength.
f32 ZPopupComponent::OpacityAt(f32 t)
{
    if (t < 0.5f)
        return ZMath::Clamp(t / 0.5f, 0.0f, 1.0f);
    if (t <= 4.5f)
        return 1.0f;
    return ZMath::Clamp((t - 5.0f) * -2.0f, 0.0f, 1.0f);
}

f32 ZPopupComponent::GetOpacity() const
{
    return Messages.Count() > 0 ? OpacityAt(Messages[0].Remaining) : 0.0f;
}

void ZPopupComponent::Update(f32 dt)
{
    if (Messages.Count() > 0)
    {
        Messages[0].Remaining -= dt;
        // At most one message goes per call, and the overrun is not taken off the next one, which
        // starts with its whole time.
        if (Messages[0].Remaining < 0.0f)
            PopMessage();
    }
    Draw();
}

void ZPopupComponent::Draw()
{
    ZEntityHost* host = ZEntityHost::Get();
    i32 width = 0;
    i32 height = 0;
    host->GetWindowSize(width, height);
    const f32 w = static_cast<f32>(width);
    const f32 h = static_cast<f32>(height);
    ZFont* font = host->GetHUDFont();
    // Text scales with the window height: 0.5 at 768 pixels, 1 at 1536.
    const f32 s = h / 768.0f * 0.5f;
    const f32 line = font ? static_cast<f32>(font->GetLineHeight()) * s : 0.0f;
    // The box is as wide as a 4:3 picture of the window's height, but no wider than the window:
    // 1440 pixels in a 1920 by 1080 window.
    BoxWidth = w < h * 4.0f / 3.0f ? w : h * 4.0f / 3.0f;
    TextHeight = 0.0f;
    const f32 opacity = GetOpacity();

    if (font && Messages.Count() > 0 && w > 0.0f && h > 0.0f)
    {
        const ZString& text = Messages[0].Text;
        // Leaves a margin one text line wide on either side.
        const f32 wrapWidth = BoxWidth - 2.0f * line;
        // Laid out on a copy: the line breaks are written into it.
        std::vector<char> bytes(static_cast<size_t>(text.Length()) + ZString::kInlineCodeSize + 1, '\0');
        for (i32 i = 0; i < text.Length(); ++i)
            bytes[static_cast<size_t>(i)] = text.GetText()[i];
        f32 textWidth = 0.0f;
        // Has to run before the text is queued: it writes the line breaks into the buffer and
        // gives TextHeight, from which the text's top is worked out.
        font->MeasureText(bytes.data(), 0x7FFFFFFF, &textWidth, &TextHeight, s, s, wrapWidth, h, true);
        // The opacity goes into the top byte over white: 0.5 gives 127, so the colour is
        // 0x7FFFFFFF.
        const u32 alpha = static_cast<u32>(opacity * 255.0f);
        const u32 colour = (alpha << 24) | 0x00FFFFFFu;
        font->QueueTextWithShadow(bytes.data(), static_cast<i32>(text.Length()), (w - BoxWidth) / 2.0f + line,
                                  h - line - TextHeight, s, s, colour, colour, false, wrapWidth, h, 2.0f, 2.0f);
    }

    // Looked up after the text is queued, so a message still appears when there is no backdrop.
    ZPopupBackdrop* backdrop = FindBackdrop();
    if (!backdrop)
        return;
    if (ZQuadDrawable* quad = backdrop->GetQuad())
        quad->enabled = opacity > 0.0f;
    if (ZPopupBackdropShader* shader = backdrop->GetShader())
    {
        // Shares of the window, with zero-sized windows kept from dividing: a 1440 pixel box in
        // 1920 gives 0.75. The height adds a line above and below the text, matching the margin
        // used to place it.
        shader->XScale = w > 0.0f ? BoxWidth / w : 0.0f;
        shader->YScale = h > 0.0f ? (TextHeight + 2.0f * line) / h : 0.0f;
    }
}

// ---- The backdrop entity ---------------------------------------------------

ZPopupBackdrop::ZPopupBackdrop()
{
    ZRenderableComponent* renderable = GetOrAddComponent<ZRenderableComponent>(this);
    // Corners in the order top left, top right, bottom left, bottom right, filling the whole -1 to
    // 1 range; the shader's matrix later shrinks this to the box. The texture's v runs downward,
    // and the two triangles share the edge between corners 1 and 2.
    static const f32 kPositions[12] = {-1, 1, 1, 1, 1, 1, -1, -1, 1, 1, -1, 1};
    static const f32 kTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    static const u16 kIndices[6] = {0, 2, 1, 1, 2, 3};
    ZQuadDrawable* quad = new ZQuadDrawable();
    quad->Build(kPositions, kTexCoords, 4, kIndices, 6);
    quad->SetShader(new ZPopupBackdropShader());
    quad->enabled = false;
    // Filed under a default-made key, the same one GetQuad uses to find it again.
    renderable->AddDrawable(ZHashedString(), quad);
}

ZPopupBackdrop::~ZPopupBackdrop()
{
    // The shader is reached through the quad, so its parent link has to be cut before the
    // drawables are deleted.
    if (ZPopupBackdropShader* shader = GetShader())
        shader->SetParent(nullptr);
    if (ZRenderableComponent* renderable = GetComponent<ZRenderableComponent>())
        renderable->DeleteDrawables();
}

ZQuadDrawable* ZPopupBackdrop::GetQuad()
{
    ZRenderableComponent* renderable = GetComponent<ZRenderableComponent>();
    if (!renderable)
        return nullptr;
    const auto* entry = renderable->GetDrawables().Find(ZHashedString());
    // Null for a missing entry and for a drawable of another class alike; GetShader relies on
    // this.
    return entry ? dynamic_cast<ZQuadDrawable*>(entry->value) : nullptr;
}

ZPopupBackdropShader* ZPopupBackdrop::GetShader()
{
    ZQuadDrawable* quad = GetQuad();
    return quad ? dynamic_cast<ZPopupBackdropShader*>(quad->shader) : nullptr;
}

// ---- The backdrop's shader -------------------------------------------------

ZPopupBackdropShader::ZPopupBackdropShader()
{
    // If the effect or the technique is missing, defaultTechnique keeps the value it had.
    if (ZEffect* effect = ZShaderMgr::StaticAcquireEffect("popupbackdrop.fxo", EffectId()))
        if (ZEffectTechnique* technique = effect->FindTechnique(ZHashedString("BackdropTech")))
            defaultTechnique = technique;
    ZTextureMgr::StaticAcquireTexture("dialog_backdrop.dds", TextureId());
}

ZPopupBackdropShader::~ZPopupBackdropShader()
{
    // Gives back under the same ids what the constructor acquired, skipping a manager that no
    // longer exists.
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(EffectId());
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(TextureId());
}

bool ZPopupBackdropShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString wvpMat("wvpMat");
    static const ZHashedString texture("BackdropTexture");
    if (param->name == wvpMat)
    {
        // Scales about the centre, then shifts down so the lower edge stays at the bottom of the
        // screen: with YScale 0.25 the quad spans -0.25 to 0.25, and moving it by -0.75 puts it at
        // -1 to -0.5, the lowest quarter.
        const ZMatrix4 m = ZMatrix4::Multiply(ZMatrix4::MakeScale(ZVector3(XScale, YScale, 1.0f)),
                                              ZMatrix4::MakeTranslation(ZVector3(0.0f, YScale - 1.0f, 0.0f)));
        param->SetMatrix(&m.m[0][0]);
        return true;
    }
    if (param->name == texture)
    {
        param->SetTexture(TextureId());
        return true;
    }
    // This is the way "BackdropOpacity" reaches the popup; with no parent set the parameter goes
    // unanswered.
    return parent ? parent->SetShaderParam(param, passName, owner) : false;
}
