#pragma once

// A game on files in memory with the editor and the window's commands, as the window wires them,
// answering through a recording host.

#include "commands/form1_commands.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"

namespace rirezur2::testing {

struct CommandSession {
  explicit CommandSession(RecordingHost& host)
      : game(host, files), editor(game), commands(game, editor) {}
  MemoryFiles files;
  Game game;
  StageEditor editor;
  Form1Commands commands;
};

}  // namespace rirezur2::testing
