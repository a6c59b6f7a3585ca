// The store of entity state, and the save file.
//
// One data-node tree per entity GUID, holding what the entity's components
// stored when the entity was destroyed or a save was forced. Entity creation
// reads it (whether an entity may exist, and the state laid over its
// definition), the GUID component draws run-time GUIDs from its counter,
// and the game loads, saves and deletes the one save file "autosave.zsd" in
// the user's saves folder (every slot names that file).
//
// Save file (little-endian), written as version 1.3:
//   ".zsd", u16 upper version 1, u16 lower version 3,
//   u32 engine change number, u32 project change number   (from 1.3)
//   u32 next GUID                                          (from 1.2)
//   u32 entry count, then the entries in ascending GUID order:
//     1.1 and later: u32 GUID, the state node's binary record;
//     1.0: u32 GUID, u32 pair count, pairs of (u32 length, bytes) texts.
// Empty state nodes are not written. Versions are unsigned numbers.
// Different change numbers are logged and the file is read all the same,
// and so is a version newer than 1.3 (read as 1.3, with a log line). A
// file that is truncated or damaged (other first bytes than the magic, a
// version before 1.0, a count or length running past the end, a record
// that does not read, bytes after the last entry) is refused with a log
// line and leaves the store empty. What a file gives to the log is logged
// when it is first read: loading the same unchanged file again adds no
// line. Saving writes the whole file to a temporary file and renames it
// over the old one, so an interrupted save keeps the previous file.
//
// A save this program cannot read whole is the player's all the same: one
// it refuses, and one of a newer version (whose progress an older program
// would otherwise lose for good). Saving over such a file, or deleting it,
// first keeps it beside as "<path>.damaged" or "<path>.newer" (the next
// free name when that one is taken). What counts is the file at the path
// at that moment, read again then: a second copy of the game may have put
// another one there since this one loaded.
//
// Main thread only.
#pragma once

#include "core/EZNode.h"
#include "core/ZFileUtil.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZSaveData
{
public:
    typedef ZMap<u32, EZNode> StateMap;

    static constexpr u32 kNoGUID = 0xFFFFFFFFu;
    // Run-time GUIDs lie from here up to kNoGUID - 1.
    static constexpr u32 kFirstAssignedGUID = 0xC0000000u;
    static constexpr u16 kVersionUpper = 1;
    static constexpr u16 kVersionLower = 3;

    // The store, created empty on first use.
    static ZSaveData* GetInstance();
    static ZSaveData* GetExisting() { return instance; }
    // Deletes the store (first among the engine singletons at shut-down).
    static void DestroyInstance();

    virtual ~ZSaveData();

    // Load / Save of GetPath of the slot.
    virtual bool LoadSlot(i32 slot);
    virtual bool SaveSlot(i32 slot);
    // Clears the store and deletes the slot's file when there is one (one
    // this program cannot read whole, or a folder in its place, is kept
    // beside instead, see above).
    virtual void Delete(i32 slot);
    // The save file's path: the saves folder followed by "autosave.zsd";
    // the slot takes no part. False (out empty) when there is no folder.
    virtual bool GetPath(char* out, u32 outSize, i32 slot);
    // Clears the store, removes temporaries an unfinished write left beside
    // the file, then reads the file. A missing file leaves the store empty
    // and answers true; a damaged one, or one that is there but cannot be
    // opened or is a folder, is refused (logged, store empty, counter
    // unchanged) and answers false.
    virtual bool Load(const char* path);
    // Writes every non-empty state. False (logged, the old file kept) when
    // the file cannot be written. A file at the path that this program
    // cannot read whole is first kept beside (false, and nothing written,
    // when it cannot be moved).
    virtual bool Save(const char* path);
    // Empties the store; the GUID counter keeps its value.
    virtual void Clear();

    // The file's bytes for the current store / the same reading as Load on
    // bytes in memory (nameForLog names them in log lines).
    bool WriteToMemory(char** bytes, size_t* size) const;
    bool LoadFromMemory(const void* data, u64 size, const char* nameForLog);

    bool HasEntityState(u32 guid) const { return states.Contains(guid); }
    // The GUID's state, or the shared empty node (found false).
    const EZNode& GetEntityState(u32 guid, bool* found = nullptr) const;
    // The GUID's state, an empty node added when there is none.
    EZNode& FindOrAddEntityState(u32 guid);
    void RemoveEntityState(u32 guid);

    // A GUID from the counter that has no stored state (see the file
    // comment for the range); the counter moves past it.
    u32 AllocateGUID();

    u32 GetNextGUID() const { return nextGUID; }
    void SetNextGUID(u32 guid) { nextGUID = guid; }

    // Every stored state by GUID (the game's record store reads it).
    const StateMap& GetEntityStates() const { return states; }
    u32 GetStateCount() const { return states.Count(); }

    // The shared empty node answered for GUIDs without state.
    static const EZNode& GetNullValue();

private:
    ZSaveData() = default;
    ZSaveData(const ZSaveData&) = delete;
    ZSaveData& operator=(const ZSaveData&) = delete;

    // What a file holds for this program.
    enum class FileState
    {
        Missing,
        Read,      // read whole
        ReadNewer, // read, but of a newer version
        Refused,   // damaged, unreadable, a folder ...
    };
    // Reads the file at path into the given store and counter (the counter
    // is left alone when the file holds none); on refusal the store is
    // left empty and the counter as it was.
    FileState ReadFile(const char* path, StateMap& into, u32& counter);
    FileState ReadBytes(const void* data, u64 size, const char* name, StateMap& into, u32& counter);
    // Keeps the file at path beside when this program cannot read it whole,
    // as it is now, before it is <action> ("written over", "removed").
    // False when it is there and could not be moved.
    // Answers in state (when given) what the file was.
    bool KeepUnreadFileBeside(const char* path, const char* action, FileState* state = nullptr);
    // A line about the file being read: logged unless an earlier load of
    // the same unchanged file logged it.
    void Report(const char* line);
    void Refuse(const char* name, const char* reason);

    static ZSaveData* instance;

    StateMap states;
    u32 nextGUID = kFirstAssignedGUID;
    // The file whose lines were last logged, and its stamp then.
    ZString reportedFile;
    ZFileStamp reportedStamp;
    bool quiet = false;
    bool reported = false;
};
