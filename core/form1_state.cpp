/*
 * Builds the state the main window starts with: places in twips, fixed headings and starting
 * visibility. The squares and the solution list are laid out by formula, the other controls one by
 * one. Labels whose text depends on the stage get only a place here and are filled when a stage is
 * shown. Fields not set keep the defaults of their types, such as a cursor without a square.
 */
#include "core/form1_state.h"

namespace rirezur2 {

namespace {

// A label starts visible even when its caption is empty.
LabelState Label(int left, int top, int width, int height, std::string caption = {}) {
  return LabelState{std::move(caption), true, Place{left, top, width, height}};
}

}  // namespace

Form1State Form1State::AtStart() {
  Form1State s;
  for (int k = 0; k < kCellCount; ++k) {
    // The pitch is 1080 and a square 975 wide, which leaves a gap of 105. These lefts equal those
    // Game::PlaceSquares gives for mode 1, so 3480 and 1080 must change in both places; the tops
    // are set only here.
    const int left = 3480 + 1080 * (ColumnOf(k) - 1);
    const int top = 2400 + 1080 * (RowOf(k) - 1);
    s.Image1[k] = PictureState{0, true, Place{left, top, 975, 975}};
    s.Label2[k] = Label(left, top, 375, 375);
  }
  for (int i = 0; i < kSolutionListSize; ++i) {
    // The list fills two columns of 15 rows: i = 14 ends the first at top 9120, and i = 15 starts
    // the second at top 2400.
    s.Label17[i] = i < 15 ? Label(10080, 2400 + 480 * i, 2415, 375)
                          : Label(12720, 2400 + 480 * (i - 15), 2415, 375);
  }

  // Left panel.
  s.Label24 = Label(240, 360, 2175, 495);
  s.Label4 = Label(480, 1080, 2775, 615, "第 　　　問");
  // Lies over the blank in Label4's caption, so the two must be moved together.
  s.Label1 = Label(1200, 1080, 1215, 615);
  s.Label7 = Label(360, 1920, 975, 255, "難易度");
  s.Label8 = Label(1440, 1800, 1935, 495);
  s.Label5 = Label(1320, 2520, 1095, 375, "ＢＡＣＫ");
  s.Label6 = Label(1320, 3000, 1095, 375, "ＮＥＸＴ");

  // Top centre.
  s.Image2 = PictureState{0, true, Place{3720, 1080, 480, 480}};
  s.Label3 = Label(4920, 480, 1215, 375, "JUMP");
  s.Label20 = Label(4920, 1080, 1215, 975);
  s.Label18 = Label(6720, 1200, 1215, 375, "１手戻し");
  s.Label19 = Label(6720, 1680, 1215, 375, "やり直し");
  // The three buttons start hidden, unlike the labels.
  s.Command1 = ButtonState{"登録", false, Place{8160, 1200, 1095, 375}};
  s.Command2 = ButtonState{"取消", false, Place{8160, 1680, 1095, 375}};
  s.Command3 = ButtonState{"調べる", false, Place{8160, 720, 1095, 375}};

  // Record panel.
  s.Label9 = Label(11400, 480, 1095, 375, "MOVE");
  s.Label10 = Label(12720, 480, 1095, 375, "JUMP");
  s.Label11 = Label(10080, 1080, 1095, 375, "BEST");
  s.Label12 = Label(11400, 1080, 1095, 375);
  s.Label13 = Label(12720, 1080, 1095, 375);
  s.Label14 = Label(10080, 1680, 1095, 375, "YOU");
  s.Label15 = Label(11400, 1680, 1095, 375);
  s.Label16 = Label(12720, 1680, 1095, 375);

  // Result line.
  s.Label21 = Label(240, 9000, 3240, 495);
  s.Label22 = Label(3480, 9000, 3240, 495);
  s.Label23 = Label(6720, 9000, 3360, 495);

  // Nothing to redo and no solution to replay before a stage is shown.
  s.Menu.Redo.enabled = false;
  s.Menu.ReplayMine.enabled = false;

  // Below the result line, from the board's left edge: only a replay shows it.
  s.ReplayPanel.place = Place{3480, 9660, 9000, 615};
  return s;
}

}  // namespace rirezur2
