#pragma once
// MessageScript: drives the translator chain of a running engine the way a player does, with raw
// window messages handed to the engine's main window procedure (the mouse queues them; the client's
// next frame turns them into raw mouse messages for the chain). Each step is one message; `frame`
// runs whatever the test gives it (one engine update) so that the mouse's once-per-frame position
// message sees every step.
//
// It also answers what the chain made: a translator behind the command translator (priority 99,
// before the hint spy)
// keeps the type of every message that reaches it, hints included, until `taken`.
//
//   Tests::MessageScript script([&](const Os::WindowMessage& m) { return match.engine().mainWindowProc(m); },
//                               [&] { match.run(1); });
//   script.drag({10, 10}, {200, 120});
//   script.rightClick({300, 300});

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "Platform/Os/WindowMessages.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Tests {

class MessageScript {
public:
    using WindowProcedure = std::function<int64_t(const Os::WindowMessage&)>;
    static constexpr int32_t WATCH_PRIORITY = 99;

    MessageScript(WindowProcedure procedure, std::function<void()> frame)
        : m_procedure(std::move(procedure)), m_frame(std::move(frame))
    {
        if (TheMessageStream != nullptr) {
            auto watch = std::make_unique<Watch>(m_seen);
            m_watchId = TheMessageStream->addTranslator(std::move(watch), WATCH_PRIORITY);
            m_stream = TheMessageStream;
        }
    }
    ~MessageScript()
    {
        if (m_stream != nullptr && m_stream == TheMessageStream)
            m_stream->dropTranslator(m_watchId);
    }
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;

    // One window message at the client point, then one frame.
    void send(uint32_t message, ICoord2D at, uint64_t wParam = 0)
    {
        Os::WindowMessage sent;
        sent.message = message;
        sent.wParam = wParam;
        sent.lParam = Os::makeLParam(at.x, at.y);
        sent.time = m_time += 10;
        m_procedure(sent);
        m_frame();
    }
    void moveTo(ICoord2D at, uint64_t buttons = 0) { send(Os::WM_MOUSEMOVE, at, buttons); }
    // Press at `from`, move to `to` with the button held, a frame for the position there, release.
    void drag(ICoord2D from, ICoord2D to)
    {
        moveTo(from);
        send(Os::WM_LBUTTONDOWN, from, Os::MK_LBUTTON);
        moveTo(to, Os::MK_LBUTTON);
        m_frame();
        send(Os::WM_LBUTTONUP, to);
    }
    void leftClick(ICoord2D at)
    {
        moveTo(at);
        send(Os::WM_LBUTTONDOWN, at, Os::MK_LBUTTON);
        send(Os::WM_LBUTTONUP, at);
    }
    void rightClick(ICoord2D at)
    {
        moveTo(at);
        send(Os::WM_RBUTTONDOWN, at, MK_RBUTTON);
        send(Os::WM_RBUTTONUP, at);
    }

    // The types that reached the end of the chain since the last call.
    std::vector<int32_t> taken() { return std::exchange(m_seen, {}); }

private:
    static constexpr uint64_t MK_RBUTTON = 0x0002;

    class Watch : public GameMessageTranslator {
    public:
        explicit Watch(std::vector<int32_t>& seen) : m_seen(seen) {}
        TranslatorVerdict translate(GameMessage& message) override
        {
            m_seen.push_back(message.getType());
            return VERDICT_KEEP;
        }

    private:
        std::vector<int32_t>& m_seen;
    };

    WindowProcedure m_procedure;
    std::function<void()> m_frame;
    std::vector<int32_t> m_seen;
    MessageStream* m_stream = nullptr;
    uint32_t m_watchId = 0;
    uint32_t m_time = 1000;
};

} // namespace Tests
