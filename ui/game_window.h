#pragma once

// The game as the program wires it: the game object on the persistence it is given, the stage
// editor, the window's commands and the main window, with the host attached to the game and the
// window. The program's main and the tests that drive the real window build it here alike.

#include <optional>

#include "commands/form1_commands.h"
#include "core/game.h"
#include "core/persistence.h"
#include "editor/stage_editor.h"
#include "ui/between_runs.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"

namespace rirezur2 {

class GameWindow {
 public:
  // The game, its editor and its commands, before any widget: the program sets the application's
  // font meanwhile. The host and the persistence must outlive it. Nothing is read yet. The game's
  // data is larger than a thread's stack should hold: make it on the heap.
  // `betweenRuns`, when given, keeps the options of the オプション menu and the position to resume
  // from run to run; without it both options start off and nothing is kept.
  GameWindow(QtHost& host, Persistence& persistence, BetweenRuns* betweenRuns = nullptr);
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Builds the main window on them, attaches the host to the game and the window, runs the
  // start-up (Form1Load) and shows the window, mirrored. A fault in the data files ends the
  // program before the window shows: ProgramEnded comes out, and the host has the exit status.
  // With 前回の続きから始める on, the position kept at the end of the last run is shown instead of
  // the first stage, where it still fits the stage sets; otherwise it is passed over in silence.
  MainWindow& Start();
  // At the end of a run that was not ended by a fault: with 前回の続きから始める on, the position
  // in play is kept for the next start (that of before a replay, none in the editor).
  void KeepPosition();

  Game game;
  StageEditor editor;
  Form1Commands commands;
  std::optional<MainWindow> window;  // from Start on

 private:
  // The options as the menu now has them, kept for the next run; a position kept goes with
  // 前回の続きから始める turned off.
  void SaveOptions();

  QtHost& host_;
  BetweenRuns* betweenRuns_;
};

}  // namespace rirezur2
