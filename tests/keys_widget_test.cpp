// The whole game by keys, offscreen, with the window as the program wires it: stages of both modes
// solved by following the hints with key events alone, every key of the game's table, the Tab
// order, keys that do nothing in the editor and while a hint searches, what a screen reader is
// told, and how the cursor, the focus and the hint's marks are drawn.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "commands/hint.h"
#include "core/board_cursor.h"
#include "tests/memory_files.h"
#include "tests/real_window.h"
#include "tests/recording_host.h"
#include "tests/shown_wait_dialog.h"
#include "ui/qt_look.h"
#include "ui/wait_dialog.h"

namespace rirezur2 {
namespace {

const QColor kCursorBlue(0, 0, 160);

class KeysWindow : public testing::RealWindow {
 protected:
  KeysWindow() {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  }

  // A key as the window system delivers it, to the control with the focus. The offscreen platform
  // has no window manager to give the window back its activation once a box has closed.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!window->isActiveWindow() && window->isVisible()) {
      window->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    QTest::keyClick(window->windowHandle(), key, modifiers);
  }
  ClickableLabel* Square(int k) const {
    return dynamic_cast<ClickableLabel*>(Widget("Image1(" + std::to_string(k) + ")"));
  }
  ClickableLabel* Label(const char* name) const {
    return dynamic_cast<ClickableLabel*>(Widget(name));
  }
  int Stage() const { return game.play.CurrentStage; }
  const BoardCursorState& Cursor() const { return game.form.Cursor; }

  // Arrow keys that take the cursor from where it is, with its aim, onto square k, found by
  // trying them: Left and Right aim anew, Up and Down keep the aim.
  std::vector<Qt::Key> ArrowsTo(BoardCursorState from, int k) const {
    const std::pair<Qt::Key, CursorDirection> arrows[] = {{Qt::Key_Left, CursorDirection::Left},
                                                          {Qt::Key_Right, CursorDirection::Right},
                                                          {Qt::Key_Up, CursorDirection::Up},
                                                          {Qt::Key_Down, CursorDirection::Down}};
    using State = std::pair<int, int>;  // the square and the aim
    std::map<State, std::vector<Qt::Key>> way;
    const State start{from.cell, from.aim};
    way[start] = {};
    std::deque<State> queue{start};
    while (!queue.empty()) {
      const State at = queue.front();
      queue.pop_front();
      if (at.first == k) return way[at];
      for (const auto& [key, direction] : arrows) {
        const int next = CursorStep(game.form.Image1, at.first, direction, at.second);
        const bool across =
            direction == CursorDirection::Left || direction == CursorDirection::Right;
        const State state{next, across ? CursorAimOf(game.form.Image1, next) : at.second};
        if (way.count(state) != 0) continue;
        way[state] = way[at];
        way[state].push_back(key);
        queue.push_back(state);
      }
    }
    ADD_FAILURE() << "square " << k << " cannot be reached";
    return {};
  }
  // Shows the cursor if need be, then moves it onto square k and checks it got there.
  void MoveCursorTo(int k) {
    if (!Cursor().shown) Key(Qt::Key_Down);
    ASSERT_TRUE(Cursor().shown);
    for (Qt::Key key : ArrowsTo(Cursor(), k)) Key(key);
    ASSERT_EQ(Cursor().cell, k);
  }

  // Follows the hints, heard from their boxes and shown by their marks, with the cursor's keys
  // alone, to the end of the stage; every press is Space, Return or the keypad's Enter in turn.
  void SolveByHints() {
    const std::pair<Qt::Key, Qt::KeyboardModifiers> presses[] = {
        {Qt::Key_Space, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Enter, Qt::KeypadModifier}};
    int press = 0;
    for (int moves = 0; moves < 30 && Text("Label21").isEmpty(); ++moves) {
      const std::size_t shown = boxes.size();
      Key(Qt::Key_H);
      ASSERT_EQ(boxes.size(), shown + 1);
      ASSERT_EQ(boxes.back().text.rfind("次の一手：", 0), 0u) << boxes.back().text;
      const std::vector<int> marks = game.form.HintMarks;
      ASSERT_GE(marks.size(), 2u);
      for (int square : marks) {
        MoveCursorTo(square);
        const auto [key, modifiers] = presses[press++ % 3];
        Key(key, modifiers);
      }
      // No refusal on the way.
      ASSERT_EQ(boxes.size(), shown + 1) << boxes.back().text;
    }
  }

  // Pixels of the colour in the widget as drawn.
  static int PixelsOf(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    }
    return n;
  }
};

TEST_F(KeysWindow, StagesOfBothModesAreSolvedByKeysAloneAndRecorded) {
  // Normal stage 61 (best 3 moves, 5 jumps), reached with ＮＥＸＴ's key.
  for (int i = 0; i < 60; ++i) Key(Qt::Key_PageDown);
  ASSERT_EQ(Stage(), 61);
  SolveByHints();
  EXPECT_EQ(game.play.Solved, 1);
  // The clear messages read as they show.
  for (const char* label : {"Label21", "Label22", "Label23"}) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Widget(label))->text(QAccessible::Name),
              Text(label));
  }
  EXPECT_EQ(Text("Label21"), "クリア　おめでとう！");

  // Variant stage 40, by the menus' own keys: the mode dialog, then ＢＡＣＫ's key from stage 1.
  ThenAnswer([](QWidget& form3) {
    auto* variant = form3.findChild<QRadioButton*>(QStringLiteral("Option2"));
    QTest::keyClick(variant, Qt::Key_Space);
    EXPECT_TRUE(variant->isChecked());
    QTest::keyClick(&form3, Qt::Key_Return);
  });
  Trigger("メニューモード");
  ASSERT_EQ(game.play.PlayMode, kVariantMode);
  for (int i = 0; i < 21; ++i) Key(Qt::Key_PageUp);
  ASSERT_EQ(Stage(), 240);
  SolveByHints();
  EXPECT_EQ(game.play.Solved, 1);
  EXPECT_EQ(Text("Label21"), "クリア　おめでとう！");

  // The records in the files: the optimum, found again by a game started on them.
  testing::RecordingHost host2;
  Game reread(host2, files);
  reread.Form1Load();
  for (int slot : {61, 240}) {
    EXPECT_EQ(reread.data.StageCleared(slot), 1) << slot;
    EXPECT_EQ(reread.data.MyMoves(slot), reread.data.BestMoves(slot)) << slot;
    EXPECT_EQ(reread.data.MyJumps(slot), reread.data.BestJumps(slot)) << slot;
    EXPECT_EQ(reread.data.MyMoves(slot), 3) << slot;
  }
}

TEST_F(KeysWindow, EveryKeyOfTheTableRunsItsCommand) {
  // Normal stage 1: A over B to C.
  const int a = CellIndexOf(2, 3);
  const int c = CellIndexOf(4, 3);
  const auto jump = [&] {
    MoveCursorTo(a);
    Key(Qt::Key_Space);
    MoveCursorTo(c);
    Key(Qt::Key_Space);
    ASSERT_EQ(game.play.JumpCount, 1);
  };
  // １手戻し shows the jumps left; やり直し shows the stage afresh, with no count and no cursor.
  struct TakeBack {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* counter;
  };
  const TakeBack takeBacks[] = {{Qt::Key_Backspace, Qt::NoModifier, "0"},
                                {Qt::Key_Z, Qt::ControlModifier, "0"},
                                {Qt::Key_F5, Qt::NoModifier, ""},
                                {Qt::Key_R, Qt::ControlModifier, ""}};
  for (const TakeBack& t : takeBacks) {
    jump();
    Key(t.key, t.modifiers);
    EXPECT_EQ(game.play.JumpCount, 0) << t.key;
    EXPECT_EQ(Text("Label20"), t.counter) << t.key;
    EXPECT_EQ(Cursor().shown, *t.counter != '\0') << t.key;
  }
  // Held down, Space clicks once: B, which cannot jump, says so once.
  MoveCursorTo(CellIndexOf(3, 3));
  Key(Qt::Key_Space);
  ASSERT_EQ(boxes.size(), 1u);
  QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
  QApplication::sendEvent(window->focusWidget(), &held);
  EXPECT_EQ(boxes.size(), 1u);
  boxes.clear();

  Key(Qt::Key_PageUp);
  EXPECT_EQ(Text("Label1"), " 120");
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Text("Label1"), " 1");

  Key(Qt::Key_H);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("次の一手：A-C", 0), 0u) << boxes[0].text;
  ThenAnswer([](QWidget& form6) { QTest::keyClick(&form6, Qt::Key_Escape); });
  Key(Qt::Key_L);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].name, "Form6");
  EXPECT_EQ(Stage(), 1);

  // The level's key belongs to the editor.
  Key(Qt::Key_D);
  EXPECT_EQ(Text("Label8"), "★");
  Trigger("メニューエディタ");
  Key(Qt::Key_D);
  EXPECT_EQ(Text("Label8"), "★★");

  // The menus show the keys of their items.
  const auto shortcut = [this](const char* item) {
    return window->findChild<QAction*>(QString::fromUtf8(item))->shortcut();
  };
  EXPECT_EQ(shortcut("メニューヒント"), QKeySequence(Qt::Key_H));
  EXPECT_EQ(shortcut("メニュー一覧"), QKeySequence(Qt::Key_L));
  EXPECT_EQ(shortcut("メニュー終了"), QKeySequence(Qt::CTRL | Qt::Key_Q));
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(window->Ended());
  EXPECT_EQ(host.ExitStatus(), 0);
}

TEST_F(KeysWindow, TabGoesOverTheBoardAndTheSideLabelsWhichSpacePresses) {
  const std::vector<QWidget*> order = {Square(CellIndexOf(2, 3)), Label("Label5"), Label("Label6"),
                                       Label("Label18"), Label("Label19")};
  // At the start the board holds the focus, on A, with no frame drawn.
  EXPECT_EQ(QApplication::focusWidget(), order[0]);
  EXPECT_FALSE(Cursor().shown);
  for (std::size_t i = 1; i <= order.size(); ++i) {
    Key(Qt::Key_Tab);
    QWidget* next = order[i % order.size()];
    EXPECT_EQ(QApplication::focusWidget(), next) << i;
    // The focus has its frame, the board's cursor only while the board has the focus.
    for (QWidget* label : {order[1], order[2], order[3], order[4]}) {
      EXPECT_EQ(dynamic_cast<ClickableLabel*>(label)->Frames(),
                label == next ? ClickableLabel::kCursorFrame : ClickableLabel::kNoFrame);
    }
    EXPECT_EQ(Cursor().shown, next == order[0]) << i;
  }
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), order[4]);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), Label("Label6"));
  Key(Qt::Key_Space);
  EXPECT_EQ(Stage(), 2);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  Key(Qt::Key_Return);
  EXPECT_EQ(Stage(), 1);
  // A mouse press hides the focus's frame; the next key shows it again.
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    Label("Label24")->mapTo(window, QPoint(2, 2)));
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      Label("Label24")->mapTo(window, QPoint(2, 2)));
  EXPECT_EQ(Label("Label5")->Frames(), ClickableLabel::kNoFrame);
  Key(Qt::Key_Shift);
  EXPECT_EQ(Label("Label5")->Frames(), ClickableLabel::kCursorFrame);
  // An arrow takes the keys back to the board.
  Key(Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), order[0]);
  EXPECT_TRUE(Cursor().shown);
  EXPECT_EQ(Label("Label5")->Frames(), ClickableLabel::kNoFrame);
}

TEST_F(KeysWindow, InTheEditorTabGoesOverTheBoardAndItsButtonsAndThePlayKeysDoNothing) {
  // Opened while ＮＥＸＴ, which it hides, has the focus: the focus goes to the board's first cell.
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), Label("Label6"));
  Trigger("メニューエディタ");
  EXPECT_EQ(QApplication::focusWidget(), Square(0));
  ASSERT_EQ(game.play.EditorActive, 1);
  const Form1State form = game.form;
  const int slot = Stage();
  for (Qt::Key key :
       {Qt::Key_Backspace, Qt::Key_F5, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_H, Qt::Key_L}) {
    Key(key);
    EXPECT_EQ(game.form, form) << key;
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Stage(), slot);

  // Squares made by keys: the top row, three empty squares and a belly-up piece after them.
  Key(Qt::Key_Down);
  ASSERT_EQ(Cursor().cell, 0);
  for (int k = 0; k < 4; ++k) {
    MoveCursorTo(k);
    Key(Qt::Key_Space);
    if (k == 1) Key(Qt::Key_Space);
  }
  EXPECT_EQ(game.form.Image1[1].picture, CellBellyUp);
  // Shift with Space or Return is the right button: a shell-up piece, then an empty square again.
  MoveCursorTo(4);
  Key(Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(game.data.StageCells(slot, 5, 1), CellShellUp);
  EXPECT_EQ(game.form.Image1[4].picture, CellShellUp);
  Key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(game.data.StageCells(slot, 5, 1), CellEmpty);
  Key(Qt::Key_Return, Qt::ShiftModifier);
  MoveCursorTo(3);

  QWidget* board = QApplication::focusWidget();
  EXPECT_EQ(board, Square(3));
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Widget("Command1"));
  EXPECT_FALSE(Cursor().shown);
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Widget("Command2"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Widget("Command3"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), board);
  Key(Qt::Key_Tab);
  // 登録 by its key: the stage joins the set and is shown.
  Key(Qt::Key_Space);
  EXPECT_EQ(game.play.EditorActive, 0);
  EXPECT_EQ(Stage(), slot);
  EXPECT_EQ(game.data.NormalStageCount, slot);
  EXPECT_EQ(game.data.StageCells(slot, 2, 1), CellBellyUp);
  EXPECT_EQ(game.data.StageCells(slot, 5, 1), CellShellUp);
}

TEST_F(KeysWindow, KeysWaitWhileAHintSearches) {
  const Form1State form = game.form;
  std::vector<Qt::Key> sent;
  QTimer keys;
  keys.setSingleShot(true);
  QObject::connect(&keys, &QTimer::timeout, [&] {
    // The progress dialog is up: the window's keys go nowhere.
    ASSERT_NE(testing::ShownWaitDialog(), nullptr);
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Space, Qt::Key_Backspace,
                        Qt::Key_H, Qt::Key_L, Qt::Key_F5}) {
      QTest::keyClick(window->windowHandle(), key);
      sent.push_back(key);
    }
    EXPECT_EQ(game.form, form);
  });
  window->Dispatch([&] {
    keys.start(static_cast<int>(kWaitBeforeProgress.count()) + 200);
    host.Wait(WaitFor::Hint, [](const std::atomic<bool>& cancel) {
      for (int i = 0; i < 80 && !cancel; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
  });
  EXPECT_EQ(sent.size(), 7u);
  EXPECT_EQ(game.form, form);
  EXPECT_TRUE(boxes.empty());
}

// What a screen reader is told comes through Qt's accessibility interfaces (the AT-SPI bridge on
// Linux sends their focus and name changes on); the offscreen platform has no bridge, so the
// interfaces themselves are asked.
TEST_F(KeysWindow, TheFocusIsTheSquareUnderTheCursorForAScreenReader) {
  QAccessibleInterface* form1 = QAccessible::queryAccessibleInterface(window);
  ASSERT_NE(form1, nullptr);
  const auto focused = [&]() -> QObject* {
    QAccessibleInterface* child = form1->focusChild();
    return child != nullptr ? child->object() : nullptr;
  };
  const auto name = [](QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
  };

  // Normal stage 2: after each arrow the square under the cursor has the focus, also when the
  // first one brings it back from ＢＡＣＫ and when one stands still at an edge.
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Tab);
  ASSERT_EQ(focused(), Label("Label5"));
  const Qt::Key walk[] = {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down,  Qt::Key_Left,
                          Qt::Key_Up,   Qt::Key_Down,  Qt::Key_Right, Qt::Key_Right, Qt::Key_Up};
  for (Qt::Key key : walk) {
    Key(key);
    ASSERT_TRUE(Cursor().shown);
    EXPECT_EQ(focused(), Square(Cursor().cell)) << key;
  }

  // A jump by keys: the focused square's name says the piece is selected and its description
  // the hint; the squares the jump changes are renamed, and the counter reads its number.
  Key(Qt::Key_H);
  const std::vector<int> move = game.form.HintMarks;
  ASSERT_GE(move.size(), 2u);
  MoveCursorTo(move[0]);
  EXPECT_NE(QAccessible::queryAccessibleInterface(Square(move[0]))
                ->text(QAccessible::Description)
                .indexOf("ヒント：動かす駒"),
            -1);
  Key(Qt::Key_Space);
  EXPECT_NE(name(Square(move[0])).indexOf("選んだ"), -1) << name(Square(move[0])).toStdString();
  const Form1State before = game.form;
  MoveCursorTo(move[1]);
  Key(Qt::Key_Space);
  ASSERT_EQ(game.play.JumpCount, 1);
  int renamed = 0;
  for (int k = 0; k < kCellCount; ++k) {
    const int picture = game.form.Image1[k].picture;
    if (picture == before.Image1[k].picture) continue;
    ++renamed;
    EXPECT_EQ(name(Square(k)), Utf8(game.form.Label2[k].caption) + "：" + PieceDescription(picture))
        << k;
  }
  EXPECT_GE(renamed, 3);  // the piece's two squares and one turned over at least
  EXPECT_EQ(name(Label("Label20")), "1");
  EXPECT_EQ(focused(), Square(move[1]));
}

TEST_F(KeysWindow, NoFrameBeforeAKeyAndAClickHidesTheCursor) {
  // Nothing drawn before any key: no frame on any square or side label.
  for (int k = 0; k < kCellCount; ++k) {
    if (!Square(k)->isVisible()) continue;
    EXPECT_EQ(Square(k)->Frames(), ClickableLabel::kNoFrame) << k;
    EXPECT_EQ(PixelsOf(Square(k), kCursorBlue), 0) << k;
  }
  for (const char* name : {"Label5", "Label6", "Label18", "Label19"})
    EXPECT_EQ(PixelsOf(Label(name), kCursorBlue), 0) << name;

  const int a = CellIndexOf(2, 3);
  const int b = CellIndexOf(3, 3);
  Key(Qt::Key_Left);
  ASSERT_EQ(Cursor().cell, a);
  // The frame, about 3 px wide, inside the square.
  const int side = Square(a)->contentsRect().width();
  EXPECT_GE(PixelsOf(Square(a), kCursorBlue), 4 * 3 * (side - 3));
  Key(Qt::Key_Right);
  EXPECT_EQ(PixelsOf(Square(a), kCursorBlue), 0);
  EXPECT_GT(PixelsOf(Square(b), kCursorBlue), 0);

  // A click on a square moves the cursor there, and hides it until the next key.
  Click(Square(a));
  EXPECT_EQ(Cursor(), (BoardCursorState{a, false, CursorAimOf(game.form.Image1, a)}));
  for (int k : {a, b}) EXPECT_EQ(PixelsOf(Square(k), kCursorBlue), 0) << k;
  EXPECT_EQ(game.play.PieceSelected, 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(Cursor(), (BoardCursorState{a, true, CursorAimOf(game.form.Image1, a)}));
  EXPECT_GT(PixelsOf(Square(a), kCursorBlue), 0);
}

TEST_F(KeysWindow, TheHintOpensBesideTheBoardAndMarksItsMoveInOrange) {
  // Normal stage 61: the hint names F-H.
  for (int i = 0; i < 60; ++i) Key(Qt::Key_PageDown);
  QRect box;
  ThenAnswer([&](QWidget& shown) {
    box = shown.frameGeometry();
    qobject_cast<QMessageBox*>(&shown)->button(QMessageBox::Ok)->click();
  });
  Key(Qt::Key_H);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_FALSE(box.isEmpty());
  QRect board;
  for (int k = 0; k < kCellCount; ++k) {
    if (Square(k)->isVisible())
      board |= QRect(Square(k)->mapToGlobal(QPoint(0, 0)), Square(k)->size());
  }
  EXPECT_TRUE(window->ClientOnScreen().contains(box)) << box.x() << "," << box.y();
  EXPECT_FALSE(box.intersects(board));
  EXPECT_TRUE(window->OnScreen(kHintBoxArea).contains(box.center()));

  // Marked once it is closed: the piece, then each landing square.
  const std::vector<int> marks = game.form.HintMarks;
  ASSERT_GE(marks.size(), 2u);
  const QColor orange = Square(marks[0])->grab().toImage().pixelColor(2, 2);
  EXPECT_GT(orange.red(), 200);
  EXPECT_LT(orange.blue(), 60);
  for (int k = 0; k < kCellCount; ++k) {
    const bool marked = std::find(marks.begin(), marks.end(), k) != marks.end();
    EXPECT_EQ(Square(k)->Frames(), marked ? ClickableLabel::kHintFrame : ClickableLabel::kNoFrame)
        << k;
  }
  // The cursor goes over the marks without taking them; its frame lies inside theirs.
  MoveCursorTo(marks[0]);
  EXPECT_EQ(Square(marks[0])->Frames(), ClickableLabel::kHintFrame | ClickableLabel::kCursorFrame);
  EXPECT_GT(PixelsOf(Square(marks[0]), kCursorBlue), 0);
  Key(Qt::Key_Space);  // selects the piece: the marks go
  EXPECT_TRUE(game.form.HintMarks.empty());
  EXPECT_EQ(Square(marks[1])->Frames(), ClickableLabel::kNoFrame);
}

// The hint's landings carry their order on the board, 1, 2 ..., the piece none; the marks go
// with them.
TEST_F(KeysWindow, TheHintNumbersItsLandingsOnTheBoard) {
  // Normal stage 87: its best play starts with a chain.
  game.play.CurrentStage = 87;
  window->Dispatch([this] { game.ShowStage(); });
  Key(Qt::Key_H);
  const std::vector<int> marks = game.form.HintMarks;
  ASSERT_GE(marks.size(), 3u);
  for (int k = 0; k < kCellCount; ++k) {
    QStringList numbers;
    for (std::size_t i = 1; i < marks.size(); ++i) {
      if (marks[i] == k) numbers << QString::number(i);
    }
    EXPECT_EQ(Square(k)->MarkNumber(), numbers.join(QStringLiteral("・"))) << k;
  }
  // Drawn in orange in the lower right corner, under the white figure.
  ClickableLabel* first = Square(marks[1]);
  const QImage drawn = first->grab().toImage();
  const QRect box = first->contentsRect();
  const QColor corner = drawn.pixelColor(box.right() - 7, box.bottom() - 7);
  EXPECT_GT(corner.red(), 200);
  EXPECT_LT(corner.blue(), 60);
  EXPECT_GT(PixelsOf(first, Qt::white), 0);
  Key(Qt::Key_F5);  // the stage shown afresh: the marks and their numbers go
  for (int k : marks) EXPECT_EQ(Square(k)->MarkNumber(), "") << k;
}

// 行き先を表示: off at first, the board as it always was; on, a selected piece's landing squares
// get a light frame of their own, and a screen reader hears 行き先 in their description.
TEST_F(KeysWindow, LandingMarksAreALightFrameThatAScreenReaderHearsOf) {
  const int piece = CellIndexOf(2, 3);  // normal stage 1: A jumps over B to C
  const int landing = CellIndexOf(4, 3);
  Click(Square(piece));
  EXPECT_EQ(Square(landing)->Frames(), ClickableLabel::kNoFrame);
  EXPECT_EQ(Square(landing)->accessibleDescription().indexOf("行き先"), -1);
  Key(Qt::Key_Backspace);

  Trigger("メニュー行き先");
  Click(Square(piece));
  for (int k = 0; k < kCellCount; ++k) {
    EXPECT_EQ(Square(k)->Frames(), k == landing ? ClickableLabel::kLandingFrame : 0) << k;
    EXPECT_EQ(Square(k)->accessibleDescription().startsWith("行き先、"), k == landing) << k;
  }
  EXPECT_GT(PixelsOf(Square(landing), Qt::white), 3 * 4 * (Square(landing)->width() - 8));
  // Distinct from the cursor's frame and inside none of it: both show on one square.
  MoveCursorTo(landing);
  EXPECT_EQ(Square(landing)->Frames(),
            ClickableLabel::kLandingFrame | ClickableLabel::kCursorFrame);
  Key(Qt::Key_Space);  // the jump: nothing selected, no marks
  EXPECT_EQ(Square(landing)->Frames(), ClickableLabel::kCursorFrame);
  EXPECT_EQ(Square(landing)->accessibleDescription().indexOf("行き先"), -1);
}

// １手進める by Ctrl+Y and Ctrl+Shift+Z, Qt's two keys of Redo, which do nothing while it is
// greyed.
TEST_F(KeysWindow, RedoKeysRemakeTheJumpAndAreInertWhereItIsGreyed) {
  auto* redo = window->findChild<QAction*>(QStringLiteral("メニュー進める"));
  Click(Square(CellIndexOf(2, 3)));
  Click(Square(CellIndexOf(4, 3)));
  ASSERT_EQ(game.play.JumpCount, 1);
  EXPECT_FALSE(redo->isEnabled());
  for (const Qt::KeyboardModifiers modifiers :
       {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
    Key(Qt::Key_Backspace);
    EXPECT_EQ(game.play.JumpCount, 0);
    EXPECT_TRUE(redo->isEnabled());
    Key(modifiers & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y, modifiers);
    EXPECT_EQ(game.play.JumpCount, 1);
    EXPECT_EQ(Text("Label20"), "1");
    EXPECT_EQ(Text("Label21"), "クリア　おめでとう！");
    EXPECT_FALSE(redo->isEnabled());
  }
  // Greyed: the key does nothing, the stage's solution stays as it is.
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(game.play.JumpCount, 1);
  // The board's names after it, for a screen reader, as after １手戻し.
  const int landed = CellIndexOf(4, 3);
  EXPECT_EQ(Square(landed)->accessibleName(),
            QStringLiteral("C：") + PieceDescription(game.form.Image1[landed].picture));
}

// A replay is stepped by → and Space and back by ←, its panel counting the jumps; its buttons do
// the same by the mouse; Escape puts the position back. Redo is greyed meanwhile.
TEST_F(KeysWindow, AReplayIsSteppedByItsKeysAndButtonsAndEndedByEscape) {
  Click(Square(CellIndexOf(2, 3)));  // a piece selected: the position to put back
  const PlayState play = game.play;
  Trigger("メニュー最善の解答");
  ASSERT_TRUE(Widget("ReplayPanel")->isVisible());
  EXPECT_EQ(Text("ReplayCount"), "0 / 1 ジャンプ");
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("メニュー進める"))->isEnabled());
  Key(Qt::Key_Right);
  EXPECT_EQ(Text("ReplayCount"), "1 / 1 ジャンプ");
  EXPECT_EQ(Text("Label21"), "");
  EXPECT_FALSE(Widget("ReplayNext")->isEnabled());
  Key(Qt::Key_Left);
  EXPECT_EQ(Text("ReplayCount"), "0 / 1 ジャンプ");
  Key(Qt::Key_Space);
  EXPECT_EQ(Text("ReplayCount"), "1 / 1 ジャンプ");
  Click(Widget("ReplayBack"));
  EXPECT_EQ(Text("ReplayCount"), "0 / 1 ジャンプ");
  Click(Widget("ReplayNext"));
  EXPECT_EQ(Text("ReplayCount"), "1 / 1 ジャンプ");
  EXPECT_EQ(game.data.StageCleared(1), 0);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Widget("ReplayPanel")->isVisible());
  EXPECT_TRUE(game.play == play);
  // The selection shows again, to the eye and to a screen reader.
  EXPECT_EQ(game.form.Image1[CellIndexOf(2, 3)].picture, PictureOf(kTurtles, play.Board(2, 3)));
  EXPECT_NE(Square(CellIndexOf(2, 3))->accessibleName().indexOf("選んだ"), -1);
  // 終わる ends it too, and any command: ＮＥＸＴ ends it, then shows the next stage.
  Trigger("メニュー最善の解答");
  Click(Widget("ReplayEnd"));
  EXPECT_FALSE(Widget("ReplayPanel")->isVisible());
  Trigger("メニュー最善の解答");
  Click(Widget("Label6"));
  EXPECT_FALSE(Widget("ReplayPanel")->isVisible());
  EXPECT_EQ(Text("Label1"), " 2");
}

}  // namespace
}  // namespace rirezur2
