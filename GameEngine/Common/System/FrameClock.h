#pragma once
// The engine's clocks and the frame-time scale.
//
// Every reading comes from the engine clock (Os::Clock), which tests replace with a fake. None of
// these values may reach the simulation, its CRC or a save: they differ between peers and between a
// run and its replay. They pace frames, time statistics and drive the interface and the display.

#include "Platform/Os/Clock.h"

#include <cstdint>

// The clock the engine reads; the system clock unless another one is installed.
Os::Clock& engineClock();
// Installs the engine clock (null: the system clock). Restarts steadyMicroseconds() from 0 and makes
// the next updateFrameTimeScale() a first call, since readings of two clocks do not compare. The
// clock must outlive its installation.
void setEngineClock(Os::Clock* clock);

// Microseconds on the steady clock since the first call (64-bit). The logic timing divides by 1000
// for milliseconds.
uint64_t steadyMicroseconds();
// Monotonic nanoseconds from an arbitrary origin; timing statistics only.
uint64_t monotonicNanoseconds();

// The engine's millisecond clock, 32-bit: the multimedia timer, or with the fixed-time-step option a
// synthetic clock that moves one logic period per engine update. It wraps every 2^32 ms: take
// differences with Os::elapsedMilliseconds (modulo 2^32), never compare readings with `<`.
uint32_t currentTimeMs();

// Answers whether the fixed-time-step option (-fixedTimeStep) is on; installed by the global data.
// With no source installed the option is off.
using FixedTimeStepSource = bool (*)();
void setFixedTimeStepSource(FixedTimeStepSource source);

// Moves the synthetic clock by one logic period (milliseconds); the engine calls it once per
// update. The synthetic clock starts at 0.
void advanceFixedTimeStepClock(uint32_t logicPeriodMs);

// Called by the display once per drawn frame of kind 0 or 2: the frame-time scale becomes the
// milliseconds since the previous call, at most 250, divided by 33; 1.0 on the first call.
void updateFrameTimeScale();
// How many logic frames one rendered frame stands for (fractional; 1.0 until the second update).
// Per-second rates of the interface and the display are multiplied by it.
float getFrameTimeScale();
