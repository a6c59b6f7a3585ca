// Stand-ins for services of subsystems that are not built yet.
//
// Each stand-in class carries the name of the real service and offers only
// the operations that the application framework calls today, with the
// least behaviour those calls rely on. The real subsystem replaces the
// class (and the include) when it lands.
//
// ZStandInSingleton gives a stand-in the singleton shape the engine uses:
// GetInstance creates on first use, GetExisting only reads, DestroyInstance
// deletes and clears the pointer (a later GetInstance makes a fresh one).
#pragma once

template <class T>
class ZStandInSingleton
{
public:
    static T* GetInstance()
    {
        if (!instance)
            instance = new T();
        return instance;
    }
    static T* GetExisting() { return instance; }
    static void DestroyInstance()
    {
        T* doomed = instance;
        instance = nullptr;
        delete doomed;
    }

protected:
    ZStandInSingleton() = default;
    ~ZStandInSingleton() = default;

private:
    static inline T* instance = nullptr;
};
