#pragma once

// Stages as cell codes: the solver's Stage made from a stage's codes, and the codes of the stages
// that the kept data holds, for the tools, the new stage, the editor's check and their tests.

#include <cstdint>
#include <vector>

#include "model/kept_data.h"
#include "solver/solver.h"

namespace rirezur2::solver {

// Codes outside 0..3 count as no square.
Stage StageFromCodes(const StageCodes& codes, std::int32_t mode);

// The codes of the stage in `slot`, and those of every stage of a mode's set, in order.
StageCodes CodesOfSlot(const KeptData& data, std::int32_t slot);
std::vector<StageCodes> StagesOfSet(const KeptData& data, std::int32_t mode);

}  // namespace rirezur2::solver
