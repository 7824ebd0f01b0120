#pragma once

// The main window Form1 in Qt Widgets. Every control is a real widget whose objectName is its
// control name (Label20, Image1(7), メニュー最初 ...). After every event, and before any modal box
// opens, Mirror() copies the game's control state into the widgets, touching only what changed.

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <array>
#include <functional>
#include <vector>

#include "core/form1_state.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "ui/form1_commands.h"

class QAction;

namespace rirezur2 {

// A label or picture that reports a click of the left mouse button released over it.
class ClickableLabel : public QLabel {
 public:
  explicit ClickableLabel(QWidget* parent) : QLabel(parent) {}
  std::function<void()> onClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

class MainWindow : public QMainWindow {
 public:
  MainWindow(Game& game, StageEditor& editor, Form1Commands& commands);

  // Copies the control state into the widgets.
  void Mirror();
  // Runs one event's handler, then mirrors; once the program has been told to end, nothing runs.
  void Dispatch(const std::function<void()>& handler);
  void SetEnded() { ended_ = true; }
  bool Ended() const { return ended_; }

  // Form1's whole window, frame included, in twips (for the dialogs' placement).
  struct TwipsRect {
    double left, top, width, height;
  };
  TwipsRect FrameInTwips() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct MirroredLabel {
    QLabel* widget;
    LabelState Form1State::*member;
    LabelState shown;
  };

  ClickableLabel* MakeLabel(const char* name, const LabelState& state);
  void BuildBoard();
  void BuildPanels();
  void BuildMenus();
  void MirrorLabel(QLabel* widget, const LabelState& state, LabelState& shown);
  void MirrorPicture(int k);

  Game& game_;
  StageEditor& editor_;
  Form1Commands& commands_;
  bool ended_ = false;

  QWidget* client_ = nullptr;
  std::array<ClickableLabel*, kCellCount> image1_{};
  std::array<ClickableLabel*, kCellCount> label2_{};
  std::array<ClickableLabel*, kSolutionListSize> label17_{};
  ClickableLabel* image2_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  std::vector<MirroredLabel> labels_;

  // What the widgets show now, to touch only what changed.
  Form1State shown_;
  std::array<bool, kCellCount> imageShown_{};
  bool firstMirror_ = true;
  bool watchingScreen_ = false;

  QAction* menuFirst_ = nullptr;
  QAction* menuContinue_ = nullptr;
  QAction* menuChooseStage_ = nullptr;
  QAction* menuStageList_ = nullptr;
  QAction* menuHint_ = nullptr;
  QAction* menuMode_ = nullptr;
  QAction* menuPieces_ = nullptr;
};

}  // namespace rirezur2
