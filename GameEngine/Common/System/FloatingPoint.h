#pragma once
// Floating-point state of the simulation.

// Puts the calling thread's floating-point unit into the state every peer computes the simulation
// in: the x87 and SSE control words back to their defaults (all exceptions masked, no flush-to-zero,
// no denormals-are-zero, pending exception flags cleared), then rounding to nearest. Called before a
// definition file is read and at the start of every logic entry point (init, reset, each frame, the
// CRC, the new-game start); job workers inherit the logic thread's state and never change it.
void resetFloatingPointState();
