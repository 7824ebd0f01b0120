// The window as the program wires it, offscreen: the real QtHost, real mouse clicks on the squares,
// their names and the side labels, every menu item triggered through its QAction, and the message
// boxes and dialogs answered as the player would.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/form1_commands.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "tests/memory_files.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"
#include "ui/qt_look.h"

namespace rirezur2 {
namespace {

// Normal stage 1 of the shipped set: in row 3, A (shell-up) jumps over B (belly-up) onto C.
constexpr int kA = CellIndexOf(2, 3);
constexpr int kB = CellIndexOf(3, 3);
constexpr int kC = CellIndexOf(4, 3);

// A box or dialog as it was when it came up.
struct Box {
  std::string name;   // objectName: MessageBox, Form2 ...
  std::string title;  // its caption
  std::string text;   // a message box's text
};

class RealWindow : public ::testing::Test {
 protected:
  RealWindow() : game(host, files), editor(game), commands(game, editor) {
    files.WriteShipped();
    window = std::make_unique<MainWindow>(game, editor, commands);
    host.Attach(&game.model, window.get());
    host.SetAnswer([this](QWidget& box) { Answer(box); });
    game.Form1Load();
    window->Mirror();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // A click of the left button at the middle of `widget`, delivered to the window as the window
  // system delivers it: the window finds the widget under the pointer.
  void Click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    const QPoint at = widget->mapTo(window.get(), widget->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  }
  void Click(const char* name) { Click(Widget(name)); }
  QWidget* Widget(const std::string& name) const {
    auto* widget = window->findChild<QWidget*>(QString::fromStdString(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString Text(const std::string& label) const {
    auto* widget = qobject_cast<QLabel*>(Widget(label));
    return widget != nullptr ? widget->text() : QString();
  }
  static std::string Square(int k) { return "Image1(" + std::to_string(k) + ")"; }
  static std::string Name(int k) { return "Label2(" + std::to_string(k) + ")"; }

  void Trigger(const char* item) {
    auto* action = window->findChild<QAction*>(QString::fromUtf8(item));
    ASSERT_NE(action, nullptr) << item;
    triggered.insert(item);
    action->trigger();
  }

  // The next box gets `answer`; a box without an answer of its own is closed with OK or by its
  // close button.
  void ThenAnswer(std::function<void(QWidget&)> answer) { answers.push_back(std::move(answer)); }
  void Answer(QWidget& box) {
    auto* message = qobject_cast<QMessageBox*>(&box);
    boxes.push_back({box.objectName().toStdString(), box.windowTitle().toStdString(),
                     message != nullptr ? message->text().toStdString() : ""});
    if (!answers.empty()) {
      const auto answer = std::move(answers.front());
      answers.pop_front();
      answer(box);
      return;
    }
    if (message != nullptr) {
      message->button(QMessageBox::Ok)->click();
    } else {
      box.close();
    }
  }
  // Answers a dialog by `fill`, then its OK.
  static std::function<void(QWidget&)> Fill(std::function<void(QWidget&)> fill) {
    return [fill](QWidget& dialog) {
      fill(dialog);
      dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    };
  }

  testing::MemoryFiles files;
  QtHost host;
  Game game;
  StageEditor editor;
  Form1Commands commands;
  std::unique_ptr<MainWindow> window;
  std::deque<std::function<void(QWidget&)>> answers;
  std::vector<Box> boxes;
  std::set<std::string> triggered;
};

TEST_F(RealWindow, ClicksOnTheSquaresTheirNamesAndTheSideLabelsPlayTheStage) {
  // An empty square with nothing selected only beeps.
  Click(Square(kC).c_str());
  EXPECT_TRUE(boxes.empty());

  // B has nothing to jump over: the box shows it selected, then it is dropped. A click on a
  // square's name is a click on the square.
  QString pictureWhileUp;
  ThenAnswer([&](QWidget& box) {
    pictureWhileUp = Widget(Square(kB))->accessibleName();
    qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Ok)->click();
  });
  Click(Name(kB).c_str());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].name, "MessageBox");
  EXPECT_EQ(boxes[0].title, "RIREZUR2");
  EXPECT_EQ(boxes[0].text, "この駒は他の駒を飛び越せません\n\n飛び越せる駒を選んで下さい");
  EXPECT_EQ(pictureWhileUp, "B：" + PieceDescription(PictureOf(kTurtles, CellBellyUpSelected)));
  EXPECT_EQ(game.model.PieceSelected, 0);
  EXPECT_EQ(Text("Label20"), "0");

  // A onto C, C by its name: solved with the best record, which the files now hold.
  Click(Square(kA).c_str());
  EXPECT_EQ(game.model.PieceSelected, 1);
  EXPECT_EQ(Widget(Square(kA))->accessibleName(),
            "A：" + PieceDescription(PictureOf(kTurtles, CellShellUpSelected)));
  Click(Name(kC).c_str());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(game.model.Solved, 1);
  EXPECT_EQ(Text("Label21"), "クリア　おめでとう！");
  EXPECT_EQ(Text("Label22"), "Best solution!");
  EXPECT_EQ(Text("Label23"), "あなたの記録更新！");
  EXPECT_EQ(Text("Label17(0)"), "A-C");
  EXPECT_TRUE(Widget("Image2")->isVisible());
  EXPECT_EQ(files.Read("MYDATA1.txt").rfind("1\r\n1,1,1\r\n\"A-C\"\r\n", 0), 0u);

  // １手戻し takes the jump back, やり直し starts the stage over.
  Click("Label18");
  EXPECT_EQ(game.model.JumpCount, 0);
  EXPECT_EQ(Text("Label20"), "0");
  EXPECT_EQ(Widget(Square(kA))->accessibleName(),
            "A：" + PieceDescription(PictureOf(kTurtles, CellShellUp)));
  Click("Label19");
  EXPECT_EQ(Text("Label21"), "");
  EXPECT_EQ(Text("Label17(0)"), "A-C");  // the record stays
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
  EXPECT_EQ(Text("Label12").toInt(), game.model.BestMoves(121));
  EXPECT_TRUE(Widget("Label12")->isVisible());
  EXPECT_EQ(files.Read("BEST1.txt").substr(0, 5), "121\r\n");

  ThenAnswer(Fill([](QWidget& form5) {
    form5.findChild<QRadioButton*>(QStringLiteral("Option2"))->setChecked(true);
  }));
  Trigger("メニュー駒変更");
  EXPECT_EQ(game.model.PieceSet, kDiscs);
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
  EXPECT_EQ(game.model.EditorActive, 0);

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

}  // namespace
}  // namespace rirezur2
