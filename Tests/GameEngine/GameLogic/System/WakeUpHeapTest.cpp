// The wake-up heap's layout, and so the order of equal keys, against a heap that sifts by swapping
// entries one step at a time (the simulation's order), over a long random schedule.
#include "GameEngine/GameLogic/System/GameLogicWakeUpHeap.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

// Sifts by swaps: an entry passes its parent only when strictly lower; of two children the right one
// is taken only when strictly lower than the left.
class SwapHeap {
public:
    std::vector<std::pair<uint32_t, int>> entries; // (key, item)

    void push(uint32_t key, int item)
    {
        entries.emplace_back(key, item);
        siftUp(entries.size() - 1);
    }
    void rekey(std::size_t place, uint32_t key)
    {
        entries[place].first = key;
        siftDown(siftUp(place));
    }
    void removeAt(std::size_t place)
    {
        const std::size_t last = entries.size() - 1;
        std::swap(entries[place], entries[last]);
        entries.pop_back();
        if (place != last)
            siftDown(siftUp(place));
    }
    void build()
    {
        for (std::size_t place = entries.size() / 2; place-- > 0;)
            siftDown(place);
    }

private:
    std::size_t siftUp(std::size_t place)
    {
        while (place > 0 && entries[(place - 1) / 2].first > entries[place].first) {
            std::swap(entries[(place - 1) / 2], entries[place]);
            place = (place - 1) / 2;
        }
        return place;
    }
    std::size_t siftDown(std::size_t place)
    {
        for (;;) {
            std::size_t child = 2 * place + 1;
            if (child >= entries.size())
                return place;
            if (child + 1 < entries.size() && entries[child + 1].first < entries[child].first)
                ++child;
            if (entries[place].first <= entries[child].first)
                return place;
            std::swap(entries[place], entries[child]);
            place = child;
        }
    }
};

// A test item: its number, and where the heap last said it stands.
struct Item {
    int number = 0;
    int32_t place = -1;
    void friend_setIndexInLogic(int32_t newPlace) { place = newPlace; }
};
using Heap = WakeUpHeap<Item>;

// The heap's (key, number) entries in heap order; every item knows its place.
std::vector<std::pair<uint32_t, int>> layoutOf(const Heap& heap)
{
    std::vector<std::pair<uint32_t, int>> layout;
    for (std::size_t place = 0; place < heap.size(); ++place) {
        EXPECT_EQ(heap.itemAt(place)->place, static_cast<int32_t>(place));
        layout.emplace_back(heap.keyAt(place), heap.itemAt(place)->number);
    }
    return layout;
}

TEST(WakeUpHeapTest, EqualKeysComeOutInTheOrderOfTheSwappingHeap)
{
    // Five items due at frame 1, each run moved to frame 2, as the logic frame does.
    std::vector<Item> items(5);
    Heap heap;
    for (int number = 0; number < 5; ++number) {
        items[static_cast<std::size_t>(number)].number = number;
        heap.push(&items[static_cast<std::size_t>(number)], 4);
    }
    std::vector<int> order;
    while ((heap.keyAt(0) >> 2) == 1) {
        order.push_back(heap.itemAt(0)->number);
        heap.rekey(0, 8);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 2}));
    heap.clear();
    EXPECT_EQ(items[2].place, Heap::NO_PLACE);
}

TEST(WakeUpHeapTest, ARandomScheduleKeepsTheSwappingHeapsLayout)
{
    std::mt19937 random(141);
    std::vector<Item> items(8000);
    for (std::size_t number = 0; number < items.size(); ++number)
        items[number].number = static_cast<int>(number);
    std::size_t made = 0;
    Heap heap;
    SwapHeap reference;
    uint32_t now = 1;
    const auto key = [&] { return ((now + random() % 6) << 2) | (random() % 4); };
    for (int step = 0; step < 40000; ++step) {
        const uint32_t choice = random() % 100;
        if (heap.size() < 20 || (choice < 25 && heap.size() < 400 && made < items.size())) {
            Item* item = &items[made++];
            const uint32_t k = key();
            heap.push(item, k);
            reference.push(k, item->number);
        } else if (choice < 75) {
            // The logic frame: the top runs and sleeps 0 to 3 frames (now advances when none is due).
            if ((heap.keyAt(0) >> 2) > now)
                ++now;
            const uint32_t k = ((now + random() % 4) << 2) | (heap.keyAt(0) & 3);
            heap.rekey(0, k);
            reference.rekey(0, k);
        } else if (choice < 88) {
            const std::size_t place = random() % heap.size();
            const uint32_t k = key();
            heap.rekey(static_cast<int32_t>(place), k);
            reference.rekey(place, k);
        } else if (choice < 99) {
            const std::size_t place = random() % heap.size();
            Item* item = heap.itemAt(place);
            heap.removeAt(static_cast<int32_t>(place));
            reference.removeAt(place);
            ASSERT_EQ(item->place, Heap::NO_PLACE);
        } else {
            // A load: everything again, appended in a shuffled order and built.
            std::vector<std::pair<uint32_t, Item*>> entries;
            for (std::size_t place = 0; place < heap.size(); ++place)
                entries.emplace_back(heap.keyAt(place), heap.itemAt(place));
            std::shuffle(entries.begin(), entries.end(), random);
            heap.clear();
            reference.entries.clear();
            for (const auto& [k, item] : entries) {
                heap.append(item, k);
                reference.entries.emplace_back(k, item->number);
            }
            heap.build();
            reference.build();
        }
        ASSERT_EQ(layoutOf(heap), reference.entries) << "step " << step;
    }
}

} // namespace
