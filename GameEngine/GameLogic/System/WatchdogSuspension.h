#pragma once
// Both subjects of the watchdog (the main thread and the simulation) rest while a long step runs
// (a game start, a save game's load), and resume on every way out of it.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/Watchdog.h"

class WatchdogSuspension {
public:
    WatchdogSuspension()
    {
        if (TheWatchdog != nullptr)
            for (const Watchdog::Subject subject : {Watchdog::MainThreadSubject, Watchdog::SimulationThreadSubject})
                TheWatchdog->suspend(subject);
    }
    ~WatchdogSuspension()
    {
        if (TheWatchdog != nullptr)
            for (const Watchdog::Subject subject : {Watchdog::MainThreadSubject, Watchdog::SimulationThreadSubject})
                TheWatchdog->resume(subject);
    }
    WatchdogSuspension(const WatchdogSuspension&) = delete;
    WatchdogSuspension& operator=(const WatchdogSuspension&) = delete;
};
