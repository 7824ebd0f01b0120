#pragma once

// A game on files of its own, in memory, with one normal and one variant stage and no records, so
// that a test can put any board on slot 1 or 201 and play it with clicks.

#include <gtest/gtest.h>

#include <string>

#include "core/game.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2::testing {

class PlayFixture : public ::testing::Test {
 protected:
  PlayFixture() : game(host, files) {
    WriteEmptySets(files);
    const std::string emptyStage =
        "1\r\n1\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n"
        "0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n";
    for (const char* set : {"1", "2"}) {
      files.Write(std::string("MENDATA") + set + ".txt", emptyStage);
      files.Write(std::string("BEST") + set + ".txt", "1\r\n99,99\r\n");
      files.Write(std::string("MYDATA") + set + ".txt", "0\r\n" + EmptyMyDataBlocks(1));
    }
    host.window = &game.form;
    game.Form1Load();
  }

  // Shows `rows` as stage 1 of the normal set or stage 1 of the variant set, with play reset.
  void Show(const Rows& rows, std::int32_t mode = kNormalMode) {
    const int slot = FirstSlot(mode);
    SetStage(game.data, slot, rows);
    game.play.PlayMode = mode;
    game.play.CurrentStage = slot;
    game.ShowStage();
    host.Clear();
  }

  static int K(int x, int y) { return CellIndexOf(x, y); }
  void Click(int k) { game.Image1Click(k); }
  void Jump(int from, int to) {
    Click(from);
    Click(to);
  }
  // The square named `name` on the board shown.
  int Named(const std::string& name) const {
    for (int k = 0; k < kCellCount; ++k) {
      if (game.form.Label2[k].visible && game.form.Label2[k].caption == name) return k;
    }
    ADD_FAILURE() << "no square named " << name;
    return 0;
  }
  std::int32_t Code(int x, int y) const { return game.play.Board(x, y); }

  MemoryFiles files;
  RecordingHost host;
  Game game;
};

}  // namespace rirezur2::testing
