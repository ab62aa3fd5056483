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
// `friend_setIndexInLogic(place)`, and NO_PLACE when it leaves the heap. While its places are
// deferred, a move only marks its place in a bit set (a sift moves a dozen items, most of them again
// and again within a logic frame), and tellPlaces tells the item of each marked place once.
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

    // Counts the calls that may move items; an unchanged count means no item has moved.
    uint64_t changes() const { return m_changes; }

    // From now on a move marks its place; the items' own places may be out of date until tellPlaces.
    void deferPlaces() { m_deferring = true; }
    // Tells the item of every marked place where it stands. Needed before an item's place is read
    // while places are deferred; does nothing when none is marked.
    void tellPlaces()
    {
        for (const uint32_t word : m_markedWords) {
            for (uint64_t bits = m_marked[word]; bits != 0; bits &= bits - 1) {
                const std::size_t place = std::size_t{word} * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                if (place < m_items.size())
                    m_items[place]->friend_setIndexInLogic(static_cast<int32_t>(place));
            }
            m_marked[word] = 0;
        }
        m_markedWords.clear();
    }
    void stopDeferring()
    {
        tellPlaces();
        m_deferring = false;
    }

    // Appends without sifting.
    void append(Item* item, uint32_t key)
    {
        ++m_changes;
        const auto place = static_cast<int32_t>(m_items.size());
        if (m_marked.size() <= m_items.size() / 64)
            m_marked.push_back(0);
        m_items.push_back(item);
        m_keys.push_back(key);
        notePlace(place, item);
    }

    void push(Item* item, uint32_t key)
    {
        append(item, key);
        siftUp(static_cast<int32_t>(m_items.size()) - 1);
    }

    // Gives the entry at `place` a new key and sifts it to where it belongs.
    void rekey(int32_t place, uint32_t key)
    {
        ++m_changes;
        m_keys[static_cast<std::size_t>(place)] = key;
        siftDown(siftUp(place));
    }

    // Takes the entry at `place` out; the last entry fills the place.
    void removeAt(int32_t place)
    {
        ++m_changes;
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
        ++m_changes;
        for (auto place = static_cast<int32_t>(m_items.size() / 2); place-- > 0;)
            siftDown(place);
    }

    void clear()
    {
        ++m_changes;
        for (Item* item : m_items)
            item->friend_setIndexInLogic(NO_PLACE);
        m_items.clear();
        m_keys.clear();
        m_marked.clear();
        m_markedWords.clear();
    }

private:
    void notePlace(int32_t place, Item* item)
    {
        if (!m_deferring) {
            item->friend_setIndexInLogic(place);
            return;
        }
        uint64_t& word = m_marked[static_cast<std::size_t>(place) / 64];
        if (word == 0)
            rememberWord(static_cast<uint32_t>(place / 64));
        word |= uint64_t{1} << (place % 64);
    }
    [[gnu::noinline]] void rememberWord(uint32_t word) { m_markedWords.push_back(word); }

    // The sifts hold the arrays' pointers (a move never resizes them).
    void placeAt(Item** items, uint32_t* keys, int32_t place, Item* item, uint32_t key)
    {
        items[place] = item;
        keys[place] = key;
        notePlace(place, item);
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
    std::vector<uint32_t> m_keys;          // m_keys[i] is the key of m_items[i]
    std::vector<uint64_t> m_marked;        // a bit per place: moved while deferred, not yet told
    std::vector<uint32_t> m_markedWords;   // the words of m_marked that have a bit set
    uint64_t m_changes = 0;
    bool m_deferring = false;
};
