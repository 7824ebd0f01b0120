// The window as the program wires it, offscreen: the real QtHost, real mouse clicks on the squares,
// their names and the side labels, every menu item triggered through its QAction, and the message
// boxes and dialogs answered as the player would.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "commands/form1_commands.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "model/stage_code.h"
#include "solver/solver.h"
#include "solver/stage_codes.h"
#include "tests/memory_files.h"
#include "tests/real_window.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"
#include "ui/qt_look.h"
#include "ui/wait_dialog.h"

namespace rirezur2 {
namespace {

using testing::RealWindow;

// Normal stage 1 of the shipped set: in row 3, A (shell-up) jumps over B (belly-up) onto C.
constexpr int kA = CellIndexOf(2, 3);
constexpr int kB = CellIndexOf(3, 3);
constexpr int kC = CellIndexOf(4, 3);

TEST_F(RealWindow, ClicksOnTheSquaresTheirNamesAndTheSideLabelsPlayTheStage) {
  // An empty square with nothing selected only beeps.
  Click(Square(kC));
  EXPECT_TRUE(boxes.empty());

  // B has nothing to jump over: the box shows it selected, then it is dropped. A click on a
  // square's name is a click on the square.
  QString pictureWhileUp;
  ThenAnswer([&](QWidget& box) {
    pictureWhileUp = Widget(Square(kB))->accessibleName();
    qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Ok)->click();
  });
  Click(Name(kB));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].name, "MessageBox");
  EXPECT_EQ(boxes[0].title, "RIREZUR2");
  EXPECT_EQ(boxes[0].text, "この駒は他の駒を飛び越せません\n\n飛び越せる駒を選んで下さい");
  EXPECT_EQ(pictureWhileUp, "B：" + PieceDescription(PictureOf(kTurtles, CellBellyUpSelected)));
  EXPECT_EQ(game.play.PieceSelected, 0);
  EXPECT_EQ(Text("Label20"), "0");

  // A onto C, C by its name: solved with the best record, which the files now hold.
  Click(Square(kA));
  EXPECT_EQ(game.play.PieceSelected, 1);
  EXPECT_EQ(Widget(Square(kA))->accessibleName(),
            "A：" + PieceDescription(PictureOf(kTurtles, CellShellUpSelected)));
  Click(Name(kC));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(game.play.Solved, 1);
  EXPECT_EQ(Text("Label21"), "クリア　おめでとう！");
  EXPECT_EQ(Text("Label22"), "Best solution!");
  EXPECT_EQ(Text("Label23"), "あなたの記録更新！");
  EXPECT_EQ(Text("Label17(0)"), "A-C");
  EXPECT_TRUE(Widget("Image2")->isVisible());
  EXPECT_EQ(files.Read("MYDATA1.txt").rfind("1\r\n1,1,1\r\n\"A-C\"\r\n", 0), 0u);

  // １手戻し takes the jump back, やり直し starts the stage over.
  Click("Label18");
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_EQ(Text("Label20"), "0");
  EXPECT_EQ(Widget(Square(kA))->accessibleName(),
            "A：" + PieceDescription(PictureOf(kTurtles, CellShellUp)));
  Click("Label19");
  EXPECT_EQ(Text("Label21"), "");
  EXPECT_EQ(Text("Label17(0)"), "A-C");  // the record stays
}

// In the editor the right button puts a shell-up piece down, 調べる asks the solver through the
// real wait and tells its answer, and the editor stays open until 登録 stores the board.
TEST_F(RealWindow, TheEditorTakesBothButtonsAndChecksItsStage) {
  EXPECT_FALSE(Widget("Command3")->isVisible());
  Trigger("メニューエディタ");
  auto* check = qobject_cast<QPushButton*>(Widget("Command3"));
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->isVisible());
  EXPECT_EQ(check->text(), "調べる");
  const int slot = game.play.CurrentStage;
  Click(Square(0), Qt::RightButton);  // shell-up
  Click(Square(1));                   // empty, then belly-up
  Click(Square(1));
  Click(Square(2));  // empty
  Click(Square(3), Qt::RightButton);
  Click(Square(3), Qt::RightButton);  // shell-up, then empty
  EXPECT_EQ(Widget(Square(0))->accessibleName(),
            PieceDescription(PictureOf(kTurtles, CellShellUp)));
  const std::vector<std::int32_t> composed = {CellShellUp, CellBellyUp, CellEmpty, CellEmpty};
  const auto row = [this, slot] {
    std::vector<std::int32_t> codes;
    for (int x = 1; x <= 4; ++x) codes.push_back(game.data.StageCells(slot, x, 1));
    return codes;
  };
  EXPECT_EQ(row(), composed);

  Click("Command3");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].name, "MessageBox");
  EXPECT_EQ(boxes[0].title, "RIREZUR2");
  EXPECT_EQ(boxes[0].text, "この面は 1 手 1 ジャンプで解けます\n\n最初の一手：A-C");
  EXPECT_EQ(game.play.EditorActive, 1);
  EXPECT_TRUE(check->isVisible());
  EXPECT_EQ(row(), composed);

  Click("Command1");
  EXPECT_EQ(game.play.EditorActive, 0);
  EXPECT_FALSE(check->isVisible());
  EXPECT_EQ(game.play.CurrentStage, slot);
  EXPECT_EQ(row(), composed);
  // In play the right button does nothing.
  Click(Square(0), Qt::RightButton);
  EXPECT_EQ(game.play.PieceSelected, 0);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(RealWindow, EveryMenuItemRunsItsCommandThroughTheHost) {
  // ＢＡＣＫ and ＮＥＸＴ, then 続き back to the first stage not cleared and 最初 to the first.
  Click("Label6");
  EXPECT_EQ(Text("Label1"), " 2");
  Click("Label5");
  Click("Label5");
  EXPECT_EQ(Text("Label1"), " 120");
  Trigger("メニュー続き");
  EXPECT_EQ(Text("Label1"), " 1");
  Click("Label6");
  Trigger("メニュー最初");
  EXPECT_EQ(Text("Label1"), " 1");

  ThenAnswer(Fill([](QWidget& form2) {
    form2.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("5"));
  }));
  Trigger("メニュー面選択");
  EXPECT_EQ(Text("Label1"), " 5");

  ThenAnswer(Fill([](QWidget& form6) {
    form6.findChild<QTableWidget*>(QStringLiteral("Table1"))->selectRow(9);
  }));
  Trigger("メニュー一覧");
  EXPECT_EQ(Text("Label1"), " 10");

  Trigger("メニューヒント");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].name, "MessageBox");
  EXPECT_EQ(boxes[2].title, "RIREZUR2");
  EXPECT_EQ(boxes[2].text.rfind("次の一手：", 0), 0u) << boxes[2].text;

  // 新しい面を作る: a stage of ★★ appended after the 120 stages, shown with its best record.
  NewStageSettings settings = NewStageSettings::Default();
  settings.seed = [] { return std::uint64_t{5}; };
  commands.SetNewStageSettings(settings);
  ThenAnswer(Fill([](QWidget& form7) {
    form7.findChild<QRadioButton*>(QStringLiteral("Option2"))->setChecked(true);
  }));
  Trigger("メニュー新しい面");
  EXPECT_EQ(Text("Label1"), " 121");
  EXPECT_EQ(Text("Label8"), "★★");
  EXPECT_EQ(Text("Label12").toInt(), game.data.BestMoves(121));
  EXPECT_TRUE(Widget("Label12")->isVisible());
  EXPECT_EQ(files.Read("BEST1.txt").substr(0, 5), "121\r\n");

  ThenAnswer(Fill([](QWidget& form5) {
    form5.findChild<QRadioButton*>(QStringLiteral("Option2"))->setChecked(true);
  }));
  Trigger("メニュー駒変更");
  EXPECT_EQ(game.play.PieceSet, kDiscs);
  int pieces = 0;
  for (int k = 0; k < kCellCount; ++k) {
    const int picture = game.form.Image1[k].picture;
    if (!game.form.Image1[k].visible || picture == PictureOf(kDiscs, CellEmpty)) continue;
    EXPECT_TRUE(picture == PictureOf(kDiscs, CellBellyUp) ||
                picture == PictureOf(kDiscs, CellShellUp))
        << k;
    EXPECT_NE(Widget(Square(k))->accessibleName().indexOf(PieceDescription(picture)), -1) << k;
    ++pieces;
  }
  EXPECT_GT(pieces, 0);

  ThenAnswer(Fill([](QWidget& form3) {
    form3.findChild<QRadioButton*>(QStringLiteral("Option2"))->setChecked(true);
  }));
  Trigger("メニューモード");
  EXPECT_EQ(Text("Label24"), "変形モード");
  EXPECT_EQ(Text("Label1"), " 1");

  // The editor: 難易度 raises the level, 取消 leaves it.
  Trigger("メニューエディタ");
  EXPECT_TRUE(Widget("Command2")->isVisible());
  EXPECT_EQ(Text("Label8"), "★");
  Click("Label7");
  EXPECT_EQ(Text("Label8"), "★★");
  Click("Command2");
  EXPECT_FALSE(Widget("Command2")->isVisible());
  EXPECT_EQ(game.play.EditorActive, 0);

  // Beside the window's design, on variant stage 1: solved by clicks, its solving jump taken
  // back, made again by １手進める; the player's solution replayed, then a best line, each ended
  // by the next command; the two options turned on.
  const solver::Result best = solver::Solve(
      solver::StageFromCodes(solver::CodesOfSlot(game.data, game.play.CurrentStage), kVariantMode));
  ASSERT_EQ(best.outcome, solver::Outcome::Solved);
  for (const Jump& jump : best.solution) {
    Click(Square(jump.from));
    Click(Square(jump.to));
  }
  EXPECT_EQ(Text("Label21"), "クリア　おめでとう！");
  Click("Label18");
  EXPECT_EQ(Text("Label21"), "");
  Trigger("メニュー進める");
  EXPECT_EQ(Text("Label21"), "クリア　おめでとう！");
  const std::size_t shownBoxes = boxes.size();
  Trigger("メニュー自分の解答");
  EXPECT_TRUE(Widget("ReplayPanel")->isVisible());
  EXPECT_EQ(Text("ReplayTitle"), "自分の解答");
  EXPECT_EQ(Text("ReplayCount"),
            QString::fromStdString("0 / " + std::to_string(best.solution.size()) + " ジャンプ"));
  Trigger("メニュー最善の解答");
  EXPECT_EQ(Text("ReplayTitle"), "最善の解答");
  EXPECT_EQ(boxes.size(), shownBoxes);
  Trigger("メニュー行き先");
  EXPECT_FALSE(Widget("ReplayPanel")->isVisible());
  EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("メニュー行き先"))->isChecked());
  Trigger("メニュー前回の続き");
  EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("メニュー前回の続き"))->isChecked());

  Trigger("メニュールール");
  Trigger("メニューバージョン");
  ASSERT_EQ(boxes.size(), 8u);
  EXPECT_EQ(boxes[3].name, "Form7");
  EXPECT_EQ(boxes[3].title, "新しい面");
  EXPECT_EQ(boxes[4].name, "Form5");
  EXPECT_EQ(boxes[5].name, "Form3");
  EXPECT_EQ(boxes[6].name, "Form4");
  EXPECT_EQ(boxes[7].name, "MessageBox");
  EXPECT_EQ(boxes[7].title, "バージョン情報");
  EXPECT_EQ(boxes[7].text, "\n\n2001年11月11日～25日作成");
  EXPECT_EQ(boxes[0].name, "Form2");
  EXPECT_EQ(boxes[1].name, "Form6");
  EXPECT_TRUE(answers.empty());

  // The code of variant stage 1 to the clipboard, and pasted: the same stage, shown again; the
  // file dialogs of 読み込む and 書き出す left with nothing done.
  Trigger("メニューコピー");
  const std::string code = QGuiApplication::clipboard()->text().toStdString();
  EXPECT_EQ(code, WriteStageCode(CodedStageOfSlot(game.data, 201, kVariantMode)));
  Trigger("メニュー貼り付け");
  const auto before6 = files.ReadAll();
  Trigger("メニュー読み込み");
  Trigger("メニュー書き出し");
  EXPECT_EQ(files.ReadAll(), before6);
  EXPECT_EQ(files.Count(), 6u);
  ASSERT_EQ(boxes.size(), 11u);
  EXPECT_EQ(boxes[8].text, "第 1 問と同じ面です");
  EXPECT_EQ(boxes[9].name, "FileDialog");
  EXPECT_EQ(boxes[9].title, "面を読み込む");
  EXPECT_EQ(boxes[10].name, "FileDialog");
  EXPECT_EQ(boxes[10].title, "面を書き出す");

  // 終了 ends at once; a click after it does nothing.
  Trigger("メニュー終了");
  EXPECT_TRUE(window->Ended());
  EXPECT_EQ(host.ExitStatus(), 0);
  EXPECT_FALSE(window->isVisible());
  const Form1State before = game.form;
  window->Dispatch([this] { commands.Label6Click(); });
  EXPECT_EQ(game.form, before);

  // Every item of the menus was triggered.
  std::set<std::string> items;
  for (QAction* action : window->findChildren<QAction*>()) {
    if (action->menu() == nullptr && !action->isSeparator() && !action->objectName().isEmpty())
      items.insert(action->objectName().toStdString());
  }
  EXPECT_EQ(items, triggered);
}

// A search that fails, whichever way, is the hint's undecided message, and play goes on: the
// failures the solver can meet (a path it cannot walk back, threads that will not start, memory
// it cannot get, an index outside an array), and one after the progress dialog has shown.
TEST_F(RealWindow, AnyFailureOfTheSearchIsTheUndecidedHintAndPlayGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::chrono::milliseconds after{0};
  };
  const Case cases[] = {
      {"logic_error", [] { throw std::logic_error("no chain leads back"); }},
      {"system_error",
       [] {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       }},
      {"bad_alloc", [] { throw std::bad_alloc(); }},
      {"out_of_range", [] { throw std::out_of_range("index 300 outside 0..299"); }},
      {"bad_alloc with the dialog up", [] { throw std::bad_alloc(); },
       kWaitBeforeProgress + std::chrono::milliseconds(100)},
  };
  for (const Case& c : cases) {
    commands.SetQuestionSolver(
        [&c](const SearchQuestion&, std::uint64_t, const std::atomic<bool>*) {
          std::this_thread::sleep_for(c.after);
          c.fault();
          return solver::Result{};
        });
    boxes.clear();
    Trigger("メニューヒント");
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].name, "MessageBox") << c.name;
    EXPECT_EQ(boxes[0].title, "RIREZUR2") << c.name;
    EXPECT_EQ(boxes[0].text, "この局面は調べきれませんでした") << c.name;
    EXPECT_FALSE(window->Ended()) << c.name;
    const QString stage = Text("Label1");
    Click("Label6");
    EXPECT_NE(Text("Label1"), stage) << c.name;
  }
}

// The player clicks ＮＥＸＴ and presses Return while the search runs: neither reaches the
// window, and the answer box that follows is there to be read.
TEST_F(RealWindow, InputDuringAHintIsDroppedNotDeliveredToTheAnswer) {
  commands.SetQuestionSolver(
      [](const SearchQuestion& question, std::uint64_t budget, const std::atomic<bool>* cancel) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return SolveQuestion(question, budget, cancel);
      });
  QTimer::singleShot(50, [this] {
    Click("Label6");
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
  });
  Trigger("メニューヒント");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("次の一手：", 0), 0u) << boxes[0].text;
  EXPECT_EQ(Text("Label1"), " 1");
  EXPECT_FALSE(window->Ended());
}

// A close of the window during a hint stops the search, shows nothing and ends the program as a
// close ends it at any other time; before the progress dialog shows and while it is up.
TEST_F(RealWindow, ClosingTheWindowDuringAHintStopsTheSearchAndEnds) {
  bool stopped = false;
  commands.SetQuestionSolver(
      [&stopped](const SearchQuestion&, std::uint64_t, const std::atomic<bool>* cancel) {
        for (int i = 0; i < 1000 && !*cancel; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stopped = *cancel;
        solver::Result result;
        result.outcome = *cancel ? solver::Outcome::Cancelled : solver::Outcome::BudgetExhausted;
        return result;
      });
  QTimer::singleShot(static_cast<int>(kWaitBeforeProgress.count()) + 100,
                     [this] { window->windowHandle()->close(); });
  Trigger("メニューヒント");
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(window->Ended());
  EXPECT_EQ(host.ExitStatus(), 0);
  EXPECT_FALSE(window->isVisible());
}

// The last resort: a fault that no handler caught is named in a message, then the program ends
// with status 1 and nothing more runs.
TEST_F(RealWindow, AFaultNoHandlerCaughtIsNamedAndEndsTheProgram) {
  window->Dispatch([] { throw std::runtime_error("the board went missing"); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "RIREZUR2");
  EXPECT_EQ(boxes[0].text,
            "処理を続けられなくなりました：the board went missing\n\nRIREZUR2 を終了します");
  EXPECT_TRUE(window->Ended());
  EXPECT_EQ(host.ExitStatus(), 1);
  EXPECT_FALSE(window->isVisible());
  const Form1State before = game.form;
  window->Dispatch([this] { commands.Label6Click(); });
  EXPECT_EQ(game.form, before);
}

}  // namespace
}  // namespace rirezur2
