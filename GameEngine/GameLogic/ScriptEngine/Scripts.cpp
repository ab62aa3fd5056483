/*
 * Implements ownership, deep copying, display text and save data for the script tree: a list owns
 * groups and loose scripts, a group owns scripts, a script owns its alternatives and two action
 * chains, and an alternative owns its conditions. Siblings are linked through `next`, and deleting
 * the first element of a chain deletes the whole chain. Qualified copies also rename the scripts,
 * teams, counters and flags they refer to, so that a copy works on its own set. Saving covers
 * run-time state, not structure, so the tree must be built before a save is loaded into it.
 */
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Map/OwnedChain.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Compared exactly by qualifyParameters, which leaves this one team name without a qualifier.
constexpr const char* ThisTeam = "<This Team>";

// Copies a chain element by element through `copyOne`, keeping the order.
template <typename T, typename Copy>
T* copyChain(const T* first, Copy copyOne)
{
    // `copyOne` makes a single element without its followers; the links between the copies are set
    // by the chain walk.
    return copyOwnedChain(first, &T::next, copyOne);
}

// Copies of a chain of conditions or actions with their parameters.
template <typename T>
T* copyElements(const T* first)
{
    // The type and the parameters are all that is carried over, so a copied condition starts with
    // the default cachedResult and cachedFrame.
    return copyChain(first, [](const T& source) {
        auto* copy = new T;
        copy->copyParametersFrom(source);
        return copy;
    });
}

template <typename T>
T* qualifyElements(T* first, const AsciiString& qualifier, const AsciiString& templatePlayerName,
                   const AsciiString& newPlayerName)
{
    // Works in place and returns its argument so that a fresh duplicate can be passed straight
    // through. A null chain is fine and comes back as null, which alternatives without conditions
    // rely on.
    for (T* entry = first; entry != nullptr; entry = entry->next)
        entry->qualifyParameters(qualifier, templatePlayerName, newPlayerName);
    return first;
}

const char* orUnknown(const AsciiString& text)
{
    return text.isEmpty() ? "???" : text.str();
}

// Names indexed by value; "???" outside.
template <std::size_t N>
const char* nameOf(const char* const (&names)[N], int32_t value)
{
    // The bound comes from the array itself, so lengthening a name table extends the accepted
    // range. The sign is tested first because a negative value would turn into a huge index.
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "???";
}

} // namespace

// --- Parameter ---

void Parameter::copyFrom(const Parameter& other)
{
    // Copies field by field, so a field added to Parameter must be added here or duplicates lose
    // it. The integer goes along even for the kinds that use it as a cache.
    type = other.type;
    initialized = other.initialized;
    intValue = other.intValue;
    realValue = other.realValue;
    string = other.string;
    position = other.position;
    statusMask = other.statusMask;
}

Coord3D Parameter::positionValue() const
{
    // A parameter of any other kind answers the zero position instead of whatever its position
    // field holds.
    return type == PARAM_POSITION ? position : Coord3D{};
}

AsciiString Parameter::displayText() const
{
    // The index in each of these tables is the stored integer, so the order of the names must not
    // change.
    static const char* const Comparisons[] = {
        "Less Than", "Less Than or Equal", "Equal To", "Greater Than or Equal To", "Greater Than", "Not Equal To"};
    static const char* const Relations[] = {"Enemy", "Neutral", "Friend"};
    static const char* const Attitudes[] = {"Sleep", "Passive", "Normal", "Alert", "Aggressive"};
    // Values 0 and 1 both read "Construction".
    static const char* const RadarEvents[] = {"Construction", "Construction", "Upgrade",
                                              "Under Attack", "Information",  "Infiltration"};
    static const char* const Boundaries[] = {"Orange", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Purple", "Pink"};
    static const char* const Buildable[] = {"Yes", "Ignore_Prerequisites", "No", "Only_By_AI"};
    // The index works as two bits: 1 is ground, 2 is air and 3 is both; 0 names no surface.
    static const char* const Surfaces[] = {"???", "Ground", "Air", "Ground or Air"};
    static const char* const Shakes[] = {"???", "Normal", "Strong", "Severe", "Cine_Extreme", "Cine_Insane"};
    static const char* const ExitSides[] = {"unspecified", "left", "right", "normal (burst from center)"};

    // Points into this parameter's own string or at a literal, so it stays valid through the
    // formatting below.
    const char* text = orUnknown(string);
    AsciiString out;
    switch (type) {
    case PARAM_INT: return out.format(" %d ", intValue);
    case PARAM_REAL: return out.format("%.2f", realValue);
    case PARAM_SCRIPT: return out.format("Script '%s'", text);
    case PARAM_TEAM: return out.format("Team '%s'", text);
    case PARAM_FLAG: return out.format("Flag named '%s'", text);
    case PARAM_COMPARISON: return AsciiString(nameOf(Comparisons, intValue));
    case PARAM_WAYPOINT: return out.format("Waypoint '%s'", text);
    case PARAM_BOOLEAN: return AsciiString(intValue != 0 ? "TRUE" : "FALSE");
    case PARAM_TRIGGER_AREA: return out.format(" area '%s'", text);
    case PARAM_TEXT: return out.format("String: '%s'", text);
    case PARAM_PLAYER: return out.format("Player '%s'", text);
    case PARAM_SOUND: return out.format("Sound '%s'", text);
    case PARAM_SUBROUTINE: return out.format("Subroutine '%s'", text);
    case PARAM_UNIT: return out.format("Unit '%s'", text);
    case PARAM_POSITION: return out.format("(%.2f,%.2f,%.2f)", position.x, position.y, position.z);
    // The angle is stored in radians: 1.5708 shows as "90.00 degrees".
    case PARAM_ANGLE: return out.format("%.2f degrees", realValue * 180.0f / PI);
    case PARAM_RELATION: return AsciiString(nameOf(Relations, intValue));
    case PARAM_ATTITUDE: return AsciiString(nameOf(Attitudes, intValue + 2));
    case PARAM_WAYPOINT_PATH: return out.format("Waypoint Path '%s'", text);
    case PARAM_LOCALIZED_TEXT: return out.format("Localized String: '%s'", text);
    case PARAM_BRIDGE: return out.format("Bridge '%s'", text);
    case PARAM_KIND: {
        // The names come as a plain pointer without a known length, so the range is checked
        // against KINDOF_COUNT instead of through nameOf.
        const char* kind = intValue >= 0 && intValue < KINDOF_COUNT ? kindOfNames()[intValue] : "???";
        return out.format("Kind is '%s'", kind);
    }
    case PARAM_ATTACK_PRIORITY_SET: return out.format("Attack priority set '%s'", text);
    case PARAM_RADAR_EVENT: return AsciiString(nameOf(RadarEvents, intValue));
    case PARAM_SPECIAL_POWER: return out.format("Special power '%s'", text);
    case PARAM_SCIENCE: return out.format("Science '%s'", text);
    case PARAM_UPGRADE: return out.format("Upgrade '%s'", text);
    case PARAM_UNIT_ABILITY:
    case PARAM_TEAM_ABILITY: return out.format("Ability '%s'", text);
    // Wraps any integer into the eight colors. The remainder of a negative number is negative in
    // C++, hence the added 8: -1 becomes 7, "Pink", and 9 becomes 1, "Green".
    case PARAM_BOUNDARY: return out.format("Boundary %s", Boundaries[((intValue % 8) + 8) % 8]);
    case PARAM_BUILDABLE: return out.format("Buildable (%s)", nameOf(Buildable, intValue));
    case PARAM_SURFACES_ALLOWED: return out.format("Surfaces Allowed: %s", nameOf(Surfaces, intValue));
    case PARAM_SHAKE_INTENSITY: return out.format("Shake Intensity: %s", nameOf(Shakes, intValue));
    case PARAM_COMMAND_BUTTON: return out.format("Command button: '%s'", text);
    case PARAM_FONT: return out.format("Font: '%s'", text);
    case PARAM_OBJECT_STATUS: return out.format("Object Status is '%s'", text);
    case PARAM_COLOR:
        // The color is packed as 0xRRGGBB: 0xFF8000 shows as R:255 G:128 B:0. Bits above the
        // lowest 24 are ignored.
        return out.format(" R:%d G:%d B:%d ", (intValue >> 16) & 0xFF, (intValue >> 8) & 0xFF, intValue & 0xFF);
    case PARAM_EMOTICON: return out.format("Emoticon '%s'", text);
    case PARAM_OBJECT_PANEL_FLAG: return out.format("Object Flag: %s", text);
    case PARAM_FACTION: return out.format("Faction Name: %s", text);
    case PARAM_REVEAL_NAME: return out.format("Reveal Name: %s", text);
    case PARAM_SCIENCE_AVAILABILITY: return out.format("Science availability '%s'", text);
    case PARAM_EXIT_SIDE: return AsciiString(nameOf(ExitSides, intValue >= 1 && intValue <= 3 ? intValue : 0));
    // Stored as a fraction: 0.25 shows as "25.00%".
    case PARAM_PERCENT: return out.format("%.2f%%", realValue * 100.0f);
    // Kinds without wording of their own, such as counters, movies and object types, show their
    // string in quotes.
    default: return out.format("'%s'", text);
    }
}

// --- ParameterSlots ---

void ParameterSlots::setFromTemplate(const Template& source)
{
    // Leaves `type` alone; the constructors of conditions and actions set it themselves.
    numParameters = source.numParameters;
    for (int32_t i = 0; i < MAX_PARMS; ++i) {
        auto& slot = parameters[static_cast<std::size_t>(i)];
        // Every slot is reset, not just the used ones: with 3 parameters, slots 0 to 2 get new
        // ones and slots 3 to 11 become null, which drops the parameters of an earlier template.
        slot.reset(i < numParameters ? new Parameter(source.parameterTypes[static_cast<std::size_t>(i)]) : nullptr);
    }
}

// Meant for a newly made target, as in copyElements: slots past the copied count are not touched.
// Each slot of the source below its count must hold a parameter, since it is dereferenced without
// a check.
void ParameterSlots::copyParametersFrom(const ParameterSlots& other)
{
    type = other.type;
    numParameters = other.numParameters;
    for (int32_t i = 0; i < numParameters; ++i) {
        auto copy = std::unique_ptr<Parameter>(new Parameter);
        copy->copyFrom(*other.parameters[static_cast<std::size_t>(i)]);
        parameters[static_cast<std::size_t>(i)] = std::move(copy);
    }
}

// Appends the qualifier to names that belong to the copied scripts, so that references between
// them still match after the scripts themselves are renamed. Strings of kinds not listed here stay
// as they are.
void ParameterSlots::qualifyParameters(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                       const AsciiString& newPlayerName)
{
    for (int32_t i = 0; i < numParameters; ++i) {
        Parameter& parameter = *parameters[static_cast<std::size_t>(i)];
        switch (parameter.type) {
        case PARAM_TEAM:
            // With a qualifier appended, the text would no longer equal the special name and would
            // refer to an ordinary team.
            if (parameter.string == ThisTeam)
                break;
            [[fallthrough]];
        case PARAM_SCRIPT:
        case PARAM_COUNTER:
        case PARAM_FLAG:
        case PARAM_SUBROUTINE: parameter.string += qualifier; break;
        case PARAM_PLAYER: {
            // A player is replaced, not suffixed, and only when it is the template player: with
            // string "Alpha", qualifier "1" and templatePlayerName "Alpha1", the string becomes
            // newPlayerName. Any other player stays unchanged.
            AsciiString qualified = parameter.string;
            qualified += qualifier;
            if (qualified == templatePlayerName)
                parameter.string = newPlayerName;
            break;
        }
        default: break;
        }
    }
}

// --- Condition, OrCondition, ScriptAction ---

Condition::Condition(const ScriptTemplates& templates, int32_t conditionType)
{
    // `type` keeps the given number even when it is out of range and the parameters come from
    // template 0.
    type = conditionType;
    setFromTemplate(*templates.conditionTemplate(static_cast<uint32_t>(conditionType)));
}

Condition::~Condition()
{
    deleteFollowingEntries(*this, &Condition::next);
}

Condition* Condition::duplicate() const
{
    // Copies this condition and all that follow it, not just this one. OrCondition and
    // ScriptAction do the same, whereas Script and ScriptGroup copy a single element and leave the
    // chain to their owner.
    return copyElements(this);
}

Condition* Condition::duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                             const AsciiString& newPlayerName) const
{
    return qualifyElements(duplicate(), qualifier, templatePlayerName, newPlayerName);
}

OrCondition::~OrCondition()
{
    // Deletes the first condition, whose destructor takes the rest of that chain along; the
    // alternatives after this one are deleted separately.
    delete firstAnd;
    deleteFollowingEntries(*this, &OrCondition::next);
}

OrCondition* OrCondition::duplicate() const
{
    return copyChain(this, [](const OrCondition& source) {
        auto* copy = new OrCondition;
        if (source.firstAnd != nullptr) {
            // The new alternative is held by a raw pointer, so it must be deleted here if copying
            // its conditions throws.
            try {
                copy->firstAnd = source.firstAnd->duplicate();
            } catch (...) {
                delete copy;
                throw;
            }
        }
        return copy;
    });
}

OrCondition* OrCondition::duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                                 const AsciiString& newPlayerName) const
{
    OrCondition* copy = duplicate();
    // duplicate has already copied all alternatives with their conditions, so each condition chain
    // can be renamed in place without touching the original.
    for (OrCondition* alternative = copy; alternative != nullptr; alternative = alternative->next)
        qualifyElements(alternative->firstAnd, qualifier, templatePlayerName, newPlayerName);
    return copy;
}

ScriptAction::ScriptAction(const ScriptTemplates& templates, int32_t actionType)
{
    type = actionType;
    setFromTemplate(*templates.actionTemplate(static_cast<uint32_t>(actionType)));
}

ScriptAction::~ScriptAction()
{
    deleteFollowingEntries(*this, &ScriptAction::next);
}

ScriptAction* ScriptAction::duplicate() const
{
    return copyElements(this);
}

ScriptAction* ScriptAction::duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                                   const AsciiString& newPlayerName) const
{
    return qualifyElements(duplicate(), qualifier, templatePlayerName, newPlayerName);
}

AsciiString ScriptAction::displayText(const ScriptTemplates& templates) const
{
    // The text pieces come from the template of the current type, while the parameters are the
    // action's own.
    const ActionTemplate& source = *templates.actionTemplate(static_cast<uint32_t>(type));
    AsciiString text;
    // Piece i comes before parameter i: pieces "Set " and " now" with one parameter give "Set ",
    // the parameter's text, then " now". Either count may be the larger, so the loop covers all
    // slots and tests each count by itself.
    for (int32_t i = 0; i < MAX_PARMS; ++i) {
        if (i < source.numUiStrings)
            text += source.uiStrings[static_cast<std::size_t>(i)];
        if (i < numParameters)
            text += parameters[static_cast<std::size_t>(i)]->displayText();
    }
    return text;
}

// --- Script ---

Script::~Script()
{
    // Each of these points to the head of a chain that goes with it; null is allowed.
    delete orConditions;
    delete trueActions;
    delete falseActions;
    deleteFollowingEntries(*this, &Script::next);
}

// Copies this script alone; `next` is not carried over. A null qualifier asks for a plain copy, in
// which case the two player names are not used.
Script* Script::copyWith(const AsciiString* qualifier, const AsciiString& templatePlayerName,
                         const AsciiString& newPlayerName) const
{
    // Owned from the start, so if a later step throws, the partly built copy is deleted with the
    // chains already attached to it.
    std::unique_ptr<Script> copy(new Script);
    copy->name = name;
    copy->comment = comment;
    copy->conditionComment = conditionComment;
    copy->actionComment = actionComment;
    copy->active = active;
    copy->oneShot = oneShot;
    copy->easy = easy;
    copy->normal = normal;
    copy->hard = hard;
    copy->subroutine = subroutine;
    // The run-time fields nextEvaluationFrame and teamName are not copied, so the duplicate starts
    // with their defaults. A new authored field has to be added to this list.
    copy->intervalSeconds = intervalSeconds;
    if (qualifier == nullptr) {
        copy->orConditions = orConditions != nullptr ? orConditions->duplicate() : nullptr;
        copy->trueActions = trueActions != nullptr ? trueActions->duplicate() : nullptr;
        copy->falseActions = falseActions != nullptr ? falseActions->duplicate() : nullptr;
    } else {
        // The script's own name gets the same suffix that qualifyParameters gives to script and
        // subroutine parameters, which keeps calls among the copied scripts intact.
        copy->name += *qualifier;
        if (orConditions != nullptr)
            copy->orConditions = orConditions->duplicateWithQualifier(*qualifier, templatePlayerName, newPlayerName);
        if (trueActions != nullptr)
            copy->trueActions = trueActions->duplicateWithQualifier(*qualifier, templatePlayerName, newPlayerName);
        if (falseActions != nullptr)
            copy->falseActions = falseActions->duplicateWithQualifier(*qualifier, templatePlayerName, newPlayerName);
    }
    return copy.release();
}

Script* Script::duplicate() const
{
    return copyWith(nullptr, AsciiString(), AsciiString());
}

Script* Script::duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                       const AsciiString& newPlayerName) const
{
    return copyWith(&qualifier, templatePlayerName, newPlayerName);
}

namespace {

// Parameters whose integer the evaluator uses as a cache (a resolved player, a ready frame, a
// variable index).
bool holdsCache(const Parameter& parameter)
{
    // In the other kinds the integer is part of the script itself, such as a number or a
    // comparison, and a load must not overwrite it.
    return parameter.type == PARAM_PLAYER || parameter.type == PARAM_SPECIAL_POWER || parameter.type == PARAM_COUNTER ||
           parameter.type == PARAM_FLAG;
}

// One condition's caches; `condition` null reads a saved condition the script no longer has.
void xferConditionCaches(Xfer& xfer, Condition* condition)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // The locals hold what is written on save and receive what is read on load. With a null
    // condition they take the values read, which are then dropped.
    int32_t cachedResult = condition != nullptr ? condition->cachedResult : 0;
    uint32_t cachedFrame = condition != nullptr ? condition->cachedFrame : 0;
    uint8_t count = condition != nullptr ? static_cast<uint8_t>(condition->getNumParameters()) : 0;
    xfer.xferInt(cachedResult);
    xfer.xferUnsignedInt(cachedFrame);
    xfer.xferUnsignedByte(count);
    // Checked before the count drives the loop below. The result must be -1, 0 or 1, and the count
    // at most 12.
    if (loading && (cachedResult < -1 || cachedResult > 1 || count > ParameterSlots::MAX_PARMS))
        throw XFER_STATUS_BAD_VALUE;
    // On load the count is the saved one. Each saved integer is read even when the condition has
    // no such parameter, because skipping one would shift everything after it in the stream.
    for (int32_t i = 0; i < count; ++i) {
        Parameter* parameter = condition != nullptr ? condition->getParameter(i) : nullptr;
        int32_t value = parameter != nullptr ? parameter->intValue : 0;
        // All integers are written, whatever their kind, so the record's layout depends on the
        // count alone.
        xfer.xferInt(value);
        if (loading && parameter != nullptr && holdsCache(*parameter))
            parameter->intValue = value;
    }
    if (loading && condition != nullptr) {
        condition->cachedResult = cachedResult;
        condition->cachedFrame = cachedFrame;
    }
}

} // namespace

void Script::xfer(Xfer& xfer)
{
    // Version 2: the frame of the next evaluation and the team the script runs for, which the
    // engine works out at a new map and a loaded game does not start again. Version 3: every
    // condition's cached answer and frame and its parameters' integers, in condition order (the
    // cached integers are taken on load), so a loaded game answers as the saved one would.
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    xfer.xferBool(active);
    if (version >= 2) {
        xfer.xferUnsignedInt(nextEvaluationFrame);
        xfer.xferAsciiString(teamName);
    }
    // An older record ends here, so the conditions keep the caches they have now.
    if (version < 3)
        return;
    // Flattens the tree into one order for saving and loading: alternatives of 2 and 1 conditions
    // give positions 0 and 1, then 2. Changing this order would hand caches to the wrong
    // conditions.
    std::vector<Condition*> conditions;
    for (OrCondition* alternative = orConditions; alternative != nullptr; alternative = alternative->next)
        for (Condition* condition = alternative->firstAnd; condition != nullptr; condition = condition->next)
            conditions.push_back(condition);
    uint32_t count = static_cast<uint32_t>(conditions.size());
    xfer.xferUnsignedInt(count);
    // Bounds the loop that follows when the count read is absurd, while still accepting a save
    // made with somewhat more conditions than the script has now.
    if (xfer.mode() == XFER_MODE_LOAD && count > conditions.size() + MAX_EXTRA_SAVED_CONDITIONS)
        throw XFER_STATUS_BAD_VALUE;
    // With 2 conditions and 3 saved, the third record is read with a null condition and dropped.
    // With fewer saved, the remaining conditions keep their caches.
    for (uint32_t i = 0; i < count; ++i)
        xferConditionCaches(xfer, i < conditions.size() ? conditions[i] : nullptr);
}

// --- ScriptGroup ---

ScriptGroup::~ScriptGroup()
{
    delete scripts;
    deleteFollowingEntries(*this, &ScriptGroup::next);
}

ScriptGroup* ScriptGroup::duplicate() const
{
    std::unique_ptr<ScriptGroup> copy(new ScriptGroup(name));
    copy->active = active;
    copy->subroutine = subroutine;
    // Script::duplicate copies one script without its followers, so the chain walk copies each
    // script exactly once.
    copy->scripts = copyChain(scripts, [](const Script& source) { return source.duplicate(); });
    return copy.release();
}

ScriptGroup* ScriptGroup::duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                                 const AsciiString& newPlayerName) const
{
    std::unique_ptr<ScriptGroup> copy(new ScriptGroup(name));
    // The group's name is suffixed as well, so a subroutine parameter naming the group still
    // matches it after qualification.
    copy->name += qualifier;
    copy->active = active;
    copy->subroutine = subroutine;
    copy->scripts = copyChain(scripts, [&](const Script& source) {
        return source.duplicateWithQualifier(qualifier, templatePlayerName, newPlayerName);
    });
    return copy.release();
}

namespace {

// The saved count of a chain, then each element; on load, saved elements beyond the chain go to
// `scratch`.
template <typename T, typename XferOne>
void xferChain(Xfer& xfer, T* first, T& scratch, XferOne xferOne)
{
    // The counted length is what gets saved; on load the transfer replaces it with the saved one,
    // and from there on the loop follows the record, not the chain.
    uint16_t count = 0;
    for (const T* entry = first; entry != nullptr; entry = entry->next)
        ++count;
    xfer.xferUnsignedShort(count);
    T* entry = first;
    for (uint16_t i = 0; i < count; ++i) {
        // With a chain of 2 and 3 saved, the third element is read into `scratch`, which keeps the
        // stream aligned. With 1 saved, the second element keeps its present state.
        xferOne(xfer, entry != nullptr ? *entry : scratch);
        if (entry != nullptr)
            entry = entry->next;
    }
}

} // namespace

void ScriptGroup::xfer(Xfer& xfer)
{
    ScriptScratch scratch;
    // The parameter hides the member function of the same name, so the call needs `this->`.
    this->xfer(xfer, scratch);
}

void ScriptGroup::xfer(Xfer& xfer, ScriptScratch& scratch)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    // A version 1 record has no such flag, and the group then keeps its current one.
    if (version >= 2)
        xfer.xferBool(active);
    // The list passes one scratch script down to all its groups, so a single spare script absorbs
    // every surplus record.
    xferChain(xfer, scripts, *scratch.script, [](Xfer& x, Script& script) { script.xfer(x); });
}

// --- ScriptList ---

ScriptList::~ScriptList()
{
    // Deleting the two heads is enough, because their destructors delete what follows them.
    delete groups;
    delete scripts;
}

ScriptList* ScriptList::duplicate() const
{
    std::unique_ptr<ScriptList> copy(new ScriptList);
    copy->groups = copyChain(groups, [](const ScriptGroup& source) { return source.duplicate(); });
    copy->scripts = copyChain(scripts, [](const Script& source) { return source.duplicate(); });
    return copy.release();
}

ScriptList* ScriptList::duplicateWithQualifier(const AsciiString& qualifier, const AsciiString& templatePlayerName,
                                               const AsciiString& newPlayerName) const
{
    std::unique_ptr<ScriptList> copy(new ScriptList);
    copy->groups = copyChain(groups, [&](const ScriptGroup& source) {
        return source.duplicateWithQualifier(qualifier, templatePlayerName, newPlayerName);
    });
    copy->scripts = copyChain(scripts, [&](const Script& source) {
        return source.duplicateWithQualifier(qualifier, templatePlayerName, newPlayerName);
    });
    return copy.release();
}

// Takes ownership of the script and returns the one that now follows it, or null at the end. The
// script's previous `next` is overwritten, so it must not carry followers.
Script* ScriptList::insertScript(Script* script, int32_t position)
{
    if (scripts == nullptr || position <= 0) {
        script->next = scripts;
        scripts = script;
        return script->next;
    }
    Script* before = scripts;
    // Stops at the element before the position. In A, B, C with position 2, it moves from A to B,
    // the script goes between B and C, and C is returned. A position past the end appends.
    for (int32_t i = 1; i < position && before->next != nullptr; ++i)
        before = before->next;
    script->next = before->next;
    before->next = script;
    return script->next;
}

void ScriptList::appendScript(Script* script)
{
    // Walking the links instead of the elements makes the empty list no special case: the link
    // found is then `scripts` itself. The script's `next` is kept, so followers it brings are
    // appended with it.
    Script** link = &scripts;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = script;
}

void ScriptList::appendGroup(ScriptGroup* group)
{
    ScriptGroup** link = &groups;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = group;
}

// Hands the held lists over to the caller, who must delete them; entries of `lists` beyond the
// returned count are not written.
int32_t ScriptList::takeReadScriptLists(ScriptData& data, ScriptList* lists[MAX_LISTS])
{
    const int32_t count = data.heldCount;
    for (int32_t i = 0; i < count; ++i) {
        lists[i] = data.heldLists[static_cast<std::size_t>(i)];
        // Cleared so that ScriptData no longer refers to a list it has given away; otherwise its
        // destructor or reset could delete it a second time.
        data.heldLists[static_cast<std::size_t>(i)] = nullptr;
    }
    data.heldCount = 0;
    return count;
}

void ScriptList::xfer(Xfer& xfer)
{
    ScriptScratch scratch;
    this->xfer(xfer, scratch);
}

void ScriptList::xfer(Xfer& xfer, ScriptScratch& scratch)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    // Loose scripts come before the groups in the record, and loading depends on that order.
    xferChain(xfer, scripts, *scratch.script, [](Xfer& x, Script& script) { script.xfer(x); });
    // A surplus group is read into the scratch group, which has no scripts, so its script records
    // all go on to the scratch script.
    xferChain(xfer, groups, *scratch.group, [&scratch](Xfer& x, ScriptGroup& group) { group.xfer(x, scratch); });
}

// --- ScriptData ---

ScriptScratch::ScriptScratch() : script(new Script), group(new ScriptGroup) {}

ScriptScratch::~ScriptScratch() = default;

ScriptData::ScriptData() = default;

ScriptData::~ScriptData()
{
    deleteHeldLists();
}

AsciiString ScriptData::nextGroupName()
{
    AsciiString name;
    // Incremented before use, so the first name after construction or reset ends in 1.
    return name.format("Script Group %d", ++groupCounter);
}

// Deletes the lists that takeReadScriptLists has not handed over. The slots and the count are
// cleared too, so calling it again does nothing.
void ScriptData::deleteHeldLists()
{
    for (int32_t i = 0; i < heldCount; ++i) {
        delete heldLists[static_cast<std::size_t>(i)];
        heldLists[static_cast<std::size_t>(i)] = nullptr;
    }
    heldCount = 0;
}

void ScriptData::reset()
{
    deleteHeldLists();
    // Restarts the numbering, so the next group name is "Script Group 1" again.
    groupCounter = 0;
}
