#include "commands/hint.h"

#include <algorithm>
#include <cstddef>
#include <exception>

#include "commands/form1_commands.h"
#include "model/notation.h"
#include "solver/system.h"

namespace rirezur2 {

namespace {

constexpr const char* kNextMove = "次の一手：";
constexpr const char* kGoOn = "続けて ";
constexpr const char* kUnsolvable1 = "この局面からは解けません";
constexpr const char* kUnsolvable2 = "１手戻しかやり直しをして下さい";
constexpr const char* kBeyondLimit1 = "残りのジャンプでは解けません";
constexpr const char* kBeyondLimit2 = "やり直して下さい";
constexpr const char* kAlreadySolved = "もう解けています";
constexpr const char* kUndecided = "この局面は調べきれませんでした";

}  // namespace

HintQuestion AskHint(const Game& game) {
  const GameModel& m = game.model;
  HintQuestion q;
  // While a piece is selected, JumpCount is one more than the jumps made, and the board of the
  // jumps made is the one before the selection: the piece is taken as not selected.
  const int jumpsMade = std::max(0, m.JumpCount - (m.PieceSelected == 1 ? 1 : 0));
  solver::StageCodes codes{};
  for (int k = 0; k < kCellCount; ++k) {
    // Squares never change in play: a cell holds a square now exactly when the stage has one.
    codes[static_cast<std::size_t>(k)] = m.BoardHistory(jumpsMade, ColumnOf(k), RowOf(k));
  }
  q.squareNames = NameSquaresOfStage(m, m.CurrentStage);
  q.stage = solver::StageFromCodes(codes, m.PlayMode);
  q.position.board = q.stage.start;
  q.position.jumpsMade = jumpsMade;
  const int landing = jumpsMade > 0 ? m.JumpLog(jumpsMade, 1) : kNoCell;
  // The piece that made the last jump stands where it landed.
  const bool stands =
      landing >= 0 && landing < kCellCount && (q.position.board.pieces >> landing & 1);
  q.position.lastLanding = stands ? landing : -1;
  q.movesMade = CountMoves(LoggedJumps(m, jumpsMade));
  return q;
}

std::uint64_t BackgroundMemoryLimit(std::uint64_t most) {
  std::uint64_t limit = std::min(most, solver::DefaultMemoryLimit());
  // Half of what the process's own bounds leave: under a tight limit the search stops undecided
  // rather than take the memory the window needs to go on drawing and to show the answer.
  const solver::MemoryRoom room = solver::MeasureMemoryRoom();
  for (const std::uint64_t left : {room.addressSpace, room.controlGroup})
    limit = std::min(limit, left / 2);
  return limit;
}

std::uint64_t AddressSpaceLeft() {
  return solver::MeasureMemoryRoom().addressSpace;
}

std::uint64_t ThreadsLeftToStart() {
  return solver::StartableThreads();
}

int BackgroundThreads(int others) {
  int threads = std::clamp(solver::UsableCores(), 1, 4);
  // The threads the process may still start are taken only up to one short of them: a thread that
  // takes the last one leaves the player's other programs (and Qt, should it want one) none.
  const std::uint64_t startable = solver::StartableThreads();
  const std::uint64_t taken = static_cast<std::uint64_t>(others) + 1;
  if (startable != solver::MemoryRoom::kNoBound)
    threads = std::min<std::uint64_t>(threads, startable > taken ? startable - taken : 1);
  return std::max(threads, 1);
}

std::uint64_t HintMemoryLimit() {
  return BackgroundMemoryLimit(std::uint64_t{512} << 20);
}

int HintThreads() {
  // The waiting thread runs the search and starts the rest.
  return BackgroundThreads(0);
}

solver::Result SolveHint(const HintQuestion& question, std::uint64_t positionBudget,
                         const std::atomic<bool>* cancel) {
  solver::Options options;
  options.positionBudget = positionBudget;
  options.memoryLimit = HintMemoryLimit();
  options.threads = HintThreads();
  options.cancel = cancel;
  return solver::SolvePosition(question.stage, question.position, options);
}

std::string HintedMoveText(const HintQuestion& question,
                           const std::vector<solver::Jump>& solution) {
  if (solution.empty()) return {};
  const bool goesOn = GoesOnWithMove(solution.front().from, question.position.lastLanding);
  std::string text = goesOn ? kGoOn : "";
  text += MoveTexts(question.squareNames, solution).front();
  return text;
}

std::vector<int> HintedMoveSquares(const std::vector<solver::Jump>& solution) {
  std::vector<int> squares;
  if (solution.empty()) return squares;
  squares.push_back(solution.front().from);
  int landing = kNoCell;
  for (const solver::Jump& jump : solution) {
    if (landing != kNoCell && !GoesOnWithMove(jump.from, landing)) break;
    squares.push_back(jump.to);
    landing = jump.to;
  }
  return squares;
}

HintTotals TotalsOfHint(const HintQuestion& question, const solver::Result& result) {
  return HintTotals{question.movesMade + CountMoves(result.solution, question.position.lastLanding),
                    question.position.jumpsMade + static_cast<int>(result.solution.size())};
}

std::string HintText(const HintQuestion& question, const solver::Result& result) {
  switch (result.outcome) {
    case solver::Outcome::Solved: {
      const HintTotals totals = TotalsOfHint(question, result);
      return TwoLines(kNextMove + HintedMoveText(question, result.solution),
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

std::optional<solver::Result> SolveInWait(Host& host, WaitFor what, const HintQuestion& question,
                                          std::uint64_t positionBudget, const HintSolver& solve) {
  solver::Result result;
  bool answered = false;
  try {
    answered = host.Wait(what, [&](const std::atomic<bool>& cancel) {
      result = solve(question, positionBudget, &cancel);
    });
  } catch (const WorkFailed&) {
    // Whatever stopped the search (memory it could not get, threads that would not start, a fault
    // of its own), the position was not decided.
    solver::Result undecided;
    undecided.outcome = solver::Outcome::BudgetExhausted;
    return undecided;
  }
  if (!answered || result.outcome == solver::Outcome::Cancelled) return std::nullopt;
  return result;
}

void HintLine::Keep(const HintQuestion& question, const solver::Result& result) {
  positions_.clear();
  solution_.clear();
  if (result.outcome != solver::Outcome::Solved) return;
  stage_ = question.stage;
  solution_ = result.solution;
  solver::Position position = question.position;
  for (const solver::Jump& jump : solution_) {
    positions_.push_back(position);
    position = {solver::ApplyJump(stage_, position.board, jump), jump.to, position.jumpsMade + 1};
  }
}

std::optional<solver::Result> HintLine::AnswerOnLine(const HintQuestion& question) const {
  if (question.stage.mode != stage_.mode || question.stage.squares != stage_.squares) return {};
  const solver::Position& asked = question.position;
  for (std::size_t k = 0; k < positions_.size(); ++k) {
    const solver::Position& p = positions_[k];
    if (p.board != asked.board || p.lastLanding != asked.lastLanding ||
        p.jumpsMade != asked.jumpsMade)
      continue;
    solver::Result rest;
    rest.outcome = solver::Outcome::Solved;
    rest.solution.assign(solution_.begin() + static_cast<std::ptrdiff_t>(k), solution_.end());
    rest.moves = CountMoves(rest.solution, asked.lastLanding);
    rest.jumps = static_cast<int>(rest.solution.size());
    return rest;
  }
  return {};
}

void Form1Commands::MenuHint() {
  if (!game_.form.Menu.Hint.enabled || waiting_) return;
  const Waiting waiting(waiting_);
  const HintQuestion question = AskHint(game_);
  // Along the best play of the last hint the answer is the rest of it, with no search.
  std::optional<solver::Result> result = hintLine_.AnswerOnLine(question);
  if (!result) {
    result = SolveInWait(game_.host(), WaitFor::Hint, question, hintPositionBudget_, hintSolver_);
    if (!result) return;
    hintLine_.Keep(question, *result);
  }
  game_.host().MessageBoxOver(HintText(question, *result), kProgramTitle, kHintBoxArea);
  // Once the box is closed the board shows the move it named.
  if (result->outcome == solver::Outcome::Solved)
    game_.form.HintMarks = HintedMoveSquares(result->solution);
}

}  // namespace rirezur2
