// Saved games come from disk: any bytes read as the game client's block ("CHUNK_GameClient": the
// template table, the drawables with their envelopes, physics, modules, icons and sounds, and the
// briefing labels) over a small world of two objects with drawables must load or be refused with a
// save code, a transfer status or an engine error code, never crash. Either way the client stays
// usable: it saves, and what it saves after a load that succeeded loads back to the same bytes.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct ClientSaveWorld {
    ClientSaveWorld()
    {
        TheAnim2DCollection = &animations;
        Anim2DTemplate* smile = animations.newTemplate(AsciiString("Smile"));
        smile->definition().numFrames = 2;
        smile->definition().images.assign(2, nullptr);
        for (const char* type : {"TestTank", "TestMine"})
            objects.push_back(c.h.create(type));
    }
    // Back to the two objects with fresh drawables and nothing else.
    void fresh()
    {
        while (c.client.drawableListHead() != nullptr)
            c.client.discardDrawable(c.client.drawableListHead());
        for (Object* object : objects) {
            Drawable* drawable = c.make(object->getTemplate()->getName().str());
            object->setDrawable(drawable);
            drawable->bindToObject(object);
        }
        c.client.clearBriefingLabels();
    }
    Tests::ClientHarness c;
    Anim2DCollection animations;
    std::vector<Object*> objects;
};

std::vector<uint8_t> saved(GameClient& client)
{
    Tests::SaveMemoryXfer out;
    client.xfer(out);
    return out.bytes();
}

bool load(GameClient& client, const std::vector<uint8_t>& bytes)
{
    try {
        Tests::LoadMemoryXfer in(bytes);
        in.setOptions(XFER_OPTION_NO_POST_PROCESS);
        client.xfer(in);
        client.loadPostProcess();
        return true;
    } catch (SaveCode) {
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ClientSaveWorld* world = [] {
        Fuzz::useScratchEngineLog();
        return new ClientSaveWorld();
    }();
    world->fresh();
    GameClient& client = world->c.client;
    const bool loaded = load(client, std::vector<uint8_t>(data, data + size));
    const std::vector<uint8_t> first = saved(client); // usable after a refusal too
    if (!loaded)
        return 0;
    world->fresh();
    if (!load(client, first) || saved(client) != first)
        std::abort(); // what the client saves must load back unchanged
    return 0;
}
