#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/dialog_logic.h"
#include "core/game.h"
#include "core/host.h"

class QWidget;

namespace rirezur2 {

class MainWindow;

// The host in Qt: QMessageBox without icon, QApplication::beep, modal dialogs, waiting on a thread
// with a progress dialog (ui/wait_dialog.h), and the end of the event loop. The window is mirrored
// before any modal box opens, so that what the logic has just written (a selected picture, the jump
// counter) shows while the box is up.
class QtHost : public Host {
 public:
  // The game whose shared values the dialogs read and set, and the window they belong to.
  void Attach(Game* game, MainWindow* window) {
    game_ = game;
    window_ = window;
  }

  void MessageBox(const std::string& text, const std::string& title) override;
  void MessageBoxOver(const std::string& text, const std::string& title,
                      const Place& area) override;
  void Beep() override;
  bool ShowDialog(Dialog dialog) override;
  std::optional<int> ShowForm7(int checkedLevel) override;
  bool Wait(WaitFor what,
            const std::function<void(const std::atomic<bool>& cancel)>& work) override;
  bool WaitForEach(WaitFor what, int count,
                   const std::function<void(int, const std::atomic<bool>& cancel)>& work,
                   const std::function<void(int)>& after) override;
  bool WaitWithStatus(WaitFor what,
                      const std::function<void(const std::atomic<bool>& cancel)>& work,
                      const std::function<std::string()>& status) override;
  void Quit(int exitStatus) override;
  // QClipboard; a QFileDialog that opens in the folder chosen last in this run (the home folder
  // first); the choices as buttons of a small dialog, ChoiceDialog, in their order.
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& text) override;
  std::optional<std::string> AskFile(const FileQuestion& question) override;
  std::optional<int> AskChoice(const std::string& title, const std::string& text,
                               const std::vector<std::string>& choices) override;

  int ExitStatus() const { return exitStatus_; }

  // Answers every message box and dialog as the player would, for a test that drives the real
  // window: `answer` is called with the box once it is up, from within its own event loop, and
  // must close it.
  void SetAnswer(std::function<void(QWidget& box)> answer) { answer_ = std::move(answer); }

 private:
  // A message box, placed as any when `area` is null.
  void ShowMessageBox(const std::string& text, const std::string& title, const Place* area);
  // Has the answer, if there is one, given to the box that the caller is about to open.
  void AnswerOnceUp();
  // Before a dialog opens: the window mirrored, the answer set; Form1's place, for the dialog's.
  WindowPlace BeforeDialog();

  Game* game_ = nullptr;
  MainWindow* window_ = nullptr;
  int exitStatus_ = 0;
  std::function<void(QWidget&)> answer_;
  std::string lastFolder_;  // of the file dialog
};

}  // namespace rirezur2
