/*
 * Turns keys and board clicks into calls on the game, the editor and the commands. A running
 * replay comes first: it uses up a key or a click, or ends and lets the key go on to its normal
 * command. The cursor lives in the window's state, which AfterEvent compares before and after a
 * handler to decide whether the hint's marks still hold.
 */
#include "commands/form1_input.h"

namespace rirezur2 {

namespace {

CursorDirection DirectionOf(Form1Key arrow) {
  switch (arrow) {
    case Form1Key::Left:
      return CursorDirection::Left;
    case Form1Key::Right:
      return CursorDirection::Right;
    case Form1Key::Up:
      return CursorDirection::Up;
    // Down shares the default, so callers must pass one of the four arrows: any other key would
    // also move down.
    default:
      return CursorDirection::Down;
  }
}

}  // namespace

Form1Input::Form1Input(Game& game, StageEditor& editor, Form1Commands& commands)
    : game_(game), editor_(editor), commands_(commands) {}

bool Form1Input::ReplayKey(Form1Key key) {
  switch (key) {
    case Form1Key::Right:
    case Form1Key::Press:
      commands_.ReplayNext();
      return true;
    case Form1Key::Left:
      commands_.ReplayBack();
      return true;
    case Form1Key::Up:
    case Form1Key::Down:
      return true;
    case Form1Key::Escape:
    case Form1Key::AltPress:
      commands_.EndReplay();
      return true;
    default:
      commands_.EndReplay();
      return false;
  }
}

void Form1Input::Key(Form1Key key) {
  // When ReplayKey returns false it has already ended the replay, so the switch below acts on the
  // position in play and not on the replay's board.
  if (commands_.Replaying() && ReplayKey(key)) return;
  Form1State& f = game_.form;
  const PlayState& m = game_.play;
  switch (key) {
    case Form1Key::Left:
    case Form1Key::Right:
    case Form1Key::Up:
    case Form1Key::Down:
      MoveCursor(f, m, DirectionOf(key));
      return;
    case Form1Key::Press:
    case Form1Key::AltPress:
      // The stored cell counts only while CursorSquare still gives the same one. If it does not,
      // the key shows the cursor and clicks nothing.
      if (!f.Cursor.shown || CursorSquare(f, m) != f.Cursor.cell) {
        ShowCursor(f, m);
        return;
      }
      if (key == Form1Key::Press) {
        game_.Image1Click(f.Cursor.cell);
      } else {
        game_.Image1RightClick(f.Cursor.cell);
      }
      return;
    case Form1Key::Undo:
      if (f.Label18.visible) game_.Label18Click();
      return;
    case Form1Key::Restart:
      if (f.Label19.visible) game_.Label19Click();
      return;
    case Form1Key::Back:
      if (f.Label5.visible) commands_.Label5Click();
      return;
    case Form1Key::Next:
      if (f.Label6.visible) commands_.Label6Click();
      return;
    case Form1Key::Level:
      editor_.Label7Click();  // only while the editor is open
      return;
    case Form1Key::Escape:
      return;
  }
}

void Form1Input::ClickSquare(int k) {
  if (k < 0 || k >= kCellCount) return;
  if (commands_.Replaying()) {
    commands_.EndReplay();
    return;
  }
  // The cursor is set before the click, so its aim is taken from the pictures as they were before
  // the click could change them.
  game_.form.Cursor = BoardCursorState{k, false, CursorAimOf(game_.form.Image1, k)};
  game_.Image1Click(k);
}

void Form1Input::RightClickSquare(int k) {
  if (k < 0 || k >= kCellCount) return;
  if (commands_.Replaying()) {
    commands_.EndReplay();
    return;
  }
  game_.form.Cursor = BoardCursorState{k, false, CursorAimOf(game_.form.Image1, k)};
  game_.Image1RightClick(k);
}

void Form1Input::BoardFocused() {
  ShowCursor(game_.form, game_.play);
}

void Form1Input::BoardLeft() {
  game_.form.Cursor.shown = false;
}

void AfterEvent(const Form1State& before, Form1State& after) {
  if (after.HintMarks.empty() || after.HintMarks != before.HintMarks) return;
  // The old cursor is put in for the comparison and the new one put back after it, so a moved
  // cursor alone leaves the marks. If an undo changes the board while the marks stay equal, the
  // states differ and the marks go.
  const BoardCursorState cursor = after.Cursor;
  after.Cursor = before.Cursor;
  const bool changed = after != before;
  after.Cursor = cursor;
  if (changed) after.HintMarks.clear();
}

}  // namespace rirezur2
