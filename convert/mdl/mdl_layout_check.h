// Checks, before anything is written or built, that every offset and count
// the reader will follow stays inside the file and inside the reader's fixed
// tables, and that what it asks for fits the file's cost bound: textures,
// strips and samples are charged to the budget as the walk meets them, so
// the walk itself stops once the bound is reached. A model that fails is
// refused as a whole.
#pragma once

#include <convert/input_cost_budget.h>

#include "mdl_bytes.h"

bool CheckMdlLayout(const MdlBytes& file, InputCostBudget& budget);

// Number of frames a first sequence of frameCount frames gives at ten per
// frame, the last frame not sampled (before the cut to the sample store).
int64_t MdlSampleCount(int32_t frameCount);
