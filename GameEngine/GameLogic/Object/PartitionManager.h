#pragma once
// PartitionManager: the cell grid that finds objects by place (ThePartitionManager). The object code
// registers objects with it and marks their placement dirty; a null slot means no partition exists.
//
// Logic thread only.

class Object;

// An object's record in the partition, given by addObject and taken by removeObject.
class PartitionData {
public:
    virtual ~PartitionData() = default;

    // Has the partition re-file the object into its cells at its next update.
    virtual void makeDirty(bool needToUpdateCells) = 0;
};

class PartitionManager {
public:
    virtual ~PartitionManager() = default;

    // Gives the object its PartitionData (Object::friend_setPartitionData) unless it has one and
    // registers it; removeObject takes it away and clears the object's record.
    virtual void addObject(Object& object) = 0;
    virtual void removeObject(Object& object) = 0;
};
