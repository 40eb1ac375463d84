// The process-wide MMX flag that picks the MMX road of every software blitter. Every CDIB
// constructor asks the processor again (the answer never changes); a test may pin the flag
// to run one road or the other.
#pragma once

// 1 when the blitters take their MMX road, else 0.
int GetMmxAvailable();
// Sets the flag from the processor's feature flags (unless a test pinned it).
void DetectMmxAvailable();
// Pins the flag to 0 or 1 for a test; -1 lets it follow the processor again.
void ForceMmxAvailable(int value);
