/*
 * Looks a name up in the action or condition templates and puts the index found, the name and the
 * parameters into a ScriptElementSpec for the chunk writer.
 */
#pragma once
// Writes scripts by internal name: the element's number comes from the filled templates, so a
// test reads like the script it describes.

#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplates.h"
#include "Tools/MapWriter/ScriptChunkWriter.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Tests {

class ScriptBuilder {
public:
    explicit ScriptBuilder(const ScriptTemplates& templates) : m_templates(templates) {}

    ScriptElementSpec action(const char* name, std::vector<ScriptParameterSpec> parameters = {}) const
    {
        return {number(name, true), name, std::move(parameters)};
    }
    ScriptElementSpec condition(const char* name, std::vector<ScriptParameterSpec> parameters = {}) const
    {
        return {number(name, false), name, std::move(parameters)};
    }
    // Each of these three fills one value field and leaves the others zero or empty; `type` is
    // passed on unchecked.
    static ScriptParameterSpec integer(int32_t type, int32_t value) { return {type, value, 0.0f, {}, {}}; }
    static ScriptParameterSpec text(int32_t type, std::string value) { return {type, 0, 0.0f, std::move(value), {}}; }
    static ScriptParameterSpec real(int32_t type, float value) { return {type, 0, value, {}, {}}; }

private:
    int32_t number(const char* name, bool action) const
    {
        const int32_t count = action ? ScriptTemplates::NUM_ACTIONS : ScriptTemplates::NUM_CONDITIONS;
        for (int32_t i = 0; i < count; ++i) {
            // The cast gives both branches the common type const Template*.
            const Template* entry =
                action ? static_cast<const Template*>(m_templates.actionTemplate(static_cast<uint32_t>(i)))
                       : m_templates.conditionTemplate(static_cast<uint32_t>(i));
            if (entry->internalName == name)
                return i;
        }
        // A misspelt name, or a condition's name given to action(), stops here instead of yielding
        // a wrong number.
        throw std::invalid_argument(std::string("no script template named ") + name);
    }

    // Read at each lookup, so the templates may be filled after construction but must outlive the
    // builder.
    const ScriptTemplates& m_templates;
};

} // namespace Tests
