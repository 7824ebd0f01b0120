/*
 * Builds the game's small modal dialogs and runs them one at a time. RunDialog creates the wanted
 * form on its own stack, and the form's constructor lays out everything through the shared makers:
 * SetUpDialog first, then labels, pictures, frames and options, then the OK button. Form3 and
 * Form5 hand their two options to WireOptions, while Form2 passes its text to its logic object and
 * Form4 only shows text. Form2, Form3 and Form5 act on the caller's play state, which they change
 * only when OK is clicked, before accept() ends exec().
 */
#include "ui/dialogs.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

#include <algorithm>

#include "ui/new_stage_dialog.h"
#include "ui/qt_look.h"
#include "ui/stage_list_dialog.h"

namespace rirezur2 {

void SetUpDialog(QDialog* dialog, const char* name, const char* caption, int width, int height,
                 const WindowPlace& form1) {
  dialog->setObjectName(QString::fromUtf8(name));
  dialog->setWindowTitle(QString::fromUtf8(caption));
  // CustomizeWindowHint switches off the platform's default title bar buttons, so only the hints
  // listed here remain: a title and a close button.
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint);
  dialog->setFixedSize(Px(width), Px(height));
  dialog->setModal(true);
  // PlaceDialog answers in twips, like the width and height above, so its result goes through Px
  // before it reaches Qt.
  const DialogOrigin origin = PlaceDialog(form1);
  dialog->move(Px(origin.left), Px(origin.top));
}

// The button comes back without a click handler. Each form connects its own, which has to call
// accept() or the dialog stays open.
QPushButton* MakeOkButton(QDialog* dialog, QRect place, double points) {
  auto* button = new QPushButton(QStringLiteral("OK"), dialog);
  button->setObjectName(QStringLiteral("Command1"));
  button->setGeometry(place);
  button->setFont(GameFont(points));
  button->setDefault(true);
  return button;
}

QPushButton* MakeCancelButton(QDialog* dialog, QRect place, double points) {
  auto* button = new QPushButton(QStringLiteral("キャンセル"), dialog);
  button->setObjectName(QStringLiteral("Command2"));
  button->setGeometry(place);
  button->setFont(GameFont(points));
  // reject() makes exec() return Rejected, so no OK step runs and a caller that compares with
  // Accepted sees false.
  QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
  return button;
}

QGroupBox* MakeFrame(QWidget* parent, const char* caption, QRect place, double points) {
  auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
  // Form5's style sheet selects its frame by this object name, so the two must change together.
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setGeometry(place);
  frame->setFont(GameFont(points));
  return frame;
}

QRadioButton* MakeOption(QWidget* frame, const char* name, const char* caption, QRect place,
                         double points, bool italic) {
  // Qt makes radio buttons exclusive among those with the same parent, so the frame has to be the
  // parent, and `place` counts from the frame's corner.
  auto* option = new QRadioButton(QString::fromUtf8(caption), frame);
  option->setObjectName(QString::fromUtf8(name));
  option->setGeometry(place);
  option->setFont(GameFont(points, italic));
  return option;
}

namespace {

// Form5's style sheet repeats this colour as rgb(255, 255, 192); change both or the frame will
// stand out from the dialog.
const QColor kLightYellow(255, 255, 192);
const QColor kYellowLabel(255, 255, 128);

// Works on a copy of the widget's palette so that its other colours stay. Without
// autoFillBackground a child widget such as a label would let its parent show through instead of
// painting the new colour.
void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// A caption too wide for its box is drawn narrower, so that no end of it is cut.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect place,
                  double points, Qt::Alignment alignment = Qt::AlignLeft) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(place);
  label->setAlignment(alignment | Qt::AlignTop);
  // The width to fit is read from the label itself, so this has to come after setGeometry; before
  // it the label still has Qt's default size.
  label->setFont(FittedFont(GameFont(points), text, label->contentsRect().width(), alignment));
  return label;
}

QLabel* MakePicture(QWidget* parent, const char* name, const QString& path, QRect place,
                    const QString& description) {
  auto* image = new QLabel(parent);
  image->setObjectName(QString::fromUtf8(name));
  image->setGeometry(place);
  image->setScaledContents(true);
  // The drawing is asked for at the label's size and the parent's pixel ratio, so that it stays
  // sharp on a scaled display; setScaledContents then fits it to the label exactly.
  image->setPixmap(Drawing(path, place.size(), parent->devicePixelRatioF()));
  image->setAccessibleName(description);
  return image;
}

// Selects the option the global state names (1 or 2) and gives it the keyboard focus, so that
// Space keeps it; OK applies the options and closes.
using ApplyOptions = void (*)(PlayState&, bool option1, bool option2);
// `play` is captured by reference and must outlive the dialog. With `selected` neither 1 nor 2,
// both options start unchecked, no focus is set here, and OK without a choice passes false for
// both.
void WireOptions(QDialog* dialog, PlayState& play, QRadioButton* option1, QRadioButton* option2,
                 int selected, QPushButton* ok, ApplyOptions apply) {
  option1->setChecked(selected == 1);
  option2->setChecked(selected == 2);
  if (selected == 1) option1->setFocus();
  if (selected == 2) option2->setFocus();
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, &play, option1, option2, apply] {
    // Applied before accept(), so the play state already holds the choice when exec() returns to
    // the caller.
    apply(play, option1->isChecked(), option2->isChecked());
    dialog->accept();
  });
}

// The largest pixel size of the game's font at `points` or below at which every line fits its box
// without wrapping, where the installed gothic is wider or taller than the font the texts were laid
// out for.
int FittingPixels(const QStringList& lines, QSize room, double points) {
  QFont font = GameFont(points);
  int pixels = font.pixelSize();
  // Tries one pixel size after another downwards. 10 is the floor: it is returned without being
  // measured, as is a starting size already at or below it.
  for (; pixels > 10; --pixels) {
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    // Both directions must fit. For example, 6 lines in a room 85 high fail at a line spacing of
    // 15 (90) and pass at 14 (84), provided the widest line fits too.
    if (widest <= room.width() && metrics.lineSpacing() * lines.size() <= room.height()) break;
  }
  return pixels;
}

// Turns "a\r\nb\r\n" into "a\nb". One closing line break is dropped, since it would otherwise
// count as an empty last line when FittingPixels measures the height.
QString Displayed(const char* crlfText) {
  QString text = QString::fromUtf8(crlfText);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

}  // namespace

Form2::Form2(const KeptData& data, PlayState& play, Host& host, const WindowPlace& form1,
             QWidget* parent)
    : QDialog(parent), logic_(data, play) {
  SetUpDialog(this, "Form2", "パズル面選択", 3300, 1410, form1);
  MakeLabel(this, "Label1", Utf8(logic_.Label1Caption()), PxRect(360, 240, 2175, 375), 15.75);
  text1_ = new QLineEdit(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(PxRect(600, 720, 975, 450));
  text1_->setFont(GameFont(15.75));
  text1_->setAlignment(Qt::AlignCenter);
  text1_->setAccessibleName(Utf8(logic_.Label1Caption()));
  QPushButton* ok = MakeOkButton(this, PxRect(2040, 720, 855, 495), 15.75);
  // The text goes to OkClick as typed, in UTF-8, with no check here. The dialog closes once
  // OkClick returns, whatever the text was. `host` is held by reference until then.
  connect(ok, &QPushButton::clicked, this, [this, &host] {
    logic_.OkClick(text1_->text().toStdString(), host);
    accept();
  });
  text1_->setFocus();
}

Form3::Form3(PlayState& play, const WindowPlace& form1, QWidget* parent) : QDialog(parent) {
  SetUpDialog(this, "Form3", "モード変更", 4515, 1440, form1);
  QGroupBox* frame = MakeFrame(this, "モードを選んで下さい", PxRect(240, 120, 3015, 1095), 12);
  QRadioButton* option1 =
      MakeOption(frame, "Option1", "通常", PxRect(240, 360, 1125, 495), 18, false);
  QRadioButton* option2 =
      MakeOption(frame, "Option2", "変形", PxRect(1680, 360, 1125, 495), 18, false);
  // The selected option is read from the play state once, while the form is built; Form3OkClick
  // writes the new one back on OK.
  WireOptions(this, play, option1, option2, Form3SelectedOption(play),
              MakeOkButton(this, PxRect(3480, 720, 855, 495), 15.75), &Form3OkClick);
}

Form4::Form4(const WindowPlace& form1, QWidget* parent) : QDialog(parent) {
  SetUpDialog(this, "Form4", "ルールの説明", 5625, 6765, form1);
  SetBackground(this, kPeach);

  QLabel* title = MakeLabel(this, "Label1", QStringLiteral("RIREZUR"), PxRect(240, 120, 1935, 495),
                            24, Qt::AlignHCenter);
  QLabel* subtitle = MakeLabel(this, "Label2", QStringLiteral("rur"), PxRect(240, 720, 1935, 495),
                               24, Qt::AlignHCenter);
  QLabel* credit = MakeLabel(this, "Label3", QStringLiteral("原案：カメ研究会"),
                             PxRect(3360, 720, 2055, 495), 12);
  for (QLabel* label : {title, subtitle, credit}) SetBackground(label, kYellowLabel);

  MakePicture(this, "Image1", QStringLiteral(":/pictures/portrait.svg"),
              PxRect(2400, 120, 795, 1095), QStringLiteral("人物のシルエット"));
  MakePicture(this, "Image2", PiecePicturePath(2), PxRect(3840, 120, 495, 495),
              PieceDescription(2));
  MakePicture(this, "Image3", PiecePicturePath(3), PxRect(4560, 120, 495, 495),
              PieceDescription(3));

  // Makes one read-only text box as a child of the form. The font is left for later, because the
  // size depends on both boxes.
  const auto textBox = [this](const char* name, const char* text, QRect place) {
    auto* box = new QPlainTextEdit(Displayed(text), this);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(place);
    box->setReadOnly(true);
    // Selectable with the mouse only: a read-only box shows no text cursor.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The font is fitted to the box, so the whole text shows without scrolling.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set explicitly because the fitting below subtracts this margin from the room for the text.
    box->document()->setDocumentMargin(2);
    QPalette palette = box->palette();
    // A text edit paints its inside with Base, not with the Window colour that SetBackground sets,
    // so it needs a palette of its own.
    palette.setColor(QPalette::Base, kLightYellow);
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
    return box;
  };
  QPlainTextEdit* boxes[] = {textBox("Text1", kRulesPurposeText, PxRect(120, 1320, 5415, 1335)),
                             textBox("Text2", kRulesText, PxRect(120, 2760, 3255, 3855))};
  // Both boxes show their text whole, in one size: the largest at which both fit.
  QFont textFont = GameFont(12);
  // The size starts at that of 12 points and can only shrink: if one box allows 16 pixels and the
  // other 14, both get 14.
  for (QPlainTextEdit* box : boxes) {
    // Frame and margin take room on both sides. A frame of 1 and the margin of 2 give 2 * (1 + 2)
    // = 6 pixels less in width and in height.
    const int inset = 2 * (box->frameWidth() + static_cast<int>(box->document()->documentMargin()));
    textFont.setPixelSize(
        std::min(textFont.pixelSize(), FittingPixels(box->toPlainText().split(QLatin1Char('\n')),
                                                     box->size() - QSize(inset, inset), 12)));
  }
  for (QPlainTextEdit* box : boxes) box->setFont(textFont);
  MakePicture(this, "Image4", QStringLiteral(":/pictures/turtles_tall.svg"),
              PxRect(3480, 2760, 2055, 3375), QStringLiteral("カメたちの絵"));

  QPushButton* ok = MakeOkButton(this, PxRect(3960, 6240, 1095, 375), 14.25);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  ok->setFocus();
}

Form5::Form5(PlayState& play, const WindowPlace& form1, QWidget* parent) : QDialog(parent) {
  SetUpDialog(this, "Form5", "駒の変更", 3030, 3855, form1);
  SetBackground(this, kLightYellow);
  QGroupBox* frame = MakeFrame(this, "駒を選んで下さい", PxRect(240, 240, 2535, 2895), 12);
  // The styles shade the inside of a frame; this one is exactly the dialog's yellow.
  SetBackground(frame, kLightYellow);
  // The selector names the frame, so the rules do not spread to the option buttons inside it. The
  // top margin leaves a strip for the caption, which is drawn there.
  frame->setStyleSheet(QStringLiteral(
      "QGroupBox#Frame1 { background-color: rgb(255, 255, 192); border: 1px solid rgb(160, 160, "
      "120); border-radius: 3px; margin-top: 10px; }"
      "QGroupBox#Frame1::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
  // `picture` picks both the drawing and its spoken description; `place` is relative to the frame,
  // which is the picture's parent.
  struct Face {
    const char* name;
    int picture;
    QRect place;
  };
  // Pictures 2 and 3 stand in the left column above Option1, 7 and 8 in the right column above
  // Option2, so each option sits under the pieces it stands for.
  const Face faces[] = {
      {"Image1(0)", 2, PxRect(360, 480, 720, 720)},
      {"Image1(1)", 3, PxRect(360, 1320, 735, 735)},
      {"Image1(2)", 7, PxRect(1440, 480, 735, 735)},
      {"Image1(3)", 8, PxRect(1440, 1320, 735, 735)},
  };
  for (const Face& face : faces) {
    MakePicture(frame, face.name, PiecePicturePath(face.picture), face.place,
                PieceDescription(face.picture));
  }
  QRadioButton* option1 =
      MakeOption(frame, "Option1", "カメ", PxRect(120, 2160, 1095, 495), 14.25, true);
  QRadioButton* option2 =
      MakeOption(frame, "Option2", "白黒", PxRect(1320, 2160, 1095, 495), 14.25, true);
  WireOptions(this, play, option1, option2, Form5SelectedOption(play),
              MakeOkButton(this, PxRect(1680, 3240, 1095, 375), 14.25), &Form5OkClick);
}

bool RunDialog(Dialog dialog, const KeptData& data, PlayState& play, Host& host,
               const WindowPlace& form1, QWidget* parent) {
  // Each case has its own block, so the form is destroyed as soon as its result is known, before
  // `parent` could try to delete it as a child.
  switch (dialog) {
    case Dialog::Form2: {
      Form2 form(data, play, host, form1, parent);
      return form.exec() == QDialog::Accepted;
    }
    case Dialog::Form3: {
      Form3 form(play, form1, parent);
      return form.exec() == QDialog::Accepted;
    }
    case Dialog::Form4: {
      Form4 form(form1, parent);
      return form.exec() == QDialog::Accepted;
    }
    case Dialog::Form5: {
      Form5 form(play, form1, parent);
      return form.exec() == QDialog::Accepted;
    }
    case Dialog::Form6: {
      Form6 form(data, play, form1, parent);
      return form.exec() == QDialog::Accepted;
    }
    case Dialog::Form7:
      break;  // RunForm7 shows it, for its level
  }
  // Reached for Form7, which is not shown here; the caller gets the same false as for a dialog
  // closed without OK.
  return false;
}

}  // namespace rirezur2
