#pragma once

// The main window's keys and board clicks: what each key does, the board cursor they move, and the
// hint's marks that go once anything else changes. Plain C++: the window maps its keys onto
// Form1Key and runs every handler through AfterEvent.

#include "commands/form1_commands.h"
#include "core/board_cursor.h"
#include "core/game.h"
#include "editor/stage_editor.h"

namespace rirezur2 {

// The keys' commands. The menu items' keys (ヒント, 面の一覧, quitting) are their items' own.
enum class Form1Key {
  Left,      // the board cursor, one square that way
  Right,     //
  Up,        //
  Down,      //
  Press,     // a click on the square under the cursor
  AltPress,  // a right click on it: the editor's shell-up piece
  Undo,      // １手戻し
  Restart,   // やり直し
  Back,      // ＢＡＣＫ
  Next,      // ＮＥＸＴ
  Level,     // 難易度, in the editor
  Escape,    // the end of a replay; nothing otherwise
};

class Form1Input {
 public:
  Form1Input(Game& game, StageEditor& editor, Form1Commands& commands);

  // A key whose control is hidden (the play controls in the editor) does nothing, as its click
  // cannot be made. Press while the cursor is hidden only shows it: nothing is clicked that the
  // player cannot see. During a replay, Right and Press show the next jump, Left the one before,
  // Escape ends it and Up and Down do nothing; any other key ends it and then does its command.
  void Key(Form1Key key);
  // A mouse click on Image1(k), of the left or the right button: the cursor moves there and its
  // frame goes until the next key. During a replay a click only ends it: the square clicked was
  // one of the replay's board.
  void ClickSquare(int k);
  void RightClickSquare(int k);
  // The keyboard's focus came to the board from another control, or left it: the cursor's frame
  // shows, or goes, with it.
  void BoardFocused();
  void BoardLeft();

 private:
  // A key of a replay's own; false for a key that ends it and does its command.
  bool ReplayKey(Form1Key key);

  Game& game_;
  StageEditor& editor_;
  Form1Commands& commands_;
};

// To be called after every event's handler, with the window's state from before it: the hint's
// marks go once anything else on the window has changed, unless the handler gave them itself.
// Moving the cursor changes nothing that counts.
void AfterEvent(const Form1State& before, Form1State& after);

}  // namespace rirezur2
