/*
 * Calls from the code under test, on whichever thread, land in a Record held by shared_ptr, so the
 * test can still read it once the device has been handed over. The test fills `missing` and
 * `images`, from which loadFrame and findImage answer; the other methods note a call, keep the
 * last value set or give a fixed answer. The device touches the record's containers under its
 * mutex, which note() takes by itself.
 */
#pragma once
// A cursor device for the device mouse that records each call with the thread it came from: frames
// are named after their texture file (those listed in `missing` are not found), models are empty
// records, images come from `images` by name. Safe from several threads.

#include "BaseLib/Matrix3D.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMouse.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Tests {

class FakeCursorDevice final : public CursorDevice {
public:
    struct NamedFrame final : CursorFrame {
        explicit NamedFrame(std::string name) : name(std::move(name)) {}
        ICoord2D size() const override { return ICoord2D{32, 32}; }
        std::string name;
    };
    // Keeps the last transform and animation it was given. It has no lock, so a test must not read
    // it while another thread sets it.
    struct FakeModel final : CursorModel {
        void setTransform(const Matrix3D& t) override { transform = t; }
        void setAnimation(const std::string& name, bool loop) override
        {
            animation = name;
            looping = loop;
        }
        void playAnimationOnce() override { ++playedOnce; }
        // True once setAnimation was given a non-empty name, unlike the device's hasAnimation,
        // which accepts any name.
        bool hasAnimation() const override { return !animation.empty(); }
        Matrix3D transform;
        std::string animation;
        bool looping = false;
        int playedOnce = 0;
    };
    struct Call {
        std::string what;
        std::thread::id thread;
    };

    // Shared with the test after the mouse takes the device over.
    struct Record {
        // Guards the containers and plain fields below; `posts` is atomic and is counted without
        // it.
        std::mutex lock;
        std::vector<Call> calls;
        std::vector<std::string> loaded;
        std::vector<std::string> imagesSet;
        ICoord2D hotSpot{0, 0}; // of the last image set
        std::atomic<int> posts{0};
        std::set<std::string> missing;
        std::map<std::string, const Image*> images;
        bool systemCursorShown = true;
        bool hardwareShown = false;
    };

    explicit FakeCursorDevice(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    bool ready() const override { return true; }
    bool windowed() const override { return true; }
    std::unique_ptr<CursorFrame> loadFrame(const std::string& name) override
    {
        // Has to come before the guard below: std::mutex is not recursive, so calling note() with
        // the lock held would deadlock.
        note("loadFrame");
        std::lock_guard guard(m_record->lock);
        // A missing name is listed too, so `loaded` shows attempts, not successes.
        m_record->loaded.push_back(name);
        if (m_record->missing.count(name) != 0)
            return nullptr;
        return std::make_unique<NamedFrame>(name);
    }
    void setHardwareCursorImage(const CursorFrame& frame, int32_t hotX, int32_t hotY) override
    {
        note("setHardwareCursorImage");
        std::lock_guard guard(m_record->lock);
        // The cast relies on the frame having come from loadFrame, which makes NamedFrame objects.
        m_record->imagesSet.push_back(static_cast<const NamedFrame&>(frame).name);
        m_record->hotSpot = ICoord2D{hotX, hotY};
    }
    void showHardwareCursor(bool show) override
    {
        note("showHardwareCursor");
        std::lock_guard guard(m_record->lock);
        m_record->hardwareShown = show;
    }
    void setHardwareCursorPosition(int32_t, int32_t) override { note("setHardwareCursorPosition"); }
    void showSystemCursor(bool show) override
    {
        note("showSystemCursor");
        std::lock_guard guard(m_record->lock);
        m_record->systemCursorShown = show;
    }
    void postCursorFrameChanged() override { ++m_record->posts; }
    void mousePosition(int32_t& x, int32_t& y) const override { x = y = 0; }
    std::unique_ptr<CursorModel> createModel(const std::string&, float) override
    {
        note("createModel");
        return std::make_unique<FakeModel>();
    }
    bool hasAnimation(const std::string&) override { return true; }
    bool renderModel(CursorModel&, CameraClass&) override
    {
        note("renderModel");
        return true;
    }
    // Leaves no entry in `calls`; an unknown name gives null.
    const Image* findImage(const std::string& name) override
    {
        std::lock_guard guard(m_record->lock);
        const auto found = m_record->images.find(name);
        return found != m_record->images.end() ? found->second : nullptr;
    }

private:
    // The lock is dropped on return, so another thread's call may be recorded between this entry
    // and the caller's own update.
    void note(const char* what)
    {
        std::lock_guard guard(m_record->lock);
        m_record->calls.push_back({what, std::this_thread::get_id()});
    }
    std::shared_ptr<Record> m_record;
};

} // namespace Tests
