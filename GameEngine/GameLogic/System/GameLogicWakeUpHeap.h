#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The game logic's wake-up heap: a binary min-heap of items by a 32-bit key. Its layout, and so the
// order in which items of equal keys come out, is that of sifting by swaps, where an item passes its
// parent only when strictly lower and the right child is taken only when strictly lower than the
// left. The sifts carry the moving entry in a hole and write each displaced entry once, which gives
// the same layout.
//
// Each item holds a slot for as long as it is in the heap. The heap keeps each slot's item and place
// in two dense tables, and its own entries are (key, slot) pairs: a sift moves packed entries and
// updates the table of places. It never reads or writes the items themselves.
template <typename Item>
class WakeUpHeap {
public:
    static constexpr int32_t NO_PLACE = -1;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    uint32_t keyAt(std::size_t place) const { return m_entries[place].key; }
    Item itemAt(std::size_t place) const { return m_items[m_entries[place].slot]; }

    // Whether `slot` lies inside the slot table (it may be free, when its item is Item{}).
    bool hasSlot(int32_t slot) const { return slot >= 0 && static_cast<std::size_t>(slot) < m_items.size(); }
    Item itemOfSlot(int32_t slot) const { return m_items[static_cast<std::size_t>(slot)]; }
    int32_t placeOfSlot(int32_t slot) const { return m_places[static_cast<std::size_t>(slot)]; }
    // The place of `item`, found by a scan; NO_PLACE when it is not in the heap.
    int32_t findPlace(Item item) const
    {
        for (std::size_t place = 0; place < m_entries.size(); ++place)
            if (itemAt(place) == item)
                return static_cast<int32_t>(place);
        return NO_PLACE;
    }

    // Appends `item` without sifting and returns its slot.
    int32_t append(Item item, uint32_t key)
    {
        uint32_t slot = 0;
        if (m_freeSlots.empty()) {
            slot = static_cast<uint32_t>(m_items.size());
            m_items.push_back(item);
            m_places.push_back(NO_PLACE);
        } else {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
            m_items[slot] = item;
        }
        m_places[slot] = static_cast<int32_t>(m_entries.size());
        m_entries.push_back({key, slot});
        return static_cast<int32_t>(slot);
    }

    int32_t push(Item item, uint32_t key)
    {
        const int32_t slot = append(item, key);
        siftUp(static_cast<int32_t>(m_entries.size()) - 1);
        return slot;
    }

    // Gives the entry at `place` a new key and sifts it to where it belongs.
    void rekey(int32_t place, uint32_t key)
    {
        m_entries[static_cast<std::size_t>(place)].key = key;
        siftDown(siftUp(place));
    }

    // Takes the entry at `place` out and frees its slot; the last entry fills the place.
    void removeAt(int32_t place)
    {
        const uint32_t slot = m_entries[static_cast<std::size_t>(place)].slot;
        m_items[slot] = Item{};
        m_places[slot] = NO_PLACE;
        m_freeSlots.push_back(slot);
        const auto last = static_cast<int32_t>(m_entries.size()) - 1;
        if (place != last)
            placeAt(place, m_entries.back());
        m_entries.pop_back();
        if (place != last)
            siftDown(siftUp(place));
    }

    // Orders entries appended in any order (bottom-up, from the last parent to the top).
    void build()
    {
        for (auto place = static_cast<int32_t>(m_entries.size() / 2); place-- > 0;)
            siftDown(place);
    }

    void clear()
    {
        m_entries.clear();
        m_items.clear();
        m_places.clear();
        m_freeSlots.clear();
    }

private:
    struct Entry {
        uint32_t key;
        uint32_t slot;
    };

    void placeAt(int32_t place, Entry entry)
    {
        m_entries[static_cast<std::size_t>(place)] = entry;
        m_places[entry.slot] = place;
    }

    int32_t siftUp(int32_t place)
    {
        const int32_t start = place;
        const Entry moving = m_entries[static_cast<std::size_t>(place)];
        while (place > 0) {
            const int32_t parent = (place - 1) / 2;
            const Entry above = m_entries[static_cast<std::size_t>(parent)];
            if (above.key <= moving.key)
                break;
            placeAt(place, above);
            place = parent;
        }
        if (place != start)
            placeAt(place, moving);
        return place;
    }

    int32_t siftDown(int32_t place)
    {
        const auto size = static_cast<int32_t>(m_entries.size());
        const int32_t start = place;
        const Entry* const entries = m_entries.data();
        const Entry moving = entries[place];
        int32_t child = 2 * place + 1;
        while (child < size) {
            // The right child wins only when it exists and is strictly lower (picked without a branch).
            if (child + 1 < size)
                child += entries[child + 1].key < entries[child].key ? 1 : 0;
            const Entry below = entries[child];
            if (moving.key <= below.key)
                break;
            placeAt(place, below);
            place = child;
            child = 2 * child + 1;
        }
        if (place != start)
            placeAt(place, moving);
        return place;
    }

    std::vector<Entry> m_entries;    // in heap order
    std::vector<Item> m_items;       // by slot; Item{} for a free slot
    std::vector<int32_t> m_places;   // by slot; NO_PLACE for a free slot
    std::vector<uint32_t> m_freeSlots;
};
