#pragma once
// Processor check: the engine is compiled for x86-64-v3 (AVX2, FMA, BMI1/2, F16C, LZCNT, MOVBE) and
// must refuse to start on a processor without those before any engine code runs.
// This header and ProcessorCheck.cpp are compiled for plain x86-64.

namespace Os {

// True when the processor and the operating system support every x86-64-v3 feature
// (including the saved YMM state that AVX needs).
bool processorSupportsEngine();

// Runs the check; without support it reports "This program needs a processor with AVX2." through
// the platform's message path (standard error here) and ends the process with exit code 1.
void requireEngineProcessor();

} // namespace Os
