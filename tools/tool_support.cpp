/*
 * Puts solver outcomes into one-line sentences, packs two sets of generated stages into one
 * kept-data object, and prints timed progress to stderr. The three parts do not call each other,
 * and only Progress carries state from one call to the next: the time of its last printed line.
 */
#include "tools/tool_support.h"

#include <cstdio>

#include "model/notation.h"
#include "solver/stage_codes.h"

namespace rirezur2::tools {

std::string DescribeResult(const solver::StageCodes& codes, std::int32_t mode,
                           const solver::Result& result, std::uint64_t budget) {
  switch (result.outcome) {
    case solver::Outcome::Solved: {
      std::string text = std::to_string(result.moves) + (result.moves == 1 ? " move " : " moves ") +
                         std::to_string(result.jumps) + (result.jumps == 1 ? " jump:" : " jumps:");
      // The squares' names are derived from the stage's own mask, so `codes` and `mode` must be
      // those of the stage that was solved; others would put wrong names on the moves.
      const SquareNames names = NameSquaresOfMask(solver::StageFromCodes(codes, mode).squares);
      for (const std::string& move : MoveTexts(names, result.solution)) {
        text += " " + move;
      }
      return text;
    }
    case solver::Outcome::AlreadySolved:
      return "nothing to solve: no piece lies belly-up";
    case solver::Outcome::Unsolvable:
      return "cannot be solved (proven with " + std::to_string(result.positions) +
             " boards stored)";
    case solver::Outcome::BudgetExhausted: {
      // A search can run out of memory before its budget of positions, so the text names the limit
      // that ended it.
      const std::string limit =
          result.memoryLimitReached ? "the memory limit" : std::to_string(budget) + " positions";
      // The shift divides by 1,048,576 and rounds down: a peak of 3,000,000 bytes reads as 2 MiB.
      return "not decided within " + limit + " (no solution in " +
             std::to_string(result.movesRuledOut) +
             (result.movesRuledOut == 1 ? " move" : " moves") + " or fewer; " +
             std::to_string(result.positions) + " boards stored in " +
             std::to_string(result.peakBytes >> 20) + " MiB)";
    }
    case solver::Outcome::BeyondJumpLimit:
      return "cannot be solved within the 99 jumps a play may have (its fewest moves, " +
             std::to_string(result.moves) + ", take " + std::to_string(result.jumps) + " jumps)";
    case solver::Outcome::Cancelled:
      return "not decided: the search was cancelled";
  }
  // Reached only by an outcome that matches no case, since each case returns.
  return {};
}

std::unique_ptr<KeptData> KeptDataOfGeneratedSets(
    const std::vector<solver::GeneratedStage>& normal,
    const std::vector<solver::GeneratedStage>& variant) {
  auto data = std::make_unique<KeptData>();
  const auto fill = [&data](std::int32_t mode, const std::vector<solver::GeneratedStage>& stages) {
    for (std::size_t i = 0; i < stages.size(); ++i) {
      // Stage i of a set takes the i-th slot from the mode's first, which keeps the set's order.
      const int slot = FirstSlot(mode) + static_cast<int>(i);
      for (int k = 0; k < kCellCount; ++k)
        data->StageCells(slot, ColumnOf(k), RowOf(k)) = stages[i].codes[k];
      data->StageLevel(slot) = stages[i].level;
      data->BestMoves(slot) = stages[i].result.moves;
      data->BestJumps(slot) = stages[i].result.jumps;
      data->MyMoves(slot) = kNoRecord;
      data->MyJumps(slot) = kNoRecord;
      data->StageCleared(slot) = 0;
    }
  };
  data->NormalStageCount = static_cast<std::int32_t>(normal.size());
  data->VariantStageCount = static_cast<std::int32_t>(variant.size());
  fill(kNormalMode, normal);
  fill(kVariantMode, variant);
  return data;
}

void Progress::Report(const std::string& text, bool force) {
  const auto now = std::chrono::steady_clock::now();
  // A text that comes too early is dropped, not queued. After a line at 10.0 s, one at 11.5 s is
  // lost and one at 12.0 s is printed; a forced line restarts the two seconds too.
  if (!force && now - last_ < std::chrono::seconds(2)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(stderr, "%s: %s (%.0f s)\n", tool_.c_str(), text.c_str(), seconds);
}

}  // namespace rirezur2::tools
