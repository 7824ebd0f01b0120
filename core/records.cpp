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
  PlayState& m = play;
  const std::vector<std::string> texts =
      MoveTexts(NameSquaresOfStage(data, m.CurrentStage), LoggedJumps(m, m.JumpCount));
  m.MoveCount = static_cast<std::int32_t>(texts.size());
  for (int i = 1; i <= m.MoveCount; ++i) m.MoveText(i) = texts[static_cast<std::size_t>(i - 1)];
}

void Game::RecordClear() {
  const std::int32_t s = play.CurrentStage;
  const PlayResult result{play.MoveCount, play.JumpCount};
  data.StageCleared(s) = 1;
  form.Image2.visible = true;
  form.Label21.caption = kCleared;
  form.Label21.visible = true;
  // Only what this result earns shows: a text left from an earlier solve of the same play would
  // claim a best solution or a record that this one is not.
  form.Label22.caption.clear();
  form.Label23.caption.clear();
  if (result == PlayResult{data.BestMoves(s), data.BestJumps(s)}) {
    form.Label22.caption = kBestSolution;
    form.Label22.visible = true;
  }
  if (IsBetterResult(result, {data.BestMoves(s), data.BestJumps(s)})) {
    data.BestMoves(s) = result.moves;
    data.BestJumps(s) = result.jumps;
    NewBest();
  }
  if (IsBetterResult(result, {data.MyMoves(s), data.MyJumps(s)})) {
    data.MyMoves(s) = result.moves;
    data.MyJumps(s) = result.jumps;
    NewMyRecord();
  }
}

void Game::NewBest() {
  ShowBestRecord();
  form.Label22.caption = kBestSolution;
  form.Label22.visible = true;
  SaveBest();
}

void Game::NewMyRecord() {
  for (int i = 1; i <= play.MoveCount; ++i)
    data.MySolution(play.CurrentStage, i) = play.MoveText(i);
  ShowMyRecord();
  form.Label23.caption = kMyRecord;
  form.Label23.visible = true;
  CountCleared();
  SaveMyData();
}

void Game::CountCleared() {
  data.NormalClearedCount = 0;
  data.VariantClearedCount = 0;
  for (std::int32_t mode : kModes) {
    for (int s = FirstSlot(mode); s <= LastSlot(data, mode); ++s) {
      if (data.StageCleared(s) == 1) ClearedCount(data, mode) += 1;
    }
  }
}

}  // namespace rirezur2
