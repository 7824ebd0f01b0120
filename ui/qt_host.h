#pragma once

#include "core/host.h"
#include "model/model.h"

namespace rirezur2 {

class MainWindow;

// The host in Qt: QMessageBox without icon, QApplication::beep, modal dialogs, waiting on a thread
// with a progress dialog, and the end of the event loop. The window is mirrored before any modal
// box opens, so that what the logic has just written (a selected picture, the jump counter) shows
// while the box is up.
class QtHost : public Host {
 public:
  // The model whose global values the dialogs read and set, and the window they belong to.
  void Attach(GameModel* model, MainWindow* window) {
    model_ = model;
    window_ = window;
  }

  void MessageBox(const std::string& text, const std::string& title) override;
  void Beep() override;
  bool ShowDialog(Dialog dialog) override;
  bool Wait(const std::function<void(const std::atomic<bool>& cancel)>& work) override;
  void Quit(int exitStatus) override;

  int ExitStatus() const { return exitStatus_; }

 private:
  GameModel* model_ = nullptr;
  MainWindow* window_ = nullptr;
  int exitStatus_ = 0;
};

}  // namespace rirezur2
