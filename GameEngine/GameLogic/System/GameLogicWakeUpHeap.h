#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The game logic's wake-up heap: a binary min-heap of items by a 32-bit key. Its layout, and so the
// order in which items of equal keys come out, is that of sifting by swaps, where an item passes its
// parent only when strictly lower and the right child is taken only when strictly lower than the
// left. The sifts carry the moving entry in a hole and write each displaced entry once, which gives
// the same layout. The keys are held in their own packed array beside the items, so a comparison
// never reads an item.
//
// The heap holds pointers to `Item`s and tells each where it now stands whenever it moves, through
// `friend_setIndexInLogic(place)`, and NO_PLACE when it leaves the heap.
template <typename Item>
class WakeUpHeap {
public:
    static constexpr int32_t NO_PLACE = -1;

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    uint32_t keyAt(std::size_t place) const { return m_keys[place]; }
    Item* itemAt(std::size_t place) const { return m_items[place]; }
    // The items in heap order.
    const std::vector<Item*>& items() const { return m_items; }

    // Appends without sifting.
    void append(Item* item, uint32_t key)
    {
        item->friend_setIndexInLogic(static_cast<int32_t>(m_items.size()));
        m_items.push_back(item);
        m_keys.push_back(key);
    }

    void push(Item* item, uint32_t key)
    {
        append(item, key);
        siftUp(static_cast<int32_t>(m_items.size()) - 1);
    }

    // Gives the entry at `place` a new key and sifts it to where it belongs.
    void rekey(int32_t place, uint32_t key)
    {
        m_keys[static_cast<std::size_t>(place)] = key;
        siftDown(siftUp(place));
    }

    // Takes the entry at `place` out; the last entry fills the place.
    void removeAt(int32_t place)
    {
        m_items[static_cast<std::size_t>(place)]->friend_setIndexInLogic(NO_PLACE);
        const auto last = static_cast<int32_t>(m_items.size()) - 1;
        if (place != last)
            placeAt(m_items.data(), m_keys.data(), place, m_items.back(), m_keys.back());
        m_items.pop_back();
        m_keys.pop_back();
        if (place != last)
            siftDown(siftUp(place));
    }

    // Orders entries appended in any order (bottom-up, from the last parent to the top).
    void build()
    {
        for (auto place = static_cast<int32_t>(m_items.size() / 2); place-- > 0;)
            siftDown(place);
    }

    void clear()
    {
        for (Item* item : m_items)
            item->friend_setIndexInLogic(NO_PLACE);
        m_items.clear();
        m_keys.clear();
    }

private:
    // The sifts hold the arrays' pointers (a move never resizes them).
    static void placeAt(Item** items, uint32_t* keys, int32_t place, Item* item, uint32_t key)
    {
        items[place] = item;
        keys[place] = key;
        item->friend_setIndexInLogic(place);
    }

    int32_t siftUp(int32_t place)
    {
        const int32_t start = place;
        Item** const items = m_items.data();
        uint32_t* const keys = m_keys.data();
        Item* const moving = items[place];
        const uint32_t key = keys[place];
        while (place > 0) {
            const int32_t parent = (place - 1) / 2;
            const uint32_t aboveKey = keys[parent];
            if (aboveKey <= key)
                break;
            placeAt(items, keys, place, items[parent], aboveKey);
            place = parent;
        }
        if (place != start)
            placeAt(items, keys, place, moving, key);
        return place;
    }

    int32_t siftDown(int32_t place)
    {
        const auto size = static_cast<int32_t>(m_items.size());
        const int32_t start = place;
        Item** const items = m_items.data();
        uint32_t* const keys = m_keys.data();
        Item* const moving = items[place];
        const uint32_t key = keys[place];
        int32_t child = 2 * place + 1;
        while (child < size) {
            // The right child wins only when it exists and is strictly lower (picked without a branch).
            if (child + 1 < size)
                child += keys[child + 1] < keys[child] ? 1 : 0;
            const uint32_t belowKey = keys[child];
            if (key <= belowKey)
                break;
            placeAt(items, keys, place, items[child], belowKey);
            place = child;
            child = 2 * child + 1;
        }
        if (place != start)
            placeAt(items, keys, place, moving, key);
        return place;
    }

    std::vector<Item*> m_items;
    std::vector<uint32_t> m_keys; // m_keys[i] is the key of m_items[i]
};
