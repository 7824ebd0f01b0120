/*
 * Answers the hint command: AskHint turns the position in play into a search question, the kept
 * line or the solver answers it, and HintText puts the answer into words. HintLine stores each
 * position along the last solved play, so a player who follows the hints gets the next one without
 * a search. Moves and jumps are counted separately, because several jumps in a row by one piece
 * make one move. The landing square of the last jump therefore travels with each position.
 */
#include "commands/hint.h"

#include <algorithm>
#include <cstddef>

#include "commands/form1_commands.h"
#include "model/notation.h"
#include "solver/stage_codes.h"

namespace rirezur2 {

namespace {

constexpr const char* kNextMove = "次の一手：";
constexpr const char* kUnsolvable1 = "この局面からは解けません";
constexpr const char* kUnsolvable2 = "１手戻しかやり直しをして下さい";
constexpr const char* kBeyondLimit1 = "残りのジャンプでは解けません";
constexpr const char* kBeyondLimit2 = "やり直して下さい";
constexpr const char* kAlreadySolved = "もう解けています";
constexpr const char* kUndecided = "この局面は調べきれませんでした";

}  // namespace

SearchQuestion AskHint(const Game& game) {
  const PlayState& m = game.play;
  SearchQuestion q;
  // While a piece is selected, JumpCount is one more than the jumps made, and the board of the
  // jumps made is the one before the selection: the piece is taken as not selected.
  const int jumpsMade = std::max(0, m.JumpCount - (m.PieceSelected == 1 ? 1 : 0));
  // The codes come from the history entry after jumpsMade jumps. With JumpCount 5 and a piece
  // selected, that is entry 4.
  solver::StageCodes codes{};
  for (int k = 0; k < kCellCount; ++k) {
    // Squares never change in play: a cell holds a square now exactly when the stage has one.
    codes[static_cast<std::size_t>(k)] = m.BoardHistory(jumpsMade, ColumnOf(k), RowOf(k));
  }
  q.squareNames = NameSquaresOfStage(game.data, m.CurrentStage);
  q.stage = solver::StageFromCodes(codes, m.PlayMode);
  q.position.board = q.stage.start;
  q.position.jumpsMade = jumpsMade;
  // Before the first jump the log has no landing to read, so kNoCell stands in and fails the range
  // test below.
  const int landing = jumpsMade > 0 ? m.JumpLog(jumpsMade, 1) : kNoCell;
  // The piece that made the last jump stands where it landed.
  const bool stands =
      landing >= 0 && landing < kCellCount && (q.position.board.pieces >> landing & 1);
  q.position.lastLanding = stands ? landing : -1;
  // Only the jumps made are counted, so a selected piece adds no move to the totals.
  q.movesMade = CountMoves(LoggedJumps(m, jumpsMade));
  return q;
}

// Follows the solution for as long as GoesOnWithMove accepts the next jump. For jumps 3 to 5, 5 to
// 17 and 20 to 18, where the third does not go on from 17, the result is 3, 5, 17.
std::vector<int> HintedMoveSquares(const std::vector<Jump>& solution) {
  std::vector<int> squares;
  if (solution.empty()) return squares;
  squares.push_back(solution.front().from);
  int landing = kNoCell;
  for (const Jump& jump : solution) {
    if (landing != kNoCell && !GoesOnWithMove(jump.from, landing)) break;
    squares.push_back(jump.to);
    landing = jump.to;
  }
  return squares;
}

HintTotals TotalsOfHint(const SearchQuestion& question, const solver::Result& result) {
  // Passing lastLanding lets the first jump continue the move under way without counting it again.
  // With 4 moves made and a solution of 3 moves whose first goes on from that landing, CountMoves
  // gives 2 and the total is 6.
  return HintTotals{question.movesMade + CountMoves(result.solution, question.position.lastLanding),
                    question.position.jumpsMade + static_cast<int>(result.solution.size())};
}

std::string HintText(const SearchQuestion& question, const solver::Result& result) {
  switch (result.outcome) {
    case solver::Outcome::Solved: {
      const HintTotals totals = TotalsOfHint(question, result);
      return TwoLines(kNextMove + FirstMoveText(question, result.solution),
                      "最善に進めると " + std::to_string(totals.moves) + " 手 " +
                          std::to_string(totals.jumps) + " ジャンプで解けます");
    }
    case solver::Outcome::AlreadySolved:
      return kAlreadySolved;
    case solver::Outcome::Unsolvable:
      return TwoLines(kUnsolvable1, kUnsolvable2);
    case solver::Outcome::BeyondJumpLimit:
      return TwoLines(kBeyondLimit1, kBeyondLimit2);
    case solver::Outcome::BudgetExhausted:
      return kUndecided;
    case solver::Outcome::Cancelled:
      return {};
  }
  return {};
}

void HintLine::Keep(const SearchQuestion& question, const solver::Result& result) {
  // Both lists are emptied first, so after any outcome but Solved no position can match, whatever
  // stage_ still holds.
  positions_.clear();
  solution_.clear();
  if (result.outcome != solver::Outcome::Solved) return;
  stage_ = question.stage;
  solution_ = result.solution;
  solver::Position position = question.position;
  for (const Jump& jump : solution_) {
    // The position is stored before the jump is applied, so positions_[k] is where solution_[k]
    // starts and both lists have the same length. The position after the last jump is not kept.
    positions_.push_back(position);
    position = {solver::ApplyJump(stage_, position.board, jump), jump.to, position.jumpsMade + 1};
  }
}

std::optional<solver::Result> HintLine::AnswerOnLine(const SearchQuestion& question) const {
  // The start board is left out of the comparison: AskHint fills it with the present board, which
  // changes with each jump.
  if (question.stage.mode != stage_.mode || question.stage.squares != stage_.squares) return {};
  const solver::Position& asked = question.position;
  for (std::size_t k = 0; k < positions_.size(); ++k) {
    const solver::Position& p = positions_[k];
    // The same board is not enough: lastLanding decides whether the next jump opens a new move,
    // and jumpsMade how many jumps are left.
    if (p.board != asked.board || p.lastLanding != asked.lastLanding ||
        p.jumpsMade != asked.jumpsMade)
      continue;
    solver::Result rest;
    rest.outcome = solver::Outcome::Solved;
    // A match at k drops the k jumps already made: at k = 2 in a play of 5 jumps, 3 remain.
    rest.solution.assign(solution_.begin() + static_cast<std::ptrdiff_t>(k), solution_.end());
    rest.moves = CountMoves(rest.solution, asked.lastLanding);
    rest.jumps = static_cast<int>(rest.solution.size());
    return rest;
  }
  return {};
}

void Form1Commands::MenuHint() {
  if (!game_.form.Menu.Hint.enabled || waiting_) return;
  // The flag is cleared by the destructor, so each way out of the command, an exception included,
  // lets the next hint start.
  const Waiting waiting(waiting_);
  const SearchQuestion question = AskHint(game_);
  // Along the best play of the last hint the answer is the rest of it, with no search.
  std::optional<solver::Result> result = hintLine_.AnswerOnLine(question);
  if (!result) {
    result =
        SolveInWait(game_.host(), WaitFor::Hint, question, searchPositionBudget_, questionSolver_);
    // Without a result the line kept from the last hint stays for later use.
    if (!result) return;
    hintLine_.Keep(question, *result);
  }
  game_.host().MessageBoxOver(HintText(question, *result), kProgramTitle, kHintBoxArea);
  // Once the box is closed the board shows the move it named.
  if (result->outcome == solver::Outcome::Solved)
    game_.form.HintMarks = HintedMoveSquares(result->solution);
}

}  // namespace rirezur2
