#pragma once

// What a screen reader hears of the window's changes beyond what Qt tells it by itself. Qt speaks
// for the focus: the square under the cursor is read as the cursor moves onto it. What an event
// changes on the square that keeps the focus, or anywhere else, an AT-SPI client such as Orca
// hears only through this bridge:
// - the focused square's new name, told once more in the form Orca reads: Qt 6.4's own change of
//   name carries a reference to the square where the name belongs, which Orca cannot speak;
// - everything else in one notice: an object of the notification role that shows, which Orca
//   speaks wherever the focus is (it ignores changes of name on labels, so the counter's and the
//   clear messages' own labels are never read as they change).
// A player without a screen reader gets none of this: nothing is copied or sent then.

#include <QObject>
#include <QString>

#include <array>
#include <optional>

#include "core/form1_state.h"

class QWidget;

namespace rirezur2 {

// Square k as a screen reader names it: its letter and what lies on it, "C：お腹が上のカメ", or
// what lies on it alone where it shows no letter (the editor, a hidden name).
QString SquareName(const Form1State& form, int k);

// The notice of an event that changed `before` into `after`, with the focus on square `focused`
// (kNoCell for none) afterwards; empty when there is nothing to tell. Its parts, joined by "、":
// - after a stage was shown anew (its number or mode changed, or the jump counter went blank, as
//   at やり直し): the stage, "第 7 問", its mode, "通常モード", and "クリア" for a stage the
//   player has solved;
// - else every other square whose name changed, in the board's order, as SquareName names it;
// - the jump counter, "JUMP 3", when it changed and shows a number;
// - each clear message that appeared: クリア　おめでとう！, Best solution!, あなたの記録更新！;
// - a replay's panel: what it replays when it appears, "最善の解答", and its count whenever that
//   changes, "1 / 6 ジャンプ".
QString NoticeOf(const Form1State& before, const Form1State& after, int focused);

class ScreenReaderBridge : public QObject {
 public:
  // `window` is the main window, which also holds the notice; `squares` are Image1(0) .. (35).
  ScreenReaderBridge(QWidget* window, const std::array<QWidget*, kCellCount>& squares);

  // The moment before an event, as far as a screen reader needs it: nothing while none listens.
  struct Before {
    std::optional<Form1State> form;
    int focused = kNoCell;
  };
  Before Watch(const Form1State& form) const;
  // Tells what the event changed, once the widgets show `after`. A notice while the window is not
  // the active one (a dialog has just closed) waits until it is, so that it follows what the
  // reader says of the window coming back instead of being cut off by the dialog's going.
  void Tell(const Before& before, const Form1State& after);

  // The object the notices are read from: Form1's child ScreenReaderNotice, of no size.
  QWidget* NoticeWidget() const { return notice_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int FocusedSquare() const;
  void Notify(const QString& text);

  QWidget* window_;
  std::array<QWidget*, kCellCount> squares_;
  QWidget* notice_;
  QString pending_;
};

}  // namespace rirezur2
