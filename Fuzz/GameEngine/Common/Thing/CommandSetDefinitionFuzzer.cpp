// Command buttons and sets come with the definitions and with downloaded maps (their own
// "map.ini"): any text read as CommandButton and CommandSet blocks, first as start-up definitions and
// then as a map's overrides, must end in a clean load or a reported error, never a crash, and the
// reset after the match must leave every set naming only buttons the button store still holds.
// Each input byte picks one line of the vocabulary below (Fuzz/Support/DefinitionLines.h); bytes
// from 200 on add a digit 0..3 to their line (another set or button name, another slot).
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "Fuzz/Support/SmallQuarantine.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/CommandButton.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Lines 0..24 are those of the sample data's button and set files.
const char* const Lines[] = {
    "CommandButton SampleCommand_Stop",
    "  Command = STOP",
    "  TextLabel = SAMPLE:Stop",
    "  ButtonImage = SampleButtonStop",
    "  ButtonBorderType = ACTION",
    "End",
    "  DescriptLabel = SAMPLE:StopTooltip",
    "CommandButton SampleCommand_Sell",
    "  Command = SELL",
    "  TextLabel = SAMPLE:Sell",
    "  ButtonBorderType = SYSTEM",
    "CommandButton SampleCommand_BuildRover",
    "  Command = UNIT_BUILD",
    "  TextLabel = SAMPLE:BuildRover",
    "  ButtonBorderType = BUILD",
    "CommandSet SampleWorkshopCommandSet",
    "  1 = SampleCommand_BuildRover",
    "  2 = SampleCommand_Stop",
    "  14 = SampleCommand_Sell",
    "CommandSet SampleDerrickCommandSet",
    "CommandSet SamplePowerPlantCommandSet",
    "CommandSet SampleRoverCommandSet",
    "  14 = SampleCommand_Stop",
    "CommandSet SampleTrooperCommandSet",
    "  18 = SampleCommand_BuildRover",
    // Other names, slots and values.
    "CommandSet Set",
    "CommandButton Button",
    "  1 = Button",
    "  18 = Button",
    "  0 = SampleCommand_Stop",
    "  19 = SampleCommand_Stop",
    "  -1 = SampleCommand_Stop",
    "  7 = Nobody",
    "  9 =",
    "  10 = Button Extra",
    "  Options = NEED_TARGET_POS CONTEXTMODE_COMMAND",
    "  Options = FLY",
    "  Command = special_power_from_command_center",
    "  Command = TELEPORT",
    "  MaxShotsToFire = 99999999999",
    "  RadiusCursorType = AMBULANCE",
    "  3",
    "CommandSet",
    "CommandButton",
};

// The names a set can have with this vocabulary.
const char* const SetNames[] = {"SampleWorkshopCommandSet", "SampleDerrickCommandSet", "SamplePowerPlantCommandSet",
                                "SampleRoverCommandSet",    "SampleTrooperCommandSet", "Set"};

// Every slot of every set names a button the store holds under that name (reading the name of a
// button freed by the reset fails the address check).
void check(const CommandButtonStore& buttons, const CommandSetStore& sets)
{
    for (const char* base : SetNames)
        for (const std::string& suffix :
             {std::string(), std::string("0"), std::string("1"), std::string("2"), std::string("3")}) {
            const CommandSet* set = sets.findCommandSet(AsciiString((base + suffix).c_str()));
            if (set == nullptr)
                continue;
            for (int32_t slot = -1; slot <= CommandSet::SLOT_COUNT; ++slot) {
                const CommandButton* button = set->buttonAt(slot);
                if (button == nullptr)
                    continue;
                if (slot < 0 || slot >= CommandSet::SLOT_COUNT ||
                    buttons.findBaseCommandButton(button->getName()) == nullptr)
                    std::abort();
            }
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    // Name keys are made once for the run: the vocabulary is fixed, so the table stops growing.
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    CommandButtonStore buttons;
    CommandSetStore sets(buttons);
    Fuzz::loadThroughAMatch(
        data, size, Lines, 200, 4, [&] { check(buttons, sets); },
        [&] {
            sets.removeTemporaryOverrides(); // before the buttons their slots may name
            buttons.removeTemporaryOverrides();
        });
    return 0;
}
