// The animation component: named sequences of sprite-sheet frames.
//
// A sequence has a duration, a looping flag, a priority, an optional
// collision primitive and messages run when it begins and ends; a frame has
// a rectangle of the sprite's sheet, a quad size and offset, a relative
// duration and messages run when it is entered and left. Several sequences
// may play at once; the shown one is the playing sequence of highest
// priority (the later one in the list among equals). Once per fixed step
// every playing sequence advances: by time, by the distance the entity
// moves ("Scrub"), or, for jump sequences, by following the vertical speed.
// Only the shown sequence runs frame and end messages; the others move
// their position silently (a non-looping start sequence that ran past its
// end so starts over when it is shown again). Frame 0 entered at the start
// runs its begin messages once. The shown sequence's primitive is made
// current in the collision component every step. Playback operations apply
// their change at once (an update with step 0) and pass on to riders that
// are attached to the entity.
//
// Data names "Anim", "Animate" and "Animation"; the sprite component must
// be defined first (frame rectangles divide by its sheet's size). Layout:
//   <Anim>
//     <AttachTemp Name= AutoSpawn= AutoSpawnName= HardAttach= QueryCallback=/>
//     <Sequence Name= Duration= Loop= Scrub= ScrubX= ScrubY= Jump= Priority=
//               TrumpStop= StartPlaying= Primitive=>
//       <Frame X= Y= W= H= SpOffX= SpOffY= SpSclX= SpSclY= DurWeight=>
//         <OnBegin>messages</OnBegin> <OnEnd>messages</OnEnd>
//         <AttachInst Template= Inherit= Play=><Location><Vector X= Y= Z=/></Location></AttachInst>
//       </Frame>
//       <OnBegin>messages</OnBegin> <OnEnd>messages</OnEnd>
//     </Sequence>
//   </Anim>
// "Loop" and "StartPlaying" are true only for the text "True" (any case);
// the other flags read as boolean words. Sequences are kept in ascending
// priority, equal priorities in definition order. Saved state, per
// sequence index i of that order: "Sequences[i].bPlaying", ".Rate",
// ".Position", ".LastStep", ".CachedFrameNum".
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "entity/ZCallback.h"
#include "entity/ZSerialComponent.h"

class ZAnimComponent;

// An entity shown while a frame shows (spawned by the frame attachments).
struct ZAnimAttachInstance
{
    ZHashedString name;
    ZHashedString spawnTemplate;
    ZHashedString spawnName;
    bool hardAttach = false;
    bool queryCallback = false;
    ZVector3 location;
    bool inherit = false;
    ZHashedString play;
    ZHandle instance;
};

// An "AttachTemp" of the definition, kept while the definition is read.
struct ZAnimAttachTemplate
{
    ZHashedString name;
    ZHashedString spawnTemplate;
    ZHashedString spawnName;
    bool hardAttach = false;
    bool queryCallback = false;
};

struct ZAnimFrame
{
    // The rectangle in texture coordinates.
    f32 u = 0.0f;
    f32 v = 0.0f;
    f32 du = 0.0f;
    f32 dv = 0.0f;
    // The quad's size and offset in world units.
    f32 quadScaleX = 0.0f;
    f32 quadScaleY = 0.0f;
    f32 quadOffsetX = 0.0f;
    f32 quadOffsetY = 0.0f;
    // Share of the sequence's duration.
    f32 weight = 0.0f;
    // Copies of the frame's "OnBegin" and "OnEnd" nodes.
    ZArray<EZNode> beginMessages;
    ZArray<EZNode> endMessages;
    ZArray<ZAnimAttachInstance> attachments;
};

struct ZAnimSequence
{
    explicit ZAnimSequence(ZAnimComponent* owner_) : owner(owner_) {}
    ~ZAnimSequence();
    ZAnimSequence(const ZAnimSequence&) = delete;
    ZAnimSequence& operator=(const ZAnimSequence&) = delete;

    ZArray<ZAnimFrame*> frames;
    f32 duration = 0.0f;
    bool loop = false;
    ZArray<EZNode> beginMessages;
    ZArray<EZNode> endMessages;
    bool jump = false;
    // Distance per position unit (0: timed) and the weights of the
    // velocity's x and y.
    f32 scrub = 0.0f;
    f32 scrubX = 0.0f;
    f32 scrubY = 0.0f;
    f32 priority = 0.0f;
    ZHashedString name;
    bool startPlaying = false;
    f32 totalWeight = 0.0f;
    // Where each frame's part of the duration ends, as a share of the
    // duration (the running sum of weight / total weight): the frame picks
    // read these rather than every frame.
    ZArray<f32> frameEnds;
    bool trumpStop = false;
    // The hashed empty text stands for the collision component's default.
    ZHashedString primitive{""};
    bool playing = false;
    f32 rate = 1.0f;
    f32 position = 0.0f;
    f32 lastStep = 0.0f;
    ZAnimComponent* owner = nullptr;
    i32 cachedFrameNum = -1;
    // Set while the sequence's own messages run, so the update that a
    // playback operation among them starts does not run them again.
    bool busy = false;
    // Frame 0 has been entered at the start position (its begin messages
    // ran) and the position has not moved on since: the next update does
    // not enter it again. A rewind clears it.
    bool startEntered = false;
};

class ZAnimComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZAnimComponent, ZSerialComponent)

public:
    // Ticks in the fixed-step and after-steps phases at priority -100, so a
    // sequence change is seen by the same step's other components.
    ZAnimComponent();
    ~ZAnimComponent() override;
    ZAnimComponent(const ZAnimComponent&) = delete;
    ZAnimComponent& operator=(const ZAnimComponent&) = delete;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;

    // The fixed step: Update(dt). Nothing after the steps.
    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // One update of every sequence by dt seconds (see the file comment);
    // the playback operations run it with 0.
    void Update(f32 dt);

    // Playback. A name no sequence has changes nothing here; riders and
    // the update with step 0 run all the same. A rate above 0 replaces the
    // sequence's rate (pass -1 to keep it).
    void PlaySequence(ZHashedString name, bool resetPosition, f32 rate);
    // When nothing plays any more, the start sequence plays again (without
    // its begin messages).
    void StopSequence(ZHashedString name, bool resetPosition);
    // Stops every sequence not marked "StartPlaying".
    void StopAllSequences(bool resetPosition);
    void SetSequenceRate(ZHashedString name, f32 rate);
    bool IsSequencePlaying(ZHashedString name) const;
    bool HasSequence(ZHashedString name) const;

    // The first sequence marked "StartPlaying", else the first one; null
    // without sequences.
    ZAnimSequence* GetStartSequence() const;
    // The shown sequence, or null when nothing plays.
    ZAnimSequence* GetActiveSequence() const;
    // The shown sequence's frame index between the last two steps' positions
    // by the frame's interpolation fraction; -1 when nothing is shown.
    i32 GetCurrentFrameIndex();
    ZAnimFrame* GetCurrentFrame();
    // Scale by the frame's quad size, then translation by its offset (x
    // negated when facing left); a point-sized quad without a frame.
    ZMatrix4 GetFrameTransform();
    // Scale by the frame's rectangle size, then translation to its corner;
    // the identity without a frame.
    ZMatrix4 GetFrameUVTransform();

    // The frame whose part of the duration holds the position (a position
    // on a boundary belongs to the earlier frame); -1 without frames or
    // weights. Interpolated: moved back by (1 - fraction) of the last step.
    i32 PickFrameIndex(ZAnimSequence* sequence, bool interpolated);

    const ZArray<ZAnimSequence*>& GetSequences() const { return sequences; }

    // Asked by the frame attachments; no engine component sets them. Each
    // is called with the owner entity and a const ZHashedString* of the
    // shown sequence's name, then:
    //   TemplateQuery (ZString* template text): for records marked
    //     "QueryCallback"; the text it leaves is the template's name;
    //   VelocityQuery (ZVector3* velocity): the free instance's velocity;
    //   CostQuery (ZHashedString* value name, f32* amount): a data value
    //     of the owner (or of its handler's target) that pays for each
    //     creation; nothing is paid while the name is the empty hashed
    //     string or the amount is not above 0.
    ZCallback TemplateQuery;
    ZCallback VelocityQuery;
    ZCallback CostQuery;

    // Brings the attachment instances in line with one frame of the
    // sequence: names the live list lacks are created (hard-attached ones
    // ride on the owner, free ones are placed in front of it without
    // crossing walls and live on by themselves), known names move when
    // their location changes, and names the frame no longer lists leave
    // the list, their hard-attached entities destroyed. Templates are
    // looked up in the data-file cache's name table. False when the
    // component was destroyed meanwhile.
    bool RunFrameEvents(ZAnimSequence* sequence, const ZArray<ZAnimAttachInstance>& attachments);
    // Destroys every hard-attached instance and empties the live list (the
    // component's destruction).
    void DestroyAttachedInstances(ZAnimSequence* sequence);

    // The attachment instances alive now.
    ZArray<ZAnimAttachInstance> attachmentInstances;
    // The name of the sequence shown at the last update.
    ZHashedString lastActiveName;

private:
    ZAnimSequence* FindSequence(ZHashedString name) const;
    // Moves the sequence by step (times its rate); with runEvents, the
    // messages of the frames left and entered and the end rule. False when
    // the component was destroyed by a message.
    bool AdvanceSequence(ZAnimSequence* sequence, f32 step, bool runEvents, bool fireSameFrame);
    // Delivers every child of every node to HandleMessage with this
    // component as context; false when the component was destroyed.
    bool RunFrameMessages(const ZArray<EZNode>& messages);
    // One new attachment instance of the frame (step by step; a missing
    // hook or component skips its step). False when this component was
    // destroyed meanwhile.
    bool CreateAttachInstance(ZAnimSequence* sequence, const ZAnimAttachInstance& record, u32 liveIndex);
    // Moves a free instance from the owner's primitive to where it was
    // placed, stopping at the first object met.
    void PlaceFreeInstance(ZEntity* entity);
    // The animation components of the riders attached to this entity.
    void CollectRiderAnims(ZArray<ZHandle>& out) const;
    // Whether the handle still resolves to the object (which may be gone:
    // only its address is compared).
    static bool IsAlive(ZHandle self, const void* object);

    ZArray<ZAnimSequence*> sequences;
};
