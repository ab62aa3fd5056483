// The sample map with scripts, read and dumped whole: sides, teams, build lists and every script
// with the display texts of its conditions and actions. The dump is kept in the fixtures; set
// ORVANE_WRITE_FIXTURES to write it anew after a deliberate change.
#include "Tests/Support/FileText.h"
#include "Tests/Support/ScriptTestFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Turns the parsed sample map into indented text and compares it with a stored fixture. The test
// reads the map file, passes it to parse and then to finishMapRead, and only then calls dump,
// which walks the sides and after them the teams. The helpers for scripts and actions add their
// text through line, which appends to the one shared buffer, so the order of the calls is the
// order of the text. A changed field, order or display text therefore shows up as a changed line.
class ScriptDemoMap : public Tests::ScriptTestFixture {
protected:
    // Two spaces per level: depth 2 gives four spaces before the text. The line end is a bare
    // newline, and the fixture is written in binary mode, so the bytes are the same on platforms
    // that translate line ends.
    void line(int depth, const std::string& text)
    {
        m_dump += std::string(static_cast<std::size_t>(depth) * 2, ' ') + text + "\n";
    }
    static std::string flag(bool value) { return value ? "1" : "0"; }
    // Two fixed decimals, so 2.5 is written as 2.50. snprintf cuts a number too long for the
    // buffer and still ends the string.
    static std::string real(float value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%.2f", static_cast<double>(value));
        return buffer;
    }
    // Only the first numParameters slots are read. The separator goes before each value but the
    // first, so an element without parameters gives an empty string.
    std::string parameters(const ParameterSlots& element)
    {
        std::string out;
        for (int32_t i = 0; i < element.numParameters; ++i)
            out += std::string(i == 0 ? "" : " | ") + element.getParameter(i)->displayText().str();
        return out;
    }
    // A null chain writes nothing, so a script without false actions has no "else" line in the
    // dump. The internal name stands beside the display text, which shows a wrong template number
    // even where two texts read alike.
    void actions(int depth, const char* label, const ScriptAction* first)
    {
        for (const ScriptAction* action = first; action != nullptr; action = action->next)
            line(depth, std::string(label) + " " +
                            templates().actionTemplate(static_cast<uint32_t>(action->type))->internalName.str() + ": " +
                            action->displayText(templates()).str());
    }
    void script(int depth, const Script& s)
    {
        line(depth, "script '" + std::string(s.name.str()) + "' active " + flag(s.active) + " one-shot " +
                        flag(s.oneShot) + " easy " + flag(s.easy) + " normal " + flag(s.normal) + " hard " +
                        flag(s.hard) + " subroutine " + flag(s.subroutine) + " interval " +
                        std::to_string(s.intervalSeconds) + " comment '" + s.comment.str() + "'");
        // The outer chain holds the alternatives, the inner one the conditions that must hold
        // together. Each alternative gets its own "or" line, even the first, so the grouping can
        // be read from the indentation.
        for (const OrCondition* alternative = s.orConditions; alternative != nullptr; alternative = alternative->next) {
            line(depth + 1, "or");
            for (const Condition* c = alternative->firstAnd; c != nullptr; c = c->next)
                line(depth + 2,
                     std::string(templates().conditionTemplate(static_cast<uint32_t>(c->type))->internalName.str()) +
                         ": " + parameters(*c));
        }
        actions(depth + 1, "then", s.trueActions);
        actions(depth + 1, "else", s.falseActions);
    }
    std::string dump()
    {
        // Cleared first, so a second call does not append to the text of the first.
        m_dump.clear();
        for (int32_t i = 0; i < sides.getNumSides(); ++i) {
            const SideEntry& side = *sides.getSideInfo(i);
            const NameKeyDictionary& d = side.getDict();
            line(0, "side '" + std::string(text(d, "playerName").str()) + "' faction '" +
                        text(d, "playerFaction").str() + "' human " + flag(d.getBool(key("playerIsHuman"))) +
                        " allies '" + text(d, "playerAllies").str() + "' enemies '" + text(d, "playerEnemies").str() +
                        "'");
            // Build entries keep their list order. The three map flags are written as digits
            // without a gap, such as 101 for the first and third set.
            for (const BuildListInfo* b = side.getBuildList(); b != nullptr; b = b->getNext())
                line(1, "build '" + std::string(b->buildingName.str()) + "' of '" + b->templateName.str() + "' at (" +
                            real(b->location.x) + "," + real(b->location.y) + "," + real(b->location.z) + ") angle " +
                            real(b->angle) + " built " + flag(b->isInitiallyBuilt) + " rebuilds " +
                            std::to_string(b->numRebuilds) + " script '" + b->script.str() + "' health " +
                            std::to_string(b->health) + " flags " + flag(b->mapFlag1) + flag(b->mapFlag2) +
                            flag(b->mapFlag3));
            // A side may have no script list, and then nothing is written for it. Top-level
            // scripts come before groups, which is also the order in which the engine runs them.
            if (const ScriptList* list = side.getScriptList()) {
                for (const Script* s = list->scripts; s != nullptr; s = s->next)
                    script(1, *s);
                for (const ScriptGroup* g = list->groups; g != nullptr; g = g->next) {
                    line(1, "group '" + std::string(g->name.str()) + "' active " + flag(g->active) + " subroutine " +
                                flag(g->subroutine));
                    // One level deeper than the top-level scripts, so the dump shows which scripts
                    // belong to the group.
                    for (const Script* s = g->scripts; s != nullptr; s = s->next)
                        script(2, *s);
                }
            }
        }
        for (int32_t i = 0; i < sides.getNumTeams(); ++i) {
            const NameKeyDictionary& team = *sides.getTeamInfo(i);
            line(0, "team '" + std::string(text(team, "teamName").str()) + "' of '" + text(team, "teamOwner").str() +
                        "' singleton " + flag(team.getBool(key("teamIsSingleton"))));
        }
        return m_dump;
    }

private:
    std::string m_dump;
};

TEST_F(ScriptDemoMap, ReadsSidesTeamsBuildListsAndScripts)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    // Must stop the test here: building a std::string from a null pointer below would be undefined
    // behaviour.
    ASSERT_NE(source, nullptr);
    const std::string map = Tests::readFileText(std::string(source) + "/SampleData/Maps/ScriptDemo/ScriptDemo.map");
    ASSERT_FALSE(map.empty());
    parse(map);
    // Comes before the dump, so the fixture describes the sides and teams as they stand after this
    // step, not straight after parsing.
    sides.finishMapRead("Maps\\ScriptDemo\\ScriptDemo.map");
    const std::string fixture = std::string(source) + "/Tests/Fixtures/GameEngine/ScriptDemo.dump.txt";
    const std::string dumped = dump();
    // Setting the variable to any value is enough, even an empty one. The temporary stream is
    // closed at the end of the statement, so the comparison below already reads the new text.
    if (std::getenv("ORVANE_WRITE_FIXTURES") != nullptr)
        std::ofstream(fixture, std::ios::binary) << dumped;
    EXPECT_EQ(dumped, Tests::readFileText(fixture));
}

} // namespace
