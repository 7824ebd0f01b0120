#pragma once

// The main window Form1 as data: what the game logic says each control shows. The logic writes
// these fields exactly as the rules say ("Label20 gets the caption ..., and is made visible"); the
// Qt window mirrors them into its widgets after every event and before any modal box opens.
// Places are in twips (15 twips = 1 pixel at 96 dpi); only the squares' left edges change at run
// time.

#include <array>
#include <string>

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
  bool operator==(const MenuItemState&) const = default;
};

// The menu items whose availability can change (the editor greys some out while it is open).
struct Form1MenuState {
  MenuItemState First;        // メニュー最初
  MenuItemState Continue;     // メニュー続き
  MenuItemState ChooseStage;  // メニュー面選択
  MenuItemState StageList;    // メニュー一覧
  MenuItemState Hint;         // メニューヒント
  MenuItemState Mode;         // メニューモード
  MenuItemState Pieces;       // メニュー駒変更
  bool operator==(const Form1MenuState&) const = default;
};

struct Form1State {
  std::array<PictureState, kCellCount> Image1;        // the squares
  std::array<LabelState, kCellCount> Label2;          // the square names
  std::array<LabelState, kSolutionListSize> Label17;  // the solution list
  LabelState Label1, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
      Label12, Label13, Label14, Label15, Label16, Label18, Label19, Label20, Label21, Label22,
      Label23, Label24;
  PictureState Image2;  // the clear mark; `picture` is unused
  ButtonState Command1, Command2;
  Form1MenuState Menu;

  // Captions and visibility as the window shows them when it is created.
  static Form1State AtStart();
  bool operator==(const Form1State&) const = default;
};

}  // namespace rirezur2
