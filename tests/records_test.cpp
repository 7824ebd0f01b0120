// The move notation of a solve, the records it improves, and the files that are then rewritten.

#include <gtest/gtest.h>

#include "tests/play_fixture.h"

namespace rirezur2 {
namespace {

using testing::Rows;

// Two full rows: squares A..F in row 1 and G..L in row 2.
const Rows kTwoRows = {"111111", "111111", "000000", "000000", "000000", "000000"};

// Solves here are staged rather than played: the jump log or the counts are filled in by hand, and
// RecordClear then works from them. The tests check the move texts, the records in memory, the
// labels and the text of the files.
class Records : public testing::PlayFixture {
 protected:
  void SetUp() override { Show(kTwoRows); }

  // Pretends the jumps were made (by square names) and runs the solve.
  void Solve(std::initializer_list<std::pair<const char*, const char*>> jumps) {
    // The jump log counts from 1; column 0 holds the square jumped from and column 1 the square
    // landed on.
    int j = 0;
    for (const auto& [from, to] : jumps) {
      ++j;
      game.play.JumpLog(j, 0) = Named(from);
      game.play.JumpLog(j, 1) = Named(to);
    }
    // BuildMoveText needs JumpCount set first, and RecordClear needs the MoveCount and texts that
    // BuildMoveText makes, so this order matters.
    game.play.JumpCount = j;
    game.BuildMoveText();
    game.RecordClear();
  }
  // Reads only entries 1 to MoveCount, so texts left by a longer solve before are not compared.
  std::vector<std::string> Moves() const {
    std::vector<std::string> texts;
    for (int i = 1; i <= game.play.MoveCount; ++i) texts.push_back(game.play.MoveText(i));
    return texts;
  }
  // With the files gone, a later write shows by their existence, even one that would have written
  // the same bytes.
  void RemoveRecordFiles() {
    for (const char* name : {"BEST1.txt", "BEST2.txt", "MYDATA1.txt", "MYDATA2.txt"}) {
      files.Remove(name);
    }
  }
  bool AnyRecordFile() const {
    for (const char* name : {"BEST1.txt", "BEST2.txt", "MYDATA1.txt", "MYDATA2.txt"}) {
      if (files.Exists(name)) return true;
    }
    return false;
  }
};

// A jump joins the move before it only when it starts where the jump just before it landed. A-C,
// C-E gives A-CE, but with F-D in between, C-E stands as a move of its own.
TEST_F(Records, MoveNotationJoinsJumpsOfOnePieceGoingOn) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> jumps;
    std::vector<std::string> moves;
  } cases[] = {
      {{{"A", "C"}, {"C", "E"}, {"F", "D"}}, {"A-CE", "F-D"}},
      {{{"A", "C"}, {"C", "A"}}, {"A-CA"}},
      {{{"A", "C"}, {"F", "D"}, {"C", "E"}}, {"A-C", "F-D", "C-E"}},
      {{{"A", "C"}, {"C", "E"}, {"E", "K"}}, {"A-CEK"}},
      {{{"L", "J"}}, {"L-J"}},
  };
  for (const Case& c : cases) {
    int j = 0;
    for (const auto& [from, to] : c.jumps) {
      ++j;
      game.play.JumpLog(j, 0) = Named(from);
      game.play.JumpLog(j, 1) = Named(to);
    }
    // The log is not cleared between cases, so the count is what keeps the longer case's leftover
    // jumps out of the texts.
    game.play.JumpCount = j;
    game.BuildMoveText();
    EXPECT_EQ(Moves(), c.moves);
  }
}

// Three jumps make two moves, as C-E goes on from A-C and F-D starts afresh; hence the 2 and 3 in
// the labels and files.
TEST_F(Records, TheWorkedSolveSetsBothRecordsAndRewritesTheFiles) {
  const std::string mendata = files.Read("MENDATA1.txt");
  const std::string best2 = files.Read("BEST2.txt");
  Solve({{"A", "C"}, {"C", "E"}, {"F", "D"}});
  EXPECT_EQ(Moves(), (std::vector<std::string>{"A-CE", "F-D"}));
  EXPECT_EQ(game.data.StageCleared(1), 1);
  EXPECT_TRUE(game.form.Image2.visible);
  EXPECT_EQ(game.form.Label21.caption, "クリア　おめでとう！");
  EXPECT_EQ(game.form.Label22.caption, "Best solution!");
  EXPECT_EQ(game.form.Label23.caption, "あなたの記録更新！");
  EXPECT_EQ(game.form.Label12.caption, "2");
  EXPECT_EQ(game.form.Label13.caption, "3");
  EXPECT_TRUE(game.form.Label12.visible);
  EXPECT_EQ(game.form.Label15.caption, "2");
  EXPECT_EQ(game.form.Label16.caption, "3");
  // Label17 counts from 0 while the moves count from 1, so move 1 is in Label17[0] and the third
  // label stays hidden.
  EXPECT_EQ(game.form.Label17[0].caption, "A-CE");
  EXPECT_EQ(game.form.Label17[1].caption, "F-D");
  EXPECT_TRUE(game.form.Label17[1].visible);
  EXPECT_FALSE(game.form.Label17[2].visible);
  EXPECT_EQ(game.data.NormalClearedCount, 1);

  EXPECT_EQ(files.Read("BEST1.txt"), "1\r\n2,3\r\n");
  EXPECT_EQ(files.Read("MYDATA1.txt"), "1\r\n2,3,1\r\n\"A-CE\"\r\n\"F-D\"\r\n");
  // Both sets' files are rewritten; the stage files are not touched.
  EXPECT_EQ(files.Read("BEST2.txt"), best2);
  EXPECT_EQ(files.Read("MENDATA1.txt"), mendata);
}

// A tie with the best still earns "Best solution!", while the player's text needs a real
// improvement.
TEST_F(Records, AnEqualResultChangesNothingAndWritesNothing) {
  Solve({{"A", "C"}, {"C", "E"}, {"F", "D"}});
  game.ShowStage();
  RemoveRecordFiles();
  Solve({{"A", "C"}, {"C", "E"}, {"F", "D"}});
  EXPECT_EQ(game.form.Label21.caption, "クリア　おめでとう！");
  EXPECT_EQ(game.form.Label22.caption, "Best solution!");
  EXPECT_EQ(game.form.Label23.caption, "");
  EXPECT_FALSE(AnyRecordFile());
}

TEST_F(Records, ResultsRankByMovesThenJumps) {
  struct Case {
    const char* name;
    int moves, jumps;          // the solve
    int bestMoves, bestJumps;  // the best record afterwards
    bool bestShown;            // "Best solution!"
  } cases[] = {
      {"fewer moves win over more jumps", 1, 5, 1, 5, true},
      {"equal moves, fewer jumps", 2, 2, 2, 2, true},
      {"equal moves, more jumps", 2, 4, 2, 3, false},
      {"more moves", 3, 3, 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, because RecordClear overwrites the records it improves.
    game.data.BestMoves(1) = 2;
    game.data.BestJumps(1) = 3;
    game.data.MyMoves(1) = 99;
    game.data.MyJumps(1) = 99;
    game.ShowStage();
    const std::string bestFileBefore = files.Read("BEST1.txt");
    // The counts are set directly, without BuildMoveText, which would derive MoveCount from the
    // log.
    game.play.MoveCount = c.moves;
    game.play.JumpCount = c.jumps;
    for (int i = 1; i <= c.moves; ++i) game.play.MoveText(i) = "A-C";
    game.RecordClear();
    EXPECT_EQ(game.data.BestMoves(1), c.bestMoves);
    EXPECT_EQ(game.data.BestJumps(1), c.bestJumps);
    EXPECT_EQ(game.form.Label22.caption, c.bestShown ? "Best solution!" : "");
    // The player's record is compared on its own: any solve beats no record.
    EXPECT_EQ(game.data.MyMoves(1), c.moves);
    EXPECT_EQ(game.data.MyJumps(1), c.jumps);
    EXPECT_EQ(game.form.Label23.caption, "あなたの記録更新！");
    const std::string improved =
        "1\r\n" + std::to_string(c.bestMoves) + "," + std::to_string(c.bestJumps) + "\r\n";
    // The third case starts with 2,3 in memory while the file still holds 2,2 from the second, so
    // a needless rewrite would show.
    EXPECT_EQ(files.Read("BEST1.txt"), c.bestShown ? improved : bestFileBefore);
  }
}

TEST_F(Records, AShorterRecordKeepsTheOldTailInMemoryButWritesOnlyItsMoves) {
  game.data.StageCleared(1) = 1;
  game.data.MyMoves(1) = 5;
  game.data.MyJumps(1) = 7;
  // Only entries 1 to MyMoves belong to the record: after the two-move solve, OLD3 to OLD5 remain
  // in memory but are neither shown nor written.
  for (int i = 1; i <= 5; ++i) game.data.MySolution(1, i) = "OLD" + std::to_string(i);
  game.ShowStage();
  Solve({{"A", "C"}, {"C", "E"}, {"F", "D"}});
  EXPECT_EQ(game.data.MyMoves(1), 2);
  EXPECT_EQ(game.data.MySolution(1, 1), "A-CE");
  EXPECT_EQ(game.data.MySolution(1, 3), "OLD3");
  EXPECT_EQ(game.data.MySolution(1, 5), "OLD5");
  EXPECT_FALSE(game.form.Label17[2].visible);
  EXPECT_EQ(files.Read("MYDATA1.txt"), "1\r\n2,3,1\r\n\"A-CE\"\r\n\"F-D\"\r\n");
}

TEST_F(Records, CountClearedCountsOnlyTheSlotsOfEachSet) {
  game.data.NormalStageCount = 3;
  game.data.VariantStageCount = 2;
  // Normal slots start at 1 and variant slots at 201. With counts of 3 and 2, slots 4 and 203 lie
  // just past their sets, leaving 1 and 3 for the normal set and 201 for the variants.
  for (int s : {1, 3, 4, 201, 203}) game.data.StageCleared(s) = 1;
  game.data.StageCleared(2) = 2;  // only 1 counts
  game.CountCleared();
  EXPECT_EQ(game.data.NormalClearedCount, 2);
  EXPECT_EQ(game.data.VariantClearedCount, 1);
}

}  // namespace
}  // namespace rirezur2
