/*
 * Loads texture files by passing tasks between the render thread and one loader thread. A request
 * ties a task to its texture. The render thread then reads the file header, plans size and levels,
 * creates the device texture and locks its levels, and the loader thread fills the locked memory.
 * Update, on the render thread, unlocks the levels and gives the device texture to its owner.
 * Immediate requests run all these steps on the render thread instead. Locks are taken in one
 * order, the request lock, then the work lock, then a list's own lock, and the loader thread does
 * not take the request lock, so Stop can wait for it while holding that one.
 */
#include "Renderer/YY3D2/Common/renderdevice/TextureLoader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "BaseLib/TargaImage.h"
#include "BaseLib/Thread.h"
#include "GameEngine/Common/System/LogLine.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/DdsFile.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/PixelConvert.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

struct TaskListClass;

// One load: what the texture asked for (copied on the render thread when the task starts, so the
// loader thread never reads the texture), the device texture and its locked levels.
class TextureLoadTaskClass {
public:
    // Size of the per-level arrays below; Lock_Levels cuts the level count to it before it indexes
    // them.
    static constexpr uint32_t MAX_LEVELS = 16;
    // NEW has no device texture yet, STARTED has one with locked levels, and READ has had its
    // pixels read. Finish_Task uses the state to resume a task at the right step.
    enum State : uint32_t { NEW = 0, STARTED = 1, READ = 2, HANDED_OVER = 3 };

    TextureLoadTaskClass* next = nullptr;
    TextureLoadTaskClass* prev = nullptr;
    // The list the task is linked in, or null while a thread is working on it. Remove relies on
    // this to tell whether the task is still where the caller expects it.
    TaskListClass* list = nullptr;

    TextureClass* texture = nullptr;
    bool referenced = false; // the texture's reference is held (taken on the render thread)
    // The task's own reference, held from creation until the hand-over or until the load is
    // dropped.
    CoreTexture* device = nullptr;
    std::string path;
    bool compressible = false;
    bool reducible = false;
    int32_t levelsWanted = 0;
    uint32_t textureFormat = 0;
    uint32_t targetFormat = 0;
    // Size of the fitted image before any reduction. The device texture's top level is this size
    // shifted right by `skip`: 1024 with a skip of 2 gives 256.
    uint32_t fullWidth = 0;
    uint32_t fullHeight = 0;
    uint32_t levelCount = 0;
    uint32_t skip = 0;
    float shift[3] = {};
    // Locked memory of each level. Null means the level is not locked, so the readers and
    // Unlock_Levels pass over it.
    uint8_t* levelBits[MAX_LEVELS] = {};
    uint32_t levelPitch[MAX_LEVELS] = {};
    // Update completes such a task in one go on the render thread rather than sending it through
    // the background list.
    bool immediate = false;
    uint32_t state = NEW;
};

// A doubly linked list of tasks under its own spin lock, held for one link operation at a time.
struct TaskListClass {
    SpinLockWord lock{0};
    TextureLoadTaskClass* head = nullptr;
    TextureLoadTaskClass* tail = nullptr;
    uint32_t count = 0;

    // The task must not be in a list already, because its old neighbours would keep pointing at
    // it. Pop takes from the head, so linking at the tail gives first in, first out, and linking
    // at the head gives last in, first out.
    void Link(TextureLoadTaskClass* task, bool atTail)
    {
        SpinLockScopeClass scope(lock);
        task->list = this;
        if (atTail) {
            task->prev = tail;
            task->next = nullptr;
            (tail != nullptr ? tail->next : head) = task;
            tail = task;
        } else {
            task->next = head;
            task->prev = nullptr;
            (head != nullptr ? head->prev : tail) = task;
            head = task;
        }
        ++count;
    }
    TextureLoadTaskClass* Pop()
    {
        SpinLockScopeClass scope(lock);
        TextureLoadTaskClass* task = head;
        if (task != nullptr)
            Unlink_Locked(task);
        return task;
    }
    // False when the task is no longer in this list.
    bool Remove(TextureLoadTaskClass* task)
    {
        // The owner is compared under this list's lock, so a task that another thread has just
        // popped is reported as gone and is not unlinked twice.
        SpinLockScopeClass scope(lock);
        if (task->list != this)
            return false;
        Unlink_Locked(task);
        return true;
    }
    bool Empty()
    {
        SpinLockScopeClass scope(lock);
        return head == nullptr;
    }
    uint32_t Count()
    {
        SpinLockScopeClass scope(lock);
        return count;
    }
    // Forgets every task without touching it (a loader that did not stop may still use them).
    void Abandon_All()
    {
        // The tasks keep their links and their `list` pointer, so they must not be passed to
        // Remove or Link afterwards.
        SpinLockScopeClass scope(lock);
        head = tail = nullptr;
        count = 0;
    }

private:
    // The caller holds the lock and the task is in this list. A missing neighbour means the task
    // was at that end, so the list's head or tail is moved instead.
    void Unlink_Locked(TextureLoadTaskClass* task)
    {
        (task->prev != nullptr ? task->prev->next : head) = task->next;
        (task->next != nullptr ? task->next->prev : tail) = task->prev;
        task->next = task->prev = nullptr;
        task->list = nullptr;
        --count;
    }
};

namespace {

// Work for the render thread: new tasks posted by other threads, tasks whose pixels have been
// read, and started tasks that became immediate.
TaskListClass foregroundList;
// Started tasks with locked levels, waiting for the loader thread to read their pixels.
TaskListClass backgroundList;
// Finished tasks kept for reuse; Free_Queues deletes them.
TaskListClass freeList;
// Guards the tie between a texture and its pending task. The requests, Update, Stop and
// Forget_Task hold it, so a task found through its texture cannot be released meanwhile.
SpinLockWord requestLock{0};
// The loader thread holds this from taking a task until it is in the foreground list. Whoever gets
// the lock therefore knows that no background read is in progress.
SpinLockWord workLock{0};
TextureLoader::LevelSkipHook levelSkipHook = nullptr;
std::atomic<const std::atomic<bool>*> readHold{nullptr};

std::mutex fileSizeMutex;
std::map<std::string, std::pair<uint32_t, uint32_t>> fileSizes;

constexpr uint32_t STOP_WAIT_MS = 3000;
constexpr uint32_t PROGRESS_INTERVAL_MS = 20;

// The device layer keeps the main thread's id as a hash, so the current thread's id is hashed in
// the same way to compare them.
bool Loader_On_Render_Thread()
{
    return RenderDevice::Get_Main_Thread_Id() == std::hash<std::thread::id>{}(std::this_thread::get_id());
}

// Lower case makes the size lookup ignore case, and a null name becomes an empty key. The cast to
// unsigned char is needed because tolower is undefined for negative char values.
std::string File_Size_Key(const char* name)
{
    std::string key = name != nullptr ? name : "";
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Stores the size found in the file, before fitting or reduction; loading the file again replaces
// the entry.
void Record_File_Size(const std::string& name, uint32_t width, uint32_t height)
{
    std::lock_guard<std::mutex> guard(fileSizeMutex);
    fileSizes[File_Size_Key(name.c_str())] = {width, height};
}

// 300 becomes 512, and 0 becomes 1. The second loop condition stops at the top bit, since one more
// shift would give 0 and the loop would not end.
uint32_t Round_Up_Power_Of_Two(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// Makes both sides powers of two within the device's maximums, where a maximum of 0 sets no limit.
// The shorter side is then doubled until the ratio is at most 8: 1024 × 64 becomes 1024 × 128.
// Rounding gives at least 1, so the division is not by zero.
void Fit(uint32_t& width, uint32_t& height)
{
    width = Round_Up_Power_Of_Two(width);
    height = Round_Up_Power_Of_Two(height);
    const uint32_t maxWidth = Device_Caps::Get_Max_Texture_Width();
    const uint32_t maxHeight = Device_Caps::Get_Max_Texture_Height();
    if (maxWidth != 0)
        width = std::min(width, maxWidth);
    if (maxHeight != 0)
        height = std::min(height, maxHeight);
    while (std::max(width, height) / std::min(width, height) > 8) {
        (width < height ? width : height) <<= 1;
    }
}

// The reduction the renderer's settings allow, at most `limit` halvings, while both halves stay
// above the minimum dimension.
uint32_t Reduction(uint32_t width, uint32_t height, int64_t limit)
{
    // The comparison with the minimum is strict. With a minimum of 64 and two halvings allowed,
    // 256 × 256 is halved once to 128 × 128, because the next half would equal 64.
    const int64_t minimum = std::max<int32_t>(YY3D::Get_Texture_Min_Dimension(), 1);
    limit = std::min<int64_t>(YY3D::Get_Texture_Reduction(), limit);
    uint32_t n = 0;
    while (n < limit && (width >> 1) > minimum && (height >> 1) > minimum) {
        width >>= 1;
        height >>= 1;
        ++n;
    }
    return n;
}

// The reduction clamped by what the texture wants; the counted extra goes in `extraCounted`.
uint32_t Clamp_Reduction(uint32_t n, uint32_t levels, int32_t levelsWanted, bool reducible, uint32_t extra,
                         uint32_t& extraCounted)
{
    // One wanted level is never reduced, neither by the settings nor by the skip hook.
    const bool fixed = !reducible || levelsWanted == 1;
    extraCounted = fixed ? 0 : extra;
    if (fixed)
        return 0;
    // A reduction equal to the number of wanted levels would leave none of them, so it gives one
    // back: 3 wanted and 3 reduced becomes 2. A reduction that reaches past the file's levels is
    // dropped altogether.
    if (levelsWanted != 0 && n == uint32_t(levelsWanted))
        n = uint32_t(levelsWanted) - 1;
    if (n >= levels)
        n = 0;
    return n;
}

// Counts levels down to 1 × 1, with the shorter side staying at 1 on the way: 256 × 64 has 9.
uint32_t Chain_Length(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(width >> 1, 1u);
        height = std::max(height >> 1, 1u);
        ++levels;
    }
    return levels;
}

// ---- tasks ----

void Release_Task(TextureLoadTaskClass* task);

// Makes a reset task and ties it to the texture, or answers null for a texture of another kind. No
// reference is taken here, because this may run on any thread; Prepare_Task takes it later on the
// render thread.
TextureLoadTaskClass* Get_Load_Task(TextureClass* texture, bool immediate)
{
    if (texture->Get_Texture_Kind() != 0)
        return nullptr;
    TextureLoadTaskClass* task = freeList.Pop();
    if (task == nullptr)
        task = new TextureLoadTaskClass;
    task->texture = texture;
    task->referenced = false;
    task->immediate = immediate;
    task->state = TextureLoadTaskClass::NEW;
    task->device = nullptr;
    task->fullWidth = task->fullHeight = task->levelCount = task->skip = 0;
    std::fill(std::begin(task->levelBits), std::end(task->levelBits), nullptr);
    std::fill(std::begin(task->levelPitch), std::end(task->levelPitch), 0u);
    texture->Set_Pending_Task(task);
    return task;
}

// Render thread: the texture's reference and what the load needs from it.
void Prepare_Task(TextureLoadTaskClass* task)
{
    // A task that already holds its reference also has its copied settings. Adding a second
    // reference would leak the texture, since Release_Task drops one.
    if (task->referenced)
        return;
    TextureClass* texture = task->texture;
    texture->Add_Ref();
    task->referenced = true;
    task->path = texture->Get_Full_Path().empty() ? texture->Get_Texture_Name() : texture->Get_Full_Path();
    task->compressible = texture->Is_Compressible();
    task->reducible = texture->Is_Reducible();
    task->levelsWanted = texture->Get_Levels_Wanted();
    task->textureFormat = texture->Get_Format();
    std::copy_n(texture->Get_Hue_Sat_Val_Shift(), 3, task->shift);
}

// Unties the task and puts it on the free list. The caller must have unlinked it and dealt with
// its device texture first.
void Release_Task(TextureLoadTaskClass* task)
{
    if (task->texture != nullptr) {
        // The pending task is cleared before the reference is dropped, because that release may
        // destroy the texture. A texture that already points at another task is left alone.
        if (task->texture->Peek_Pending_Task() == task)
            task->texture->Set_Pending_Task(nullptr);
        if (task->referenced)
            task->texture->Release_Ref();
    }
    task->texture = nullptr;
    task->referenced = false;
    task->path.clear();
    freeList.Link(task, false);
}

// Asks the hook how many more top levels to leave out. The answer is cut to levels - 1 so that one
// level remains, and a single level is not offered to the hook.
uint32_t Extra_Skip(const TextureLoadTaskClass* task, uint32_t width, uint32_t height, uint32_t levels)
{
    if (levelSkipHook == nullptr || levels < 2)
        return 0;
    return std::min(levelSkipHook(task->path.c_str(), width, height, levels), levels - 1);
}

bool Create_Device_Texture(TextureLoadTaskClass* task, uint32_t levels)
{
    const uint32_t width = std::max(task->fullWidth >> task->skip, 1u);
    const uint32_t height = std::max(task->fullHeight >> task->skip, 1u);
    // A wanted count may exceed what the reduced size can have. For example, 512 × 256 with a skip
    // of 1 is made at 256 × 128, whose chain has 9 levels. A count of 0 is passed on as it is.
    if (levels != 0)
        levels = std::min(levels, Chain_Length(width, height));
    task->device =
        RenderDevice::Create_Texture(width, height, task->targetFormat, levels, TextureBaseClass::POOL_MANAGED, false);
    if (task->device == nullptr)
        return false;
    // The device's own count is read back, as the locking and reading loops run over the levels
    // that really exist.
    task->levelCount = RenderDevice::Get_Level_Count(task->device);
    return true;
}

// Opens the file without skipping levels, because the plan needs its full size and level count.
// Read_DDS_Levels later opens it again with the planned skip.
bool Begin_DDS_Load(TextureLoadTaskClass* task)
{
    DDSFileClass dds;
    if (!dds.Open(task->path.c_str(), 0))
        return false;
    Record_File_Size(task->path, dds.Get_Full_Width(), dds.Get_Full_Height());
    const uint32_t levels = dds.Get_Level_Count();
    const uint32_t extra = Extra_Skip(task, dds.Get_Width(), dds.Get_Height(), levels);
    const TextureLoader::LoadPlan plan = TextureLoader::Plan_Dds_Load(dds.Get_Width(), dds.Get_Height(), levels,
                                                                      task->levelsWanted, task->reducible, extra);
    task->fullWidth = plan.fullWidth;
    task->fullHeight = plan.fullHeight;
    task->skip = plan.skip;
    task->targetFormat =
        Get_Valid_Texture_Format(dds.Get_Format(), task->compressible, Device_Caps::Get_Texture_Format_Caps());
    return Create_Device_Texture(task, plan.levelCount);
}

bool Open_Targa(const std::string& path, TargaImage& targa, uint32_t& sourceFormat)
{
    if (targa.Open(path.c_str(), TargaImage::TGA_READHEADER) != 0)
        return false;
    sourceFormat = Get_Targa_Texture_Format(targa.Header(), Device_Caps::Get_Texture_Format_Caps()).sourceFormat;
    // An unknown pixel format or an empty image is refused here, before any size arithmetic or
    // device call.
    return sourceFormat != 0 && targa.Header().Width != 0 && targa.Header().Height != 0;
}

bool Begin_Image_Load(TextureLoadTaskClass* task)
{
    TargaImage targa;
    uint32_t sourceFormat = 0;
    if (!Open_Targa(task->path, targa, sourceFormat))
        return false;
    const uint32_t width = targa.Header().Width;
    const uint32_t height = targa.Header().Height;
    Record_File_Size(task->path, width, height);
    // Levels are counted on the shorter side, as Plan_Image_Load does, so the hook's answer fits
    // the plan. A 512 × 64 image counts 7 levels.
    const uint32_t levels = Chain_Length(std::min(width, height), std::min(width, height));
    const uint32_t extra = Extra_Skip(task, width, height, levels);
    const TextureLoader::LoadPlan plan =
        TextureLoader::Plan_Image_Load(width, height, task->levelsWanted, task->reducible, extra);
    task->fullWidth = plan.fullWidth;
    task->fullHeight = plan.fullHeight;
    task->skip = plan.skip;
    // The format the texture asks for wins over the file's own.
    task->targetFormat = Get_Valid_Texture_Format(task->textureFormat != 0 ? task->textureFormat : sourceFormat, false,
                                                  Device_Caps::Get_Texture_Format_Caps());
    return Create_Device_Texture(task, plan.levelCount);
}

// Render thread only. A level that fails to lock is reported and keeps a null pointer, so the
// remaining levels still load.
void Lock_Levels(TextureLoadTaskClass* task)
{
    task->levelCount = std::min(task->levelCount, TextureLoadTaskClass::MAX_LEVELS);
    for (uint32_t level = 0; level < task->levelCount; ++level) {
        YY3DLockedRect locked = {};
        const YY3DResult result = RenderDevice::Lock_Texture_Level(task->device, level, &locked, nullptr, 0);
        if (result != YY3D_OK) {
            RenderDevice::Report_Error(result);
            continue;
        }
        task->levelBits[level] = static_cast<uint8_t*>(locked.bits);
        task->levelPitch[level] = uint32_t(locked.pitch);
    }
}

// Goes by the pointers and clears each one, so it does nothing for a task that locked no level and
// may be called again.
void Unlock_Levels(TextureLoadTaskClass* task)
{
    for (uint32_t level = 0; level < TextureLoadTaskClass::MAX_LEVELS; ++level) {
        if (task->levelBits[level] == nullptr)
            continue;
        const YY3DResult result = RenderDevice::Unlock_Texture_Level(task->device, level);
        if (result != YY3D_OK)
            RenderDevice::Report_Error(result);
        task->levelBits[level] = nullptr;
    }
}

uint32_t Level_Side(uint32_t full, uint32_t shift)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the cap at 31. Small sides stop at
    // 1: 64 shifted by 8 gives 1.
    return std::max(full >> std::min(shift, 31u), 1u);
}

// Any thread: only the locked levels are written.
bool Read_DDS_Levels(TextureLoadTaskClass* task)
{
    DDSFileClass dds;
    // The file is opened past the skipped levels, so its level 0 here is the device's top level.
    // Target sizes are still taken from the full size and therefore add the skip: a full width of
    // 256, skip 1 and level 2 give 32.
    if (!dds.Open(task->path.c_str(), task->skip) || !dds.Load_Data())
        return false;
    for (uint32_t level = 0; level < task->levelCount; ++level) {
        if (task->levelBits[level] == nullptr)
            continue;
        // Levels past the file's own are made from its smallest loaded level.
        const uint32_t source = std::min(level, dds.Get_Level_Count() - 1);
        dds.Copy_Level(source, task->targetFormat, Level_Side(task->fullWidth, task->skip + level),
                       Level_Side(task->fullHeight, task->skip + level), task->levelBits[level],
                       task->levelPitch[level], task->shift);
    }
    return true;
}

bool Read_Image_Levels(TextureLoadTaskClass* task)
{
    if (task->levelCount == 0)
        return false;
    TargaImage targa;
    uint32_t sourceFormat = 0;
    if (!Open_Targa(task->path, targa, sourceFormat))
        return false;
    // Rows are wanted top first.
    targa.Header().ImageDescriptor ^= TargaImage::TGAF_TOPFIRST;
    if (targa.Load(task->path.c_str(), TargaImage::TGAF_IMAGE | TargaImage::TGAF_PAL, true) != 0)
        return false;
    uint32_t width = targa.Header().Width;
    uint32_t height = targa.Header().Height;
    uint32_t bytes = Texel_Bytes(sourceFormat);
    if (bytes == 0 || targa.Get_Image() == nullptr)
        return false;
    // The image once in A8R8G8B8 at the full size (palette and shift applied), or as it is.
    std::vector<uint8_t> image(targa.Get_Image(), targa.Get_Image() + size_t(width) * height * bytes);
    uint32_t format = sourceFormat;
    const bool expands = sourceFormat == YY3D_FORMAT_R5G6B5 || sourceFormat == YY3D_FORMAT_A1R5G5B5 ||
                         sourceFormat == YY3D_FORMAT_A4R4G4B4 || sourceFormat == YY3D_FORMAT_P8 ||
                         sourceFormat == YY3D_FORMAT_L8;
    // Packed, palette and luminance formats are expanded, and an image whose size was changed by
    // fitting is scaled to the planned size. The conversions further down pass no palette and no
    // shift, so both are applied here.
    if (expands || width != task->fullWidth || height != task->fullHeight) {
        // Every index reads an entry: a short colour map is padded with transparent black.
        std::vector<uint8_t> palette = Targa_Palette_As_Argb(targa);
        if (palette.size() < 256 * 4)
            palette.resize(256 * 4, 0);
        std::vector<uint8_t> converted(size_t(task->fullWidth) * task->fullHeight * 4);
        Convert_Pixels(converted.data(), task->fullWidth, task->fullHeight, task->fullWidth * 4, YY3D_FORMAT_A8R8G8B8,
                       image.data(), width, height, width * bytes, sourceFormat, palette.data(), 4, false, task->shift);
        image = std::move(converted);
        width = task->fullWidth;
        height = task->fullHeight;
        format = YY3D_FORMAT_A8R8G8B8;
        bytes = 4;
    }
    // Stays the same while width and height are halved below: the smaller images are read from the
    // same buffer, with rows still spaced as in the full image.
    const uint32_t pitch = width * bytes;
    std::vector<uint8_t> scratch;
    // Steps the image down past the skipped levels. The scratch output is not read; what counts is
    // `image`, which the next step reads at half the width and height. With a skip of 2, 1024 ×
    // 512 is down to 256 × 128 when the level loop starts.
    for (uint32_t s = 0; s < task->skip && width >= 2 && height >= 2; ++s) {
        scratch.resize(size_t(width) * height * 4);
        Convert_Pixels(scratch.data(), width, height, width * 4, YY3D_FORMAT_A8R8G8B8, image.data(), width, height,
                       pitch, format, nullptr, 0, true, nullptr);
        width /= 2;
        height /= 2;
    }
    for (uint32_t level = 0; level < task->levelCount; ++level) {
        const uint32_t levelWidth = Level_Side(task->fullWidth, task->skip + level);
        const uint32_t levelHeight = Level_Side(task->fullHeight, task->skip + level);
        if (task->levelBits[level] != nullptr) {
            Convert_Pixels(task->levelBits[level], levelWidth, levelHeight, task->levelPitch[level], task->targetFormat,
                           image.data(), width, height, pitch, format, nullptr, 0, true, nullptr);
        }
        // A side of 1 cannot be halved again, so the loop ends after writing that level.
        if (width < 2 || height < 2 || levelWidth < 2 || levelHeight < 2)
            break;
        width /= 2;
        height /= 2;
    }
    return true;
}

// Runs on the loader thread or, for immediate loads, on the render thread. While a hold is
// installed and true it waits, and it fetches the pointer anew on each pass, so removing the hold
// also lets it go on.
void Read_Levels(TextureLoadTaskClass* task)
{
    while (const std::atomic<bool>* hold = readHold.load()) {
        if (!hold->load())
            break;
        pauseOneMillisecond();
    }
    // The readers are tried in the same order as in Begin_Load, so a file planned as DDS is read
    // as DDS first.
    if (!(task->compressible && Read_DDS_Levels(task)))
        Read_Image_Levels(task);
}

// Render thread, with the request lock held.
void Hand_Over(TextureLoadTaskClass* task)
{
    // The levels are unlocked before the texture receives the device texture, so the texture is
    // not given one that is still locked. The task then drops its own reference.
    Unlock_Levels(task);
    task->texture->Take_Device_Texture(task->device, true, false);
    RenderDevice::Release_Texture(task->device);
    task->device = nullptr;
    task->state = TextureLoadTaskClass::HANDED_OVER;
}

// The texture is marked ready even though its file could not be loaded. Both request functions
// return early for ready textures, so the failed load is not tried again on each use.
void Hand_Over_Placeholder(TextureLoadTaskClass* task)
{
    CoreTexture* missing = RenderDevice::Get_Missing_Texture();
    task->texture->Take_Device_Texture(missing, true, false);
    if (missing != nullptr)
        RenderDevice::Release_Texture(missing);
}

// Creates the device texture and locks its levels; false when neither reader takes the file.
bool Begin_Load(TextureLoadTaskClass* task)
{
    // Must come first: the readers use the path and settings copied here, and the reference keeps
    // the texture alive while the task is on the loader thread.
    Prepare_Task(task);
    if (!(task->compressible && Begin_DDS_Load(task)) && !Begin_Image_Load(task))
        return false;
    Lock_Levels(task);
    task->state = TextureLoadTaskClass::STARTED;
    return true;
}

void Start_On_Render_Thread(TextureLoadTaskClass* task)
{
    // The texture may have become ready between the posting of the request and now.
    if (task->texture->Is_Ready()) {
        Release_Task(task);
        return;
    }
    if (Begin_Load(task)) {
        // Linked at the head, so the loader thread reads the most recently started texture first.
        backgroundList.Link(task, false);
        return;
    }
    Hand_Over_Placeholder(task);
    Release_Task(task);
}

// The whole task on the render thread; the task is released.
void Finish_Task(TextureLoadTaskClass* task)
{
    if (task->state == TextureLoadTaskClass::NEW) {
        if (task->texture->Is_Ready()) {
            Release_Task(task);
            return;
        }
        if (!Begin_Load(task)) {
            Hand_Over_Placeholder(task);
            Release_Task(task);
            return;
        }
    }
    if (task->state == TextureLoadTaskClass::STARTED) {
        Read_Levels(task);
        task->state = TextureLoadTaskClass::READ;
    }
    Hand_Over(task);
    Release_Task(task);
}

// Render thread: the device texture goes unused, the texture stays not ready.
void Abandon(TextureLoadTaskClass* task)
{
    Unlock_Levels(task);
    if (task->device != nullptr)
        RenderDevice::Release_Texture(task->device);
    task->device = nullptr;
    task->state = TextureLoadTaskClass::NEW;
    Release_Task(task);
}

class LoaderThreadClass : public ThreadClass {
public:
    LoaderThreadClass() : ThreadClass("Texture loader thread", 0) {}
    // Stops the thread while this class's Run is still in place; during the base destructor the
    // override would already be gone.
    ~LoaderThreadClass() override { Stop(STOP_WAIT_MS); }

protected:
    void Run() override
    {
        while (Is_Running_Flag()) {
            if (!backgroundList.Empty()) {
                // Held until the task is in the foreground list. Without it Flush could find both
                // lists empty while a task is being read. The Empty test above keeps an idle loop
                // from taking this lock.
                SpinLockScopeClass work(workLock);
                if (TextureLoadTaskClass* task = backgroundList.Pop()) {
                    Read_Levels(task);
                    task->state = TextureLoadTaskClass::READ;
                    foregroundList.Link(task, true);
                }
            }
            pauseOneMillisecond();
        }
    }
};

LoaderThreadClass& Loader_Thread()
{
    static LoaderThreadClass thread;
    return thread;
}

CoreSurface* Load_Surface_File_Hook(const char* name, uint32_t engineFormat, bool allowCompressed)
{
    return Load_Surface_From_File(name, engineFormat, allowCompressed);
}

void Wait_Hook()
{
    TextureLoader::Flush();
}
bool Stop_Hook()
{
    return TextureLoader::Stop();
}

} // namespace

namespace TextureLoader {

// Sides of 0 count as 1. With large enough device maximums, 300 × 20 is rounded to 512 × 32 and
// then widened to 512 × 64 for the ratio of 8. The depth is set to 0.
void Fit_Texture_Size(uint32_t& width, uint32_t& height, uint32_t& depth)
{
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    Fit(width, height);
    depth = 0;
}

// Plans size, skipped levels and level count without touching the file or the device. For 1024 ×
// 1024 with 11 levels, none specifically wanted, one reduction and no extra skip, the skip is 1,
// 10 levels remain, and the block limit below makes that 9, from 512 × 512 down.
LoadPlan Plan_Dds_Load(uint32_t width, uint32_t height, uint32_t levels, int32_t levelsWanted, bool reducible,
                       uint32_t extraSkip)
{
    LoadPlan plan;
    // Block-compressed data comes in 4 × 4 blocks, so smaller sides are planned as 4.
    width = std::max(width, 4u);
    height = std::max(height, 4u);
    levels = std::max(levels, 1u);
    extraSkip = std::min(extraSkip, levels - 1);
    // The settings' reduction is measured on what the hook's skip leaves, in size and in levels,
    // so both together still leave at least one level.
    uint32_t n = Reduction(width >> extraSkip, height >> extraSkip, int64_t(levels) - extraSkip - 1);
    plan.fullWidth = width;
    plan.fullHeight = height;
    Fit(plan.fullWidth, plan.fullHeight);
    // With a device maximum of 1024, a 2048 × 2048 file with mipmaps is planned as 1024 × 1024,
    // because its level 1 already has a fitted size.
    if ((plan.fullWidth != width || plan.fullHeight != height) && levels > 1) {
        // A level of the file whose size is already a fitted size serves as the top.
        for (uint32_t level = 1; level < levels; ++level) {
            uint32_t w = std::max(width >> level, 4u);
            uint32_t h = std::max(height >> level, 4u);
            const uint32_t rawWidth = w, rawHeight = h;
            Fit(w, h);
            if (w == rawWidth && h == rawHeight) {
                plan.fullWidth = w;
                plan.fullHeight = h;
                break;
            }
        }
    }
    uint32_t extra = 0;
    n = Clamp_Reduction(n, levels, levelsWanted, reducible, extraSkip, extra);
    plan.skip = std::min(n + extra, levels - 1);
    uint32_t count = 0;
    if (levelsWanted <= 0) {
        count = std::max(levels - plan.skip, 1u);
    } else {
        // The settings' reduction uses up wanted levels, but the hook's skip does not. With 10
        // levels in the file, 3 wanted, a reduction of 1 and an extra skip of 1, the skip is 2 and
        // 2 levels remain.
        count = std::min(levels - extra, uint32_t(levelsWanted));
        if (plan.skip != 0)
            count = count > n ? count - n : 1;
    }
    // Counts levels until the shorter side reaches 4: 256 × 64 gives 5, for the sides 64, 32, 16,
    // 8 and 4.
    uint32_t chain = 1;
    for (uint32_t side = 4; side < plan.fullWidth && side < plan.fullHeight; side <<= 1)
        ++chain;
    plan.levelCount = std::max(std::min(count, chain), 1u);
    return plan;
}

// Like the DDS plan, but there are no stored levels to choose from. A 256 × 64 image with 4 levels
// wanted and a reduction of 1 gets a skip of 1 and 3 levels. When no count is wanted, levelCount
// keeps the plan's initial value.
LoadPlan Plan_Image_Load(uint32_t width, uint32_t height, int32_t levelsWanted, bool reducible, uint32_t extraSkip)
{
    LoadPlan plan;
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const uint32_t levels = Chain_Length(std::min(width, height), std::min(width, height));
    extraSkip = std::min(extraSkip, levels - 1);
    uint32_t n = Reduction(width >> extraSkip, height >> extraSkip, int64_t(levels) - extraSkip - 1);
    plan.fullWidth = width;
    plan.fullHeight = height;
    Fit(plan.fullWidth, plan.fullHeight);
    uint32_t extra = 0;
    n = Clamp_Reduction(n, levels, levelsWanted, reducible, extraSkip, extra);
    plan.skip = std::min(n + extra, levels - 1);
    if (levelsWanted > 0)
        plan.levelCount = n < uint32_t(levelsWanted) ? uint32_t(levelsWanted) - n : 1;
    return plan;
}

void Set_Level_Skip_Hook(LevelSkipHook hook)
{
    levelSkipHook = hook;
}

// Knows the files whose header a load has read, under the path the load used. When it answers
// false, width and height are left unchanged.
bool Get_Texture_File_Size(const char* name, uint32_t& width, uint32_t& height)
{
    std::lock_guard<std::mutex> guard(fileSizeMutex);
    const auto found = fileSizes.find(File_Size_Key(name));
    if (found == fileSizes.end())
        return false;
    width = found->second.first;
    height = found->second.second;
    return true;
}

void Start()
{
    Loader_Thread().Set_Priority(-4);
    Loader_Thread().Start();
}

bool Stop()
{
    SpinLockScopeClass request(requestLock);
    // The work lock must not be held during this wait, because the loader thread may need it to
    // finish its current task.
    if (!Loader_Thread().Stop(STOP_WAIT_MS)) {
        // The thread still reads into a task's locked levels: nothing it may touch is freed. The queued
        // tasks, their device textures and their textures are leaked.
        writeLogLine("Texture loader thread did not stop; its queued loads are abandoned without freeing them");
        backgroundList.Abandon_All();
        foregroundList.Abandon_All();
        return false;
    }
    SpinLockScopeClass work(workLock);
    while (TextureLoadTaskClass* task = backgroundList.Pop())
        Abandon(task);
    // Both queues are emptied only after the thread has stopped, so nothing writes to the levels
    // that Abandon unlocks.
    while (TextureLoadTaskClass* task = foregroundList.Pop())
        Abandon(task);
    return true;
}

// Deletes tasks on the free list only; queued tasks get there through Stop, so that has to run
// first.
void Free_Queues()
{
    while (TextureLoadTaskClass* task = freeList.Pop())
        delete task;
}

// Render thread only, since it creates, locks and unlocks device textures. The request lock is
// held for the whole pass, callback included, so requests from other threads wait until it ends.
void Update(void (*callback)())
{
    SpinLockScopeClass request(requestLock);
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    while (TextureLoadTaskClass* task = foregroundList.Pop()) {
        // The callback runs between tasks, at most once per interval; one long load is not
        // interrupted for it.
        if (callback != nullptr && Clock::now() - last > std::chrono::milliseconds(PROGRESS_INTERVAL_MS)) {
            callback();
            last = Clock::now();
        }
        if (task->immediate) {
            Finish_Task(task);
        } else if (task->state == TextureLoadTaskClass::NEW) {
            Start_On_Render_Thread(task);
        } else {
            // A task that is neither immediate nor new was put here by the loader thread after
            // reading, so only the hand-over is left.
            Hand_Over(task);
            Release_Task(task);
        }
    }
}

// Loops until no load is queued. It must run on the render thread because it calls Update, and it
// relies on the running loader thread to empty the background list.
void Flush()
{
    for (;;) {
        bool empty = false;
        {
            SpinLockScopeClass work(workLock);
            empty = foregroundList.Empty() && backgroundList.Empty();
        }
        if (empty)
            return;
        Update(nullptr);
        pauseOneMillisecond();
    }
}

void Request_Foreground_Load(TextureClass* texture)
{
    if (texture == nullptr)
        return;
    SpinLockScopeClass request(requestLock);
    if (texture->Is_Ready())
        return;
    TextureLoadTaskClass* task = nullptr;
    {
        // Getting this lock means waiting for any read in progress, so a pending task is now in a
        // list and not half read. It is let go before Finish_Task, which leaves the loader thread
        // free to work during the load.
        SpinLockScopeClass work(workLock);
        task = texture->Peek_Pending_Task();
        if (Loader_On_Render_Thread()) {
            if (task != nullptr && task->list != nullptr)
                task->list->Remove(task);
            if (task == nullptr)
                task = Get_Load_Task(texture, true);
        } else {
            if (task != nullptr) {
                // Other threads cannot do device work, so a started task is moved to the
                // foreground list for Update to finish; one already there only gets the flag. The
                // caller returns before the texture is loaded.
                if (backgroundList.Remove(task))
                    foregroundList.Link(task, true);
                task->immediate = true;
            } else if ((task = Get_Load_Task(texture, true)) != nullptr) {
                foregroundList.Link(task, true);
            }
            return;
        }
    }
    if (task != nullptr)
        Finish_Task(task);
}

void Request_Background_Load(TextureClass* texture)
{
    if (texture == nullptr)
        return;
    SpinLockScopeClass request(requestLock);
    // One task per texture: a pending one, immediate or not, will bring the pixels.
    if (texture->Is_Ready() || texture->Peek_Pending_Task() != nullptr)
        return;
    TextureLoadTaskClass* task = Get_Load_Task(texture, false);
    if (task == nullptr)
        return;
    if (Loader_On_Render_Thread()) {
        Start_On_Render_Thread(task);
    } else {
        // Starting a load needs the device, so another thread posts the new task and Update starts
        // it.
        foregroundList.Link(task, true);
    }
}

void Forget_Task(TextureBaseClass* texture)
{
    if (texture == nullptr)
        return;
    SpinLockScopeClass request(requestLock);
    SpinLockScopeClass work(workLock);
    TextureLoadTaskClass* task = texture->Peek_Pending_Task();
    if (task == nullptr)
        return;
    if (task->list != nullptr)
        task->list->Remove(task);
    // A task holding a reference never gets here (the texture would still be alive): only requests
    // posted from other threads and not yet started.
    Unlock_Levels(task);
    if (task->device != nullptr)
        RenderDevice::Release_Texture(task->device);
    task->device = nullptr;
    // The texture is already being destroyed, so Release_Task must not drop a reference on it.
    task->referenced = false;
    Release_Task(task);
}

void Install(DeviceLayerHooks& hooks)
{
    hooks.startTextureLoader = [] {
        // Loaders installed by the program (tools, tests) stay in place.
        if (TextureClass::Get_Loader_Hooks().requestForeground == nullptr) {
            TextureLoaderHooks textureHooks;
            textureHooks.requestForeground = Request_Foreground_Load;
            textureHooks.requestBackground = Request_Background_Load;
            textureHooks.forgetTask = Forget_Task;
            TextureClass::Set_Loader_Hooks(textureHooks);
        }
        // A surface loader set earlier is kept, like the texture hooks above.
        if (RenderDevice::Get_Surface_File_Loader() == nullptr)
            RenderDevice::Set_Surface_File_Loader(Load_Surface_File_Hook);
        Start();
    };
    hooks.stopTextureLoader = Stop_Hook;
    hooks.freeLoaderQueues = Free_Queues;
    hooks.updateTextureLoader = Update;
    hooks.waitForTextureLoader = Wait_Hook;
}

uint32_t Foreground_Count()
{
    return foregroundList.Count();
}
uint32_t Background_Count()
{
    return backgroundList.Count();
}
bool Is_Pending_Immediate(TextureBaseClass* texture)
{
    // The lock keeps the task from being released between finding it and reading its flag. The
    // texture must not be null.
    SpinLockScopeClass request(requestLock);
    const TextureLoadTaskClass* task = texture->Peek_Pending_Task();
    return task != nullptr && task->immediate;
}
// Null removes the hold. The flag must outlive any read that may still be waiting on it.
void Set_Read_Hold_For_Test(const std::atomic<bool>* hold)
{
    readHold = hold;
}

} // namespace TextureLoader
