// The new-stage dialog Form7 as a real dialog, offscreen: its caption, place, frame, options and
// buttons in Form3's fonts and colours, the option checked and focused when it opens, and what OK,
// Enter, キャンセル and Escape do.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "commands/new_stage.h"
#include "core/play_state.h"
#include "ui/dialogs.h"
#include "ui/new_stage_dialog.h"
#include "ui/qt_look.h"

namespace rirezur2 {
namespace {

// WindowPlace counts 15 units to the pixel, which the position check undoes by dividing by 15.
const WindowPlace kForm1{1000 * 15, 500 * 15, 1040 * 15, 760 * 15};

class Form7Widget : public ::testing::Test {
 protected:
  void Open(int checkedLevel = kFirstNewStageLevel) {
    form = std::make_unique<Form7>(checkedLevel, kForm1, nullptr);
    form->show();
    QApplication::processEvents();
  }
  QRadioButton* Option(int level) const {
    return form->findChild<QRadioButton*>(QString::fromStdString("Option" + std::to_string(level)));
  }
  QPushButton* Button(const char* name) const {
    return form->findChild<QPushButton*>(QString::fromUtf8(name));
  }
  void Key(int key) {
    QWidget* target = form->focusWidget() != nullptr ? form->focusWidget() : form.get();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }
  int Checked() const {
    int checked = 0;
    for (int level = 1; level <= kNewStageOptions; ++level)
      checked += Option(level)->isChecked() ? level : 0;
    return checked;
  }

  std::unique_ptr<Form7> form;
};

TEST_F(Form7Widget, IsLaidOutAsForm3WithItsFontsAndColours) {
  Open();
  EXPECT_EQ(form->objectName(), "Form7");
  EXPECT_EQ(form->windowTitle(), "新しい面");
  const DialogOrigin origin = PlaceDialog(kForm1);
  EXPECT_EQ(form->pos(),
            QPoint(static_cast<int>(origin.left / 15), static_cast<int>(origin.top / 15)));
  EXPECT_TRUE(form->isModal());

  auto* frame = form->findChild<QGroupBox*>(QStringLiteral("Frame1"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->title(), "難易度を選んで下さい");
  EXPECT_EQ(frame->font(), GameFont(12));
  // The caption is drawn whole along the frame's top.
  EXPECT_LE(QFontMetrics(frame->font()).horizontalAdvance(frame->title()) + 16, frame->width());
  EXPECT_TRUE(form->rect().contains(frame->geometry()));

  QRect below;
  for (int level = 1; level <= kNewStageOptions; ++level) {
    QRadioButton* option = Option(level);
    ASSERT_NE(option, nullptr) << level;
    EXPECT_EQ(option->parentWidget(), frame);
    EXPECT_EQ(option->text(),
              level <= 5 ? QString(level, QChar(u'★')) : QStringLiteral("★★★★★（達人）"));
    EXPECT_EQ(option->font(), GameFont(18));
    EXPECT_GE(option->width(), option->sizeHint().width()) << level;
    EXPECT_GE(option->height(), option->sizeHint().height()) << level;
    EXPECT_TRUE(frame->contentsRect().contains(option->geometry())) << level;
    if (level > 1) {
      EXPECT_FALSE(option->geometry().intersects(below)) << level;
    }
    below = option->geometry();
  }

  QPushButton* ok = Button("Command1");
  QPushButton* cancel = Button("Command2");
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(cancel->text(), "キャンセル");
  EXPECT_TRUE(ok->isDefault());
  for (QPushButton* button : {ok, cancel}) {
    EXPECT_EQ(button->font(), GameFont(15.75));
    EXPECT_GE(button->width(), button->sizeHint().width());
    EXPECT_TRUE(form->rect().contains(button->geometry()));
    EXPECT_FALSE(button->geometry().intersects(frame->geometry()));
  }
  EXPECT_FALSE(ok->geometry().intersects(cancel->geometry()));

  // Form3's colours: neither dialog sets a colour of its own.
  PlayState play;
  Form3 form3(play, kForm1, nullptr);
  EXPECT_EQ(form->palette(), form3.palette());
  EXPECT_EQ(frame->palette(), form3.findChild<QGroupBox*>(QStringLiteral("Frame1"))->palette());
}

// It opens on the level it is given, the last choice of the run (Form1Commands keeps it), and
// answers the level checked at its OK.
TEST_F(Form7Widget, OpensOnTheLastChoiceOfTheRunWithTheFocusOnIt) {
  Open();
  EXPECT_EQ(Checked(), 3);
  EXPECT_EQ(form->focusWidget(), Option(3));
  Option(5)->setChecked(true);
  EXPECT_EQ(Checked(), 5);  // one option at a time
  Button("Command1")->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(form->CheckedLevel(), 5);

  Open(5);
  EXPECT_EQ(Checked(), 5);
  EXPECT_EQ(form->focusWidget(), Option(5));
  // 達人 is answered, and opened on, as the others are.
  Option(6)->setChecked(true);
  Button("Command1")->click();
  EXPECT_EQ(form->CheckedLevel(), 6);
  Open(6);
  EXPECT_EQ(Checked(), 6);
  EXPECT_EQ(form->focusWidget(), Option(6));
}

TEST_F(Form7Widget, EnterIsOkAndEscapeAndCancelChangeNothing) {
  Open(2);
  Option(4)->setChecked(true);
  Key(Qt::Key_Escape);
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_FALSE(form->isVisible());

  Open(2);
  Option(1)->setChecked(true);
  Button("Command2")->click();
  EXPECT_EQ(form->result(), QDialog::Rejected);

  Open(2);
  Option(1)->setChecked(true);
  Option(1)->setFocus();
  Key(Qt::Key_Return);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(form->CheckedLevel(), 1);
}

// What the host answers for Form7: the checked level after OK, nothing after キャンセル.
TEST_F(Form7Widget, RunAnswersTheCheckedLevelOrNothing) {
  struct Case {
    const char* button;
    std::optional<int> answer;
  };
  for (const Case& c : {Case{"Command1", 4}, Case{"Command2", std::nullopt}}) {
    SCOPED_TRACE(c.button);
    QTimer::singleShot(0, [&c] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QRadioButton*>(QStringLiteral("Option4"))->setChecked(true);
      dialog->findChild<QPushButton*>(QString::fromUtf8(c.button))->click();
    });
    EXPECT_EQ(RunForm7(2, kForm1, nullptr), c.answer);
  }
}

}  // namespace
}  // namespace rirezur2
