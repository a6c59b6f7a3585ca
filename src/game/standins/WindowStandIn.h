// Stand-in for the game window object (the window and its procedure come
// later): no window is created yet, so its handle is null and every window
// query gives the no-window answer.
#pragma once

class ZWindow
{
public:
    virtual ~ZWindow() = default;
    // The SDL window behind the object; null while there is none.
    void* GetHandle() const { return handle; }
    bool HasFocus() const { return false; }

    void* handle = nullptr;
};
