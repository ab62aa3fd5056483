/*
 * Gives module data classes their inherited defaults: an empty field table, a locomotor line whose
 * words are read and dropped, and a check on object type names.
 */
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/Thing/ThingFactory.h"

void ModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void ModuleData::parseLocomotorSetLine(INI& ini)
{
    while (ini.nextTokenOrNull() != nullptr) {
    }
}

void ModuleData::checkObjectTypeName(const AsciiString& name, const AsciiString& file, uint32_t line)
{
    // An empty name counts as no reference and passes. The factory test must come before the
    // lookup, which would otherwise go through a null pointer.
    if (name.isEmpty() || TheThingFactory == nullptr || TheThingFactory->findTemplateByName(name) != nullptr)
        return;
    char message[INIException::MAX_MESSAGE_LENGTH + 1];
    formatChecked(message, sizeof(message), "Error parsing INI file '%s' (Line: %u): no object type named '%s'\n",
                  file.str(), line, name.str());
    throw INIException(message);
}
