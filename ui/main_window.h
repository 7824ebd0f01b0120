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

#include "commands/dialog_logic.h"
#include "commands/form1_commands.h"
#include "core/form1_state.h"
#include "core/game.h"
#include "editor/stage_editor.h"

class QAction;

namespace rirezur2 {

// A label or picture that reports a click of the left mouse button released over it. Its caption
// is fitted to the box, and its drawing rendered, when it is next painted: only what shows costs
// time, and a drawing comes out sharp for the screen the window is on.
class ClickableLabel : public QLabel {
 public:
  explicit ClickableLabel(QWidget* parent) : QLabel(parent) {}
  std::function<void()> onClick;

  // The font of the window's design; a caption too wide for the box is drawn narrower.
  void SetDesignFont(const QFont& font);
  void SetCaption(const QString& caption);
  // The resource of the drawing the label shows stretched to its box; empty for none.
  void SetDrawing(const QString& path);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool pressed_ = false;
  QFont designFont_;
  bool fitted_ = true;
  QString drawing_;
  // The pixel ratio and size the drawing was rendered for; a ratio of 0 when it is not.
  qreal renderedRatio_ = 0;
  QSize renderedSize_;
};

class MainWindow : public QMainWindow {
 public:
  MainWindow(Game& game, StageEditor& editor, Form1Commands& commands);

  // Copies the control state into the widgets; the window shows it at the latest when it is first
  // shown.
  void Mirror();
  void setVisible(bool visible) override;
  // Runs one event's handler, then mirrors; once the program has been told to end, nothing runs.
  void Dispatch(const std::function<void()>& handler);
  void SetEnded() { ended_ = true; }
  bool Ended() const { return ended_; }

  // Form1's whole window, frame included, in twips (for the dialogs' placement).
  WindowPlace FrameInTwips() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct MirroredLabel {
    ClickableLabel* widget;
    LabelState Form1State::*member;
  };

  ClickableLabel* MakeLabel(const char* name, const LabelState& state);
  void BuildBoard();
  void BuildPanels();
  void BuildMenus();
  void MirrorLabel(ClickableLabel* widget, const LabelState& state, LabelState& shown);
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
  bool firstMirror_ = true;
  bool iconSet_ = false;

  QAction* menuFirst_ = nullptr;
  QAction* menuContinue_ = nullptr;
  QAction* menuChooseStage_ = nullptr;
  QAction* menuStageList_ = nullptr;
  QAction* menuNewStage_ = nullptr;
  QAction* menuHint_ = nullptr;
  QAction* menuMode_ = nullptr;
  QAction* menuPieces_ = nullptr;
};

}  // namespace rirezur2
