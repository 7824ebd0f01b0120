#pragma once

// The new-stage dialog Form7: the star level of the stage to make, one option a level and one
// for ★★★★★（達人）, laid out as the mode dialog Form3 is. It opens with the level chosen last in
// this run checked and the focus on it; OK or Enter keeps the checked level, キャンセル, Escape or
// the close button leave everything as it was.

#include <QDialog>

#include <array>

#include "commands/dialog_logic.h"
#include "commands/new_stage.h"
#include "model/model.h"

class QRadioButton;

namespace rirezur2 {

class Form7 : public QDialog {
 public:
  Form7(GameModel& model, const WindowPlace& form1, QWidget* parent);

 private:
  // OK: keeps the checked level and closes.
  void Choose();

  GameModel& model_;
  std::array<QRadioButton*, kNewStageOptions> options_{};
};

}  // namespace rirezur2
