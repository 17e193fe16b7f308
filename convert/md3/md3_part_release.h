// Releasing what the part reader allocated.
#pragma once

#include "md3_format.h"

// Releases the array a slot points to and clears the slot.
void FreeHeldArray(float*& slot);
// Releases every array of the surface and clears its pointers.
void DestroyMd3Surface(Md3Surface& surface);
// Releases the part's tags and surfaces and leaves it empty.
void EmptyMd3Part(Md3Part& part);
