// Stages that travel between players in the real window, offscreen, on a data folder on disk: the
// code copied with Ctrl+C and a new stage's code pasted with Ctrl+V through QClipboard, a set file
// imported through the file dialog, the mode question and the wait, and the set exported through
// the save dialog. The six files are compared byte for byte with what a fresh solve makes them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "commands/stage_exchange.h"
#include "model/stage_code.h"
#include "solver/stage_codes.h"
#include "storage/data_files.h"
#include "tests/appended_stages.h"
#include "tests/real_window.h"
#include "tests/test_support.h"
#include "ui/game_window.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"

namespace rirezur2 {
namespace {

using testing::FilesWithAppended;
using testing::FreshOptimum;

class ExchangeWindow : public ::testing::Test, protected testing::BoxAnswers {
 protected:
  ExchangeWindow() {
    // A test before may have ended the program; the application's own loop, run and ended, lets
    // the boxes' loops run again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    folder.WriteShipped();
    files = std::make_unique<DataFolderFiles>(folder.Path());
    wired = std::make_unique<GameWindow>(host, *files);
    host.SetAnswer([this](QWidget& box) { Answer(box); });
    window = &wired->Start();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  }

  // The file dialog's answer: `path` chosen.
  static std::function<void(QWidget&)> Choose(const std::string& path) {
    return [path](QWidget& box) {
      auto* dialog = qobject_cast<QFileDialog*>(&box);
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(QString::fromStdString(path));
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
    };
  }
  void Key(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window->windowHandle(), static_cast<Qt::Key>(key), modifiers);
  }
  void Trigger(const char* item) {
    auto* action = window->findChild<QAction*>(QString::fromUtf8(item));
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
  }
  std::string Label(const char* name) const {
    return window->findChild<QLabel*>(QString::fromUtf8(name))->text().toStdString();
  }

  testing::DataFolder folder, elsewhere;
  std::unique_ptr<DataFolderFiles> files;
  QtHost host;
  std::unique_ptr<GameWindow> wired;
  MainWindow* window = nullptr;
};

// Ctrl+C copies the code of the stage shown; a new stage's code pasted with Ctrl+V, with a line
// break after it, is proven, appended with the optimum of a fresh solve and shown.
TEST_F(ExchangeWindow, CopyAndPasteGoThroughTheClipboard) {
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            WriteStageCode(CodedStageOfSlot(wired->game.data, 1, kNormalMode)));

  std::mt19937 rng(3);
  const CodedStage stage = testing::NewSolvableStages(
      rng, kNormalMode, 1, solver::StagesOfSet(wired->game.data, kNormalMode))[0];
  const auto before = folder.ReadAll();
  QGuiApplication::clipboard()->setText(QString::fromStdString(WriteStageCode(stage) + "\n"));
  Key(Qt::Key_V, Qt::ControlModifier);
  const PlayResult best = FreshOptimum(stage);
  EXPECT_EQ(folder.ReadAll(), FilesWithAppended(before, kNormalMode, {{stage, best}}));
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_EQ(Label("Label1"), " 121");
  EXPECT_EQ(Label("Label12"), std::to_string(best.moves));

  // The same code again: the stage it names now.
  Key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "第 121 問と同じ面です");
  EXPECT_EQ(folder.ReadAll(), FilesWithAppended(before, kNormalMode, {{stage, best}}));
}

// 面を読み込む…: the file chosen in the file dialog, the mode in the question (the current one
// first), each new stage proven and appended, the summary; then 面を書き出す… writes the set as
// its own file, byte for byte.
TEST_F(ExchangeWindow, ImportAndExportGoThroughTheirDialogs) {
  std::mt19937 rng(4);
  const std::vector<CodedStage> fresh = testing::NewSolvableStages(
      rng, kVariantMode, 3, solver::StagesOfSet(wired->game.data, kVariantMode));
  {
    const auto file = std::make_unique<KeptData>();
    file->NormalStageCount = 4;
    for (int i = 0; i < 3; ++i) PutCodedStage(*file, i + 1, fresh[static_cast<std::size_t>(i)]);
    PutCodedStage(*file, 4, CodedStageOfSlot(wired->game.data, 230, kVariantMode));
    elsewhere.Write("stages.txt", FormatStageSetFile(*file, kNormalMode));
  }
  std::vector<std::string> choices;
  answers.push_back(Choose(elsewhere.Path() + "stages.txt"));
  answers.push_back([&choices](QWidget& box) {
    for (int i = 1; i <= 3; ++i) {
      const char* name = i < 3 ? "Choice%1" : "Command2";
      auto* button = box.findChild<QPushButton*>(QString::fromUtf8(name).arg(i));
      ASSERT_NE(button, nullptr) << i;
      choices.push_back(button->text().toStdString());
    }
    box.findChild<QPushButton*>(QStringLiteral("Choice2"))->click();
  });
  const auto before = folder.ReadAll();
  Trigger("メニュー読み込み");
  EXPECT_EQ(choices, (std::vector<std::string>{"通常モード", "変形モード", "キャンセル"}));
  std::vector<std::pair<CodedStage, PlayResult>> added;
  for (const CodedStage& stage : fresh) added.push_back({stage, FreshOptimum(stage)});
  EXPECT_EQ(folder.ReadAll(), FilesWithAppended(before, kVariantMode, added));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].name, "FileDialog");
  EXPECT_EQ(boxes[0].title, "面を読み込む");
  EXPECT_EQ(boxes[1].name, "ChoiceDialog");
  EXPECT_EQ(boxes[1].title, "面を読み込む");
  EXPECT_EQ(boxes[2].text,
            "ファイルの 4 面のうち 3 面を追加しました\n\n同じ面があるので飛ばした面：1");
  EXPECT_EQ(Label("Label24"), "変形モード");
  EXPECT_EQ(Label("Label1"), " 61");

  // In the variant mode now, the question offers it first.
  answers.push_back(Choose(elsewhere.Path() + "stages.txt"));
  answers.push_back([&choices](QWidget& box) {
    choices = {box.findChild<QPushButton*>(QStringLiteral("Choice1"))->text().toStdString()};
    box.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
  });
  Trigger("メニュー読み込み");
  EXPECT_EQ(choices, std::vector<std::string>{"変形モード"});
  EXPECT_EQ(boxes.size(), 5u);

  const std::string exported = elsewhere.Path() + "variant.txt";
  answers.push_back(Choose(exported));
  Trigger("メニュー書き出し");
  EXPECT_EQ(elsewhere.Read("variant.txt"), folder.Read("MENDATA2.txt"));
  ASSERT_EQ(boxes.size(), 7u);
  EXPECT_EQ(boxes[5].title, "面を書き出す");
  EXPECT_EQ(boxes[6].text, "63 面を書き出しました\n\n" + exported);
  EXPECT_EQ(folder.ReadAll(), FilesWithAppended(before, kVariantMode, added));
}

}  // namespace
}  // namespace rirezur2
