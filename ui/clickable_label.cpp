#include "ui/clickable_label.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "ui/qt_look.h"

namespace rirezur2 {

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  pressed_ = button == Qt::LeftButton || button == Qt::RightButton ? button : Qt::NoButton;
  QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ != Qt::NoButton && event->button() == pressed_ &&
                     rect().contains(event->position().toPoint());
  const Qt::MouseButton button = pressed_;
  pressed_ = Qt::NoButton;
  QLabel::mouseReleaseEvent(event);
  if (!click) return;
  const std::function<void()>& handler = button == Qt::LeftButton ? onClick : onRightClick;
  if (handler) handler();
}

void ClickableLabel::SetDesignFont(const QFont& font) {
  designFont_ = font;
  setFont(font);
  fitted_ = false;
}

void ClickableLabel::SetCaption(const QString& caption) {
  setText(caption);
  fitted_ = false;
}

void ClickableLabel::SetDrawing(const QString& path) {
  drawing_ = path;
  renderedRatio_ = 0;
  if (path.isEmpty()) setPixmap(QPixmap());
  update();
}

namespace {

// The keyboard's cursor and focus: dark blue stands out on the green square, the yellow selected
// square and the window's peach alike. The hint's marks are orange, a second colour as plain. A
// landing square of the selected piece has a light frame, white, quieter than both.
const QColor kCursorBlue(0, 0, 160);
const QColor kHintOrange(255, 112, 0);
const QColor kLandingWhite(255, 255, 255);
constexpr int kFrameWidth = 3;

void DrawFrames(QWidget* widget, QRect box, int frames) {
  QPainter painter(widget);
  const std::pair<int, QColor> bands[] = {{ClickableLabel::kHintFrame, kHintOrange},
                                          {ClickableLabel::kLandingFrame, kLandingWhite},
                                          {ClickableLabel::kCursorFrame, kCursorBlue}};
  for (const auto& [frame, colour] : bands) {
    if ((frames & frame) == 0) continue;
    const int w = kFrameWidth;
    painter.fillRect(box.left(), box.top(), box.width(), w, colour);
    painter.fillRect(box.left(), box.bottom() + 1 - w, box.width(), w, colour);
    painter.fillRect(box.left(), box.top() + w, w, box.height() - 2 * w, colour);
    painter.fillRect(box.right() + 1 - w, box.top() + w, w, box.height() - 2 * w, colour);
    box.adjust(w, w, -w, -w);
  }
}

// The order of a hint's landing: white figures on an orange tab in the lower right corner,
// inside the frames, clear of the square's letter in the upper left.
void DrawMarkNumber(QWidget* widget, const QRect& box, const QString& number) {
  QPainter painter(widget);
  QFont font = widget->font();
  font.setBold(true);
  font.setItalic(false);
  font.setPixelSize(std::max(10, box.height() * 3 / 10));
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int inset = 2 * kFrameWidth;
  const int height = metrics.height();
  const int width = std::max(height, metrics.horizontalAdvance(number) + height / 2);
  const QRect tab(box.right() + 1 - inset - width, box.bottom() + 1 - inset - height, width,
                  height);
  painter.fillRect(tab, kHintOrange);
  painter.setPen(Qt::white);
  painter.drawText(tab, Qt::AlignCenter, number);
}

}  // namespace

void ClickableLabel::SetMarkNumber(const QString& number) {
  if (number == markNumber_) return;
  markNumber_ = number;
  update();
}

void ClickableLabel::SetFrames(int frames) {
  if (frames == frames_) return;
  frames_ = frames;
  update();
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
  // What is set here is painted at once; the update it asks for paints the same again.
  if (!fitted_) {
    fitted_ = true;
    const QFont font = FittedFont(designFont_, text(), contentsRect().width(), alignment());
    if (font != this->font()) setFont(font);
  }
  if (!drawing_.isEmpty() &&
      (renderedRatio_ != devicePixelRatioF() || renderedSize_ != contentsRect().size())) {
    renderedRatio_ = devicePixelRatioF();
    renderedSize_ = contentsRect().size();
    setPixmap(Drawing(drawing_, renderedSize_, renderedRatio_));
  }
  // A caption stays readable over its frame; a drawing would cover it.
  if (frames_ != kNoFrame && drawing_.isEmpty()) DrawFrames(this, contentsRect(), frames_);
  QLabel::paintEvent(event);
  if (frames_ != kNoFrame && !drawing_.isEmpty()) DrawFrames(this, contentsRect(), frames_);
  if (!markNumber_.isEmpty()) DrawMarkNumber(this, contentsRect(), markNumber_);
}

}  // namespace rirezur2
