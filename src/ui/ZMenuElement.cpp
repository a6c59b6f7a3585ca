/*
 * Lays out menu elements on the canvas, queues their text and supplies the shader values for the
 * quad behind them. RefreshLayout runs the chain: UpdateSize calls MeasureText, and ZMenuAlign
 * turns anchor, size and alignment into the top-left that drawing, hit tests and the quad's matrix
 * all read. Anchor, alignment, font and scale are plain fields, so changing one has no effect on
 * the rectangle until RefreshLayout runs again. The constructor and destructor count live elements
 * to decide when the quad shared by their render instances is built and destroyed.
 */
#include "ui/ZMenuElement.h"

#include <algorithm>

#include "game/ZBaseGame.h"
#include "render/ZEffect.h"
#include "render/ZFont.h"
#include "render/ZMenuShaders.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZVertexData.h"
#include "ui/ZMenu.h"

namespace
{
// Non-null exactly while gLiveElements is above zero; the render instances point at it without
// owning it.
ZDrawable* gSharedQuad = nullptr;
i32 gLiveElements = 0;

struct ParamNames
{
    ZHashedString wvpMat{"wvpMat"};
    ZHashedString elemTex{"elemTex"};
    ZHashedString selectionColor{"SelectionColor"};
    ZHashedString quadTexture{"MENU_QUAD_TEXTURE"};
};

// Built on the first call and kept, so the names are not constructed again for each shader
// parameter.
const ParamNames& Names()
{
    static const ParamNames names;
    return names;
}

void CreateSharedQuad()
{
    gSharedQuad = ZCreateMenuUnitQuad();
    gSharedQuad->shader = CreateMenuQuadShader();
}

// The quad does not own its shader, so the shader is deleted here first, while the quad still
// holds the pointer to it.
void DestroySharedQuad()
{
    delete gSharedQuad->shader;
    gSharedQuad->shader = nullptr;
    delete gSharedQuad;
    gSharedQuad = nullptr;
}

// Adds the drawable to the game's render group of that kind, when both
// exist.
void AddToGameGroup(ZDrawable* drawable, void (ZBaseGame::*getter)(ZHashedString&))
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!game || !renderer)
        return;
    // The getter writes the group's name through its reference argument.
    ZHashedString name;
    (game->*getter)(name);
    if (ZRenderGroup* group = renderer->FindGroup(name))
        group->AddDrawable(drawable);
}
}  // namespace

// Starts from the centred position, and each case replaces only the axes that differ from it. A
// 101 x 20 rectangle centred on (512, 384) gives (461.5, 374), which rounds down to (461, 374);
// with top-right alignment it gives (411, 384).
ZVector2 ZMenuAlign(const ZVector2& anchor, const ZVector2& size, i32 alignment)
{
    f32 x = anchor.x - size.x * 0.5f;
    f32 y = anchor.y - size.y * 0.5f;
    switch (alignment)
    {
    case kMenuAlignTopLeft: x = anchor.x; y = anchor.y; break;
    case kMenuAlignTopCentre: y = anchor.y; break;
    case kMenuAlignTopRight: x = anchor.x - size.x; y = anchor.y; break;
    case kMenuAlignMiddleLeft: x = anchor.x; break;
    case kMenuAlignMiddleRight: x = anchor.x - size.x; break;
    case kMenuAlignBottomLeft: x = anchor.x; y = anchor.y - size.y; break;
    case kMenuAlignBottomCentre: y = anchor.y - size.y; break;
    case kMenuAlignBottomRight: x = anchor.x - size.x; y = anchor.y - size.y; break;
    default: break;
    }
    return ZVector2(ZMath::Floor(x), ZMath::Floor(y));
}

ZDrawable* ZCreateMenuUnitQuad()
{
    // Three floats per position and two per texture coordinate, which the strides of 12 and 8
    // bytes below must match.
    static const f32 kPositions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    static const f32 kTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    static const u16 kIndices[6] = {0, 2, 1, 1, 2, 3};
    ZStreamDesc streams[2];
    streams[0].data = kPositions;
    streams[0].stride = 12;
    streams[0].usageHint = kStreamPosition;
    streams[1].data = kTexCoords;
    streams[1].stride = 8;
    streams[1].usageHint = kStreamTexCoord0;
    ZVertexData* vertices = new ZVertexData();
    ZIndexBuffer* indices = new ZIndexBuffer();
    // Without a device the buffers stay empty and nothing is drawn.
    if (ZRenderer* renderer = ZRenderer::GetExisting(); renderer && renderer->IsInitialised())
    {
        vertices->Create(streams, 2, 4);
        indices->Create(6, kIndices);
    }
    ZDrawable* quad = new ZDrawable();
    quad->AdoptGeometry(vertices, indices);
    quad->primitiveType = ZDrawable::kTriangleList;
    return quad;
}

ZShader* CreateMenuQuadShader()
{
    ZMenuQuadPass* shader = new ZMenuQuadPass("__ZOLT_Default_Menu_Quad.fxo",
                                              ZHashedString("__Default_Menu_Quad Shader"), ZHashedString("HUD"));
    // The file names and ids have to be in place before AcquireResources is called.
    shader->elementTexture.fileName = "menu_quad.dds";
    shader->elementTexture.id = ZHashedString("MENU_QUAD_TEXTURE");
    shader->modulationTexture.fileName = "mod_white.dds";
    shader->modulationTexture.id = ZHashedString("__Default_Mod");
    shader->AcquireResources();
    return shader;
}

// --- ZMenuElement ----------------------------------------------------------------

ZMenuElement::ZMenuElement()
{
    // The old count is tested, so only the first live element builds the quad, and it does so
    // before the instance below takes the pointer.
    if (gLiveElements++ == 0)
        CreateSharedQuad();
    renderInstance = new ZRenderObjectRef(gSharedQuad);
    renderInstance->SetParent(this);
    // Stays hidden until SetQuadVisible is called.
    renderInstance->enabled = false;
    AddToGameGroup(renderInstance, &ZBaseGame::GetTitleScreenGroupName);
}

ZMenuElement::~ZMenuElement()
{
    // A drawable leaves every render group when it is deleted.
    delete renderInstance;
    renderInstance = nullptr;
    // Comes after the instance is deleted, because that instance refers to the quad destroyed
    // here.
    if (--gLiveElements == 0)
        DestroySharedQuad();
}

ZDrawable* ZMenuElement::GetSharedQuad()
{
    return gSharedQuad;
}

i32 ZMenuElement::GetLiveCount()
{
    return gLiveElements;
}

void ZMenuElement::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    if (event && event->id >= 12 && owner)
        owner->HandleEvent(event, data);
}

void ZMenuElement::SetText(const ZString& value)
{
    text = value;
    RefreshLayout();
    // Reapplies the last requested visibility, since DrawsQuad can depend on the text: a label
    // going from blank to a word gains its quad here.
    SetQuadVisible(quadShown);
}

// Only ever widens the box, so the caller must give min and max starting values, and the rectangle
// must already be laid out.
void ZMenuElement::GetBounds(ZVector2* min, ZVector2* max)
{
    if (topLeft.x < min->x)
        min->x = topLeft.x;
    if (topLeft.y < min->y)
        min->y = topLeft.y;
    if (topLeft.x + size.x > max->x)
        max->x = topLeft.x + size.x;
    if (topLeft.y + size.y > max->y)
        max->y = topLeft.y + size.y;
}

bool ZMenuElement::IsDisabled()
{
    return !selectable;
}

bool ZMenuElement::IsSelectable()
{
    return selectable;
}

bool ZMenuElement::TakesActivation()
{
    return false;
}

bool ZMenuElement::TakesHorizontalInput()
{
    return false;
}

bool ZMenuElement::TakesVerticalInput()
{
    return false;
}

void ZMenuElement::Step(i32 direction) {}

void ZMenuElement::AdjustBy(f32 delta) {}

void ZMenuElement::SetFromPointer(f32 pointerX) {}

void ZMenuElement::EndAdjust() {}

void ZMenuElement::Update(ZColor32 colour, ZColor32 secondColour, bool flag)
{
    if (!font)
        return;
    font->QueueTextWithShadow(text.GetText(), text.Length(), topLeft.x, topLeft.y, textScale, textScale,
                              colour.ToArgb(), secondColour.ToArgb(), flag, 0.0f, 0.0f, 2.0f, 2.0f);
}

// Lays the element out again so that a subclass whose size depends on the pressed state is
// measured afresh.
void ZMenuElement::SetPressed(bool value)
{
    pressed = value;
    RefreshLayout();
}

void ZMenuElement::OnSelected() {}

void ZMenuElement::RefreshLayout()
{
    UpdateSize();
    topLeft = ZMenuAlign(anchor, size, alignment);
}

void ZMenuElement::UpdateSize()
{
    MeasureText(&size.x, &size.y, textScale);
}

// Without a font the outputs are left untouched, so UpdateSize keeps the previous size.
void ZMenuElement::MeasureText(f32* width, f32* height, f32 scale)
{
    if (!font)
        return;
    font->MeasureText(text.GetText(), 0x7FFFFFFF, width, height, scale, scale, 0.0f, 0.0f, false);
}

bool ZMenuElement::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* requester)
{
    const ParamNames& n = Names();
    if (param->name == n.wvpMat)
    {
        // The unit square scaled to 150 % of the rectangle, then moved so
        // that it stays centred on the rectangle; a glow that would run past
        // the panel under it ends at the panel's sides.
        ZVector2 min(topLeft.x - 0.25f * size.x, topLeft.y - 0.25f * size.y);
        // A quarter of the size is added on each side: a rectangle from x 100 to 300 gives a quad
        // from 50 to 350.
        ZVector2 max(topLeft.x + 1.25f * size.x, topLeft.y + 1.25f * size.y);
        if (owner && KeepsQuadOnPanel())
        {
            ZVector2 low, high;
            owner->GetGlowBounds(this, low, high);
            min = ZVector2(std::max(min.x, low.x), std::max(min.y, low.y));
            max = ZVector2(std::min(max.x, high.x), std::min(max.y, high.y));
        }
        // Scale sits on the diagonal and translation in the last four values, so corner (0,0)
        // lands on min and (1,1) on max. When the bounds leave nothing, max falls below min and
        // the size is held at 0, which collapses the quad instead of mirroring it.
        const f32 world[16] = {std::max(max.x - min.x, 0.0f), 0, 0, 0, 0, std::max(max.y - min.y, 0.0f), 0, 0,
                               0, 0, 0, 0, min.x, min.y, 0, 1};
        param->SetMatrix(world);
        return true;
    }
    if (param->name == n.elemTex)
    {
        param->SetTexture(n.quadTexture);
        return true;
    }
    // Without an owner there is no state colour to ask for, and the parameter goes to the parent
    // class.
    if (param->name == n.selectionColor && owner)
    {
        const ZColor c = ZColor::FromBytes(owner->GetElementColor(this));
        param->SetVector(c.red, c.green, c.blue, c.alpha);
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, requester);
}

bool ZMenuElement::Contains(f32 x, f32 y) const
{
    return topLeft.x <= x && x <= topLeft.x + size.x && topLeft.y <= y && y <= topLeft.y + size.y;
}

// The request is remembered apart from the instance's enabled flag, so a blank label asked to show
// stays hidden now and appears once SetText gives it something to read.
void ZMenuElement::SetQuadVisible(bool visible)
{
    quadShown = visible;
    if (renderInstance)
        renderInstance->enabled = visible && DrawsQuad();
}

// --- ZMenuLabel ------------------------------------------------------------------

bool ZMenuLabel::DrawsQuad() const
{
    // Only spaces and newlines count as blank; a tab, for instance, still draws the quad.
    const char* bytes = text.GetText();
    for (i32 i = 0; i < text.Length(); ++i)
        if (bytes[i] != ' ' && bytes[i] != '\n')
            return true;
    return false;
}

// --- ZMenuImage ------------------------------------------------------------------

ZMenuImage::ZMenuImage()
{
    // Sets only the anchor; size and top-left follow when RefreshLayout runs, which SetText does
    // not trigger for an image.
    anchor = ZVector2(512.0f, 384.0f);
    alignment = kMenuAlignCentre;
}

// Ignores font and scale. Centred on (512, 384), this size puts the left edge at -4488, and the
// 150 % quad runs from x -6988 to 8012, far beyond the canvas on both sides.
void ZMenuImage::MeasureText(f32* width, f32* height, f32 scale)
{
    *width = 10000.0f;
    *height = 10000.0f;
}
