// Key-binding files may come with mods: any bytes read as "CommandMap" blocks must end in a clean
// load or a reported error, and every binding read must then be matched against key and mouse
// messages by the meta-event translator without a crash.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Input/MetaEventTranslator.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/MetaMap.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A stream that destroys everything that reaches its end.
class Sink final : public GameMessageTranslator {
public:
    TranslatorVerdict translate(GameMessage&) override { return VERDICT_DESTROY; }
};

void feedKeys(MessageStream& stream)
{
    static const uint32_t States[] = {KEY_BIT_DOWN, KEY_BIT_DOWN | KEY_BIT_LCTRL, KEY_BIT_UP | KEY_BIT_LCTRL,
                                      KEY_BIT_DOWN | KEY_BIT_REPEAT | KEY_BIT_LSHIFT | KEY_BIT_RALT, KEY_BIT_UP};
    for (const int32_t code :
         {0, int32_t{KEY_Q}, int32_t{KEY_S}, int32_t{KEY_F}, int32_t{KEY_F12}, int32_t{KEY_KPSLASH}})
        for (const uint32_t state : States) {
            GameMessage* message = stream.newMessage((state & KEY_BIT_UP) != 0 ? MSG_RAW_KEY_UP : MSG_RAW_KEY_DOWN);
            message->pushInteger(code);
            message->pushInteger(static_cast<int32_t>(state));
        }
    stream.runTranslators();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    auto map = std::make_unique<MetaMap>();
    MessageStream stream;
    stream.addTranslator(std::make_unique<MetaEventTranslator>(), MetaEventTranslator::PRIORITY);
    stream.addTranslator(std::make_unique<Sink>(), 1000);
    try {
        INI ini(definitionBlockTable());
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        ini.loadOpenFile(Tests::memoryFile(text, "Data\\INI\\CommandMap.ini"), "Data\\INI\\CommandMap.ini",
                         INI_LOAD_NORMAL, nullptr);
    } catch (const INIException&) {
    } catch (ErrorCode) {
    }
    // One record per message, each a message the table names.
    int count = 0;
    for (const MetaMapRec* record = map->getFirstMetaMapRec(); record != nullptr; record = record->next) {
        if (record->metaMessage < MSG_META_SAVE_VIEW1 || record->metaMessage > MSG_META_REMOVE_BEACON)
            std::abort();
        for (const MetaMapRec* later = record->next; later != nullptr; later = later->next)
            if (later->metaMessage == record->metaMessage)
                std::abort();
        ++count;
    }
    if (count > MetaMessageNameCount)
        std::abort();
    feedKeys(stream);
    return 0;
}
