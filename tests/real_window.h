#pragma once

// The window as the program wires it, for offscreen tests: the real QtHost, real mouse clicks
// delivered to the window, menu items triggered through their QActions, and the message boxes and
// dialogs answered as the player would.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
#include "ui/game_window.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"

namespace rirezur2::testing {

// A box or dialog as it was when it came up.
struct Box {
  std::string name;   // objectName: MessageBox, Form2 ...
  std::string title;  // its caption
  std::string text;   // a message box's text
};

// The boxes and dialogs the game has shown, and the answers the next ones get in turn.
struct BoxAnswers {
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

  std::deque<std::function<void(QWidget&)>> answers;
  std::vector<Box> boxes;
};

// The options and the position kept between runs, in memory, with what the game asked of them.
class MemoryBetweenRuns : public BetweenRuns {
 public:
  PlayOptions options;
  std::optional<ResumePosition> position;
  int positionsRead = 0;
  int positionsKept = 0;  // SavePosition, with a position or none
  int optionsSaved = 0;

  PlayOptions LoadOptions() override { return options; }
  void SaveOptions(const PlayOptions& saved) override {
    options = saved;
    ++optionsSaved;
  }
  std::optional<ResumePosition> LoadPosition() override {
    ++positionsRead;
    return position;
  }
  void SavePosition(const std::optional<ResumePosition>& kept) override {
    position = kept;
    ++positionsKept;
  }
};

class RealWindow : public ::testing::Test, protected BoxAnswers {
 protected:
  // `betweenRuns`, when given, is what the game keeps between runs; the files are the shipped sets.
  explicit RealWindow(std::unique_ptr<MemoryBetweenRuns> betweenRuns = nullptr)
      : kept(std::move(betweenRuns)),
        wired(std::make_unique<GameWindow>(host, files, kept.get())),
        game(wired->game),
        editor(wired->editor),
        commands(wired->commands) {
    // A test before may have ended the program, after which Qt runs no event loop, a modal box's
    // included, until the application's own loop has run again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    files.WriteShipped();
    host.SetAnswer([this](QWidget& box) { Answer(box); });
    window = &wired->Start();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  ~RealWindow() override {
    // A quit tells every event loop to end at once, also those of the dialogs that later tests
    // open; the application's own loop, run and ended, lets them run again.
    if (window->Ended()) {
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
    }
  }

  // A click at the middle of `widget`, delivered to the window as the window system delivers it:
  // the window finds the widget under the pointer.
  void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_NE(widget, nullptr);
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, at);
  }
  void Click(const std::string& name, Qt::MouseButton button = Qt::LeftButton) {
    Click(Widget(name), button);
  }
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

  // Answers a dialog by `fill`, then its OK.
  static std::function<void(QWidget&)> Fill(std::function<void(QWidget&)> fill) {
    return [fill](QWidget& dialog) {
      fill(dialog);
      dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    };
  }

  MemoryFiles files;
  QtHost host;
  std::unique_ptr<MemoryBetweenRuns> kept;
  std::unique_ptr<GameWindow> wired;  // as ui/main.cpp wires it
  Game& game;
  StageEditor& editor;
  Form1Commands& commands;
  MainWindow* window = nullptr;
  std::set<std::string> triggered;
};

}  // namespace rirezur2::testing
