#include "commands/position_search.h"

#include <algorithm>

#include "commands/run_in_wait.h"
#include "solver/system.h"

namespace rirezur2 {

namespace {
constexpr const char* kGoOn = "続けて ";
}  // namespace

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

std::uint64_t SearchMemoryLimit() {
  return BackgroundMemoryLimit(std::uint64_t{512} << 20);
}

int SearchThreads() {
  // The waiting thread runs the search and starts the rest.
  return BackgroundThreads(0);
}

solver::Result SolveQuestion(const SearchQuestion& question, std::uint64_t positionBudget,
                             const std::atomic<bool>* cancel) {
  solver::Options options;
  options.positionBudget = positionBudget;
  options.memoryLimit = SearchMemoryLimit();
  options.threads = SearchThreads();
  options.cancel = cancel;
  return solver::SolvePosition(question.stage, question.position, options);
}

std::optional<solver::Result> SolveInWait(Host& host, WaitFor what, const SearchQuestion& question,
                                          std::uint64_t positionBudget,
                                          const QuestionSolver& solve) {
  solver::Result result;
  switch (RunInWait(host, what, [&](const std::atomic<bool>& cancel) {
    result = solve(question, positionBudget, &cancel);
  })) {
    case WorkEnd::Finished:
      break;
    case WorkEnd::Cancelled:
      return std::nullopt;
    case WorkEnd::Failed: {
      // Whatever stopped the search (memory it could not get, threads that would not start, a
      // fault of its own), the position was not decided.
      solver::Result undecided;
      undecided.outcome = solver::Outcome::BudgetExhausted;
      return undecided;
    }
  }
  if (result.outcome == solver::Outcome::Cancelled) return std::nullopt;
  return result;
}

std::string FirstMoveText(const SearchQuestion& question, const std::vector<Jump>& solution) {
  if (solution.empty()) return {};
  const bool goesOn = GoesOnWithMove(solution.front().from, question.position.lastLanding);
  std::string text = goesOn ? kGoOn : "";
  text += MoveTexts(question.squareNames, solution).front();
  return text;
}

}  // namespace rirezur2
