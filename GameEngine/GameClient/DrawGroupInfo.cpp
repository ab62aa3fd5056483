/*
 * Fills the draw-group record from its INI block through a table that pairs each field name with a
 * parser and a byte offset. DrawGroupInfoReader registers the record under the block name and
 * takes it off again when destroyed, so the record must outlive the reader.
 */
#include "GameEngine/GameClient/DrawGroupInfo.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"

#include <cstddef>

namespace {

// The Pixel and Percent rows of one axis share one DrawGroupPosition, so both parsers must set
// isPixels. The other number keeps its old value and is simply not the one in force.
void parsePixels(INI& ini, void*, void* store, const void*)
{
    DrawGroupPosition& position = *static_cast<DrawGroupPosition*>(store);
    position.pixels = INI::scanIntToken(ini.nextToken());
    position.isPixels = true;
}

void parseFraction(INI& ini, void*, void* store, const void*)
{
    DrawGroupPosition& position = *static_cast<DrawGroupPosition*>(store);
    INI::parsePercentToReal(ini, nullptr, &position.fraction, nullptr);
    position.isPixels = false;
}

void readDrawGroupInfo(INI& ini, void* store)
{
    ini.parseFields(store, DrawGroupInfo::getFieldParse());
}

} // namespace

const FieldParse* DrawGroupInfo::getFieldParse()
{
    // Built once, on the first call. Callers get a bare pointer without a length, so the row of
    // nulls has to stay last.
    static const FieldParse table[] = {
        {"UsePlayerColor", INI::parseBool, nullptr, offsetof(DrawGroupInfo, usePlayerColor)},
        {"ColorForText", INI::parseColorInt, nullptr, offsetof(DrawGroupInfo, colorForText)},
        {"ColorForTextDropShadow", INI::parseColorInt, nullptr, offsetof(DrawGroupInfo, colorForTextDropShadow)},
        {"FontName", INI::parseQuotedString, nullptr, offsetof(DrawGroupInfo, fontName)},
        {"FontSize", INI::parseInt, nullptr, offsetof(DrawGroupInfo, fontSize)},
        {"FontIsBold", INI::parseBool, nullptr, offsetof(DrawGroupInfo, fontIsBold)},
        {"DropShadowOffsetX", INI::parseInt, nullptr, offsetof(DrawGroupInfo, dropShadowOffsetX)},
        {"DropShadowOffsetY", INI::parseInt, nullptr, offsetof(DrawGroupInfo, dropShadowOffsetY)},
        {"DrawPositionXPixel", parsePixels, nullptr, offsetof(DrawGroupInfo, positionX)},
        {"DrawPositionXPercent", parseFraction, nullptr, offsetof(DrawGroupInfo, positionX)},
        {"DrawPositionYPixel", parsePixels, nullptr, offsetof(DrawGroupInfo, positionY)},
        {"DrawPositionYPercent", parseFraction, nullptr, offsetof(DrawGroupInfo, positionY)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

DrawGroupInfoReader::DrawGroupInfoReader(DrawGroupInfo& record) : m_record(record)
{
    // The record's address is the key: the destructor must pass the same address and block name to
    // undo this.
    installDefinitionStore(&m_record, {{"DrawGroupInfo", &readDrawGroupInfo}});
}

DrawGroupInfoReader::~DrawGroupInfoReader()
{
    removeDefinitionStore(&m_record, {"DrawGroupInfo"});
}
