#pragma once
// Plain value arrays of the base library, used on one thread at a time.
//
// SimpleVecClass<T>: owned storage of a fixed capacity. SimpleDynVecClass<T>: the same with an
// active count that grows on demand: when the count reaches the capacity n, the new capacity is
// n + n/4 when n/4 is greater than 4, else n + 4 (0 → 4, 8, 12, 16, 20, 25, 31, 38, ...).
// A failed allocation leaves the vector unchanged and is reported by the return value.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

class PlaneClass;

template <typename T>
class SimpleVecClass {
public:
    explicit SimpleVecClass(int capacity = 0) { Set_Capacity(capacity); }
    SimpleVecClass(const SimpleVecClass&) = delete;
    SimpleVecClass& operator=(const SimpleVecClass&) = delete;
    virtual ~SimpleVecClass() = default;

    // n equal to the capacity: nothing. n below 1: storage freed, capacity 0. Otherwise n elements
    // with the first min(n, capacity) copied over. False when the allocation failed.
    virtual bool Set_Capacity(int n)
    {
        if (n == VectorMax)
            return true;
        if (n < 1) {
            Vector.reset();
            VectorMax = 0;
            return true;
        }
        std::unique_ptr<T[]> storage = Allocate(n);
        if (!storage)
            return false;
        std::move(Vector.get(), Vector.get() + std::min(n, VectorMax), storage.get());
        Vector = std::move(storage);
        VectorMax = n;
        return true;
    }

    // When n is above the capacity: new storage of n elements, the old content dropped.
    bool Grow_Discarding(int n)
    {
        if (n <= VectorMax || n <= 0)
            return true;
        std::unique_ptr<T[]> storage = Allocate(n);
        if (!storage)
            return false;
        Vector = std::move(storage);
        VectorMax = n;
        return true;
    }

    int Length() const { return VectorMax; }
    T& operator[](int index) { return Vector[index]; }
    const T& operator[](int index) const { return Vector[index]; }

protected:
    static std::unique_ptr<T[]> Allocate(int n)
    {
        if (static_cast<uint64_t>(n) > PTRDIFF_MAX / sizeof(T))
            return nullptr;
        return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(n)]);
    }

    std::unique_ptr<T[]> Vector;
    int VectorMax = 0;
};

template <typename T>
class SimpleDynVecClass : public SimpleVecClass<T> {
    using BaseClass = SimpleVecClass<T>;

public:
    explicit SimpleDynVecClass(int capacity = 0) : BaseClass(capacity) {}

    // As SimpleVecClass; the active count is then cut to the new capacity.
    bool Set_Capacity(int n) override
    {
        if (!BaseClass::Set_Capacity(n))
            return false;
        ActiveCount = std::min(ActiveCount, this->VectorMax);
        return true;
    }

    // Appends, growing first when full; false (nothing appended) when growing fails.
    bool Append(const T& value) { return Append_With_Hint(value, 0); }
    bool Add(const T& value) { return Append(value); }

    // As Append, but a growth takes at least `capacityHint` elements.
    bool Append_With_Hint(const T& value, int capacityHint)
    {
        if (ActiveCount >= this->VectorMax) {
            const int n = this->VectorMax;
            if (n > INT32_MAX - std::max(n / 4, 4))
                return false;
            const int grown = n / 4 > 4 ? n + n / 4 : n + 4;
            if (!Set_Capacity(std::max(grown, capacityHint)))
                return false;
        }
        this->Vector[ActiveCount++] = value;
        return true;
    }

    // Active count 0; the storage stays.
    void Reset_Count() { ActiveCount = 0; }

    // The closed polygon held here clipped against `plane` into `out` (points only; see
    // Clip_Polygon_To_Plane in PolygonClip.h, which defines it).
    void Clip_To_Plane(const PlaneClass& plane, SimpleDynVecClass& out) const;
    int Count() const { return ActiveCount; }

private:
    int ActiveCount = 0;
};
