#include "ui/new_stage_dialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "commands/new_stage.h"
#include "ui/dialogs.h"
#include "ui/qt_look.h"

namespace rirezur2 {

namespace {

// The place of Option1 in the frame, in twips, the step down to the next one, and the options'
// width, which holds ★★★★★（達人）.
constexpr int kOptionLeft = 240;
constexpr int kOptionTop = 360;
constexpr int kOptionStep = 540;
constexpr int kOptionWidth = 3615;
// The frame holds the options; the buttons stand beside it, the lower one level with its foot.
constexpr int kFrameWidth = kOptionLeft + kOptionWidth + 240;
constexpr int kFrameHeight = kOptionTop + kNewStageOptions * kOptionStep + 180;
constexpr int kButtonLeft = 240 + kFrameWidth + 225;
constexpr int kButtonTop = 120 + kFrameHeight - 495 - 600;

}  // namespace

Form7::Form7(int checkedLevel, const WindowPlace& form1, QWidget* parent) : QDialog(parent) {
  SetUpDialog(this, "Form7", kNewStageTitle, kButtonLeft + 1815 + 240, 120 + kFrameHeight + 225,
              form1);
  QGroupBox* frame =
      MakeFrame(this, kNewStageFrameCaption, PxRect(240, 120, kFrameWidth, kFrameHeight), 12);
  for (int level = 1; level <= kNewStageOptions; ++level) {
    const std::string name = "Option" + std::to_string(level);
    QRadioButton* option = MakeOption(
        frame, name.c_str(), NewStageLevelCaption(level).c_str(),
        PxRect(kOptionLeft, kOptionTop + (level - 1) * kOptionStep, kOptionWidth, 495), 18, false);
    option->setAccessibleName(level == solver::kMasterLevel
                                  ? QStringLiteral("難易度 達人")
                                  : QStringLiteral("難易度 ") + QString::number(level));
    options_[static_cast<std::size_t>(level - 1)] = option;
  }
  QPushButton* ok = MakeOkButton(this, PxRect(kButtonLeft, kButtonTop, 1815, 495), 15.75);
  MakeCancelButton(this, PxRect(kButtonLeft, kButtonTop + 600, 1815, 495), 15.75);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  const int level = NewStageLevelAfter(kFirstNewStageLevel, checkedLevel);
  QRadioButton* checked = options_[static_cast<std::size_t>(level - 1)];
  checked->setChecked(true);
  checked->setFocus();
}

int Form7::CheckedLevel() const {
  for (int level = 1; level <= kNewStageOptions; ++level) {
    if (options_[static_cast<std::size_t>(level - 1)]->isChecked()) return level;
  }
  return kFirstNewStageLevel;  // one option is always checked
}

std::optional<int> RunForm7(int checkedLevel, const WindowPlace& form1, QWidget* parent) {
  Form7 form(checkedLevel, form1, parent);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.CheckedLevel();
}

}  // namespace rirezur2
