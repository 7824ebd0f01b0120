#pragma once

// The labels and pictures of the main window: a QLabel that reports clicks, fits its caption and
// renders its drawing when it is painted, and draws the keyboard's and the hint's frames.

#include <QLabel>

#include <functional>

namespace rirezur2 {

// A label or picture that reports a click of the left or the right mouse button released over it
// (the right one only where it is wanted). Its caption
// is fitted to the box, and its drawing rendered, when it is next painted: only what shows costs
// time, and a drawing comes out sharp for the screen the window is on.
class ClickableLabel : public QLabel {
 public:
  explicit ClickableLabel(QWidget* parent) : QLabel(parent) {}
  std::function<void()> onClick;
  std::function<void()> onRightClick;

  // The font of the window's design; a caption too wide for the box is drawn narrower.
  void SetDesignFont(const QFont& font);
  void SetCaption(const QString& caption);
  // The resource of the drawing the label shows stretched to its box; empty for none.
  void SetDrawing(const QString& path);

  // The frames drawn inside the box, each kFrameWidth wide, from its edge inwards: a hint's mark,
  // a landing square of the selected piece, then the keyboard's cursor or focus. Under a caption,
  // over a drawing.
  enum Frame { kNoFrame = 0, kHintFrame = 1, kCursorFrame = 2, kLandingFrame = 4 };
  void SetFrames(int frames);
  int Frames() const { return frames_; }
  // The order of a hint's landing squares on this square ("1", "2・4"), drawn in its lower right
  // corner over the drawing; empty for none.
  void SetMarkNumber(const QString& number);
  const QString& MarkNumber() const { return markNumber_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::MouseButton pressed_ = Qt::NoButton;  // the left or the right button, pressed over it
  QFont designFont_;
  bool fitted_ = true;
  QString drawing_;
  int frames_ = kNoFrame;
  QString markNumber_;
  // The pixel ratio and size the drawing was rendered for; a ratio of 0 when it is not.
  qreal renderedRatio_ = 0;
  QSize renderedSize_;
};

}  // namespace rirezur2
