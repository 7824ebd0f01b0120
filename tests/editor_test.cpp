// The stage editor: opening on the next free slot, the squares under either button, the level,
// registering with every file rewritten, cancelling, and the full set.

#include <gtest/gtest.h>

#include "commands/form1_commands.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::HostEvent;
using testing::RecordingHost;
using testing::Repeat;

// A set of `count` copies of a stage with one jump to make, and empty records.
void WriteSet(testing::MemoryFiles& files, const char* set, int count) {
  // The file starts with the number of stages. Each stage follows as a line with its level, here
  // 2, and six lines of six cell codes.
  std::string stages = std::to_string(count) + "\r\n";
  for (int i = 0; i < count; ++i) {
    // The first row holds a shell-up piece, a belly-up piece and an empty square, so the piece in
    // cell 0 can jump over cell 1 into cell 2, which solves the stage.
    stages += "2\r\n3,2,1,0,0,0\r\n" + Repeat("0,0,0,0,0,0\r\n", 5);
  }
  files.Write(std::string("MENDATA") + set + ".txt", stages);
  // The pair 99,99 stands for a stage without a record.
  files.Write(std::string("BEST") + set + ".txt",
              std::to_string(count) + "\r\n" + Repeat("99,99\r\n", count));
  files.Write(std::string("MYDATA") + set + ".txt", "0\r\n" + testing::EmptyMyDataBlocks(count));
}

// Drives the editor the way the window does: board clicks go to game, the editor's own buttons and
// level label to editor, menu items to commands. The last two work on the same game, so they are
// declared after it. A test has to call Start first, because the files are empty until then.
class Editor : public ::testing::Test {
 protected:
  Editor() : game(host, files), editor(game), commands(game, editor) { host.window = &game.form; }

  // Both sets must be written before Form1Load, which reads them.
  void Start(int normalStages, int variantStages) {
    WriteSet(files, "1", normalStages);
    WriteSet(files, "2", variantStages);
    game.Form1Load();
  }
  // Switches the mode directly, without the dialog. Stage 201 is the first of the variant set, and
  // ShowStage is needed to bring the form in line with the changed state.
  void ToVariantMode() {
    game.play.PlayMode = kVariantMode;
    game.play.CurrentStage = 201;
    game.ShowStage();
  }
  std::vector<int> Pictures() const {
    std::vector<int> pictures;
    for (const PictureState& image : game.form.Image1) pictures.push_back(image.picture);
    return pictures;
  }

  testing::MemoryFiles files;
  RecordingHost host;
  Game game;
  StageEditor editor;
  Form1Commands commands;
};

TEST_F(Editor, OpensOnTheNextSlotWithTheBoardGreyAndThePlayControlsHidden) {
  Start(5, 3);
  game.Image1Click(0);  // a piece selected: the editor takes over anyway
  commands.MenuEditor();
  const Form1State& f = game.form;
  EXPECT_EQ(game.play.EditorActive, 1);
  // The slot is the one after the last stage: five normal stages give slot 6.
  EXPECT_EQ(game.play.CurrentStage, 6);
  EXPECT_EQ(f.Label1.caption, " 6");
  EXPECT_EQ(f.Label8.caption, "★");
  EXPECT_EQ(game.data.StageLevel(6), 1);
  for (const LabelState* label :
       {&f.Label3, &f.Label5, &f.Label6, &f.Label9, &f.Label10, &f.Label11, &f.Label12, &f.Label13,
        &f.Label14, &f.Label15, &f.Label16, &f.Label18, &f.Label19, &f.Label20}) {
    EXPECT_FALSE(label->visible);
  }
  EXPECT_FALSE(f.Image2.visible);
  for (const LabelState& label : f.Label17) EXPECT_FALSE(label.visible);
  for (const LabelState& label : f.Label2) {
    EXPECT_FALSE(label.visible);
    EXPECT_EQ(label.caption, "");
  }
  // The squares are shown even where the cell has none, unlike in play, because they must stay
  // clickable.
  for (const PictureState& image : f.Image1) {
    EXPECT_TRUE(image.visible);
    EXPECT_EQ(image.picture, kPictureNoSquare);
  }
  EXPECT_TRUE(f.Command1.visible);
  EXPECT_TRUE(f.Command2.visible);
  EXPECT_TRUE(f.Command3.visible);
  // Untouched: the mode name, the stage frame and the result line.
  EXPECT_TRUE(f.Label24.visible);
  EXPECT_TRUE(f.Label4.visible);
  EXPECT_TRUE(f.Label7.visible);
}

TEST_F(Editor, ASquareCyclesThroughNoSquareEmptyAndBellyUp) {
  Start(5, 3);
  commands.MenuEditor();
  // Taken before the first click, so there are four pictures for three codes. Cell 14 is 2 * 6 +
  // 2, which is row 3, column 3 when counted from 1.
  std::vector<int> pictures = {game.form.Image1[14].picture};
  std::vector<int> codes;
  for (int i = 0; i < 3; ++i) {
    game.Image1Click(14);
    pictures.push_back(game.form.Image1[14].picture);
    codes.push_back(game.data.StageCells(6, 3, 3));
    EXPECT_TRUE(game.form.Image1[14].visible);
  }
  EXPECT_EQ(pictures, (std::vector<int>{11, 1, 2, 11}));
  EXPECT_EQ(codes, (std::vector<int>{CellEmpty, CellBellyUp, CellNone}));
  EXPECT_TRUE(host.events.empty());
}

// Either button, from every code the editor makes, with either piece set: the pictures are the
// turtles' whatever the set.
TEST_F(Editor, EditSquareWithEitherButton) {
  // The code before the click is written straight into the stage, so the cases do not depend on
  // each other. That also reaches a left click on a shell-up piece, which left clicks alone never
  // produce.
  struct Case {
    std::int32_t before;
    ClickButton button;
    std::int32_t after;
    int picture;
  };
  const Case cases[] = {
      {CellNone, ClickButton::Left, CellEmpty, 1},
      {CellEmpty, ClickButton::Left, CellBellyUp, 2},
      {CellBellyUp, ClickButton::Left, CellNone, kPictureNoSquare},
      {CellShellUp, ClickButton::Left, CellNone, kPictureNoSquare},
      {CellNone, ClickButton::Right, CellShellUp, 3},
      {CellEmpty, ClickButton::Right, CellShellUp, 3},
      {CellBellyUp, ClickButton::Right, CellShellUp, 3},
      {CellShellUp, ClickButton::Right, CellEmpty, 1},
  };
  Start(5, 3);
  for (const std::int32_t pieces : {kTurtles, kDiscs}) {
    game.play.PieceSet = pieces;
    // Opens the editor anew for each piece set. Nothing has been registered in between, so the
    // slot is 6 both times.
    commands.MenuEditor();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.before) + (c.button == ClickButton::Left ? " left" : " right") +
                   ", piece set " + std::to_string(pieces));
      game.data.StageCells(6, 3, 3) = c.before;
      // A copy of all the cells, taken with the starting code already in place. Putting that code
      // back after the click must make the two equal again.
      const auto cells = game.data.StageCells;
      c.button == ClickButton::Left ? game.Image1Click(14) : game.Image1RightClick(14);
      EXPECT_EQ(game.data.StageCells(6, 3, 3), c.after);
      EXPECT_EQ(game.form.Image1[14].picture, c.picture);
      EXPECT_TRUE(game.form.Image1[14].visible);
      game.data.StageCells(6, 3, 3) = c.before;
      EXPECT_TRUE(game.data.StageCells == cells);  // no other cell changed
    }
  }
  EXPECT_TRUE(host.events.empty());
}

TEST_F(Editor, ARightClickInPlayOrOffTheBoardDoesNothing) {
  Start(5, 3);
  const PlayState before = game.play;
  const Form1State window = game.form;
  // Cells 0 to 3 are a shell-up piece, a belly-up piece, an empty square and no square. The last
  // two indexes lie just outside the board on either side.
  for (int k : {0, 1, 2, 3, -1, kCellCount}) game.Image1RightClick(k);
  EXPECT_EQ(game.play.PieceSelected, 0);
  EXPECT_EQ(game.play.CellIndex, before.CellIndex);
  EXPECT_TRUE(game.play.BoardHistory == before.BoardHistory);
  EXPECT_EQ(game.form, window);
  commands.MenuEditor();
  const auto cells = game.data.StageCells;
  // With the editor open a right click does change squares, so the range of the index has to be
  // checked here too.
  game.Image1RightClick(-1);
  game.Image1RightClick(kCellCount);
  EXPECT_TRUE(game.data.StageCells == cells);
  EXPECT_TRUE(host.events.empty());
}

TEST_F(Editor, TheEditorUsesTurtlePicturesWhateverThePieceSet) {
  Start(5, 3);
  game.play.PieceSet = kDiscs;
  game.ShowStage();
  commands.MenuEditor();
  // One click makes cell 0 an empty square, two make cell 1 a belly-up piece. In the editor these
  // are the turtle pictures 1 and 2; after registering, the chosen disc set shows them as 6 and 7.
  game.Image1Click(0);
  game.Image1Click(1);
  game.Image1Click(1);
  game.Image1Click(2);
  EXPECT_EQ(game.form.Image1[0].picture, 1);
  EXPECT_EQ(game.form.Image1[1].picture, 2);
  editor.Command1Click();
  EXPECT_EQ(game.play.CurrentStage, 6);
  EXPECT_EQ(game.form.Image1[0].picture, 6);
  EXPECT_EQ(game.form.Image1[1].picture, 7);
  EXPECT_FALSE(game.form.Image1[3].visible);
}

TEST_F(Editor, TheLevelCyclesOneToFiveOnlyWhileTheEditorIsOpen) {
  Start(5, 3);
  const std::int32_t level = game.data.StageLevel(1);
  editor.Label7Click();
  EXPECT_EQ(game.data.StageLevel(1), level);
  // Two stars are the level WriteSet gives its stages; the click before opening the editor has not
  // changed them.
  EXPECT_EQ(game.form.Label8.caption, "★★");
  commands.MenuEditor();
  std::vector<std::string> stars;
  for (int i = 0; i < 5; ++i) {
    editor.Label7Click();
    stars.push_back(game.form.Label8.caption);
  }
  // A new slot starts at level 1, so five clicks go through 2, 3, 4 and 5 and wrap round to 1.
  EXPECT_EQ(stars, (std::vector<std::string>{"★★", "★★★", "★★★★", "★★★★★", "★"}));
}

TEST_F(Editor, RegisterAppendsTheStageWithEmptyRecordsAndRewritesAllSixFiles) {
  Start(2, 1);
  commands.MenuEditor();
  game.Image1Click(0);  // empty square
  game.Image1Click(1);  // ...
  game.Image1Click(1);  // belly-up piece
  game.Image1Click(2);  // empty square
  // Two clicks raise the level from 1 to 3, which becomes the first line of the new stage in the
  // file.
  editor.Label7Click();
  editor.Label7Click();
  editor.Command1Click();

  EXPECT_EQ(game.play.EditorActive, 0);
  EXPECT_EQ(game.data.NormalStageCount, 3);
  EXPECT_EQ(game.play.CurrentStage, 3);
  EXPECT_EQ(game.form.Label1.caption, " 3");
  EXPECT_EQ(game.form.Label8.caption, "★★★");
  EXPECT_FALSE(game.form.Command1.visible);
  EXPECT_TRUE(game.form.Label18.visible);
  EXPECT_TRUE(game.form.Label20.visible);
  // The empty square in cell 0 takes the name A, so the piece beside it is B.
  EXPECT_EQ(game.form.Label2[1].caption, "B");
  EXPECT_FALSE(game.form.Label12.visible);

  // The expected text of the composed stage: level 3, then empty square, belly-up piece, empty
  // square in the first row, and five rows without squares.
  const std::string newStage = "3\r\n1,2,1,0,0,0\r\n" + Repeat("0,0,0,0,0,0\r\n", 5);
  const std::string oldStage = "2\r\n3,2,1,0,0,0\r\n" + Repeat("0,0,0,0,0,0\r\n", 5);
  EXPECT_EQ(files.Read("MENDATA1.txt"), "3\r\n" + oldStage + oldStage + newStage);
  EXPECT_EQ(files.Read("BEST1.txt"), "3\r\n99,99\r\n99,99\r\n99,99\r\n");
  EXPECT_EQ(files.Read("MYDATA1.txt"), "0\r\n" + testing::EmptyMyDataBlocks(3));
  // Registering in the normal set must leave the contents of the variant set's files as they were.
  EXPECT_EQ(files.Read("MENDATA2.txt"), "1\r\n" + oldStage);
  EXPECT_EQ(files.Read("BEST2.txt"), "1\r\n99,99\r\n");
  EXPECT_EQ(files.Read("MYDATA2.txt"), "0\r\n" + testing::EmptyMyDataBlocks(1));

  // The new stage plays, and a new start of the program finds it without records.
  game.Image1Click(1);
  EXPECT_EQ(host.Count(HostEvent::Message), 1);  // the piece has nothing to jump over
  RecordingHost again;
  // A second Game on the same files sees only what was written, not what the first one holds in
  // memory.
  Game restarted(again, files);
  restarted.Form1Load();
  restarted.play.CurrentStage = 3;
  restarted.ShowStage();
  EXPECT_TRUE(again.events.empty());
  // The indexes are stage, column, row: the piece in the second cell of the first row is (3, 2,
  // 1).
  EXPECT_EQ(restarted.data.StageCells(3, 2, 1), CellBellyUp);
  EXPECT_EQ(restarted.data.StageLevel(3), 3);
  EXPECT_EQ(restarted.data.BestMoves(3), kNoRecord);
  EXPECT_EQ(restarted.data.MyMoves(3), kNoRecord);
  EXPECT_FALSE(restarted.form.Label12.visible);
  EXPECT_FALSE(restarted.form.Label15.visible);
  EXPECT_FALSE(restarted.form.Image2.visible);
}

// Registering asks for no square at all: an untouched board is accepted, counted as a stage and
// shown blank.
TEST_F(Editor, RegisteringAnUntouchedBoardAddsAStageWithoutSquares) {
  Start(2, 1);
  commands.MenuEditor();
  editor.Command1Click();
  EXPECT_EQ(game.data.NormalStageCount, 3);
  for (const PictureState& image : game.form.Image1) EXPECT_FALSE(image.visible);
  for (const LabelState& name : game.form.Label2) EXPECT_FALSE(name.visible);
}

TEST_F(Editor, TheLastFreeSlotOfTheNormalSetThenTheFullSetMessage) {
  // The normal set holds 200 stages, so with 199 there is exactly one slot left.
  Start(199, 1);
  commands.MenuEditor();
  EXPECT_EQ(game.play.CurrentStage, 200);
  EXPECT_EQ(game.form.Label1.caption, " 200");
  game.Image1Click(0);
  editor.Command1Click();
  EXPECT_EQ(game.data.NormalStageCount, 200);

  commands.MenuFirst();
  host.Clear();
  // Taken after the move to the first stage and compared as a whole below, so the refusal may not
  // change a single control.
  const Form1State before = game.form;
  commands.MenuEditor();
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].text, "これ以上面を作れません");
  EXPECT_EQ(host.events[0].title, "RIREZUR2");
  EXPECT_EQ(game.play.EditorActive, 0);
  EXPECT_EQ(game.form, before);
  // Play goes on with the stage shown.
  game.Image1Click(0);
  game.Image1Click(2);
  EXPECT_EQ(game.play.Solved, 1);
}

TEST_F(Editor, TheVariantSetComposesAfterItsLastStage) {
  Start(3, 37);
  ToVariantMode();
  const std::string normalSet = files.Read("MENDATA1.txt");
  commands.MenuEditor();
  // Variant stages start at 201, so 37 of them fill the slots up to 237. The label shows 238 - 200
  // = 38.
  EXPECT_EQ(game.play.CurrentStage, 238);
  EXPECT_EQ(game.form.Label1.caption, " 38");
  game.Image1Click(7);
  editor.Command1Click();
  EXPECT_EQ(game.data.VariantStageCount, 38);
  EXPECT_EQ(game.play.CurrentStage, 238);
  EXPECT_EQ(game.form.Label24.caption, "変形モード");
  // Cell 7 is the second square of the second row: one shift of 540 to the left and one square of
  // 1080 to the right, which gives 4020.
  EXPECT_EQ(game.form.Image1[7].place.left, 3480 - 540 + 1080);
  // The normal set's file is rewritten too, unchanged in content.
  EXPECT_EQ(files.Read("MENDATA1.txt"), normalSet);
  EXPECT_EQ(files.Read("MENDATA2.txt").substr(0, 4), "38\r\n");
}

TEST_F(Editor, AFullVariantSetRefusesTheEditor) {
  // The variant set is full at 100 stages. The normal set has only one, so the limit checked is
  // that of the mode in force.
  Start(1, 100);
  ToVariantMode();
  commands.MenuEditor();
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"これ以上面を作れません"}));
  EXPECT_EQ(game.play.EditorActive, 0);
}

TEST_F(Editor, CancelShowsTheFirstStageAndLeavesCountsAndFiles) {
  Start(3, 4);
  ToVariantMode();
  commands.Label6Click();
  const auto filesBefore = files.ReadAll();
  commands.MenuEditor();
  game.Image1Click(5);
  editor.Command2Click();
  EXPECT_EQ(game.play.EditorActive, 0);
  // Cancelling goes to the first stage of the current set, which is 201 in variant mode and not 1.
  EXPECT_EQ(game.play.CurrentStage, 201);
  EXPECT_EQ(game.data.VariantStageCount, 4);
  EXPECT_EQ(files.ReadAll(), filesBefore);
  EXPECT_FALSE(game.form.Command2.visible);
  EXPECT_TRUE(game.form.Label5.visible);
  EXPECT_EQ(game.form.Label2[0].caption, "A");
}

TEST_F(Editor, OpeningAgainStartsTheCompositionOver) {
  Start(3, 4);
  commands.MenuEditor();
  game.Image1Click(0);
  editor.Label7Click();
  commands.MenuEditor();
  // The slot is the same as before, since only registering raises the count. The square and the
  // level set in the first round must be gone.
  EXPECT_EQ(game.play.CurrentStage, 4);
  EXPECT_EQ(game.data.StageCells(4, 1, 1), CellNone);
  EXPECT_EQ(game.data.StageLevel(4), 1);
  EXPECT_EQ(game.form.Image1[0].picture, kPictureNoSquare);
}

// While the editor is open, the commands that would move away from the new slot are unavailable;
// the rules, the version, the quit item and the editor itself stay.
TEST_F(Editor, MenuCommandsThatLeaveTheNewSlotAreUnavailableWhileOpen) {
  Start(3, 4);
  commands.MenuEditor();
  // A reference, not a copy, so the checks after Command2Click read the state of that moment.
  const Form1MenuState& menu = game.form.Menu;
  EXPECT_FALSE(menu.First.enabled);
  EXPECT_FALSE(menu.Continue.enabled);
  EXPECT_FALSE(menu.ChooseStage.enabled);
  EXPECT_FALSE(menu.Mode.enabled);
  EXPECT_FALSE(menu.Pieces.enabled);

  // Leaves a mark in the new slot. If one of the commands below started the composition over, this
  // square would be lost.
  game.Image1Click(0);
  const Form1State window = game.form;
  host.Clear();
  // Called directly, past the disabled menu items, so the commands themselves have to refuse.
  commands.MenuFirst();
  commands.MenuContinue();
  commands.MenuChooseStage();
  commands.MenuMode();
  commands.MenuPieces();
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(game.form, window);
  EXPECT_EQ(game.play.CurrentStage, 4);
  EXPECT_EQ(game.data.StageCells(4, 1, 1), CellEmpty);

  commands.MenuRules();
  commands.MenuVersion();
  // The rules open a dialog and the version shows a message. Both are counted from the Clear
  // above, and neither closes the editor.
  EXPECT_EQ(host.Count(HostEvent::Dialog), 1);
  EXPECT_EQ(host.Count(HostEvent::Message), 1);
  EXPECT_EQ(game.play.EditorActive, 1);

  editor.Command2Click();
  EXPECT_TRUE(menu.First.enabled);
  EXPECT_TRUE(menu.Continue.enabled);
  EXPECT_TRUE(menu.ChooseStage.enabled);
  EXPECT_TRUE(menu.Mode.enabled);
  EXPECT_TRUE(menu.Pieces.enabled);
  commands.MenuContinue();
  EXPECT_EQ(game.play.CurrentStage, 1);
}

}  // namespace
}  // namespace rirezur2
