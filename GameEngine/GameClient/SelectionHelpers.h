#pragma once
// What a left click or drag in the world may pick and select, for the selection and command
// translators and the tactical view:
//  - currentPickMask: the render-object pick bits a mouse pick may hit (4 selectable, 8 shrubbery,
//    16 mines, 32 force-attackable);
//  - SelectionFilter with its region callback collectSelectableDrawable: the drawables under a
//    click or inside a drag that become selection candidates (a visible passenger that cannot be
//    selected itself stands for its container; enemies and neutrals in fog or unseen stealth are
//    left out);
//  - SelectionCounts and isCommandClick: whether a left click on the candidates is an order for the
//    command translator rather than a new selection.
// Main thread.

#include "GameEngine/Common/Thing/KindOfMask.h"

#include <cstdint>
#include <vector>

class Drawable;

// The pick bits of render objects by their thing's kinds.
enum PickType : uint32_t {
    PICK_TYPE_SELECTABLE = 4,
    PICK_TYPE_SHRUBBERY = 8,
    PICK_TYPE_MINES = 16,
    PICK_TYPE_FORCEATTACKABLE = 32,
};

uint32_t currentPickMask(bool forceAttack);

struct SelectionFilter {
    // Reads the in-game interface's force-attack mode and the kinds the pick mask admits;
    // `drawables` stays null until the caller points it at its list.
    SelectionFilter();

    std::vector<Drawable*>* drawables = nullptr;
    bool forceAttack = false;
    KindOfMaskType kindMask;
};

// The region callback (`filter` is the SelectionFilter): true when the drawable, or the drawable of
// its container, was appended to the filter's list.
bool collectSelectableDrawable(Drawable* drawable, void* filter);

struct SelectionCounts {
    int32_t selectedEnemies = 0;
    int32_t selectedNeutrals = 0;
    int32_t selectedOwn = 0;
    int32_t selectedOwnInfantry = 0;
    int32_t selectedOwnStructures = 0;
    int32_t selectedAllies = 0;
    int32_t candidateEnemies = 0;
    int32_t candidateNeutrals = 0;
    int32_t candidateOwn = 0;
    int32_t candidateOwnStructures = 0;
    int32_t candidateAllies = 0;
    int32_t candidateGarrisonable = 0;
    // Set by the selection translator from the counters; isCommandClick leaves them alone.
    bool selectEnemies = false;
    bool selectNeutrals = false;
    bool selectOwn = false;
    bool selectOwnStructures = false;
    bool selectAllies = false;
};

// Fills the counters and answers whether the click (`isClick`: a one-pixel region) is left to the
// command translator. False for a missing list or counts, and in force-attack or force-move mode
// (the counters then stay as they are).
bool isCommandClick(const std::vector<Drawable*>* selection, const std::vector<Drawable*>* candidates,
                    SelectionCounts* counts, bool isClick);
