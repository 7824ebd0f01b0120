// 前回の続きから始める: the position in play kept at the end of a run and shown at the next start,
// on every kind of position, chains under way included; the file that keeps it, read back to the
// same position; and the files and positions passed over in silence: malformed, or stale (the
// stage changed since, the set shorter).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/stage_editor.h"
#include "model/notation.h"
#include "storage/resume_file.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

namespace fs = std::filesystem;

// A game on the shipped sets, started as the program starts it: normal stage 1.
struct ShippedGame {
  ShippedGame() : game(host, files) {
    files.WriteShipped();
    game.Form1Load();
  }
  // The next run, on the files the run before left.
  explicit ShippedGame(const testing::MemoryFiles& left) : files(left), game(host, files) {
    game.Form1Load();
  }
  void Show(std::int32_t slot) { testing::ShowSlot(game, slot); }
  std::vector<Jump> BestLine() const { return testing::BestLineOfShown(game); }
  void Play(const std::vector<Jump>& jumps, std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to; ++j) {
      game.Image1Click(jumps[j].from);
      game.Image1Click(jumps[j].to);
    }
  }
  testing::MemoryFiles files;
  testing::RecordingHost host;
  Game game;
};

// The index of the first jump of `line` that goes on with the move of the jump before it.
std::size_t FirstChainJump(const std::vector<Jump>& line) {
  for (std::size_t j = 1; j < line.size(); ++j) {
    if (GoesOnWithMove(line[j].from, line[j - 1].to)) return j;
  }
  return 0;
}

TEST(Resume, EveryKindOfPositionComesBackAndPlaysOnToTheSameRecords) {
  struct Case {
    const char* kind;
    std::int32_t slot;
    // What is played on the stage's best line: the jumps of it made, then the steps after them.
    std::function<void(ShippedGame&, const std::vector<Jump>&)> play;
    int made;  // the jumps made at the end; -1: up to the line's first chain jump
    std::size_t redo;
  };
  const auto upTo = [](std::size_t n, std::function<void(ShippedGame&)> then = {}) {
    return [n, then](ShippedGame& g, const std::vector<Jump>& line) {
      g.Play(line, 0, n);
      if (then) then(g);
    };
  };
  // Normal stage 87 (3 moves, 6 jumps) and variant stage 24 (2 moves, 6 jumps); their best lines
  // hold chains.
  const Case cases[] = {
      {"a stage at its start", 87, upTo(0), 0, 0},
      {"jumps made", 87, upTo(2), 2, 0},
      {"jumps made, variant mode", 224, upTo(3), 3, 0},
      {"a chain under way", 87,
       [](ShippedGame& g, const std::vector<Jump>& line) { g.Play(line, 0, FirstChainJump(line)); },
       -1, 0},
      {"a chain under way, variant mode", 224,
       [](ShippedGame& g, const std::vector<Jump>& line) { g.Play(line, 0, FirstChainJump(line)); },
       -1, 0},
      {"a piece selected, which is not kept", 87,
       [](ShippedGame& g, const std::vector<Jump>& line) {
         g.Play(line, 0, 2);
         g.game.Image1Click(line[2].from);
         ASSERT_EQ(g.game.play.PieceSelected, 1);
       },
       2, 0},
      {"jumps taken back, to redo", 224,
       upTo(4,
            [](ShippedGame& g) {
              g.game.Label18Click();
              g.game.Label18Click();
            }),
       2, 2},
      {"after やり直し, the line to redo", 87,
       upTo(3, [](ShippedGame& g) { g.game.Label19Click(); }), 0, 3},
      {"solved", 224, upTo(6), 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ShippedGame before;
    before.Show(c.slot);
    const std::vector<Jump> line = before.BestLine();
    c.play(before, line);
    const std::size_t made = c.made >= 0 ? static_cast<std::size_t>(c.made) : FirstChainJump(line);
    ASSERT_TRUE(c.made >= 0 || made > 0) << "a best line without a chain";
    const std::optional<ResumePosition> kept = before.game.PositionToResume();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->jumps.size(), made);
    EXPECT_EQ(kept->redo.size(), c.redo);

    // Through the file, as a quit and a start take it.
    ResumePosition read;
    ASSERT_FALSE(ReadResumeFile(FormatResumeFile(*kept), read));
    EXPECT_EQ(read, *kept);
    ShippedGame after(before.files);
    const PlayState played = before.game.play;
    ASSERT_TRUE(after.game.Resume(read));
    const PlayState& m = after.game.play;
    EXPECT_EQ(m.PlayMode, played.PlayMode);
    EXPECT_EQ(m.CurrentStage, c.slot);
    EXPECT_EQ(m.JumpCount, static_cast<int>(made));
    EXPECT_EQ(m.PieceSelected, 0);
    EXPECT_EQ(m.RedoLine, played.RedoLine);
    EXPECT_EQ(LoggedJumps(m, m.JumpCount), LoggedJumps(played, static_cast<int>(made)));
    // The history for １手戻し: the board after each jump made (a selection's slot lies above).
    for (int j = 0; j <= m.JumpCount; ++j) {
      for (int k = 0; k < kCellCount; ++k) {
        const int x = ColumnOf(k), y = RowOf(k);
        EXPECT_EQ(m.BoardHistory(j, x, y), played.BoardHistory(j, x, y)) << j << " " << k;
      }
    }
    // The window as it showed the position, the selection dropped and no result texts.
    const Form1State& shown = after.game.form;
    EXPECT_EQ(shown.Label1.caption, before.game.form.Label1.caption);
    EXPECT_EQ(shown.Label24.caption, before.game.form.Label24.caption);
    EXPECT_EQ(shown.Label20.caption, made > 0 ? std::to_string(made) : "");
    for (int k = 0; k < kCellCount; ++k) {
      const std::int32_t code = m.Board(ColumnOf(k), RowOf(k));
      EXPECT_EQ(shown.Image1[k].visible, code != CellNone) << k;
      if (code != CellNone) {
        EXPECT_EQ(shown.Image1[k].picture, PictureOf(kTurtles, code)) << k;
      }
    }
    EXPECT_EQ(shown.Label21.caption, "");
    EXPECT_EQ(shown.Menu.Redo.enabled, c.redo > 0);
    EXPECT_TRUE(after.host.events.empty());

    // It plays on as it would have: the redos, then the rest of the line by clicks, solve the
    // stage with the line's moves, a chain under way going on as the same move.
    for (std::size_t r = 0; r < c.redo; ++r) after.game.RedoJump();
    after.Play(line, made + c.redo, line.size());
    EXPECT_EQ(m.Solved, 1);
    const std::vector<std::string> moves =
        MoveTexts(NameSquaresOfStage(after.game.data, c.slot), line);
    ASSERT_EQ(after.game.data.MyMoves(c.slot), static_cast<int>(moves.size()));
    for (std::size_t i = 0; i < moves.size(); ++i)
      EXPECT_EQ(after.game.data.MySolution(c.slot, static_cast<int>(i) + 1), moves[i]);
  }
}

TEST(Resume, NothingIsKeptFromTheEditor) {
  ShippedGame g;
  StageEditor editor(g.game);
  editor.OpenEditor();
  EXPECT_FALSE(g.game.PositionToResume().has_value());
}

// A kept position that no longer fits is passed over without a word: the start stays as the
// program always starts.
TEST(Resume, AStalePositionIsPassedOverAndTheStartStaysAsItWas) {
  ShippedGame source;
  source.Show(41);
  const std::vector<Jump> line = source.BestLine();
  source.Play(line, 0, 3);
  source.game.Label18Click();
  const ResumePosition kept = *source.game.PositionToResume();
  ASSERT_EQ(kept.jumps.size(), 2u);
  ASSERT_EQ(kept.redo.size(), 1u);

  struct Case {
    const char* name;
    std::function<void(ResumePosition&)> change;
  };
  const Case cases[] = {
      {"the stage changed since", [](ResumePosition& p) { p.stage[0] = p.stage[0] == 0 ? 1 : 0; }},
      {"the set shorter", [](ResumePosition& p) { p.slot = 121; }},
      {"a slot of the other mode", [](ResumePosition& p) { p.mode = kVariantMode; }},
      {"a mode that is none", [](ResumePosition& p) { p.mode = 0; }},
      {"a jump the rules do not allow",
       [](ResumePosition& p) { std::swap(p.jumps[1].from, p.jumps[1].to); }},
      {"a jump to redo the rules do not allow",
       [](ResumePosition& p) { std::swap(p.redo[0].from, p.redo[0].to); }},
      {"more jumps than a play holds",
       [](ResumePosition& p) {
         while (p.jumps.size() + p.redo.size() <= kMaxLineJumps) p.redo.push_back(p.redo[0]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResumePosition stale = kept;
    c.change(stale);
    ShippedGame start;
    const PlayState play = start.game.play;
    const Form1State window = start.game.form;
    EXPECT_FALSE(start.game.Resume(stale));
    EXPECT_TRUE(start.game.play == play);
    EXPECT_EQ(start.game.form, window);
    EXPECT_TRUE(start.host.events.empty());
  }
  ShippedGame fits;
  EXPECT_TRUE(fits.game.Resume(kept));
}

TEST(ResumeFile, ReadsWhatItWritesAndRefusesAnythingElse) {
  ResumePosition position;
  position.mode = kVariantMode;
  position.slot = 224;
  for (int k = 0; k < kCellCount; ++k) position.stage[static_cast<std::size_t>(k)] = k % 4;
  position.jumps = {{0, 2}, {2, 14}};
  position.redo = {{35, 33}};
  const std::string bytes = FormatResumeFile(position);
  EXPECT_EQ(bytes,
            "1\r\n2,224\r\n0,1,2,3,0,1\r\n2,3,0,1,2,3\r\n0,1,2,3,0,1\r\n2,3,0,1,2,3\r\n"
            "0,1,2,3,0,1\r\n2,3,0,1,2,3\r\n2\r\n0,2\r\n2,14\r\n1\r\n35,33\r\n");
  ResumePosition read;
  ASSERT_FALSE(ReadResumeFile(bytes, read));
  EXPECT_EQ(read, position);
  // As the data files' readers, it follows the values, not the lines.
  std::string lf = bytes;
  std::erase(lf, '\r');
  ResumePosition fromLf;
  ASSERT_FALSE(ReadResumeFile(lf, fromLf));
  EXPECT_EQ(fromLf, position);

  const auto with = [&bytes](const std::string& from, const std::string& to) {
    std::string changed = bytes;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  const std::pair<const char*, std::string> malformed[] = {
      {"empty", ""},
      {"another layout", with("1\r\n2,224", "2\r\n2,224")},
      {"a mode that is none", with("2,224", "3,224")},
      {"a slot outside its mode", with("2,224", "1,224")},
      {"a slot past the set's limit", with("2,224", "2,301")},
      {"a cell code of a selected piece", with("0,1,2,3,0,1\r\n2,3", "0,1,2,3,0,4\r\n2,3")},
      {"a square off the board", with("35,33", "35,36")},
      {"a negative count", with("\r\n1\r\n35,33", "\r\n-1\r\n35,33")},
      {"more jumps than a play holds", with("\r\n1\r\n35,33", "\r\n97\r\n35,33")},
      {"a value that is no number", with("2,14", "2,x")},
      {"more after the position", bytes + "0\r\n"},
      {"cut short", bytes.substr(0, bytes.size() - 4)},
  };
  for (const auto& [name, input] : malformed) {
    ResumePosition untouched = position;
    EXPECT_TRUE(ReadResumeFile(input, untouched).has_value()) << name;
    EXPECT_EQ(untouched, position) << name;
  }
}

TEST(ResumeFile, LivesInThePlayersStateFolder) {
  const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
      {{"/state", "/home/p"}, "/state/rirezur2"},
      {{"state", "/home/p"}, "/home/p/.local/state/rirezur2"},  // a relative one is ignored
      {{"", "/home/p/"}, "/home/p/.local/state/rirezur2"},
      {{"", "/"}, "/.local/state/rirezur2"},
      {{"", "home"}, ""},
      {{"", ""}, ""},
  };
  for (const auto& [given, folder] : cases)
    EXPECT_EQ(UserStateFolder(given.first, given.second), folder)
        << given.first << " " << given.second;

  testing::DataFolder scratch;
  const std::string folder = scratch.Path() + "state/rirezur2";
  ResumePosition position;
  position.slot = 5;
  EXPECT_FALSE(LoadResumePosition(folder).has_value());  // missing
  ASSERT_TRUE(SaveResumePosition(folder, position));     // its folder made as needed
  EXPECT_EQ(LoadResumePosition(folder), position);
  const std::string file = folder + "/" + kResumeFileName;
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);  // unreadable: a folder in its place
  EXPECT_FALSE(LoadResumePosition(folder).has_value());
  std::filesystem::remove(file);
  ASSERT_TRUE(SaveResumePosition(folder, position));
  RemoveResumePosition(folder);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(SaveResumePosition("", position));
}

}  // namespace
}  // namespace rirezur2
