/*
 * Recycles smudges and their sets by moving nodes between free and used lists, so memory is
 * allocated only when a free list is empty. The free smudges are shared by every manager, while
 * each manager keeps its own sets.
 */
#include "GameEngine/GameClient/SmudgeManager.h"

DLListClass<Smudge>& SmudgeManager::freeSmudges()
{
    static DLListClass<Smudge> list;
    return list;
}

SmudgeSet::~SmudgeSet()
{
    returnSmudges();
}

Smudge* SmudgeSet::addSmudge()
{
    Smudge* smudge = SmudgeManager::freeSmudges().Remove_Head();
    if (smudge == nullptr)
        smudge = new Smudge;
    m_smudges.Add_Tail(smudge);
    return smudge;
}

void SmudgeSet::returnSmudges()
{
    DLListClass<Smudge>& free = SmudgeManager::freeSmudges();
    while (Smudge* smudge = m_smudges.Remove_Head())
        free.Add_Head(smudge);
}

SmudgeManager::~SmudgeManager()
{
    // Moves the smudges of the used sets to the shared list, so the loops below reach them too.
    SmudgeManager::reset();
    while (SmudgeSet* set = m_freeSets.Remove_Head())
        delete set;
    DLListClass<Smudge>& free = freeSmudges();
    while (Smudge* smudge = free.Remove_Head())
        delete smudge;
}

void SmudgeManager::reset()
{
    while (SmudgeSet* set = m_usedSets.Remove_Head()) {
        set->returnSmudges();
        m_freeSets.Add_Tail(set);
    }
}

SmudgeSet* SmudgeManager::addSmudgeSet()
{
    SmudgeSet* set = m_freeSets.Remove_Head();
    if (set == nullptr)
        set = new SmudgeSet;
    m_usedSets.Add_Tail(set);
    return set;
}
