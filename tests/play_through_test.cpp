// Whole plays: hand-made stages solved with clicks, and long random click sequences that must keep
// the game's invariants.

#include <gtest/gtest.h>

#include <random>

#include "model/jump_rules.h"
#include "tests/play_fixture.h"

namespace rirezur2 {
namespace {

using testing::Rows;

// A board, the clicks that solve it and the record they must leave. The jumps are played in order,
// and a later one may need a square that an earlier one emptied: in normal 5 the jump from F lands
// on R, where the first piece started.
struct StarterStage {
  const char* name;
  std::int32_t mode;
  Rows rows;
  std::vector<std::pair<const char*, const char*>> jumps;  // by square names
  // The expected solution text, one entry for each move: the start square, a dash, then each
  // landing square in turn. B to D and D to F by the same piece give B-DF.
  std::vector<std::string> moves;
};

// Hand-made stages (the first starter set of the game) with optimal solutions, several of them
// with moves of more than one jump.
const StarterStage kStarterStages[] = {
    {"normal 1: one jump",
     kNormalMode,
     {"000000", "011110", "032110", "011110", "000000", "000000"},
     {{"E", "G"}},
     {"E-G"}},
    {"normal 2: a chain",
     kNormalMode,
     {"000000", "000000", "132121", "011110", "000000", "000000"},
     {{"B", "D"}, {"D", "F"}},
     {"B-DF"}},
    {"normal 3: a run of two",
     kNormalMode,
     {"000000", "011110", "032210", "013110", "011110", "000000"},
     {{"E", "H"}},
     {"E-H"}},
    {"normal 4: a diagonal run",
     kNormalMode,
     {"111100", "121100", "112110", "311310", "001111", "000011"},
     {{"Q", "A"}},
     {"Q-A"}},
    {"normal 5",
     kNormalMode,
     {"011110", "112311", "121121", "131131", "112211", "011110"},
     {{"R", "e"}, {"e", "T"}, {"T", "J"}, {"H", "F"}, {"F", "R"}},
     {"R-eTJ", "H-FR"}},
    {"variant 1: one jump",
     kVariantMode,
     {"000000", "011100", "013210", "001110", "000000", "000000"},
     {{"E", "G"}},
     {"E-G"}},
    {"variant 2",
     kVariantMode,
     {"111000", "121100", "113210", "012110", "001110", "000000"},
     {{"E", "O"}, {"K", "I"}, {"I", "R"}, {"R", "K"}, {"J", "L"}},
     {"E-O", "K-IRK", "J-L"}},
    {"variant 3",
     kVariantMode,
     {"111100", "132110", "121211", "112131", "011211", "001111"},
     {{"F", "H"}, {"H", "S"}, {"S", "b"}, {"X", "E"}},
     {"F-HSb", "X-E"}},
};

class HandMadeStages : public testing::PlayFixture {};

TEST_F(HandMadeStages, EveryStageIsSolvedWithClicks) {
  for (const StarterStage& stage : kStarterStages) {
    SCOPED_TRACE(stage.name);
    Show(stage.rows, stage.mode);
    // Squares are looked up by name on the board shown. Case matters: normal 5 has both an E and
    // an e.
    for (const auto& [from, to] : stage.jumps) Jump(Named(from), Named(to));
    // A refused click would open a message box, so a count of 0 shows that each listed jump was
    // accepted.
    EXPECT_EQ(host.Count(testing::HostEvent::Message), 0);
    EXPECT_EQ(game.play.Solved, 1);
    EXPECT_EQ(game.form.Label21.caption, "クリア　おめでとう！");
    const int slot = game.play.CurrentStage;
    EXPECT_EQ(game.data.MyMoves(slot), static_cast<int>(stage.moves.size()));
    EXPECT_EQ(game.data.MyJumps(slot), static_cast<int>(stage.jumps.size()));
    for (std::size_t i = 0; i < stage.moves.size(); ++i) {
      EXPECT_EQ(game.data.MySolution(slot, static_cast<int>(i) + 1), stage.moves[i]);
    }
    // Each stage starts with no records of its own.
    for (int s : {1, 201}) {
      // All normal stages share slot 1 and all variant ones slot 201. Without this reset, the 1
      // move and 1 jump of normal 1 would stand as the record when normal 2 is solved in 1 move
      // and 2 jumps, and the checks above would fail.
      game.data.BestMoves(s) = game.data.BestJumps(s) = kNoRecord;
      game.data.MyMoves(s) = game.data.MyJumps(s) = kNoRecord;
      game.data.StageCleared(s) = 0;
    }
  }
}

// ---- Random play --------------------------------------------------------------------------------

class RandomPlay : public testing::PlayFixture {
 protected:
  // The working board as the jump rules read it.
  auto Board() const {
    // The returned function reads the live board through this, so it follows each click, but it
    // must not outlive the fixture.
    return [this](int x, int y) { return Code(x, y); };
  }
  // Jumps move and turn pieces but neither add nor remove any, so this number must stay the same
  // throughout a round.
  int PieceCount() const {
    int n = 0;
    for (int k = 0; k < kCellCount; ++k) n += IsPieceAt(Board(), ColumnOf(k), RowOf(k)) ? 1 : 0;
    return n;
  }
  int SelectedCells() const {
    // Both selected codes, belly-up and shell-up, lie at or above CellBellyUpSelected, so one
    // comparison finds either.
    int n = 0;
    for (int k = 0; k < kCellCount; ++k)
      n += game.play.Board(ColumnOf(k), RowOf(k)) >= CellBellyUpSelected ? 1 : 0;
    return n;
  }
  void ExpectStartBoard() const {
    for (int y = 1; y <= 6; ++y) {
      for (int x = 1; x <= 6; ++x)
        ASSERT_EQ(game.play.Board(x, y), game.data.StageCells(game.play.CurrentStage, x, y));
    }
  }
  void CheckInvariants(int pieces, int jumpsMade) const {
    const PlayState& m = game.play;
    ASSERT_EQ(PieceCount(), pieces);
    ASSERT_GE(m.JumpCount, 0);
    ASSERT_LE(m.JumpCount, kJumpLimit);
    // An open selection takes a level of its own: after 3 jumps the count is 3, and 4 while a
    // piece is selected.
    ASSERT_EQ(m.JumpCount, jumpsMade + m.PieceSelected);
    if (m.PieceSelected == 0) {
      ASSERT_EQ(SelectedCells(), 0);
      // At rest the count stays below the limit, because the jump that reaches it starts the stage
      // over at once. Only a selection waiting for its landing click can stand at kJumpLimit.
      ASSERT_LE(m.JumpCount, kJumpLimit - 1);
    } else {
      ASSERT_EQ(SelectedCells(), 1);
      ASSERT_GE(m.TargetCount, 1);
      ASSERT_GE(m.Board(m.FromX, m.FromY), CellBellyUpSelected);
    }
    for (int k = 0; k < kCellCount; ++k) {
      const std::int32_t code = m.Board(ColumnOf(k), RowOf(k));
      ASSERT_EQ(game.form.Image1[k].visible, code != CellNone) << k;
      if (code != CellNone) {
        ASSERT_EQ(game.form.Image1[k].picture, PictureOf(m.PieceSet, code)) << k;
      }
    }
  }
};

TEST_F(RandomPlay, LongClickSequencesKeepTheInvariants) {
  // The fixed seed makes a failing round and event come back on the next run with the same
  // standard library.
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> square(0, kCellCount - 1);
  for (int round = 0; round < 120; ++round) {
    const std::int32_t mode = round % 2 == 0 ? kNormalMode : kVariantMode;
    Rows rows;
    std::array<std::string, 6> text;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        const int p = percent(random);
        // Out of 100 squares about 20 are missing, 35 empty, 25 belly-up and 20 shell-up.
        text[y] += p < 20 ? '0' : p < 55 ? '1' : p < 80 ? '2' : '3';
      }
      rows[y] = text[y].c_str();
    }
    game.play.PieceSet = round % 3 == 0 ? kDiscs : kTurtles;
    Show(rows, mode);
    const int pieces = PieceCount();
    int jumpsMade = 0;
    // Every fourth round only clicks, so that plays run into the jump limit.
    const bool clicksOnly = round % 4 == 3;
    for (int event = 0; event < 500; ++event) {
      const int p = clicksOnly ? 0 : percent(random);
      const bool wasSelected = game.play.PieceSelected == 1;
      const int before = game.play.JumpCount;
      // Outside the click-only rounds, 88 events in 100 are clicks, 7 single undos, 2 restarts and
      // 3 undos all the way down.
      if (p < 88) {
        // Mostly purposeful clicks: a piece when none is selected, a landing square when one is.
        int k = square(random);
        if (percent(random) < 75) {
          if (wasSelected) {
            // The remainder plus 1 lies in 1 to TargetCount. The division needs a count above 0,
            // which CheckInvariants has confirmed for any open selection.
            k = game.play.TargetCells(1 + percent(random) % game.play.TargetCount);
          } else {
            // 7 and 36 have no common factor, so steps of 7 reach all 36 squares before one
            // repeats. On a board without pieces the loop ends after 36 tries, back on the square
            // first drawn.
            for (int tries = 0; tries < 36 && !IsPieceAt(Board(), ColumnOf(k), RowOf(k)); ++tries) {
              k = (k + 7) % kCellCount;
            }
          }
        }
        Click(k);
        // Both conditions are needed: a refused first selection also returns the count to 0, but
        // from 1 and not from the limit.
        if (game.play.JumpCount == 0 && before == kJumpLimit) {
          jumpsMade = 0;  // the limit started the stage over
        } else if (wasSelected && game.play.PieceSelected == 0 && game.play.JumpCount == before) {
          // A landing keeps the count that the selection had raised, whereas a refusal lowers it
          // by one. The unchanged count tells the two apart.
          ++jumpsMade;  // the landing square matched
        }
      } else if (p < 95) {
        game.Label18Click();
        // With a piece selected, undo removes only the selection, and at 0 it does nothing; in
        // neither case is a jump lost.
        if (!wasSelected && before > 0) --jumpsMade;
      } else if (p < 97) {
        game.Label19Click();
        jumpsMade = 0;
      } else {
        // Back to the start position by undo alone.
        while (game.play.JumpCount > 0) game.Label18Click();
        jumpsMade = 0;
        ExpectStartBoard();
      }
      CheckInvariants(pieces, jumpsMade);
      // A failed ASSERT in a helper returns from that helper only. Without this check the loop
      // would run on and repeat the failure for the events that follow.
      if (::testing::Test::HasFatalFailure()) {
        FAIL() << "round " << round << ", event " << event;
      }
    }
  }
}

}  // namespace
}  // namespace rirezur2
