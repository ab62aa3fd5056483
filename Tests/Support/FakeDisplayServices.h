/*
 * Answers display queries from public fields that a test fills in, and keeps a small cursor
 * registry beside them. A created cursor enters a private list that owns it until destroyCursor or
 * the destructor deletes it; shown and lastCreated only borrow.
 */
#pragma once
// Display services for tests: scripted display modes, monitor and client sizes; cursors are kept as
// the pixels they were made from, and the shown cursor is remembered.
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Os/Display.h"

// The fake's cursor: the pixels it was made from.
struct FakeCursor final : Os::CursorImage {
    std::vector<uint8_t> bgra; // width × height × 4, rows packed
    uint32_t width = 0;
    uint32_t height = 0;
    int hotX = 0;
    int hotY = 0;
};

class FakeDisplayServices final : public Os::DisplayServices {
public:
    std::vector<Os::DisplayMode> modes;
    int monitorWidth = 1920;
    int monitorHeight = 1080;
    bool monitorReadable = true;
    int clientWidth = 0; // 0: no client size (as without a window)
    int clientHeight = 0;
    bool cursorsFail = false;

    int createdCursors = 0;
    int destroyedCursors = 0;
    Os::CursorImage* shown = nullptr;
    FakeCursor* lastCreated = nullptr;

    // Frees the cursors still in the list without raising destroyedCursors, so that counter
    // reflects destroyCursor calls alone.
    ~FakeDisplayServices() override
    {
        for (FakeCursor* cursor : live)
            delete cursor;
    }

    bool displayMode(uint32_t index, Os::DisplayMode* mode) override
    {
        // With two modes, indices 0 and 1 succeed; index 2 returns false and leaves *mode
        // untouched.
        if (index >= modes.size())
            return false;
        *mode = modes[index];
        return true;
    }
    bool primaryMonitorSize(int* width, int* height) override
    {
        if (!monitorReadable)
            return false;
        *width = monitorWidth;
        *height = monitorHeight;
        return true;
    }
    // Both outputs are written even when the answer is false: 800 by 0 stores both numbers and
    // returns false.
    bool clientSize(Os::Window*, int* width, int* height) override
    {
        *width = clientWidth;
        *height = clientHeight;
        return clientWidth > 0 && clientHeight > 0;
    }
    Os::CursorImage* createColourCursor(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height, int hotX,
                                        int hotY) override
    {
        // A scripted failure leaves the counter, the list and lastCreated unchanged.
        if (cursorsFail)
            return nullptr;
        auto* cursor = new FakeCursor();
        cursor->width = width;
        cursor->height = height;
        cursor->hotX = hotX;
        cursor->hotY = hotY;
        // Source rows lie pitch bytes apart and the copy drops the padding: with width 2 and pitch
        // 12, row 1 is read from byte 12 and stored at byte 8.
        for (uint32_t row = 0; row < height; ++row) {
            cursor->bgra.insert(cursor->bgra.end(), bgra + static_cast<size_t>(row) * pitch,
                                bgra + static_cast<size_t>(row) * pitch + static_cast<size_t>(width) * 4);
        }
        ++createdCursors;
        live.push_back(cursor);
        lastCreated = cursor;
        return cursor;
    }
    void destroyCursor(Os::CursorImage* cursor) override
    {
        // Null or a pointer not in the list matches nothing, so nothing is deleted or counted.
        for (size_t i = 0; i < live.size(); ++i) {
            if (live[i] == cursor) {
                live.erase(live.begin() + static_cast<long>(i));
                // The borrowed pointers are cleared with the cursor, so a test reads null
                // afterwards, not a dangling pointer.
                if (shown == cursor)
                    shown = nullptr;
                if (lastCreated == cursor)
                    lastCreated = nullptr;
                delete cursor;
                ++destroyedCursors;
                return;
            }
        }
    }
    void showCursor(Os::CursorImage* cursor) override { shown = cursor; }

private:
    std::vector<FakeCursor*> live;
};
