// The real widgets of the main window follow the game's control state: places, sizes, captions,
// pictures and visibility, for a normal and a variant stage. Runs offscreen.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "commands/form1_commands.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "model/notation.h"
#include "tests/caption_ink.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"
#include "ui/main_window.h"
#include "ui/qt_look.h"

namespace rirezur2 {
namespace {

using testing::RecordingHost;

// Fixture that runs the whole program on in-memory files and a host that records events. A test
// changes the game inside window->Dispatch, then compares the widgets with game.form, the state
// they must show.
class Widgets : public ::testing::Test {
 protected:
  // The shipped files are written before Form1Load runs, and the window is made only after it,
  // from a game that is already loaded.
  Widgets() : game(host, files), editor(game), commands(game, editor) {
    files.WriteShipped();
    game.Form1Load();
    window = std::make_unique<MainWindow>(game, editor, commands);
    window->show();
  }

  // Uses EXPECT rather than ASSERT because ASSERT needs a function returning void. A missing label
  // is therefore reported but still returned as null, and callers that go on to use it must check.
  QLabel* Label(const QString& name) const {
    auto* label = window->findChild<QLabel*>(name);
    EXPECT_NE(label, nullptr) << name.toStdString();
    return label;
  }

  // Compares through PxRect because the state holds places in its own units and the widget in
  // pixels. A missing label has already been reported by Label, so this just returns and the
  // remaining labels are still checked.
  void ExpectLabel(const QString& name, const LabelState& state) const {
    QLabel* label = Label(name);
    if (label == nullptr) return;
    EXPECT_EQ(label->geometry(), PxRect(state.place)) << name.toStdString();
    EXPECT_EQ(label->text().toStdString(), state.caption) << name.toStdString();
    EXPECT_EQ(label->isVisible(), state.visible) << name.toStdString();
  }

  // Every control against the state. Pictures are rendered when they are painted.
  void ExpectWindowFollowsState() const {
    // Grabbing paints the window and its children now, so the pixmaps compared below belong to the
    // current state. Without it they could be those of an earlier paint, or none.
    window->grab();
    const Form1State& f = game.form;
    for (int k = 0; k < kCellCount; ++k) {
      const QString index = QString::number(k);
      ExpectLabel("Label2(" + index + ")", f.Label2[k]);
      QLabel* image = Label("Image1(" + index + ")");
      // A fatal failure here leaves only this helper. The test that called it carries on with its
      // next statement.
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->geometry(), PxRect(f.Image1[k].place)) << k;
      EXPECT_EQ(image->isVisible(), f.Image1[k].visible) << k;
      // A hidden square is not painted, so its pixmap need not match the state. Only its place and
      // visibility are compared.
      if (f.Image1[k].visible) {
        // The images are compared pixel for pixel, so the expected one must be drawn at the same
        // size and device pixel ratio. The size is that of the contents rectangle, which leaves
        // out any frame or margin of the label.
        const QImage expected = Drawing(PiecePicturePath(f.Image1[k].picture),
                                        image->contentsRect().size(), image->devicePixelRatioF())
                                    .toImage();
        EXPECT_EQ(image->pixmap().toImage(), expected) << "picture of square " << k;
      }
    }
    for (int i = 0; i < kSolutionListSize; ++i)
      ExpectLabel("Label17(" + QString::number(i) + ")", f.Label17[i]);
    // Pairs each single label's object name with its state. Label2 and Label17 are missing here
    // because they are arrays, checked above under indexed names such as "Label17(0)".
    const std::pair<const char*, const LabelState*> singles[] = {
        {"Label1", &f.Label1},   {"Label3", &f.Label3},   {"Label4", &f.Label4},
        {"Label5", &f.Label5},   {"Label6", &f.Label6},   {"Label7", &f.Label7},
        {"Label8", &f.Label8},   {"Label9", &f.Label9},   {"Label10", &f.Label10},
        {"Label11", &f.Label11}, {"Label12", &f.Label12}, {"Label13", &f.Label13},
        {"Label14", &f.Label14}, {"Label15", &f.Label15}, {"Label16", &f.Label16},
        {"Label18", &f.Label18}, {"Label19", &f.Label19}, {"Label20", &f.Label20},
        {"Label21", &f.Label21}, {"Label22", &f.Label22}, {"Label23", &f.Label23},
        {"Label24", &f.Label24},
    };
    for (const auto& [name, state] : singles) ExpectLabel(name, *state);
    QLabel* clearMark = Label("Image2");
    ASSERT_NE(clearMark, nullptr);
    EXPECT_EQ(clearMark->geometry(), PxRect(f.Image2.place));
    EXPECT_EQ(clearMark->isVisible(), f.Image2.visible);
    if (f.Image2.visible) {
      EXPECT_EQ(clearMark->pixmap().toImage(),
                Drawing(QStringLiteral(":/pictures/clear_mark.svg"), clearMark->size(),
                        clearMark->devicePixelRatioF())
                    .toImage());
    }
    // std::pair{...} turns each name into a const char*, so the three pairs share one type, as a
    // braced list in a range-for requires.
    for (const auto& [name, state] :
         {std::pair{"Command1", &f.Command1}, std::pair{"Command2", &f.Command2},
          std::pair{"Command3", &f.Command3}}) {
      auto* button = window->findChild<QPushButton*>(name);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->geometry(), PxRect(state->place));
      EXPECT_EQ(button->text().toStdString(), state->caption);
      EXPECT_EQ(button->isVisible(), state->visible);
      EXPECT_EQ(button->font(), GameFont(12));
    }
  }

  // Members are built in this order and destroyed in reverse. The game takes the files and the
  // host, the editor and the commands take the game, and the window takes all three, so the window
  // must stay last to go first.
  testing::MemoryFiles files;
  RecordingHost host;
  Game game;
  StageEditor editor;
  Form1Commands commands;
  std::unique_ptr<MainWindow> window;
};

TEST_F(Widgets, NormalStageOneAsStartedUp) {
  ExpectWindowFollowsState();
  EXPECT_EQ(window->windowTitle(), "RIREZUR2");
  EXPECT_EQ(window->centralWidget()->size(), QSize(1016, 712));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  // The icon is drawn once the window has painted.
  for (int i = 0; i < 100 && window->windowIcon().isNull(); ++i) QApplication::processEvents();
  EXPECT_FALSE(window->windowIcon().isNull());
  EXPECT_EQ(Label("Label1")->text(), " 1");
  EXPECT_EQ(Label("Label24")->text(), "通常モード");
  // The names lie over the squares and the stage number over its frame.
  const QObjectList& children = window->centralWidget()->children();
  // Qt paints sibling widgets in the order of the parent's child list, so a higher index means
  // nearer the top. Were a square's picture above its name, it would cover the name.
  EXPECT_GT(children.indexOf(Label("Label2(0)")), children.indexOf(Label("Image1(0)")));
  EXPECT_GT(children.indexOf(Label("Label1")), children.indexOf(Label("Label4")));
}

TEST_F(Widgets, AVariantStageAfterAClick) {
  game.play.PlayMode = kVariantMode;
  game.play.CurrentStage = 202;
  game.play.PieceSet = kDiscs;
  // The fields set above change only the game. Running ShowStage through Dispatch rebuilds the
  // form state from them and brings the widgets into line.
  window->Dispatch([this] { game.ShowStage(); });
  ExpectWindowFollowsState();
  // Fifteen units of the state make one pixel: 780 / 15 = 52 and 6180 / 15 = 412, both without
  // remainder.
  EXPECT_EQ(Label("Image1(30)")->x(), 780 / 15);
  EXPECT_EQ(Label("Image1(35)")->x(), 6180 / 15);
  EXPECT_EQ(Label("Label1")->text(), " 2");
  EXPECT_EQ(Label("Label24")->text(), "変形モード");

  // A click on a piece of the stage selects it: the widget shows the selected picture at once.
  int piece = -1;
  // Finds the first square holding a piece, counting cell values from CellBellyUp upwards as
  // pieces. The index stays -1 if there is none, and the assertion below stops the test before it
  // is used.
  for (int k = 0; k < kCellCount && piece < 0; ++k) {
    if (game.play.Board(ColumnOf(k), RowOf(k)) >= CellBellyUp) piece = k;
  }
  ASSERT_GE(piece, 0);
  window->Dispatch([this, piece] { game.Image1Click(piece); });
  ExpectWindowFollowsState();
}

// In the installed gothic some captions are wider than their boxes; they are drawn narrower so
// that no end of them is cut, and their boxes keep their places and sizes.
TEST_F(Widgets, NoCaptionIsCutAtItsEnds) {
  // QFontInfo tells which font is really used, while QFont would only repeat the family asked for.
  // The widths measured below mean something only in the gothic itself.
  EXPECT_EQ(QFontInfo(Label("Label4")->font()).family(), GothicFamily());
  // A cleared stage whose solution holds long moves, listed in both columns.
  KeptData& m = game.data;
  const char* moves[] = {"A-CEGIKMOQSU", "W-mWmWmWmWmW", "B-D", "j-hfdbZXVTRP"};
  m.StageCleared(1) = 1;
  m.MyMoves(1) = 17;
  m.MyJumps(1) = 40;
  // Moves count from 1 and the samples from 0, so move 1 takes moves[0], move 4 takes moves[3],
  // and move 17 takes moves[0] again.
  for (int i = 1; i <= 17; ++i) m.MySolution(1, i) = moves[(i - 1) % 4];
  m.BestMoves(1) = 17;
  m.BestJumps(1) = 40;
  window->Dispatch([this] { game.ShowStage(); });
  window->Dispatch([this] { game.Image1Click(0); });
  ExpectWindowFollowsState();
  // Shows that the solution list is really up. Empty labels are skipped below, so an empty list
  // would otherwise go unmeasured without a failure.
  ASSERT_EQ(Label("Label17(0)")->text(), "A-CEGIKMOQSU");
  int checked = 0;
  for (QLabel* label : window->centralWidget()->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    testing::ExpectCaptionInside(label);
    ++checked;
  }
  // Guards against a loop that passes because it skipped nearly everything as hidden or empty.
  EXPECT_GT(checked, 30);
  // The squares' names, "A" to "Z" and "a" to "j", on a full board.
  for (int k = 0; k < kCellCount; ++k) {
    game.form.Label2[k].caption = SquareName(k);
    game.form.Label2[k].visible = true;
  }
  // The captions were written straight into the form state, so Mirror is called to carry them to
  // the widgets without running a game action that might replace them.
  window->Mirror();
  for (int k = 0; k < kCellCount; ++k)
    testing::ExpectCaptionInside(Label("Label2(" + QString::number(k) + ")"));
}

// The side labels are Tab stops of the shown window and look the same before the focus first
// reaches them as after: QLabel draws the caption of a label that has had the focus through a
// text document it then makes, and that of one that has not, straight with the style.
TEST_F(Widgets, TheSideLabelsTakeTheFocusAndLookTheSameBeforeAndAfter) {
  window->activateWindow();
  // A widget has the focus only while its window is active, so the hasFocus check below would fail
  // if the test did not wait here.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (const char* name : {"Label5", "Label6", "Label18", "Label19"}) {
    QLabel* label = Label(name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->focusPolicy(), Qt::TabFocus) << name;
    // Must be taken before setFocus, since the first focus is what changes the way the label draws
    // its caption.
    const QImage before = label->grab().toImage();
    label->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(label->hasFocus()) << name;
    EXPECT_EQ(label->grab().toImage(), before) << name;
  }
}

TEST_F(Widgets, TheMenuBarHasEveryItemWithItsCaption) {
  const std::pair<const char*, const char*> items[] = {
      {"メニュー最初", "最初の面から始める"},
      {"メニュー続き", "続きの面から始める"},
      {"メニュー面選択", "面を選択する"},
      {"メニュー一覧", "面の一覧"},
      {"メニュー新しい面", "新しい面を作る"},
      {"メニューヒント", "ヒント"},
      {"メニュー終了", "RAZOVUR２　の終了"},
      {"メニューモード", "モード変更"},
      {"メニュー駒変更", "駒の変更"},
      {"メニューエディタ", "面エディタ"},
      {"メニュールール", "ルールの説明"},
      {"メニューバージョン", "バージョン情報"},
      // Beside the window's design.
      {"メニュー進める", "１手進める"},
      {"メニュー自分の解答", "自分の解答を再生"},
      {"メニュー最善の解答", "最善の解答を再生"},
      {"メニュー前回の続き", "前回の続きから始める"},
      {"メニュー行き先", "行き先を表示"},
  };
  // The stages that travel between players.
  const std::pair<const char*, const char*> exchange[] = {
      {"メニューコピー", "面のコードをコピー"},
      {"メニュー貼り付け", "コードから面を追加"},
      {"メニュー読み込み", "面を読み込む…"},
      {"メニュー書き出し", "面を書き出す…"},
  };
  for (const auto& [name, caption] : items) {
    auto* action = window->findChild<QAction*>(QString::fromUtf8(name));
    ASSERT_NE(action, nullptr) << name;
    EXPECT_EQ(action->text(), QString::fromUtf8(caption));
  }
  for (const auto& [name, caption] : exchange) {
    auto* action = window->findChild<QAction*>(QString::fromUtf8(name));
    ASSERT_NE(action, nullptr) << name;
    EXPECT_EQ(action->text(), QString::fromUtf8(caption));
  }
  QStringList menus;
  for (QAction* action : window->menuBar()->actions()) menus << action->text();
  EXPECT_EQ(menus, (QStringList{"パズル", "オプション", "ヘルプ"}));
  EXPECT_NE(window->findChild<QAction*>(QStringLiteral("区分線")), nullptr);
  QStringList puzzle;
  for (QAction* action : window->findChild<QMenu*>(QStringLiteral("メニューパズル"))->actions())
    puzzle << action->objectName();
  // Separators are actions too, so they stand in the list under their own object names. Adding,
  // moving or renaming an entry of this menu means changing this list.
  EXPECT_EQ(puzzle, (QStringList{"メニュー最初", "メニュー続き", "メニュー面選択", "メニュー一覧",
                                 "メニュー新しい面", "メニューヒント", "区分線2", "メニューコピー",
                                 "メニュー貼り付け", "メニュー読み込み", "メニュー書き出し",
                                 "区分線再生", "メニュー進める", "メニュー自分の解答",
                                 "メニュー最善の解答", "区分線", "メニュー終了"}));
  // Looks the action up without a null check. Both names passed to it were asserted to exist in
  // the exchange loop above.
  const auto key = [this](const char* name) {
    return window->findChild<QAction*>(QString::fromUtf8(name))->shortcut();
  };
  EXPECT_EQ(key("メニューコピー"), QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(key("メニュー貼り付け"), QKeySequence(Qt::CTRL | Qt::Key_V));
  QStringList options;
  for (QAction* action : window->findChild<QMenu*>(QStringLiteral("メニューオプション"))->actions())
    options << action->objectName();
  EXPECT_EQ(options, (QStringList{"メニューモード", "メニュー駒変更", "メニューエディタ",
                                  "区分線オプション", "メニュー前回の続き", "メニュー行き先"}));
  // Redo has Qt's two standard keys; the options can be checked, and start off.
  auto* redo = window->findChild<QAction*>(QStringLiteral("メニュー進める"));
  // shortcuts() gives the whole list in order, whereas shortcut() would give only the first key
  // and miss the second.
  EXPECT_EQ(redo->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                                    QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
  EXPECT_FALSE(redo->isEnabled());
  for (const char* name : {"メニュー前回の続き", "メニュー行き先"}) {
    auto* option = window->findChild<QAction*>(QString::fromUtf8(name));
    EXPECT_TRUE(option->isCheckable()) << name;
    EXPECT_FALSE(option->isChecked()) << name;
  }
}

TEST_F(Widgets, TheEditorGreysOutTheCommandsThatWouldLeaveItsStage) {
  const auto action = [this](const char* name) {
    return window->findChild<QAction*>(QString::fromUtf8(name));
  };
  const char* greyed[] = {"メニュー最初",     "メニュー続き",     "メニュー面選択",
                          "メニュー一覧",     "メニュー新しい面", "メニューヒント",
                          "メニューモード",   "メニュー駒変更",   "メニュー貼り付け",
                          "メニュー読み込み", "メニュー書き出し", "メニュー最善の解答"};
  window->Dispatch([this] { commands.MenuEditor(); });
  ExpectWindowFollowsState();
  for (const char* name : greyed) EXPECT_FALSE(action(name)->isEnabled()) << name;
  // Nothing to redo or replay there either.
  for (const char* name : {"メニュー進める", "メニュー自分の解答"})
    EXPECT_FALSE(action(name)->isEnabled()) << name;
  for (const char* name : {"メニューエディタ", "メニュールール", "メニューバージョン",
                           "メニュー終了", "メニューコピー"}) {
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  }
  window->Dispatch([this] { editor.Command2Click(); });
  ExpectWindowFollowsState();
  // Only the commands in greyed are expected back. Redo and the replay of the player's own
  // solution are left out, as redo is disabled at start-up even outside the editor.
  for (const char* name : greyed) EXPECT_TRUE(action(name)->isEnabled()) << name;
}

// Every square of the editor's board can be clicked whole: no control shown with it lies over it,
// in either mode.
TEST_F(Widgets, InTheEditorNoControlCoversASquare) {
  for (const std::int32_t mode : {kNormalMode, kVariantMode}) {
    game.play.PlayMode = mode;
    game.play.CurrentStage = FirstSlot(mode);
    window->Dispatch([this] {
      game.ShowStage();
      commands.MenuEditor();
    });
    // Without this, a MenuEditor that did not open the editor would leave the ordinary window to
    // be measured instead.
    ASSERT_EQ(game.play.EditorActive, 1);
    for (QWidget* control : window->centralWidget()->findChildren<QWidget*>()) {
      // The squares are skipped by name, since each would intersect itself. Hidden controls take
      // no clicks and may lie anywhere.
      if (!control->isVisible() || control->objectName().startsWith("Image1(")) continue;
      for (int k = 0; k < kCellCount; ++k) {
        const QRect square = PxRect(game.form.Image1[k].place);
        // Rectangles that merely touch do not intersect: one covering x 0 to 71 and one starting
        // at 72 share no pixel.
        EXPECT_FALSE(control->geometry().intersects(square))
            << control->objectName().toStdString() << " over Image1(" << k << ") in mode " << mode;
      }
    }
    // Leaves the editor so that the next mode starts from the ordinary window.
    window->Dispatch([this] { editor.Command2Click(); });
  }
}

TEST_F(Widgets, QuitEndsAtOnceAndLaterEventsDoNothing) {
  window->Dispatch([this] { commands.MenuQuit(); });
  EXPECT_TRUE(window->Ended());
  ASSERT_EQ(host.Count(testing::HostEvent::Quit), 1);
  // The recording host only notes the request to quit, so the test runs on. Taking the last event
  // also shows that nothing was recorded after it.
  EXPECT_EQ(host.events.back().exitStatus, 0);
  // A copy, not a reference, so that a change made by the later click would show in the
  // comparison.
  const Form1State before = game.form;
  window->Dispatch([this] { commands.Label6Click(); });
  EXPECT_EQ(game.form, before);
}

}  // namespace
}  // namespace rirezur2

// The tests bring their own main because a QApplication must exist before any widget is made. The
// platform is chosen when it is constructed, so the variable is set first, and a value already
// given is kept.
int main(int argc, char** argv) {
  // Widget tests never need a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The tests run before app goes out of scope, so every fixture's window is destroyed while the
  // application still exists.
  return RUN_ALL_TESTS();
}
