/*
 * Reads the move texts of a recorded solution into jumps, and steps a line of jumps over the board
 * while the position in play is kept aside. Start copies the play and form state, plays the whole
 * line as a trial and shows the start again; Next and Back then move step_ through line_, and End
 * copies the kept state back. Both menu commands end a running replay before they read the menu
 * and the stage, since a replay works on that same state.
 */
#include "commands/replay.h"

#include <utility>

#include "commands/form1_commands.h"
#include "commands/position_search.h"
#include "commands/stage_check.h"

namespace rirezur2 {

namespace {

constexpr const char* kUnplayable = "記録された解答を再生できません";
constexpr const char* kMineTitle = "自分の解答";
constexpr const char* kBestTitle = "最善の解答";
// A hand-edited move text may be of any length; the message shows its start.
constexpr std::size_t kShownTextBytes = 40;

int CellNamed(const SquareNames& names, char letter) {
  for (int k = 0; k < kCellCount; ++k) {
    const std::string& name = names[static_cast<std::size_t>(k)];
    if (name.size() == 1 && name[0] == letter) return k;
  }
  return kNoCell;
}

// The start of `text`, cut where a UTF-8 character begins.
std::string ShownText(std::string_view text) {
  if (text.size() <= kShownTextBytes) return std::string(text);
  // If a three-byte character fills bytes 38 to 40, bytes 40 and 39 are continuation bytes, so end
  // steps back to 38 and the character is left out whole.
  std::size_t end = kShownTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "…";
}

}  // namespace

std::vector<Jump> JumpsOfMoveText(const SquareNames& names, std::string_view text) {
  std::vector<Jump> jumps;
  // A move has three characters at least, so a successful reading gives at least one jump and an
  // empty result can stand for failure. Whether the board allows the jumps shows only in
  // Replay::Start.
  if (text.size() < 3 || text[1] != '-') return {};
  int at = CellNamed(names, text[0]);
  if (at == kNoCell) return {};
  for (std::size_t i = 2; i < text.size(); ++i) {
    const int to = CellNamed(names, text[i]);
    if (to == kNoCell) return {};
    jumps.push_back(Jump{at, to});
    at = to;
  }
  return jumps;
}

RecordedLine ReadRecordedSolution(const KeptData& data, std::int32_t slot) {
  RecordedLine line;
  const SquareNames names = NameSquaresOfStage(data, slot);
  for (int move = 1; move <= data.MyMoves(slot) && move <= kMaxSolutionEntries; ++move) {
    const std::vector<Jump> jumps = JumpsOfMoveText(names, data.MySolution(slot, move).view());
    if (jumps.empty()) {
      // The jumps of the moves before this one stay in the line, so a caller must look at
      // unreadMove before playing it.
      line.unreadMove = move;
      return line;
    }
    line.jumps.insert(line.jumps.end(), jumps.begin(), jumps.end());
    // Keeps moveOfJump as long as jumps: the texts A-CE and B-D give 1, 1, 2.
    line.moveOfJump.insert(line.moveOfJump.end(), jumps.size(), move);
  }
  return line;
}

std::string UnplayableSolutionText(int move, std::string_view text) {
  return TwoLines(kUnplayable, std::to_string(move) + " 手目の「" + ShownText(text) +
                                   "」がこの面では指せません");
}

std::optional<std::size_t> Replay::Start(Game& game, std::vector<Jump> line, ReplayKind kind) {
  // Must come before the copy, or a replay already on would be kept as the position to go back to.
  End(game);
  kept_ = std::make_unique<Kept>(Kept{game.play, game.form});
  // A hint's marks belong to the moment they were given, not to the position put back.
  kept_->form.HintMarks.clear();
  game.ShowStage();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!game.PlayLineJump(line[i])) {
      End(game);
      return i;
    }
  }
  game.ShowStage();
  line_ = std::move(line);
  step_ = 0;
  kind_ = kind;
  ShowPanel(game);
  return std::nullopt;
}

void Replay::Next(Game& game) {
  if (!Active() || step_ >= line_.size()) return;
  // A refused jump leaves step_ alone, so step_ stays the number of jumps that Back can take back.
  if (game.PlayLineJump(line_[step_])) ++step_;
  ShowPanel(game);
}

void Replay::Back(Game& game) {
  if (!Active() || step_ == 0) return;
  game.StepBack();
  --step_;
  // The start shows as the stage was shown: no count yet.
  if (step_ == 0) game.form.Label20.caption.clear();
  ShowPanel(game);
}

void Replay::End(Game& game) {
  if (!Active()) return;
  // The form comes back whole, which also undoes what ShowPanel wrote. Both copies must be made
  // before the reset that frees them.
  game.play = kept_->play;
  game.form = kept_->form;
  kept_.reset();
  line_.clear();
  step_ = 0;
}

void Replay::ShowPanel(Game& game) const {
  ReplayPanelState& panel = game.form.ReplayPanel;
  panel.visible = true;
  panel.title = kind_ == ReplayKind::Mine ? kMineTitle : kBestTitle;
  panel.caption = std::to_string(step_) + " / " + std::to_string(line_.size()) + " ジャンプ";
  panel.canBack = step_ > 0;
  panel.canNext = step_ < line_.size();
}

// ---- The commands -------------------------------------------------------------------------------

bool Form1Commands::Replaying() const {
  return replay_.Active();
}

void Form1Commands::EndReplay() {
  replay_.End(game_);
}

void Form1Commands::ReplayNext() {
  replay_.Next(game_);
}

void Form1Commands::ReplayBack() {
  replay_.Back(game_);
}

void Form1Commands::MenuReplayMine() {
  EndReplay();
  if (!game_.form.Menu.ReplayMine.enabled || waiting_) return;
  const std::int32_t slot = game_.play.CurrentStage;
  const RecordedLine line = ReadRecordedSolution(game_.data, slot);
  int failed = line.unreadMove;
  // An unread text is reported without touching the board. Otherwise Start gives the index of the
  // failed jump, and moveOfJump turns it into the move to name: with 1, 1, 2, index 2 is move 2.
  if (failed == 0) {
    if (const auto jump = replay_.Start(game_, line.jumps, ReplayKind::Mine))
      failed = line.moveOfJump[*jump];
  }
  if (failed != 0) {
    game_.host().MessageBox(UnplayableSolutionText(failed, game_.data.MySolution(slot, failed)),
                            kProgramTitle);
  }
}

void Form1Commands::MenuReplayBest() {
  EndReplay();
  if (!game_.form.Menu.ReplayBest.enabled || waiting_) return;
  const Waiting waiting(waiting_);
  // The question is the stage at its start, whatever has been played on it so far.
  const SearchQuestion question = AskCheck(game_);
  // Along the best play of the last hint, the line from the start is known already.
  std::optional<solver::Result> result = hintLine_.AnswerOnLine(question);
  if (!result) {
    result = SolveInWait(game_.host(), WaitFor::BestSolution, question, searchPositionBudget_,
                         questionSolver_);
    if (!result) return;
    hintLine_.Keep(question, *result);
  }
  if (result->outcome != solver::Outcome::Solved) {
    game_.host().MessageBoxOver(CheckText(question, *result), kProgramTitle, kHintBoxArea);
    return;
  }
  replay_.Start(game_, result->solution, ReplayKind::Best);
}

}  // namespace rirezur2
