/*
 * Decides whether a player meets a build condition and words what is missing. Entries are
 * collected by name, then resolveObjectNames replaces the names with templates; counting looks
 * only at templates, so that step has to come before any test. Neighbouring entries joined by the
 * flag form one group, whose counts countAndFold sums into its last member, where isSatisfied and
 * requirementText look for a zero. The two first-group methods work on the separate entries
 * instead, because they answer with individual templates.
 */
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"

#include <algorithm>

namespace {

UnicodeString prerequisiteText(const char* label)
{
    return TheGameText != nullptr ? TheGameText->lookUp(label) : UnicodeString();
}

UnicodeString prerequisiteDisplayName(const ThingTemplate* thing)
{
    return thing != nullptr ? thing->getDisplayName() : UnicodeString();
}

} // namespace

void ProductionPrerequisite::addObjectChoice(const AsciiString& name, bool orWithPrevious)
{
    // A flag on the very first entry has no effect on grouping, since the loops that form groups
    // test it only from the second entry on.
    m_units.push_back({nullptr, orWithPrevious ? OR_WITH_PREVIOUS : 0u, name});
}

void ProductionPrerequisite::addScience(ScienceType science)
{
    m_sciences.push_back(science);
}

void ProductionPrerequisite::resolveObjectNames()
{
    for (UnitEntry& entry : m_units) {
        // An empty name marks an entry as done, so a repeated call leaves its template alone. The
        // name is cleared even when the lookup fails, so a later call does not try again.
        if (entry.name.isEmpty())
            continue;
        entry.unit = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(entry.name) : nullptr;
        entry.name.clear();
    }
}

int32_t ProductionPrerequisite::countOwnedObjects(const ProductionPlayer& player, int32_t* counts) const
{
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(m_units.size()), MAX_BUILD_FACILITIES);
    const ThingTemplate* templates[MAX_BUILD_FACILITIES];
    for (int32_t i = 0; i < n; ++i) {
        templates[i] = m_units[static_cast<std::size_t>(i)].unit;
        counts[i] = 0;
    }
    player.countObjectsOfTypes(n, templates, false, counts, true);
    return n;
}

int32_t ProductionPrerequisite::countAndFold(const ProductionPlayer& player, int32_t* counts) const
{
    const int32_t n = countOwnedObjects(player, counts);
    // Running left to right carries the sum along the group: counts 2, 0, 1 with the last two
    // entries flagged become -1, 2, 1 and then -1, -1, 3. The -1 keeps a folded member from being
    // taken for an unmet group, which is exactly 0.
    for (int32_t i = 1; i < n; ++i) {
        if ((m_units[static_cast<std::size_t>(i)].flags & OR_WITH_PREVIOUS) != 0) {
            counts[i] += counts[i - 1];
            counts[i - 1] = -1;
        }
    }
    return n;
}

int ProductionPrerequisite::firstGroupTemplates(const ThingTemplate* out[], int limit) const
{
    int count = 0;
    for (std::size_t i = 0; i < m_units.size() && count < limit; ++i) {
        // An unflagged entry after the first starts the second group.
        if (i > 0 && (m_units[i].flags & OR_WITH_PREVIOUS) == 0)
            break;
        out[count++] = m_units[i].unit;
    }
    return count;
}

const ThingTemplate* ProductionPrerequisite::ownedFirstGroupTemplate(const ProductionPlayer& player) const
{
    if (m_units.empty())
        return nullptr;
    int32_t counts[MAX_BUILD_FACILITIES];
    // Takes the unfolded counts, because folding would lose which member of the group the player
    // owns.
    const int32_t n = countOwnedObjects(player, counts);
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0 && (m_units[static_cast<std::size_t>(i)].flags & OR_WITH_PREVIOUS) == 0)
            break;
        if (counts[i] > 0)
            return m_units[static_cast<std::size_t>(i)].unit;
    }
    return nullptr;
}

bool ProductionPrerequisite::isSatisfied(const ProductionPlayer* player) const
{
    if (player == nullptr)
        return false;
    for (const ScienceType science : m_sciences)
        if (!player->hasScience(science))
            return false;
    int32_t counts[MAX_BUILD_FACILITIES];
    const int32_t n = countAndFold(*player, counts);
    // A met group ends above zero and its folded members hold -1, so only 0 fails. Without object
    // entries the loop does not run and the sciences alone decide.
    for (int32_t i = 0; i < n; ++i)
        if (counts[i] == 0)
            return false;
    return true;
}

UnicodeString ProductionPrerequisite::requirementText(const ProductionPlayer* player) const
{
    UnicodeString text;
    if (player == nullptr)
        return text;
    const auto addLine = [&text](const UnicodeString& line) {
        if (!text.isEmpty())
            text.concat(u'\n');
        text.concat(line);
    };
    int32_t counts[MAX_BUILD_FACILITIES];
    const int32_t n = countAndFold(*player, counts);
    for (int32_t i = 0; i < n; ++i) {
        // An unmet group shows its zero at its last member only, so each group gives at most one
        // line.
        if (counts[i] != 0)
            continue;
        // The group's last two types by name; a type no template has is left unnamed, and a line
        // that would name nothing is left out.
        const UnitEntry& entry = m_units[static_cast<std::size_t>(i)];
        // For an unmet group A, B, C the zero stands at C, so the line names B and C and leaves A
        // out. An unflagged entry is a group of its own and has no previous type to name.
        const ThingTemplate* previous =
            i > 0 && (entry.flags & OR_WITH_PREVIOUS) != 0 ? m_units[static_cast<std::size_t>(i - 1)].unit : nullptr;
        if (previous != nullptr && entry.unit != nullptr) {
            UnicodeString line = prerequisiteDisplayName(previous);
            line.concat(u' ');
            line.concat(prerequisiteText("CONTROLBAR:OrRequirement"));
            line.concat(u' ');
            line.concat(prerequisiteDisplayName(entry.unit));
            addLine(line);
        } else if (previous != nullptr || entry.unit != nullptr) {
            // Just one of the two types has a template, so its name stands alone without the OR
            // text.
            addLine(prerequisiteDisplayName(entry.unit != nullptr ? entry.unit : previous));
        }
    }
    const bool missingScience = std::any_of(m_sciences.begin(), m_sciences.end(),
                                            [player](ScienceType science) { return !player->hasScience(science); });
    // One line covers the sciences, however many of them are missing.
    if (missingScience)
        addLine(prerequisiteText("CONTROLBAR:ValdorsPromotion"));
    return text;
}
