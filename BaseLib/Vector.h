#pragma once
// Growable arrays of the base library.
//
// VectorClass<T>: an array of fixed capacity that can be resized (keeping its content). Its
// storage is either owned (allocated here) or a block the owner supplies, for example an array
// member of the owning object; a supplied block is never freed here.
//
// DynamicVectorClass<T>: a VectorClass with an active count. Adding to a full array grows it by the
// growth step (allocate, copy, free); with a step of 0 or when the allocation fails the add fails.
// When removals leave fewer than a quarter of the capacity in use, owned storage shrinks to half.
//
// Elements are default-constructed when storage is allocated and copied or moved by assignment.

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

template <typename T>
class VectorClass {
public:
    // Capacity `capacity`; with `preallocated` the vector uses that block (at least `capacity`
    // elements) without owning it.
    explicit VectorClass(int capacity = 0, T* preallocated = nullptr) { Resize(capacity, preallocated); }
    VectorClass(const VectorClass& other) { *this = other; }
    VectorClass& operator=(const VectorClass& other)
    {
        if (this != &other && Resize(other.VectorMax))
            std::copy(other.Vector, other.Vector + other.VectorMax, Vector);
        return *this;
    }
    virtual ~VectorClass() = default;

    T& operator[](int index) { return Vector[index]; }
    const T& operator[](int index) const { return Vector[index]; }

    // The capacity.
    int Length() const { return VectorMax; }
    bool Is_Owned() const { return static_cast<bool>(Owned); }

    // Index of the first element equal to `object`, or -1.
    int ID(const T& object) const
    {
        for (int i = 0; i < VectorMax; ++i)
            if (Vector[i] == object)
                return i;
        return -1;
    }

    // New capacity keeping the first min(old, new) elements; capacity 0 or less releases the
    // storage. With `preallocated` that block becomes the (not owned) storage. False when the
    // allocation failed; the vector is then unchanged.
    virtual bool Resize(int capacity, T* preallocated = nullptr)
    {
        if (capacity <= 0) {
            Clear();
            return true;
        }
        std::unique_ptr<T[]> owned;
        T* storage = preallocated;
        if (!storage) {
            owned.reset(new (std::nothrow) T[static_cast<size_t>(capacity)]);
            if (!owned)
                return false;
            storage = owned.get();
        }
        if (storage != Vector) {
            const int keep = std::min(capacity, VectorMax);
            for (int i = 0; i < keep; ++i)
                storage[i] = std::move(Vector[i]);
        }
        Vector = storage;
        VectorMax = capacity;
        Owned = std::move(owned);
        return true;
    }

    // Releases the storage (an owned block is freed); capacity 0.
    virtual void Clear()
    {
        Owned.reset();
        Vector = nullptr;
        VectorMax = 0;
    }

protected:
    T* Vector = nullptr;
    int VectorMax = 0;
    std::unique_ptr<T[]> Owned; // set when Vector is owned
};

template <typename T>
class DynamicVectorClass : public VectorClass<T> {
    using BaseClass = VectorClass<T>;

public:
    explicit DynamicVectorClass(int capacity = 0, T* preallocated = nullptr, int growthStep = 10)
        : BaseClass(capacity, preallocated), GrowthStep(growthStep)
    {}

    int Count() const { return ActiveCount; }
    int Growth_Step() const { return GrowthStep; }
    void Set_Growth_Step(int step) { GrowthStep = step; }

    // Index of the first active element equal to `object`, or -1.
    int ID(const T& object) const
    {
        for (int i = 0; i < ActiveCount; ++i)
            if (this->Vector[i] == object)
                return i;
        return -1;
    }

    // Appends; false when the array is full and cannot grow.
    bool Add(const T& object)
    {
        if (!Make_Room())
            return false;
        this->Vector[ActiveCount++] = object;
        return true;
    }

    // Inserts before element `index` (0..Count()); false when out of range or full.
    bool Insert(int index, const T& object)
    {
        if (index < 0 || index > ActiveCount || !Make_Room())
            return false;
        for (int i = ActiveCount; i > index; --i)
            this->Vector[i] = std::move(this->Vector[i - 1]);
        this->Vector[index] = object;
        ++ActiveCount;
        return true;
    }

    bool Add_Head(const T& object) { return Insert(0, object); }

    // Removes element `index`, moving the later ones down; false when out of range.
    bool Delete(int index)
    {
        if (index < 0 || index >= ActiveCount)
            return false;
        for (int i = index; i + 1 < ActiveCount; ++i)
            this->Vector[i] = std::move(this->Vector[i + 1]);
        --ActiveCount;
        this->Vector[ActiveCount] = T();
        Shrink_If_Sparse();
        return true;
    }

    // Active count 0; the storage stays.
    void Reset_Active() { ActiveCount = 0; }

    // Active count 0 and the storage released.
    void Delete_All() { Clear(); }

    bool Resize(int capacity, T* preallocated = nullptr) override
    {
        if (!BaseClass::Resize(capacity, preallocated))
            return false;
        ActiveCount = std::min(ActiveCount, std::max(capacity, 0));
        return true;
    }

    void Clear() override
    {
        BaseClass::Clear();
        ActiveCount = 0;
    }

private:
    bool Make_Room()
    {
        if (ActiveCount < this->VectorMax)
            return true;
        return GrowthStep > 0 && Resize(this->VectorMax + GrowthStep);
    }

    // Owned storage with fewer than a quarter in use shrinks to half its capacity.
    void Shrink_If_Sparse()
    {
        if (this->Is_Owned() && ActiveCount < this->VectorMax / 4)
            Resize(this->VectorMax / 2);
    }

    int ActiveCount = 0;
    int GrowthStep;
};
