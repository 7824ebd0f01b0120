// The move notation of a solve and the records it may improve.

#include "core/game.h"
#include "model/notation.h"

namespace rirezur2 {

namespace {
constexpr const char* kCleared = "クリア　おめでとう！";
constexpr const char* kBestSolution = "Best solution!";
constexpr const char* kMyRecord = "あなたの記録更新！";
}  // namespace

void Game::BuildMoveText() {
  GameModel& m = model;
  const std::vector<std::string> texts =
      MoveTexts(NameSquaresOfStage(m, m.CurrentStage), LoggedJumps(m, m.JumpCount));
  m.MoveCount = static_cast<std::int32_t>(texts.size());
  // The vector counts from 0 and MoveText from 1, so texts[0] goes to MoveText(1).
  for (int i = 1; i <= m.MoveCount; ++i) m.MoveText(i) = texts[static_cast<std::size_t>(i - 1)];
}

void Game::RecordClear() {
  GameModel& m = model;
  const std::int32_t s = m.CurrentStage;
  const std::int32_t moves = m.MoveCount;
  const std::int32_t jumps = m.JumpCount;
  m.StageCleared(s) = 1;
  form.Image2.visible = true;
  form.Label21.caption = kCleared;
  form.Label21.visible = true;
  if (moves == m.BestMoves(s) && jumps == m.BestJumps(s)) {
    form.Label22.caption = kBestSolution;
    form.Label22.visible = true;
  }
  // Fewer moves win whatever the jumps: against a best of 5 moves and 7 jumps, 4 moves and 9 jumps
  // becomes the record. The next test then compares 9 with 9 and does not save a second time.
  if (moves < m.BestMoves(s)) {
    m.BestMoves(s) = moves;
    m.BestJumps(s) = jumps;
    NewBest();
  }
  // With equal moves, fewer jumps win: 5 moves and 6 jumps beats 5 and 7.
  if (moves == m.BestMoves(s) && jumps < m.BestJumps(s)) {
    m.BestJumps(s) = jumps;
    NewBest();
  }
  // The player's own record follows the same rule but is judged apart from the best one, so a
  // solve can improve it alone.
  if (moves < m.MyMoves(s)) {
    m.MyMoves(s) = moves;
    m.MyJumps(s) = jumps;
    NewMyRecord();
  }
  if (moves == m.MyMoves(s) && jumps < m.MyJumps(s)) {
    m.MyJumps(s) = jumps;
    NewMyRecord();
  }
}

void Game::NewBest() {
  ShowBestRecord();
  form.Label22.caption = kBestSolution;
  form.Label22.visible = true;
  SaveBest();
}

// RecordClear has already stored the new moves and jumps. The solution and the cleared counts are
// updated before the save, so that the model is complete when it is written.
void Game::NewMyRecord() {
  GameModel& m = model;
  for (int i = 1; i <= m.MoveCount; ++i) m.MySolution(m.CurrentStage, i) = m.MoveText(i);
  ShowMyRecord();
  form.Label23.caption = kMyRecord;
  form.Label23.visible = true;
  CountCleared();
  SaveMyData();
}

// Counts again from zero over every slot of each mode, so solving a stage a second time does not
// count it twice.
void Game::CountCleared() {
  GameModel& m = model;
  m.NormalClearedCount = 0;
  m.VariantClearedCount = 0;
  for (std::int32_t mode : kModes) {
    for (int s = FirstSlot(mode); s <= LastSlot(m, mode); ++s) {
      if (m.StageCleared(s) == 1) ClearedCount(m, mode) += 1;
    }
  }
}

}  // namespace rirezur2
