/*
 * Pins down the small rules of the model that take no window and no files: how cells and stage
 * slots are numbered, which of two results wins, which picture a cell gets and which way a jump
 * may go. Most tests run a table of cases through a free function and name the failing case in the
 * message. The last ones turn to the containers behind the kept data, their bounds, their texts
 * and their starting values. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/play_state.h"
#include "model/fixed_array.h"
#include "model/jump_rules.h"
#include "model/kept_data.h"
#include "model/model.h"
#include "model/solution_text.h"

namespace rirezur2 {
namespace {

// The round trip alone would still pass if columns and rows were swapped throughout, so the
// corners fix the layout: column 6 of row 1 is 5, column 1 of row 6 is 30.
TEST(Geometry, CellIndexColumnAndRowAreInverse) {
  for (int k = 0; k < kCellCount; ++k) {
    EXPECT_EQ(CellIndexOf(ColumnOf(k), RowOf(k)), k);
  }
  EXPECT_EQ(CellIndexOf(1, 1), 0);
  EXPECT_EQ(CellIndexOf(6, 1), 5);
  EXPECT_EQ(CellIndexOf(1, 6), 30);
  EXPECT_EQ(CellIndexOf(6, 6), 35);
}

// Variant stages take slots 201 to 300 but are shown from 1, so slot 203 is shown as 3.
TEST(Geometry, ShownStageNumberOfSlots) {
  EXPECT_EQ(ShownStageNumber(1, kNormalMode), 1);
  EXPECT_EQ(ShownStageNumber(200, kNormalMode), 200);
  EXPECT_EQ(ShownStageNumber(203, kVariantMode), 3);
  EXPECT_EQ(ShownStageNumber(300, kVariantMode), 100);
}

TEST(Sets, EachModeHasItsSlotsAndCounts) {
  KeptData data;
  data.NormalStageCount = 120;
  data.VariantStageCount = 0;
  struct Case {
    std::int32_t mode;
    int first, last, max;
    std::int32_t KeptData::*count;
  } cases[] = {
      {kNormalMode, 1, 120, 200, &KeptData::NormalStageCount},
      {kVariantMode, 201, 200, 100, &KeptData::VariantStageCount},  // empty: last below first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstSlot(c.mode), c.first) << c.mode;
    // The last slot is first + count - 1, so the empty variant set gives 201 + 0 - 1 = 200 and its
    // next slot is 201 again.
    EXPECT_EQ(LastSlot(data, c.mode), c.last) << c.mode;
    EXPECT_EQ(NextSlot(data, c.mode), c.last + 1) << c.mode;
    EXPECT_EQ(MaxStages(c.mode), c.max) << c.mode;
    // Comparing addresses proves that StageCount refers to the field itself; a returned copy would
    // lose what a caller writes through it.
    EXPECT_EQ(&StageCount(data, c.mode), &(data.*c.count)) << c.mode;
    EXPECT_FALSE(IsSetFull(data, c.mode)) << c.mode;
  }
  EXPECT_EQ(&ClearedCount(data, kNormalMode), &data.NormalClearedCount);
  EXPECT_EQ(&ClearedCount(data, kVariantMode), &data.VariantClearedCount);
  // At 99 stages the one free slot is 300; one more stage fills the set.
  data.VariantStageCount = 99;
  EXPECT_FALSE(IsSetFull(data, kVariantMode));
  EXPECT_EQ(NextSlot(data, kVariantMode), 300);
  data.VariantStageCount = 100;
  EXPECT_EQ(LastSlot(data, kVariantMode), 300);
  EXPECT_TRUE(IsSetFull(data, kVariantMode));
  data.NormalStageCount = 200;
  EXPECT_TRUE(IsSetFull(data, kNormalMode));
}

// A stage without a record goes through the same comparison, so kNoRecord must rank behind a real
// result such as 4 moves and 6 jumps.
TEST(Results, FewerMovesFirstThenFewerJumps) {
  struct Case {
    PlayResult result, than;
    bool better;
  } cases[] = {
      {{1, 5}, {2, 2}, true},   // fewer moves win over more jumps
      {{2, 2}, {2, 3}, true},   // equal moves, fewer jumps
      {{2, 3}, {2, 3}, false},  // equal
      {{2, 4}, {2, 3}, false},  // equal moves, more jumps
      {{3, 3}, {2, 9}, false},  // more moves
      {{4, 6}, {kNoRecord, kNoRecord}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBetterResult(c.result, c.than), c.better)
        << c.result.moves << "," << c.result.jumps << " against " << c.than.moves << ","
        << c.than.jumps;
  }
}

// A disc's picture is the turtle's for the same code plus 5.
TEST(Pictures, PictureRuleOfBothSets) {
  struct Case {
    std::int32_t pieceSet, code;
    int picture;
  } cases[] = {
      {kTurtles, CellEmpty, 1},           {kTurtles, CellBellyUp, 2},
      {kTurtles, CellShellUp, 3},         {kTurtles, CellBellyUpSelected, 4},
      {kTurtles, CellShellUpSelected, 5}, {kDiscs, CellEmpty, 6},
      {kDiscs, CellBellyUp, 7},           {kDiscs, CellShellUp, 8},
      {kDiscs, CellBellyUpSelected, 9},   {kDiscs, CellShellUpSelected, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureOf(c.pieceSet, c.code), c.picture) << c.pieceSet << "," << c.code;
  }
}

// Does not check the board's edge, so the cell given must lie inside it. If (0, 0) counted as a
// direction, the cell itself would turn up in the set.
std::set<std::pair<int, int>> Neighbours(std::int32_t mode, int x, int y) {
  std::set<std::pair<int, int>> cells;
  for (const Direction& d : kSearchOrder) {
    if (IsDirectionOfMode(mode, d.dx, d.dy)) cells.insert({x + d.dx, y + d.dy});
  }
  return cells;
}

TEST(Directions, NeighboursOfBothModes) {
  // The variant keeps only the diagonals where dx equals dy, so (4, 2) and (2, 4) are no
  // neighbours of (3, 3).
  const std::set<std::pair<int, int>> variant = {{4, 3}, {2, 3}, {3, 4}, {3, 2}, {4, 4}, {2, 2}};
  EXPECT_EQ(Neighbours(kVariantMode, 3, 3), variant);
  EXPECT_FALSE(Neighbours(kVariantMode, 3, 3).count({4, 2}));
  EXPECT_FALSE(Neighbours(kVariantMode, 3, 3).count({2, 4}));
  const std::set<std::pair<int, int>> normal = {{2, 2}, {3, 2}, {4, 2}, {2, 3},
                                                {4, 3}, {2, 4}, {3, 4}, {4, 4}};
  EXPECT_EQ(Neighbours(kNormalMode, 3, 3), normal);
}

// The table holds nine entries, with (0, 0) in the middle at index 4. It belongs to neither mode,
// so a loop over the table has to filter with IsDirectionOfMode.
TEST(Directions, SearchOrderIsRowsOfDirYThenDirX) {
  int i = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx, ++i) {
      EXPECT_EQ(kSearchOrder[i].dx, dx);
      EXPECT_EQ(kSearchOrder[i].dy, dy);
    }
  }
  EXPECT_FALSE(IsDirectionOfMode(kNormalMode, 0, 0));
  EXPECT_FALSE(IsDirectionOfMode(kVariantMode, 0, 0));
}

// Each index needs its own check: laid out flat, (0, 7, 0) is element 49, the same as (1, 0, 0),
// so a check of the total offset would let it through.
TEST(FixedArray, AccessOutsideTheBoundsThrowsInsteadOfTouchingMemory) {
  FixedArray<int, 301, 7, 7> boards;
  boards(300, 6, 6) = 5;
  EXPECT_EQ(boards(300, 6, 6), 5);
  EXPECT_THROW(boards(301, 0, 0), std::out_of_range);
  EXPECT_THROW(boards(0, 7, 0), std::out_of_range);
  EXPECT_THROW(boards(0, 0, -1), std::out_of_range);
}

// Texts on both sides of the inline limit, with bytes a file may hold (a NUL, a quote's
// neighbours, UTF-8), through every way a text is set, copied and moved.
TEST(SolutionText, HoldsEveryTextWhateverItsLength) {
  // The text with the NUL needs its length of 4 given, or the string would end after "A-".
  const std::string kTexts[] = {"",
                                "A-C",
                                std::string("A-\0C", 4),
                                std::string(SolutionText::kInlineBytes, 'z'),
                                std::string(SolutionText::kInlineBytes + 1, 'y'),
                                "ＡＢＣ-ＤＥＦ-ＧＨＩ",
                                std::string(5000, 'x')};
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.size());
    SolutionText held;
    held = text;
    EXPECT_EQ(held, text);
    EXPECT_EQ(held.size(), text.size());
    EXPECT_EQ(held.empty(), text.empty());
    SolutionText copy(held);
    EXPECT_EQ(copy, held);
    for (const std::string& other : kTexts) {
      // Over a text of any length, and from a view of its own bytes.
      SolutionText target(other);
      target = held;
      EXPECT_EQ(target, text);
      // The view points into the bytes being overwritten, so the assignment must not release or
      // clobber them before they are copied. Halving the 29 bytes of the UTF-8 text cuts a
      // character in two, which is fine because texts are compared as bytes.
      target = std::string_view(target).substr(0, text.size() / 2);
      EXPECT_EQ(target, text.substr(0, text.size() / 2));
    }
    copy = copy;
    EXPECT_EQ(copy, text);
    SolutionText moved(std::move(copy));
    EXPECT_EQ(moved, text);
    // Stricter than std::string, which leaves a moved-from text unspecified: here it must be
    // empty, and the next line assigns to it again.
    EXPECT_TRUE(copy.empty());
    copy = std::move(moved);
    EXPECT_EQ(copy, text);
    copy.clear();
    EXPECT_EQ(copy, "");
  }
}

// The elements read lie away from index 0, so clearing only the first ones would not pass.
TEST(KeptDataAndPlayState, EverythingStartsAtZeroOrEmpty) {
  const KeptData data;
  EXPECT_EQ(data.StageCells(150, 3, 4), 0);
  EXPECT_EQ(data.MySolution(300, 100), "");
  const PlayState play;
  EXPECT_EQ(play.CurrentStage, 0);
  EXPECT_EQ(play.JumpLog(100, 1), 0);
}

}  // namespace
}  // namespace rirezur2
