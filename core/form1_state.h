#pragma once

// The main window Form1 as data: what the game logic says each control shows. The logic writes
// these fields exactly as the rules say ("Label20 gets the caption ..., and is made visible"); the
// Qt window mirrors them into its widgets after every event and before any modal box opens.
// Places are in twips (15 twips = 1 pixel at 96 dpi); only the squares' left edges change at run
// time.

#include <array>
#include <string>
#include <vector>

#include "model/model.h"

namespace rirezur2 {

// A control's place within the window's client area, in twips.
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Place&) const = default;
};

struct LabelState {
  std::string caption;
  bool visible = true;
  Place place;
  bool operator==(const LabelState&) const = default;
};

struct PictureState {
  int picture = 0;  // 1..11 of コマ; 0 = no picture
  bool visible = true;
  Place place;
  bool operator==(const PictureState&) const = default;
};

struct ButtonState {
  std::string caption;
  bool visible = true;
  Place place;
  bool operator==(const ButtonState&) const = default;
};

struct MenuItemState {
  bool enabled = true;
  bool checked = false;  // for an item that can be checked: whether it is
  bool operator==(const MenuItemState&) const = default;
};

// The menu items whose availability can change (the editor greys some out while it is open). The
// others are メニュー終了, メニューエディタ, メニュールール, メニューバージョン and
// メニューコピー, which copies the board being composed in the editor too.
struct Form1MenuState {
  MenuItemState First;        // メニュー最初
  MenuItemState Continue;     // メニュー続き
  MenuItemState ChooseStage;  // メニュー面選択
  MenuItemState StageList;    // メニュー一覧
  MenuItemState NewStage;     // メニュー新しい面
  MenuItemState Hint;         // メニューヒント
  MenuItemState Mode;         // メニューモード
  MenuItemState Pieces;       // メニュー駒変更
  // Beside the items of the window's design: redo and the replays, greyed where they have
  // nothing to do, and the two options, which are checked or not.
  MenuItemState Redo;        // メニュー進める: １手進める
  MenuItemState ReplayMine;  // メニュー自分の解答: 自分の解答を再生
  MenuItemState ReplayBest;  // メニュー最善の解答: 最善の解答を再生
  MenuItemState Resume;  // メニュー前回の続き: 前回の続きから始める (checked: on)
  MenuItemState Landings;  // メニュー行き先: 行き先を表示 (checked: on)
  MenuItemState Paste;     // メニュー貼り付け
  MenuItemState Import;    // メニュー読み込み
  MenuItemState Export;    // メニュー書き出し
  bool operator==(const Form1MenuState&) const = default;
};

// The board cursor of the keyboard: the square it stands on and whether its frame is drawn. It
// has no square until the first key after a stage is shown; a mouse click on a square moves it
// there and hides the frame until the next key.
struct BoardCursorState {
  int cell = kNoCell;
  bool shown = false;
  // Where Up and Down aim: twice the x of the centre, as drawn, of the square where the last Left,
  // Right or click left the cursor; kNoAim until then (the square's own).
  int aim = kNoAim;
  static constexpr int kNoAim = -1;
  bool operator==(const BoardCursorState&) const = default;
};

// The small panel of a replay: shown while a solution is replayed, with what is replayed and how
// far it has got.
struct ReplayPanelState {
  bool visible = false;
  std::string title;     // 自分の解答 or 最善の解答
  std::string caption;   // "n / N ジャンプ"
  bool canBack = false;  // a jump to go back over
  bool canNext = false;  // a jump to make
  Place place;
  bool operator==(const ReplayPanelState&) const = default;
};

// The controls keep the names of the window's design; what each one shows:
struct Form1State {
  std::array<PictureState, kCellCount> Image1;  // Image1(k): square k, the picture of what it holds
  std::array<LabelState, kCellCount> Label2;    // Label2(k): square k's name, A, B, ...
  // Label17(i): move i + 1 of the player's solution.
  std::array<LabelState, kSolutionListSize> Label17;

  LabelState Label1;     // the stage number, in the gap of Label4
  LabelState Label3;     // JUMP: the heading of the jump counter
  LabelState Label4;     // 第 　　　問: the frame of the stage number
  LabelState Label5;     // ＢＡＣＫ: click for the stage before
  LabelState Label6;     // ＮＥＸＴ: click for the stage after
  LabelState Label7;     // 難易度: the heading of the level; click in the editor to raise it
  LabelState Label8;     // the level, one ★ a level
  LabelState Label9;     // MOVE: the heading of the records' moves
  LabelState Label10;    // JUMP: the heading of the records' jumps
  LabelState Label11;    // BEST: the heading of the best record
  LabelState Label12;    // the best record's moves
  LabelState Label13;    // the best record's jumps
  LabelState Label14;    // YOU: the heading of the player's record
  LabelState Label15;    // the player's record's moves
  LabelState Label16;    // the player's record's jumps
  LabelState Label18;    // １手戻し: click to take the last jump back
  LabelState Label19;    // やり直し: click to start the stage over
  LabelState Label20;    // the jump counter
  LabelState Label21;    // クリア　おめでとう！ on a solve
  LabelState Label22;    // Best solution! on a solve that ties with or beats the best record
  LabelState Label23;    // あなたの記録更新！ on a solve that beats the player's record
  LabelState Label24;    // the mode's name: 通常モード or 変形モード
  PictureState Image2;   // the clear mark of a stage the player has solved; `picture` is unused
  ButtonState Command1;  // 登録: the editor registers its stage
  ButtonState Command2;  // 取消: the editor leaves its stage
  ButtonState Command3;  // 調べる: the editor has the solver prove what its stage's best play is
  Form1MenuState Menu;

  // What the keyboard and the hint draw on the squares, over their pictures: the cursor, and the
  // squares of the move a hint gave (the piece, then each landing square in order) until anything
  // else changes.
  BoardCursorState Cursor;
  std::vector<int> HintMarks;
  // While 行き先を表示 is on and a piece is selected, the squares where it can land next.
  std::vector<int> LandingMarks;
  ReplayPanelState ReplayPanel;

  // Captions and visibility as the window shows them when it is created.
  static Form1State AtStart();
  bool operator==(const Form1State&) const = default;
};

}  // namespace rirezur2
