// Saves of the guided missile, the railroad car and the railed transport AI: each block loaded
// mid-run saves to the same bytes and the run goes on with the same module bytes and checksums
// every frame (a train rebuilds its track from the saved anchor).

#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RailAndMissileFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(RailAndMissileSaveTest, AMissileSavedInFlightFliesOnAlike)
{
    Tests::checkSaveRoundTrip(Tests::missileBench());
}

TEST(RailAndMissileSaveTest, ATrainSavedOnItsSecondLapRunsOnAlike)
{
    Tests::checkSaveRoundTrip(Tests::locomotiveBench());
}

TEST(RailAndMissileSaveTest, ARailedTransportSavedInTransitArrivesAlike)
{
    Tests::checkSaveRoundTrip(Tests::railedTransportBench());
}

} // namespace
