#pragma once

// 自分の解答を再生 and 最善の解答を再生: a solution played on the board from the stage's start, one
// jump a step, forward with → or Space and back with ←, while a small panel says how far it has
// got. The position in play is put aside meanwhile and comes back as it was, byte for byte, when
// the replay ends (Escape, or any command). Nothing in a replay changes a record, a file or a
// count, and no result text shows. Plain C++: the window mirrors the panel.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"
#include "model/notation.h"

namespace rirezur2 {

enum class ReplayKind {
  Mine,  // the player's recorded solution of the stage (the move texts of MYDATA)
  Best,  // a proven optimal line, found by the solver
};

// The jumps of one move text of the notation (A-CE: the piece on A jumps to C, then on to E) on a
// board whose squares have `names`; empty for a text that is no move of such a board.
std::vector<Jump> JumpsOfMoveText(const SquareNames& names, std::string_view text);

// The player's recorded solution of a slot as jumps, read from its move texts as the stage's board
// names its squares.
struct RecordedLine {
  std::vector<Jump> jumps;
  std::vector<int> moveOfJump;  // for each jump, its move, 1..MyMoves
  int unreadMove = 0;           // the first move whose text is no move of the stage; 0 for none
};
RecordedLine ReadRecordedSolution(const KeptData& data, std::int32_t slot);

// The message of a recorded solution that cannot be played on its stage: its move `move` (1..)
// with the text `text` is the first that fails.
std::string UnplayableSolutionText(int move, std::string_view text);

// A replay in progress: the position put aside, the line and the jumps shown so far.
class Replay {
 public:
  bool Active() const { return kept_ != nullptr; }
  // Puts the position in play aside, shows the stage from its start and plays `line` through to
  // check it. When every jump can be made, shows the start again with the panel, and the replay
  // is on: nothing comes back. Otherwise the position is back as it was and the index of the
  // first jump that failed comes back.
  std::optional<std::size_t> Start(Game& game, std::vector<Jump> line, ReplayKind kind);
  void Next(Game& game);  // the next jump, if there is one
  void Back(Game& game);  // the jump before taken back, if there is one
  // Puts back the position as it was before the replay; nothing when no replay is on.
  void End(Game& game);

 private:
  void ShowPanel(Game& game) const;

  struct Kept {
    PlayState play;
    Form1State form;
  };
  std::unique_ptr<Kept> kept_;  // the game's play state is larger than a stack should hold
  std::vector<Jump> line_;
  std::size_t step_ = 0;  // the jumps of the line shown
  ReplayKind kind_ = ReplayKind::Mine;
};

}  // namespace rirezur2
