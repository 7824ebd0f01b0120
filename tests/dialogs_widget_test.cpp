// The four dialogs as real widgets, offscreen: their controls, captions, places and the options
// selected from the global state, and what OK sets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/play_state.h"
#include "model/kept_data.h"
#include "tests/caption_ink.h"
#include "tests/recording_host.h"
#include "ui/dialogs.h"
#include "ui/qt_look.h"

namespace rirezur2 {
namespace {

using testing::RecordingHost;

// The factor 15 turns pixels into the units of a WindowPlace, so this window stands at pixel 1000,
// 500 and is 1040 by 760 pixels large.
const WindowPlace kForm1{1000 * 15, 500 * 15, 1040 * 15, 760 * 15};

// Searches by object name through the whole widget tree below the dialog, so an option inside a
// frame is found as well as a direct child. A missing widget is a failure that lets the test run
// on with a null pointer, which is why callers assert the pointers before they use them in several
// steps.
template <class W>
W* Child(QWidget* dialog, const char* name) {
  W* widget = dialog->findChild<W*>(QString::fromUtf8(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Width and height come in fifteenths of a pixel: 3300 by 1410 must give a dialog of 220 by 94
// pixels.
void ExpectPlaced(QWidget* dialog, const char* caption, int width, int height) {
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(caption));
  EXPECT_EQ(dialog->size(), QSize(width / 15, height / 15));
  // The expected position comes from PlaceDialog itself, so this checks that the dialog goes where
  // that function says, not the placing rule. The casts drop a fraction of a pixel.
  const DialogOrigin origin = PlaceDialog(kForm1);
  EXPECT_EQ(dialog->pos(),
            QPoint(static_cast<int>(origin.left / 15), static_cast<int>(origin.top / 15)));
}

TEST(Form2Widget, TakesTheStageNumber) {
  KeptData data;
  PlayState play;
  play.PlayMode = kNormalMode;
  // This count shows up twice below: as the upper end of the range in the label, and as the limit
  // that the entry 121 exceeds by one.
  data.NormalStageCount = 120;
  play.CurrentStage = 3;
  RecordingHost host;
  Form2 form(data, play, host, kForm1, nullptr);
  ExpectPlaced(&form, "パズル面選択", 3300, 1410);
  QLabel* label = Child<QLabel>(&form, "Label1");
  QLineEdit* text = Child<QLineEdit>(&form, "Text1");
  QPushButton* ok = Child<QPushButton>(&form, "Command1");
  ASSERT_TRUE(label && text && ok);
  EXPECT_EQ(label->text(), "入力(1～ 120)");
  EXPECT_EQ(label->geometry(), PxRect(360, 240, 2175, 375));
  testing::ExpectCaptionInside(label);
  EXPECT_EQ(text->text(), "");
  EXPECT_EQ(text->geometry(), PxRect(600, 720, 975, 450));
  EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(ok->geometry(), PxRect(2040, 720, 855, 495));
  // The leading digits count and the letters after them are ignored, so this entry selects stage
  // 12 without a beep.
  text->setText("12abc");
  // click() runs the connected handler before it returns, so the result and the new stage can be
  // read at once, without showing the dialog or running an event loop.
  ok->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(play.CurrentStage, 12);
  EXPECT_TRUE(host.events.empty());

  // Built afresh: the text is empty again; a wrong entry beeps and still closes.
  Form2 again(data, play, host, kForm1, nullptr);
  EXPECT_EQ(Child<QLineEdit>(&again, "Text1")->text(), "");
  Child<QLineEdit>(&again, "Text1")->setText("121");
  Child<QPushButton>(&again, "Command1")->click();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(play.CurrentStage, 12);
  // Both dialogs share this host. The first one left it without events, so the single beep belongs
  // to the entry 121.
  EXPECT_EQ(host.Count(testing::HostEvent::Beep), 1);
}

TEST(Form3Widget, SelectsTheModeInForceAndSetsTheChosenOne) {
  PlayState play;
  play.PlayMode = kVariantMode;
  Form3 form(play, kForm1, nullptr);
  ExpectPlaced(&form, "モード変更", 4515, 1440);
  QGroupBox* frame = Child<QGroupBox>(&form, "Frame1");
  QRadioButton* option1 = Child<QRadioButton>(&form, "Option1");
  QRadioButton* option2 = Child<QRadioButton>(&form, "Option2");
  ASSERT_TRUE(frame && option1 && option2);
  EXPECT_EQ(frame->title(), "モードを選んで下さい");
  EXPECT_EQ(frame->geometry(), PxRect(240, 120, 3015, 1095));
  // The frame as parent matters twice: the option's geometry counts from the frame's corner, and
  // radio buttons exclude each other only among children of one parent.
  EXPECT_EQ(option1->parentWidget(), frame);
  EXPECT_EQ(option1->text(), "通常");
  EXPECT_EQ(option2->text(), "変形");
  EXPECT_EQ(option2->geometry(), PxRect(1680, 360, 1125, 495));
  EXPECT_FALSE(option1->isChecked());
  EXPECT_TRUE(option2->isChecked());
  // Closing without OK changes nothing.
  option1->setChecked(true);
  EXPECT_FALSE(option2->isChecked());
  // Option1 is already checked here, so an unchanged PlayMode shows that the mode is written on OK
  // and not when an option is toggled.
  form.reject();
  EXPECT_EQ(play.PlayMode, kVariantMode);

  // PlayMode is still kVariantMode, so this dialog opens on Option2 and only the click on Option1
  // followed by OK can lead to kNormalMode.
  Form3 chosen(play, kForm1, nullptr);
  Child<QRadioButton>(&chosen, "Option1")->setChecked(true);
  Child<QPushButton>(&chosen, "Command1")->click();
  EXPECT_EQ(play.PlayMode, kNormalMode);
}

TEST(Form4Widget, ShowsTheRulesLineByLine) {
  Form4 form(kForm1, nullptr);
  ExpectPlaced(&form, "ルールの説明", 5625, 6765);
  EXPECT_EQ(Child<QLabel>(&form, "Label1")->text(), "RIREZUR");
  EXPECT_EQ(Child<QLabel>(&form, "Label2")->text(), "rur");
  EXPECT_FALSE(Child<QLabel>(&form, "Label3")->text().isEmpty());
  QPlainTextEdit* purpose = Child<QPlainTextEdit>(&form, "Text1");
  QPlainTextEdit* rules = Child<QPlainTextEdit>(&form, "Text2");
  ASSERT_TRUE(purpose && rules);
  const QStringList purposeLines = purpose->toPlainText().split('\n');
  // The stored text ends with CR LF, but the box must not keep that last line end: it would add an
  // empty sixth element here. The same holds for the fifteen lines of the rules.
  ASSERT_EQ(purposeLines.size(), 5);
  EXPECT_EQ(purposeLines[0], "●目的");
  EXPECT_EQ(purposeLines[2], "　甲らが上になるようにしてあげます。");
  EXPECT_EQ(purposeLines[4], "　が上になってはいけません。");
  const QStringList ruleLines = rules->toPlainText().split('\n');
  ASSERT_EQ(ruleLines.size(), 15);
  EXPECT_EQ(ruleLines[0], "●ルール");
  EXPECT_EQ(ruleLines[1], "・カメはタテ・ヨコ・ナナメの隣");
  EXPECT_EQ(ruleLines[14], "　飛び越すことができます。");
  // A line that starts with none of the three marks would be a blank one or one broken at the
  // wrong place.
  for (const QString& line : ruleLines) {
    EXPECT_TRUE(line.startsWith(u'●') || line.startsWith(u'・') || line.startsWith(u'　'))
        << line.toStdString();
  }
  EXPECT_EQ(rules->geometry(), PxRect(120, 2760, 3255, 3855));
  for (const char* image : {"Image1", "Image2", "Image3", "Image4"}) {
    QLabel* picture = Child<QLabel>(&form, image);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull()) << image;
  }
  EXPECT_EQ(Child<QLabel>(&form, "Image4")->geometry(), PxRect(3480, 2760, 2055, 3375));
  EXPECT_EQ(Child<QPushButton>(&form, "Command1")->geometry(), PxRect(3960, 6240, 1095, 375));
  // The texts are the rules as the dialog holds them, each line ended by CR LF.
  EXPECT_TRUE(std::string(kRulesText).ends_with("\r\n"));
  EXPECT_TRUE(std::string(kRulesPurposeText).ends_with("\r\n"));
}

TEST(Form5Widget, ShowsBothPictureSetsAndSetsTheChosenOne) {
  PlayState play;
  // Starting from the discs makes the final check meaningful: choosing Option1 has to change the
  // value.
  play.PieceSet = kDiscs;
  Form5 form(play, kForm1, nullptr);
  ExpectPlaced(&form, "駒の変更", 3030, 3855);
  QGroupBox* frame = Child<QGroupBox>(&form, "Frame1");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->title(), "駒を選んで下さい");
  for (int i = 0; i < 4; ++i) {
    // The four pictures are named "Image1(0)" to "Image1(3)". The temporary string lives until the
    // end of the full expression, so the pointer stays valid during the search.
    QLabel* picture = Child<QLabel>(&form, ("Image1(" + std::to_string(i) + ")").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->parentWidget(), frame);
    EXPECT_FALSE(picture->pixmap().isNull());
  }
  EXPECT_EQ(Child<QLabel>(&form, "Image1(0)")->geometry(), PxRect(360, 480, 720, 720));
  QRadioButton* option1 = Child<QRadioButton>(&form, "Option1");
  QRadioButton* option2 = Child<QRadioButton>(&form, "Option2");
  ASSERT_TRUE(option1 && option2);
  EXPECT_EQ(option1->text(), "カメ");
  EXPECT_EQ(option2->text(), "白黒");
  EXPECT_TRUE(option1->font().italic());
  EXPECT_FALSE(option1->isChecked());
  EXPECT_TRUE(option2->isChecked());
  option1->setChecked(true);
  Child<QPushButton>(&form, "Command1")->click();
  EXPECT_EQ(play.PieceSet, kTurtles);
}

// Each option dialog opens with the keyboard focus on the option that is selected, so that Space
// keeps it.
TEST(OptionDialogs, OpenWithTheFocusOnTheSelectedOption) {
  // The value goes into PlayMode for Form3 and into PieceSet for Form5.
  struct Case {
    Dialog dialog;
    std::int32_t value;
    const char* focused;
  };
  const Case cases[] = {
      {Dialog::Form3, kNormalMode, "Option1"},
      {Dialog::Form3, kVariantMode, "Option2"},
      {Dialog::Form5, kTurtles, "Option1"},
      {Dialog::Form5, kDiscs, "Option2"},
  };
  for (const Case& c : cases) {
    // Declared before the dialog and so destroyed after it, because the dialog works on this
    // object by reference.
    PlayState play;
    std::unique_ptr<QDialog> form;
    if (c.dialog == Dialog::Form3) {
      play.PlayMode = c.value;
      form = std::make_unique<Form3>(play, kForm1, nullptr);
    } else {
      play.PieceSet = c.value;
      form = std::make_unique<Form5>(play, kForm1, nullptr);
    }
    form->show();
    QApplication::processEvents();
    // Asks the dialog for its own focus widget, not the application for the active one, so the
    // check does not depend on the window being activated.
    ASSERT_NE(form->focusWidget(), nullptr) << c.focused;
    EXPECT_EQ(form->focusWidget()->objectName(), c.focused);
    EXPECT_TRUE(Child<QRadioButton>(form.get(), c.focused)->isChecked()) << c.focused;
  }
}

TEST(Form4Widget, OpensOnOkWithBothTextsWholeInOneSize) {
  Form4 form(kForm1, nullptr);
  form.show();
  QApplication::processEvents();
  QPushButton* ok = Child<QPushButton>(&form, "Command1");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(form.focusWidget(), ok);
  for (const char* name : {"Label1", "Label2", "Label3"})
    testing::ExpectCaptionInside(Child<QLabel>(&form, name));

  QPlainTextEdit* boxes[] = {Child<QPlainTextEdit>(&form, "Text1"),
                             Child<QPlainTextEdit>(&form, "Text2")};
  ASSERT_TRUE(boxes[0] && boxes[1]);
  EXPECT_EQ(boxes[0]->font().pixelSize(), boxes[1]->font().pixelSize());
  // Every line fits its box in that size; one pixel larger, one of the boxes would not hold it.
  const auto fits = [](QPlainTextEdit* box, int pixels) {
    QFont font = box->font();
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    const QStringList lines = box->toPlainText().split('\n');
    const int margin = static_cast<int>(box->document()->documentMargin());
    // The viewport already leaves out the box's border. The document's margin lies on both sides,
    // hence twice in each direction.
    const QSize room = box->viewport()->size() - QSize(2 * margin, 2 * margin);
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest <= room.width() && metrics.lineSpacing() * lines.size() <= room.height();
  };
  const int pixels = boxes[0]->font().pixelSize();
  for (QPlainTextEdit* box : boxes) {
    EXPECT_TRUE(fits(box, pixels)) << box->objectName().toStdString();
    // Read-only and selectable with the mouse only: no text cursor.
    EXPECT_FALSE(box->textInteractionFlags() & (Qt::TextEditable | Qt::TextSelectableByKeyboard));
  }
  // GameFont(12) is the upper end of this check: from that size on, a larger font that would still
  // fit is no failure.
  if (pixels < GameFont(12).pixelSize()) {
    EXPECT_FALSE(fits(boxes[0], pixels + 1) && fits(boxes[1], pixels + 1));
  }
}

// The frame of Form5 is the dialog's yellow all through, not shaded by the style.
TEST(Form5Widget, TheFrameIsExactlyTheDialogsYellow) {
  PlayState play;
  Form5 form(play, kForm1, nullptr);
  form.show();
  QApplication::processEvents();
  QGroupBox* frame = Child<QGroupBox>(&form, "Frame1");
  ASSERT_NE(frame, nullptr);
  const QImage image = frame->grab().toImage();
  QRegion covered;
  // The geometry of a direct child counts from the frame's corner, as do the pixels of the grabbed
  // image, so the two can be compared without conversion.
  for (QWidget* child : frame->findChildren<QWidget*>()) covered += child->geometry();
  // Inside the frame's line, below its title.
  const QRect inside =
      frame->contentsRect().adjusted(2, QFontMetrics(frame->font()).height() + 2, -2, -2);
  int seen = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (covered.contains(QPoint(x, y))) continue;
      // Stops at the first wrong pixel, where an EXPECT would report thousands of them.
      ASSERT_EQ(image.pixelColor(x, y), QColor(255, 255, 192)) << x << ", " << y;
      ++seen;
    }
  }
  // Guards against a loop that tested next to nothing, for instance because the children cover the
  // frame or the inner rectangle is empty.
  EXPECT_GT(seen, 10000);
}

}  // namespace
}  // namespace rirezur2
