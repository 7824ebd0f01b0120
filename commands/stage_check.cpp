#include "commands/stage_check.h"

#include <optional>
#include <vector>

#include "commands/form1_commands.h"
#include "model/notation.h"
#include "solver/stage_codes.h"

namespace rirezur2 {

namespace {

constexpr const char* kFirstMove = "最初の一手：";
constexpr const char* kUnsolvable = "この面は解けません";
constexpr const char* kNothingBellyUp = "裏返った駒がありません";
constexpr const char* kBeyondLimit = "99 ジャンプ以内では解けません";
constexpr const char* kUndecided = "この面は調べきれませんでした";

}  // namespace

SearchQuestion AskCheck(const Game& game) {
  const std::int32_t slot = game.play.CurrentStage;
  SearchQuestion q;
  q.stage = solver::StageFromCodes(solver::CodesOfSlot(game.data, slot), game.play.PlayMode);
  q.position = solver::Position{q.stage.start, -1, 0};
  q.squareNames = NameSquaresOfStage(game.data, slot);
  return q;
}

std::string CheckText(const SearchQuestion& question, const solver::Result& result) {
  switch (result.outcome) {
    case solver::Outcome::Solved:
      return TwoLines("この面は " + std::to_string(result.moves) + " 手 " +
                          std::to_string(result.jumps) + " ジャンプで解けます",
                      kFirstMove + FirstMoveText(question, result.solution));
    case solver::Outcome::AlreadySolved:
      return kNothingBellyUp;
    case solver::Outcome::Unsolvable:
      return kUnsolvable;
    case solver::Outcome::BeyondJumpLimit:
      return kBeyondLimit;
    case solver::Outcome::BudgetExhausted:
      return kUndecided;
    case solver::Outcome::Cancelled:
      return {};
  }
  return {};
}

void Form1Commands::Command3Click() {
  if (game_.play.EditorActive != 1) return;
  const SearchQuestion question = AskCheck(game_);
  const std::optional<solver::Result> result =
      SolveInWait(game_.host(), WaitFor::Check, question, searchPositionBudget_, questionSolver_);
  if (!result) return;
  const bool solved = result->outcome == solver::Outcome::Solved;
  const std::vector<int> marks = solved ? HintedMoveSquares(result->solution) : std::vector<int>{};
  // The squares the answer names carry the letters they will have, on the editor's board that
  // shows none; the box opens beside the board, which stays in sight.
  for (int k : marks) {
    LabelState& name = game_.form.Label2[static_cast<std::size_t>(k)];
    name.caption = question.squareNames[static_cast<std::size_t>(k)];
    name.visible = true;
  }
  game_.host().MessageBoxOver(CheckText(question, *result), kProgramTitle, kHintBoxArea);
  // Once the box is closed the board marks the first move, as the hint marks its move.
  game_.form.HintMarks = marks;
}

}  // namespace rirezur2
