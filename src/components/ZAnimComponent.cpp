/*
 * Plays named sequences of sprite-sheet frames on an entity and hands the drawing side the current
 * frame's quad and texture matrices. Define builds the sequences, sorts them by priority and then
 * lays saved playback values over them. From then on Update moves the positions, and
 * AdvanceSequence turns a move into frame messages, attachment changes and the end rule.
 * PickFrameIndex is the common link: Update uses it with plain positions to find frames crossed,
 * the drawing queries with interpolated ones. Messages can call back into playback or destroy the
 * component, so after running them the code checks a handle before touching a member again.
 */
#include "components/ZAnimComponent.h"

#include <cmath>

#include "components/ZFacingComponent.h"
#include "components/ZSpriteComponent.h"
#include "core/ZMap.h"
#include "core/ZWorldUp.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "input/ZInputReplay.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
// A component of the entity (none without an entity).
template <class T>
T* Of(ZEntity* entity)
{
    return entity ? entity->GetComponent<T>() : nullptr;
}

struct Keys
{
    ZHashedString attachTemp{"AttachTemp"}, sequence{"Sequence"}, frame{"Frame"}, onBegin{"OnBegin"},
        onEnd{"OnEnd"}, attachInst{"AttachInst"}, location{"Location"}, vector{"Vector"};
    ZHashedString name{"Name"}, autoSpawn{"AutoSpawn"}, autoSpawnName{"AutoSpawnName"}, hardAttach{"HardAttach"},
        queryCallback{"QueryCallback"}, templateKey{"Template"}, inherit{"Inherit"}, play{"Play"};
    ZHashedString duration{"Duration"}, loop{"Loop"}, scrub{"Scrub"}, scrubX{"ScrubX"}, scrubY{"ScrubY"},
        jump{"Jump"}, priority{"Priority"}, trumpStop{"TrumpStop"}, startPlaying{"StartPlaying"},
        primitive{"Primitive"};
    ZHashedString x{"X"}, y{"Y"}, w{"W"}, h{"H"}, offX{"SpOffX"}, offY{"SpOffY"}, sclX{"SpSclX"}, sclY{"SpSclY"},
        weight{"DurWeight"};
};

const Keys& K()
{
    // Built on the first call and shared afterwards, so the key texts are hashed once and not for
    // each definition read.
    static const Keys keys;
    return keys;
}

// A hashed key's text as a name: the hashed empty text when absent.
ZHashedString ReadName(const EZNode& node, ZHashedString key)
{
    const ZString* text = node.FindValue(key);
    return ZHashedString(text ? text->GetText() : "");
}

bool ReadBool(const EZNode& node, ZHashedString key)
{
    const ZString* text = node.FindValue(key);
    return text && text->ToBool();
}

i32 ReadInt(const EZNode& node, ZHashedString key)
{
    const ZString* text = node.FindValue(key);
    return text ? text->ToInt() : 0;
}

void AppendChildren(const EZNode& node, ZHashedString name, ZArray<EZNode>& out)
{
    for (const EZNode& child : node.GetChildren())
        if (child.GetName() == name)
            out.Add(child);
}

// The length of the step that the interpolation spans: the replay's while
// a recording plays back, else the game's fixed step.
f32 InterpolatedStepLength()
{
    // PickFrameIndex only tests whether this length is above 0; its size does not enter the
    // interpolation.
    if (const ZInputReplay* replay = ZInputReplay::GetExisting())
        if (replay->mode == ZInputRecorder::kModePlaying)
            return replay->stepLength;
    return ZEntityHost::Get()->GetFixedStepLength();
}

// Back to the start position: frame 0 is entered again when shown.
void Rewind(ZAnimSequence* sequence)
{
    // The last step must go to 0 along with the position. Otherwise an interpolated pick would
    // look back before the start: position 0, last step 0.1 and fraction 0.5 give -0.05, which a
    // looping sequence wraps round to its final frames.
    sequence->position = 0.0f;
    sequence->lastStep = 0.0f;
    sequence->startEntered = false;
}

// p wrapped into 0 .. d in one step; 0 when it cannot be.
f32 WrapBelow(f32 p, f32 d)
{
    // fmod keeps the sign of p, so a negative remainder is lifted by d: with d = 1, 2.5 gives 0.5
    // and -0.25 gives 0.75.
    f32 wrapped = std::fmod(p, d);
    if (wrapped < 0.0f)
        wrapped += d;
    // fmod by 0 or of an infinite value yields NaN, which would spread into every later position;
    // it becomes 0 here.
    return std::isfinite(wrapped) ? wrapped : 0.0f;
}
} // namespace

ZAnimSequence::~ZAnimSequence()
{
    // The sequence owns its frames, which is why copying it is deleted: two copies would free the
    // same frames.
    for (ZAnimFrame* frame : frames)
        delete frame;
}

ZAnimComponent::ZAnimComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
    SetTickPriority(-100);
}

ZAnimComponent::~ZAnimComponent()
{
    // This has to come before the sequences are freed, because it is handed a pointer to one of
    // them (null when there are none).
    DestroyAttachedInstances(sequences.Count() > 0 ? sequences[0] : nullptr);
    for (ZAnimSequence* sequence : sequences)
        delete sequence;
    sequences.Clear();
    attachmentInstances.Clear();
}

void ZAnimComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Anim");
    out = name;
}

void ZAnimComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const Keys& k = K();
    ZSpriteComponent* sprite = Of<ZSpriteComponent>(GetOwner());

    // Templates are gathered in a pass of their own, so a frame may refer to an AttachTemp that
    // stands further down in the definition. The map is gone when Define returns; the frames keep
    // copies of the values.
    ZMap<ZHashedString, ZAnimAttachTemplate> templates;
    for (const EZNode& child : definition.GetChildren())
    {
        if (child.GetName() != k.attachTemp)
            continue;
        ZAnimAttachTemplate made;
        made.name = ReadName(child, k.name);
        made.spawnTemplate = ReadName(child, k.autoSpawn);
        made.spawnName = ReadName(child, k.autoSpawnName);
        made.hardAttach = ReadBool(child, k.hardAttach);
        made.queryCallback = ReadBool(child, k.queryCallback);
        templates.Insert(made.name, made);
    }

    for (const EZNode& child : definition.GetChildren())
    {
        if (child.GetName() != k.sequence)
            continue;
        ZAnimSequence* sequence = new ZAnimSequence(this);
        // An absent Name leaves the default-constructed name, and an empty one is set to the same
        // default rather than to the hash of the empty text that ReadName would give.
        if (const ZString* text = child.FindValue(k.name))
            sequence->name = text->IsEmpty() ? ZHashedString() : ZHashedString(text->GetText());
        if (const ZString* text = child.FindValue(k.duration))
            sequence->duration = text->ToFloat();
        if (const ZString* text = child.FindValue(k.loop))
            sequence->loop = text->EqualsNoCase("True");
        if (const ZString* text = child.FindValue(k.scrub))
            sequence->scrub = text->ToFloat();
        if (const ZString* text = child.FindValue(k.scrubX))
            sequence->scrubX = text->ToFloat();
        if (const ZString* text = child.FindValue(k.scrubY))
            sequence->scrubY = text->ToFloat();
        if (const ZString* text = child.FindValue(k.jump))
            sequence->jump = text->ToBool();
        if (const ZString* text = child.FindValue(k.priority))
            sequence->priority = text->ToFloat();
        if (const ZString* text = child.FindValue(k.trumpStop))
            sequence->trumpStop = text->ToBool();
        if (const ZString* text = child.FindValue(k.startPlaying))
            sequence->startPlaying = text->EqualsNoCase("True");
        sequence->primitive = ReadName(child, k.primitive);

        for (const EZNode& frameNode : child.GetChildren())
        {
            if (frameNode.GetName() != k.frame)
                continue;
            const i32 x = ReadInt(frameNode, k.x), y = ReadInt(frameNode, k.y);
            const i32 w = ReadInt(frameNode, k.w), h = ReadInt(frameNode, k.h);
            const i32 offX = ReadInt(frameNode, k.offX), offY = ReadInt(frameNode, k.offY);
            const i32 sclX = ReadInt(frameNode, k.sclX), sclY = ReadInt(frameNode, k.sclY);
            const ZString* weightText = frameNode.FindValue(k.weight);
            const f32 weight = weightText ? weightText->ToFloat() : 1.0f;
            // Without a sprite component no frame is kept. The sequence itself still exists and
            // can play, but its total weight stays 0, so PickFrameIndex answers -1 and no frame is
            // shown.
            if (!sprite)
                continue;
            i32 sheetWidth = 0, sheetHeight = 0;
            sprite->GetSheetSize(sheetWidth, sheetHeight);
            ZAnimFrame* frame = new ZAnimFrame();
            // Without a sheet size the rectangle stays empty.
            if (sheetWidth > 0 && sheetHeight > 0)
            {
                // Pixels become fractions of the sheet: on a sheet 256 wide, X = 64 and W = 32
                // give u = 0.25 and du = 0.125. The casts matter, since integer division would
                // drop the fraction.
                frame->u = static_cast<f32>(x) / static_cast<f32>(sheetWidth);
                frame->v = static_cast<f32>(y) / static_cast<f32>(sheetHeight);
                frame->du = static_cast<f32>(w) / static_cast<f32>(sheetWidth);
                frame->dv = static_cast<f32>(h) / static_cast<f32>(sheetHeight);
            }
            frame->quadScaleX = static_cast<f32>(sclX);
            frame->quadScaleY = static_cast<f32>(sclY);
            frame->quadOffsetX = static_cast<f32>(offX);
            frame->quadOffsetY = static_cast<f32>(offY);
            frame->weight = weight;
            // An odd size centres on a pixel: half a pixel across.
            if (sclX % 2 == 1)
                frame->quadOffsetX += 0.5f;
            // For example SpSclY = 17 with SpOffY = 3 gives an offset of 3.5, while a size of 16
            // leaves it at 3.
            if (sclY % 2 == 1)
                frame->quadOffsetY += 0.5f;
            AppendChildren(frameNode, k.onBegin, frame->beginMessages);
            AppendChildren(frameNode, k.onEnd, frame->endMessages);
            for (const EZNode& inst : frameNode.GetChildren())
            {
                if (inst.GetName() != k.attachInst)
                    continue;
                // A Template name that matches nothing leaves the template fields at their
                // defaults; the location, inherit and play values are read and the record is added
                // all the same.
                ZAnimAttachInstance record;
                if (const auto* found = templates.FindNode(ReadName(inst, k.templateKey)))
                {
                    record.name = found->value.name;
                    record.spawnTemplate = found->value.spawnTemplate;
                    record.spawnName = found->value.spawnName;
                    record.hardAttach = found->value.hardAttach;
                    record.queryCallback = found->value.queryCallback;
                }
                record.location = ZDefinedComponent::ReadVector(
                    inst.FindChild(0, k.location).FindChild(0, k.vector));
                record.inherit = ReadBool(inst, k.inherit);
                record.play = ReadName(inst, k.play);
                frame->attachments.Add(record);
            }
            sequence->frames.Add(frame);
        }
        // The total must be complete before the shares are formed below, as each share divides by
        // it.
        for (const ZAnimFrame* frame : sequence->frames)
            sequence->totalWeight += frame->weight;
        f32 share = 0.0f;
        for (const ZAnimFrame* frame : sequence->frames)
        {
            // Running sum: weights 1, 1 and 2 have a total of 4 and give the ends 0.25, 0.5 and 1.
            // Rounding may leave the final end slightly under 1, which PickFrameIndex covers by
            // falling back to the last frame.
            share += frame->weight / sequence->totalWeight;
            sequence->frameEnds.Add(share);
        }
        AppendChildren(child, k.onBegin, sequence->beginMessages);
        AppendChildren(child, k.onEnd, sequence->endMessages);
        sequences.Add(sequence);
    }

    // Ascending priority; equal priorities keep their order, so saved
    // states find their sequences by index on every load.
    for (u32 i = 1; i < sequences.Count(); ++i)
        for (u32 j = i; j > 0 && sequences[j - 1]->priority > sequences[j]->priority; --j)
        {
            // Insertion by swapping neighbours: priorities 2, 0, 1 become 0, 2, 1 and then 0, 1,
            // 2. The strict comparison stops at an equal priority, which keeps the sort stable.
            ZAnimSequence* moved = sequences[j];
            sequences[j] = sequences[j - 1];
            sequences[j - 1] = moved;
        }

    // Set directly, without PlaySequence, so the sequence's begin messages do not run here. It
    // also comes before the saved values are read, so that a stored bPlaying has the last word.
    if (ZAnimSequence* start = GetStartSequence())
        start->playing = true;

    // The index in the key is the position after sorting, so this loop must follow the sort and
    // match the one in SerializeState.
    for (u32 i = 0; i < sequences.Count(); ++i)
    {
        ZAnimSequence* s = sequences[i];
        const i32 n = static_cast<i32>(i);
        ZStateValues::GetBool(definition, ZStateValues::IndexedKey("Sequences[%d].bPlaying", n), s->playing);
        ZStateValues::GetFloat(definition, ZStateValues::IndexedKey("Sequences[%d].Rate", n), s->rate);
        ZStateValues::GetFloat(definition, ZStateValues::IndexedKey("Sequences[%d].Position", n), s->position);
        ZStateValues::GetFloat(definition, ZStateValues::IndexedKey("Sequences[%d].LastStep", n), s->lastStep);
        ZStateValues::GetInt(definition, ZStateValues::IndexedKey("Sequences[%d].CachedFrameNum", n),
                             s->cachedFrameNum);
    }
}

void ZAnimComponent::SerializeState(EZNode& out)
{
    // The busy and startEntered flags are not stored. A sequence restored at position 0 therefore
    // counts frame 0 as not yet entered and enters it on its first shown update.
    for (u32 i = 0; i < sequences.Count(); ++i)
    {
        const ZAnimSequence* s = sequences[i];
        const i32 n = static_cast<i32>(i);
        ZStateValues::SetBool(out, ZStateValues::IndexedKey("Sequences[%d].bPlaying", n), s->playing);
        ZStateValues::SetFloat(out, ZStateValues::IndexedKey("Sequences[%d].Rate", n), s->rate);
        ZStateValues::SetFloat(out, ZStateValues::IndexedKey("Sequences[%d].Position", n), s->position);
        ZStateValues::SetFloat(out, ZStateValues::IndexedKey("Sequences[%d].LastStep", n), s->lastStep);
        ZStateValues::SetInt(out, ZStateValues::IndexedKey("Sequences[%d].CachedFrameNum", n), s->cachedFrameNum);
    }
}

// ---- Queries ------------------------------------------------------------------

ZAnimSequence* ZAnimComponent::FindSequence(ZHashedString name) const
{
    // When names repeat, the first match wins, which in this ascending list is the one of lowest
    // priority. The playback calls that take a name reach just that one.
    for (ZAnimSequence* sequence : sequences)
        if (sequence->name == name)
            return sequence;
    return nullptr;
}

bool ZAnimComponent::HasSequence(ZHashedString name) const
{
    return FindSequence(name) != nullptr;
}

bool ZAnimComponent::IsSequencePlaying(ZHashedString name) const
{
    const ZAnimSequence* sequence = FindSequence(name);
    // Playing does not mean shown: a sequence of higher priority may be covering this one.
    return sequence && sequence->playing;
}

void ZAnimComponent::SetSequenceRate(ZHashedString name, f32 rate)
{
    // Unlike PlaySequence, this takes the rate as given, so 0 freezes the position and a negative
    // rate moves it backwards.
    if (ZAnimSequence* sequence = FindSequence(name))
        sequence->rate = rate;
}

ZAnimSequence* ZAnimComponent::GetStartSequence() const
{
    // The list is in ascending priority, so among several marked sequences the one of lowest
    // priority is the start sequence.
    for (ZAnimSequence* sequence : sequences)
        if (sequence->startPlaying)
            return sequence;
    return sequences.Count() > 0 ? sequences[0] : nullptr;
}

ZAnimSequence* ZAnimComponent::GetActiveSequence() const
{
    // Scanning from the end finds the highest priority first, and the later of equals. This
    // depends on the order that Define establishes.
    for (u32 i = sequences.Count(); i > 0; --i)
        if (sequences[i - 1]->playing)
            return sequences[i - 1];
    return nullptr;
}

i32 ZAnimComponent::PickFrameIndex(ZAnimSequence* sequence, bool interpolated)
{
    // Written as a negated comparison so that a NaN total is turned away too, along with 0 and
    // negative totals.
    if (!sequence || !(sequence->totalWeight > 0.0f))
        return -1;
    // Local copies, because the interpolation, jump and wrap steps below must not alter the
    // sequence's own state.
    f32 d = sequence->duration;
    f32 p = sequence->position;
    // Position 0.5, last step 0.1 and fraction 0.25 give 0.5 - 0.075 = 0.425. At fraction 1 the
    // position is used as it is.
    if (interpolated && InterpolatedStepLength() > 0.0f)
        p += (ZEntityHost::Get()->GetInterpolationFraction() - 1.0f) * sequence->lastStep;
    if (sequence->jump)
    {
        ZEntity* owner = GetOwner();
        ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
        ZPhysicsComponent* physics = Of<ZPhysicsComponent>(owner);
        if (spatial && physics)
        {
            // The upward speed takes the place of time. With a launch speed of 10 the span is 20:
            // rising at 10 gives p = 0, the top of the jump gives 10 and falling at 10 gives 20.
            // Faster motion either way is clamped to the first or last frame. Without a spatial or
            // physics component the stored position and duration are used instead.
            const f32 h = physics->BaseLaunchSpeed;
            const ZVector3& velocity = interpolated ? spatial->Drawn.Velocity : spatial->Current.Velocity;
            d = 2.0f * h;
            p = h - ZVector3::Dot(WorldUp, velocity);
            p = p > d ? d : p;
            p = p > 0.0f ? p : 0.0f;
        }
    }
    // A position goes below 0 when the sequence runs backwards or when interpolation looks back
    // past the start. Only a looping sequence wraps; otherwise a negative p matches the first
    // frame.
    if (sequence->loop && d > 0.0f && p < 0.0f)
        p = WrapBelow(p, d);
    const u32 count = sequence->frameEnds.Count();
    const f32* ends = sequence->frameEnds.Data();
    // With ends 0.25, 0.5 and 1 and a duration of 2, the frames end at 0.5, 1 and 2. So p = 0.5
    // picks frame 0 and p = 0.6 picks frame 1.
    for (u32 i = 0; i < count; ++i)
        if (ends[i] * d >= p)
            return static_cast<i32>(i);
    // Reached when p lies past the final end, as for a hidden sequence whose position has outrun
    // its duration: the last frame holds.
    return static_cast<i32>(count) - 1;
}

i32 ZAnimComponent::GetCurrentFrameIndex()
{
    ZAnimSequence* active = GetActiveSequence();
    return active ? PickFrameIndex(active, true) : -1;
}

ZAnimFrame* ZAnimComponent::GetCurrentFrame()
{
    ZAnimSequence* active = GetActiveSequence();
    if (!active)
        return nullptr;
    const i32 index = PickFrameIndex(active, true);
    return index >= 0 && index < static_cast<i32>(active->frames.Count()) ? active->frames[index] : nullptr;
}

ZMatrix4 ZAnimComponent::GetFrameTransform()
{
    const ZAnimFrame* frame = GetCurrentFrame();
    if (!frame)
        return ZMatrix4::MakeScale(ZVector3(0.0f, 0.0f, 1.0f));
    f32 offsetX = frame->quadOffsetX;
    // Facing left mirrors the offset only; the quad's scale stays as defined.
    if (ZFacingComponent* facing = Of<ZFacingComponent>(GetOwner()))
        if (facing->facing == ZFacingComponent::kLeft)
            offsetX = -offsetX;
    // Scale then translation, written out.
    ZMatrix4 m = ZMatrix4::MakeScale(ZVector3(frame->quadScaleX, frame->quadScaleY, 1.0f));
    // The translation sits in row 3. Writing it straight into the scale matrix leaves the offset
    // unscaled, as a scale followed by a translation would.
    m.m[3][0] = offsetX;
    m.m[3][1] = frame->quadOffsetY;
    return m;
}

ZMatrix4 ZAnimComponent::GetFrameUVTransform()
{
    const ZAnimFrame* frame = GetCurrentFrame();
    if (!frame)
        return ZMatrix4::Identity();
    // With u = 0.25 and du = 0.125, a quad coordinate of 0 maps to 0.25 and one of 1 maps to
    // 0.375.
    ZMatrix4 m = ZMatrix4::MakeScale(ZVector3(frame->du, frame->dv, 1.0f));
    m.m[3][0] = frame->u;
    m.m[3][1] = frame->v;
    return m;
}

// ---- Playback -----------------------------------------------------------------

bool ZAnimComponent::IsAlive(ZHandle self, const void* object)
{
    // The object may already be freed, so it is never dereferenced. Being static, the check can be
    // made after a call that destroyed the caller's own object.
    return ZHandleTable::GetInstance()->Resolve(self) == object;
}

bool ZAnimComponent::RunFrameMessages(const ZArray<EZNode>& messages)
{
    // Taken before the first message, while the component surely exists. The message array belongs
    // to the component as well, so after a failed check not even its count may be read.
    const ZHandle self = ZHandle::FromObject(this);
    // A message may add nothing to the array (only definitions do), but
    // may destroy the component.
    for (u32 i = 0; i < messages.Count(); ++i)
    {
        ZDefinedComponent::DeliverMessages(this, messages[i], self, ZHandle());
        if (!IsAlive(self, this))
            return false;
    }
    return true;
}

void ZAnimComponent::Tick(f32 dt, u8 phase)
{
    if (phase == kPhaseFixed)
        Update(dt);
}

void ZAnimComponent::Update(f32 dt)
{
    for (u32 i = 0; i < sequences.Count(); ++i)
    {
        ZAnimSequence* sequence = sequences[i];
        // Looked up afresh for each sequence, since messages run for an earlier one may have
        // started or stopped others.
        const bool shown = sequence == GetActiveSequence();
        bool changed = false;
        // A change of the shown name is passed on as fireSameFrame, so the attachments are brought
        // up to date even if the new sequence does not change frame in this update.
        if (shown && sequence->name != lastActiveName)
        {
            lastActiveName = sequence->name;
            changed = true;
        }
        // A covered sequence with this flag is stopped and rewound without end messages, so it
        // does not return by itself when the covering one ends.
        if (sequence->playing && !shown && sequence->trumpStop)
        {
            sequence->playing = false;
            Rewind(sequence);
        }
        // Jump sequences have no position to advance, as PickFrameIndex reads the speed directly.
        // They therefore run no frame messages and never reach the end rule.
        if (!sequence->playing || sequence->jump)
            continue;
        // A non-looping start sequence that ran past its end while hidden
        // would stop in the very step it is shown again and leave nothing
        // shown: it starts over instead, frame 0 entered anew.
        if (shown && !sequence->loop && sequence->duration > 0.0f && sequence->position >= sequence->duration &&
            sequence == GetStartSequence())
            Rewind(sequence);
        f32 step = dt;
        if (std::fabs(sequence->scrub) > 0.0f)
        {
            ZEntity* owner = GetOwner();
            ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
            if (!spatial)
                continue;
            f32 vx = spatial->Current.Velocity.x;
            f32 vy = spatial->Current.Velocity.y;
            if (ZFacingComponent* facing = Of<ZFacingComponent>(owner))
            {
                const ZVector3 scale = facing->FacingToScale();
                vx *= scale.x;
                vy *= scale.y;
            }
            // Scrub is the weighted distance that makes one position unit: with Scrub = 2, ScrubX
            // = 1, ScrubY = 0, vx = 4 and dt = 0.5 the step is 4 / 2 * 0.5 = 1. A negative result
            // moves the sequence backwards, and dt = 0 gives no step.
            step = (sequence->scrubX * vx + sequence->scrubY * vy) / sequence->scrub * dt;
        }
        // A sequence whose own messages are running moves silently.
        if (!AdvanceSequence(sequence, step, shown && !sequence->busy, changed))
            return;
    }
    // Asked again after the loop, because messages or the end rule may have changed which sequence
    // is shown.
    if (ZAnimSequence* active = GetActiveSequence())
        if (ZCollisionComponent* collision = Of<ZCollisionComponent>(GetOwner()))
            collision->ActivatePrimitive(active->primitive);
}

bool ZAnimComponent::AdvanceSequence(ZAnimSequence* sequence, f32 step, bool runEvents, bool fireSameFrame)
{
    // At the start position frame 0 counts as not yet entered, unless it
    // already was there (the update of the play that started the sequence).
    i32 previous = PickFrameIndex(sequence, false);
    // With previous at -1, a move to frame 0 counts as a change and its begin messages run.
    // PlaySequence with a reset relies on this: its closing Update(0) enters frame 0 and sets
    // startEntered, so the following step does not enter it twice.
    if (!(sequence->position > 0.0f) && previous == 0 && !sequence->startEntered)
        previous = -1;
    const f32 delta = sequence->rate * step;
    sequence->position += delta;
    sequence->lastStep = delta;
    // An overflowing or NaN position would never recover by addition, so it restarts at 0.
    if (!std::isfinite(sequence->position))
        sequence->position = 0.0f;
    const i32 next = PickFrameIndex(sequence, false);
    // A silent move stops before the end rule: the position may grow past the duration, and it is
    // wrapped or ended by the first update that runs events again.
    if (!runEvents)
    {
        if (sequence->position > 0.0f)
            sequence->startEntered = false;
        return true;
    }
    sequence->startEntered = next == 0 && !(sequence->position > 0.0f);

    // Held across all messages below. A playback call among them leads to a nested Update, which
    // then moves this sequence without events instead of recursing. The early returns leave it set
    // because the sequence is gone by then.
    sequence->busy = true;
    const i32 count = static_cast<i32>(sequence->frames.Count());
    if (next != previous)
    {
        // A lower next index is reached by going forward round the cycle. With 4 frames, from 2 to
        // 1 the loop visits 2, 3, 0 and 1: frame 2 runs its end messages, 3 and 0 run both kinds,
        // and 1 only its begin messages. The new frame comes last, so its attachment list is the
        // one that stays.
        const i32 last = next < previous ? next + count : next;
        for (i32 i = previous; i <= last; ++i)
        {
            if (i < 0)
                continue;
            const i32 j = i % count;
            ZAnimFrame* frame = sequence->frames[j];
            if (j != next && !RunFrameMessages(frame->endMessages))
                return false;
            if (j != previous && !RunFrameMessages(frame->beginMessages))
                return false;
            if (!RunFrameEvents(sequence, frame->attachments))
                return false;
        }
    }
    else if (previous >= 0 && fireSameFrame)
    {
        // The frame is the same but the sequence has just become the shown one, so only the
        // attachments are matched; the frame's begin messages do not run again.
        if (!RunFrameEvents(sequence, sequence->frames[previous]->attachments))
            return false;
    }

    // A duration of 0 never ends. Otherwise the position is settled before the end messages run,
    // so a playback call among them works on the final state and is not overwritten afterwards.
    if (sequence->duration > 0.0f && sequence->position >= sequence->duration)
    {
        // One step, however small the duration.
        sequence->position = WrapBelow(sequence->position, sequence->duration);
        if (!sequence->loop)
        {
            sequence->position = 0.0f;
            sequence->playing = false;
            sequence->startEntered = false;
        }
        if (!RunFrameMessages(sequence->endMessages))
            return false;
    }
    sequence->busy = false;
    return true;
}

void ZAnimComponent::CollectRiderAnims(ZArray<ZHandle>& out) const
{
    ZEntity* owner = GetOwner();
    ZBasingComponent* basing = Of<ZBasingComponent>(owner);
    if (!basing)
        return;
    for (ZEntity* rider : basing->Riders)
    {
        // A rider counts only if it has an attachment component, names this entity as its base and
        // has an animation component; one merely standing on the entity without an attachment is
        // left alone.
        if (!rider || !rider->GetComponent<ZAttachmentComponent>())
            continue;
        ZBasingComponent* riderBasing = rider->GetComponent<ZBasingComponent>();
        ZAnimComponent* anim = rider->GetComponent<ZAnimComponent>();
        if (riderBasing && riderBasing->Base == owner && anim)
            out.Add(ZHandle::FromObject(anim));
    }
}

namespace
{
ZAnimComponent* ResolveAnim(ZHandle handle)
{
    return DynamicCast<ZAnimComponent>(ZHandleTable::GetInstance()->Resolve(handle));
}
} // namespace

void ZAnimComponent::PlaySequence(ZHashedString name, bool resetPosition, f32 rate)
{
    const ZHandle self = ZHandle::FromObject(this);
    if (ZAnimSequence* sequence = FindSequence(name))
    {
        // Begin messages run only when the sequence was not playing, so playing it again does not
        // repeat them. The busy flag keeps a begin message that plays the same sequence from
        // running them in an endless recursion.
        if (!sequence->playing && !sequence->busy)
        {
            sequence->busy = true;
            if (!RunFrameMessages(sequence->beginMessages))
                return;
            sequence->busy = false;
        }
        sequence->playing = true;
        if (rate > 0.0f)
            sequence->rate = rate;
        if (resetPosition)
            Rewind(sequence);
    }
    // Handles are collected before the first call because a rider's messages may destroy other
    // riders or change the rider list; a rider that no longer resolves is skipped.
    ZArray<ZHandle> riders;
    CollectRiderAnims(riders);
    for (const ZHandle& rider : riders)
        if (ZAnimComponent* anim = ResolveAnim(rider))
        {
            // The rate of -1 lets each rider keep its own. The call passes on to that rider's own
            // riders in the same way.
            anim->PlaySequence(name, resetPosition, -1.0f);
            if (!IsAlive(self, this))
                return;
        }
    Update(0.0f);
}

void ZAnimComponent::StopSequence(ZHashedString name, bool resetPosition)
{
    const ZHandle self = ZHandle::FromObject(this);
    if (ZAnimSequence* sequence = FindSequence(name))
    {
        // Stopping runs no end messages. Without a reset the position is kept, so a later
        // PlaySequence without a reset resumes from there.
        sequence->playing = false;
        if (resetPosition)
            Rewind(sequence);
    }
    // This also covers stopping the start sequence itself: if nothing else plays, it is set
    // playing again at once, from the beginning when a reset was asked for.
    if (!GetActiveSequence())
        if (ZAnimSequence* start = GetStartSequence())
            start->playing = true;
    ZArray<ZHandle> riders;
    CollectRiderAnims(riders);
    for (const ZHandle& rider : riders)
        if (ZAnimComponent* anim = ResolveAnim(rider))
        {
            anim->StopSequence(name, resetPosition);
            if (!IsAlive(self, this))
                return;
        }
    Update(0.0f);
}

void ZAnimComponent::StopAllSequences(bool resetPosition)
{
    const ZHandle self = ZHandle::FromObject(this);
    for (u32 i = 0; i < sequences.Count(); ++i)
    {
        if (sequences[i]->startPlaying)
            continue;
        StopSequence(sequences[i]->name, resetPosition);
        if (!IsAlive(self, this))
            return;
    }
    // The StopSequence calls above reach riders only with names from this component's list. This
    // pass lets riders stop sequences that only they have.
    ZArray<ZHandle> riders;
    CollectRiderAnims(riders);
    for (const ZHandle& rider : riders)
        if (ZAnimComponent* anim = ResolveAnim(rider))
        {
            anim->StopAllSequences(resetPosition);
            if (!IsAlive(self, this))
                return;
        }
    Update(0.0f);
}
