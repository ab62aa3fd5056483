#pragma once
// The texture loader: file textures get their pixels through load tasks. The render thread (the one
// that made the device) creates a device texture of the fitted size and format and locks its levels;
// the pixels of the DDS file (or, failing that, the TGA image) are read into the locked levels either
// at once (foreground) or by the "Texture loader thread" (background); the render thread unlocks the
// levels and hands the device texture to its TextureClass. A file neither reader accepts gives the
// missing texture.
//
// Requests may come from any thread; only the render thread touches the device and the textures.
// Tasks wait in a foreground list (first in, first out: new requests from other threads and tasks
// whose pixels were read) and a background list (last in, first out: started tasks for the thread).
// Lock order: request lock, then work lock, then a list lock.

#include <atomic>
#include <cstdint>

class TextureClass;
class TextureBaseClass;
struct DeviceLayerHooks;

namespace TextureLoader {

// Starts the loader thread (installed as the device layer's start hook).
void Start();
// Stops the thread (3,000 ms at most) and abandons every queued task: its device texture is released
// unused and its texture stays not ready. A thread that does not stop in time is left running and
// its tasks and their textures are leaked rather than freed under it; answers whether it stopped.
bool Stop();
// Deletes the released tasks kept for reuse.
void Free_Queues();
// The render thread's share, once a frame: every task in the foreground list is started, finished
// or handed over; the callback (may be null) is called at most every 20 ms while that goes on.
void Update(void (*callback)());
// Works until both lists are empty.
void Flush();

// The texture's pixels now (on the render thread) or by the next Update (other threads).
void Request_Foreground_Load(TextureClass* texture);
// The texture's pixels by the loader thread (started on the render thread; from other threads
// started by the next Update).
void Request_Background_Load(TextureClass* texture);
// A texture with a pending task is being destroyed: its task is dropped.
void Forget_Task(TextureBaseClass* texture);

// The shared size rule: each side up to a power of two, clamped to the device's maximum texture
// size, then the smaller side doubled while the larger is more than 8 times it. depth becomes 0.
void Fit_Texture_Size(uint32_t& width, uint32_t& height, uint32_t& depth);

// Extra top levels to skip for a file (width, height and levels of the file); null: none.
using LevelSkipHook = uint32_t (*)(const char* file, uint32_t width, uint32_t height, uint32_t levels);
void Set_Level_Skip_Hook(LevelSkipHook hook);

// The full size of a texture file as its header gave it when the loader last opened it.
bool Get_Texture_File_Size(const char* name, uint32_t& width, uint32_t& height);

// What a load will make of a file: the full (fitted) size, the levels skipped and the level count.
struct LoadPlan {
    uint32_t fullWidth = 0;
    uint32_t fullHeight = 0;
    uint32_t skip = 0;
    uint32_t levelCount = 0;
};
// A DDS file whose first level is width × height with `levels` loadable levels.
LoadPlan Plan_Dds_Load(uint32_t width, uint32_t height, uint32_t levels, int32_t levelsWanted, bool reducible,
                       uint32_t extraSkip);
// A TGA image of width × height (levelCount 0: the whole chain).
LoadPlan Plan_Image_Load(uint32_t width, uint32_t height, int32_t levelsWanted, bool reducible, uint32_t extraSkip);

// The device layer's loader hooks; at device start the texture hooks and the surface-file loader
// are installed where the program has not installed its own.
void Install(DeviceLayerHooks& hooks);

// Tests: the number of tasks in the foreground and background lists; whether the texture's pending
// task is marked immediate; a flag the loader thread waits on (while true) inside a read.
uint32_t Foreground_Count();
uint32_t Background_Count();
bool Is_Pending_Immediate(TextureBaseClass* texture);
void Set_Read_Hold_For_Test(const std::atomic<bool>* hold);

} // namespace TextureLoader
