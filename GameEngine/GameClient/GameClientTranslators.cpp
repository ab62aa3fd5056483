// The game client's services for the translators: the command translator's evaluation, the pick
// kinds of the command context, the region selection and the click analysis.
#include "GameEngine/GameClient/GameClient.h"

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Input/CommandTranslator.h"
#include "GameEngine/GameClient/SelectionHelpers.h"
#include "GameEngine/GameClient/View.h"

int32_t GameClient::forwardToCommandTranslator(Drawable* drawable, const Coord3D& position, int32_t mode)
{
    // An id of 0 means that no command translator is known. That case, a missing message stream
    // and a translator of another type all answer 0.
    if (TheMessageStream == nullptr || m_commandTranslatorId == 0)
        return 0;
    // The stream hands out translators by id as a general type; the cast confirms that this one
    // can evaluate commands and gives null otherwise.
    auto* translator = dynamic_cast<CommandTranslator*>(TheMessageStream->translatorById(m_commandTranslatorId));
    return translator != nullptr ? translator->evaluateContextCommand(drawable, position, mode) : 0;
}

uint32_t GameClient::pickKindsForContext(bool forceAttack) const
{
    return currentPickMask(forceAttack);
}

void GameClient::regionSelect(const IRegion2D& region, std::vector<Drawable*>& candidates) const
{
    if (TheTacticalView == nullptr)
        return;
    // The callback receives the filter as its user data and reaches the caller's vector through
    // it. The filter lives only for this call. `candidates` is not cleared here, so drawables it
    // already holds are still there when the iteration starts, and without a view it stays
    // untouched.
    SelectionFilter filter;
    filter.drawables = &candidates;
    TheTacticalView->iterateDrawablesInRegion(&region, collectSelectableDrawable, &filter);
}

bool GameClient::clickAnalysis(const std::vector<Drawable*>* selection, const std::vector<Drawable*>* candidates,
                               SelectionCounts* counts, bool pointClick) const
{
    return isCommandClick(selection, candidates, counts, pointClick);
}
