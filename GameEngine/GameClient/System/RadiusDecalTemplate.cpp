/*
 * Maps the names in a definition block to members of the template by offset, and saves the same
 * members through Xfer. Both lists must be kept in step with the struct by hand.
 */
#include "GameEngine/GameClient/System/RadiusDecalTemplate.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Settings/Xfer.h"

#include <cstddef>

const FieldParse* RadiusDecalTemplate::getFieldParse()
{
    // The table has static storage because callers keep just the pointer; the row of nulls marks
    // its end.
    static const FieldParse table[] = {
        {"Texture", INI::parseAsciiString, nullptr, offsetof(RadiusDecalTemplate, texture)},
        {"Style", INI::parseNameFlags, ShadowTypeNames, offsetof(RadiusDecalTemplate, style)},
        {"OpacityMin", INI::parsePercentToReal, nullptr, offsetof(RadiusDecalTemplate, opacityMin)},
        {"OpacityMax", INI::parsePercentToReal, nullptr, offsetof(RadiusDecalTemplate, opacityMax)},
        {"OpacityThrobTime", INI::parseMillisecondsToFrames, nullptr, offsetof(RadiusDecalTemplate, opacityThrobTime)},
        {"Color", INI::parseColorInt, nullptr, offsetof(RadiusDecalTemplate, color)},
        {"OnlyVisibleToOwningPlayer", INI::parseBool, nullptr,
         offsetof(RadiusDecalTemplate, onlyVisibleToOwningPlayer)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

void RadiusDecalTemplate::parseRadiusDecalTemplate(INI& ini, void*, void* store, const void*)
{
    // The offsets are applied to `store`, so it must point at a RadiusDecalTemplate and not at the
    // structure around it.
    ini.parseFields(store, getFieldParse());
}

void RadiusDecalTemplate::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    // The order of these calls is the saved layout; a changed order would misread existing saves
    // of version 1.
    xfer.xferAsciiString(texture);
    xfer.xferUser(&style, sizeof(style));
    xfer.xferReal(opacityMin);
    xfer.xferReal(opacityMax);
    xfer.xferUnsignedInt(opacityThrobTime);
    xfer.xferColor(color);
    xfer.xferBool(onlyVisibleToOwningPlayer);
}
