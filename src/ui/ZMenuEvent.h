// Menu events: what the menu manager, the menus and their elements tell
// each other, and the root of everything that receives them.
//
// Positions and sizes of menus are in units of the menu canvas, a virtual
// screen 1024 wide and 768 high, x to the right and y downward.
#pragma once

#include "core/ZTypes.h"

class ZMenu;

// The event numbers (12 and 13 are never sent by the framework).
enum ZMenuEventId : i32
{
    kMenuEventInputBegin = 2,     // input begins this frame
    kMenuEventInputEnd = 3,       // input ends this frame
    kMenuEventUp = 4,
    kMenuEventDown = 5,
    kMenuEventLeft = 6,
    kMenuEventRight = 7,
    kMenuEventNext = 8,
    kMenuEventAccept = 9,
    kMenuEventBack = 10,
    kMenuEventPointer = 11,       // with a ZMenuPointerData
    kMenuEventBecameTop = 14,     // the menu became the top of the stack
    kMenuEventClosing = 15,       // the menu is being closed: hide
    kMenuEventRevealed = 16,      // the menu above was closed: show again
    kMenuEventFadeOutDone = 17,
    kMenuEventFadeInDone = 18,
    kMenuEventCovered = 19,       // a menu is being opened on top: hide
    kMenuEventFrame = 20,         // every frame
    kMenuEventActivated = 21,     // the pressed element was activated
    kMenuEventRelease = 22,       // release the pressed element
};

// Events travel by pointer; the number is the first field.
struct ZMenuEvent
{
    i32 id = 0;
};

// The pointer event's record: the position in game units (converted to the
// canvas by the menu), the movement since the last frame, and the edges of
// the "Click" control.
struct ZMenuPointerData
{
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 dx = 0.0f;
    f32 dy = 0.0f;
    f32 dz = 0.0f;
    bool pressed = false;   // went down this frame
    bool held = false;      // down and already down before
    bool released = false;  // went up this frame
};

// The root of menus and elements.
class ZMenuEventHandler
{
public:
    virtual ~ZMenuEventHandler() = default;
    virtual void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) = 0;

    // The menu that receives what an element passes on; set when an element
    // is added to a menu, null for menus themselves. Not owned.
    ZMenu* owner = nullptr;
};
