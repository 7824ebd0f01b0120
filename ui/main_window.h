#pragma once

// The main window Form1 in Qt Widgets. Every control is a real widget whose objectName is its
// control name (Label20, Image1(7), メニュー最初 ...). After every event, and before any modal box
// opens, Mirror() copies the game's control state into the widgets, touching only what changed.

#include <QMainWindow>
#include <QPushButton>

#include <array>
#include <functional>
#include <vector>

#include "commands/dialog_logic.h"
#include "commands/form1_commands.h"
#include "commands/form1_input.h"
#include "core/form1_state.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "ui/clickable_label.h"

class QAction;
class QFrame;
class QLabel;

namespace rirezur2 {

class ScreenReaderBridge;

class MainWindow : public QMainWindow {
 public:
  MainWindow(Game& game, StageEditor& editor, Form1Commands& commands);
  ~MainWindow() override;

  // Copies the control state into the widgets; the window shows it at the latest when it is first
  // shown.
  void Mirror();
  void setVisible(bool visible) override;
  // Runs one event's handler, then mirrors; once the program has been told to end, nothing runs.
  // A std::exception that the handler lets out ends the program with a message that names it.
  void Dispatch(const std::function<void()>& handler);
  void SetEnded() { ended_ = true; }
  bool Ended() const { return ended_; }
  // A command of a menu item, a side label or a button: a replay under way ends first, with the
  // position in play put back, and then the handler runs, through Dispatch.
  void Command(const std::function<void()>& handler);
  // Called once an option of the オプション menu has been turned, to keep it for the next run.
  std::function<void()> onOptionsChanged;

  // Form1's whole window, frame included, in twips (for the dialogs' placement).
  WindowPlace FrameInTwips() const;
  // A part of the client area, in twips, and the whole client area, in screen pixels.
  QRect OnScreen(const Place& area) const;
  QRect ClientOnScreen() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct MirroredLabel {
    ClickableLabel* widget;
    LabelState Form1State::*member;
  };
  struct MirroredItem {
    QAction* action;
    MenuItemState Form1MenuState::*member;
  };

  ClickableLabel* MakeLabel(const char* name, const LabelState& state);
  void BuildBoard();
  void BuildPanels();
  void BuildMenus();
  void BuildReplayPanel();
  void MirrorReplayPanel();
  void MirrorLabel(ClickableLabel* widget, const LabelState& state, LabelState& shown);
  // Shows the fault, then ends the program with status 1.
  void EndOnFault(const char* what);
  void MirrorPicture(int k, std::vector<int>& toHide);
  void MirrorBoardMarks(bool boardHadFocus);
  bool IsSquare(const QObject* object) const;
  void SetTabOrder();
  // A key of the game's table; false for any other key, which goes on as Qt routes it.
  bool HandleKey(QObject* watched, QKeyEvent* event);
  // The keyboard's focus frames of the side labels follow the focus while the keyboard is in use.
  void ShowFocusFrames();

  Game& game_;
  StageEditor& editor_;
  Form1Commands& commands_;
  Form1Input input_;
  bool ended_ = false;
  // A key was pressed since the last mouse press: the focus shows.
  bool keyboardInUse_ = false;
  bool mirroring_ = false;
  QMetaObject::Connection focusChanged_;
  ScreenReaderBridge* screenReader_ = nullptr;  // a child of the window

  QWidget* client_ = nullptr;
  std::array<ClickableLabel*, kCellCount> image1_{};
  std::array<ClickableLabel*, kCellCount> label2_{};
  std::array<ClickableLabel*, kSolutionListSize> label17_{};
  ClickableLabel* image2_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
  // The replay's panel: what is replayed, how far, and buttons for its steps and its end.
  QFrame* replayPanel_ = nullptr;
  QLabel* replayTitle_ = nullptr;
  QLabel* replayCount_ = nullptr;
  QPushButton* replayBack_ = nullptr;
  QPushButton* replayNext_ = nullptr;
  std::vector<MirroredLabel> labels_;
  // ＢＡＣＫ, ＮＥＸＴ, １手戻し and やり直し: Tab stops after the board, pressed with Space.
  std::vector<ClickableLabel*> sideLabels_;
  // The square that is the board's Tab stop: the one under the cursor.
  int boardStop_ = kNoCell;

  // What the widgets show now, to touch only what changed.
  Form1State shown_;
  bool firstMirror_ = true;
  bool iconSet_ = false;

  // The menu items whose availability the control state decides.
  std::vector<MirroredItem> menuItems_;
};

}  // namespace rirezur2
