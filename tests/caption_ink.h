#pragma once

// How a label's caption lies in its box as Qt paints it: the label is painted with and without
// its caption, and the columns that differ are the caption's ink.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QLabel>

namespace rirezur2::testing {

struct InkSpare {
  int left = 0;   // columns between the contents' left edge and the first column of ink
  int right = 0;  // columns between the last column of ink and the contents' right edge
  bool inked = false;
};

inline InkSpare CaptionInkSpare(QLabel* label) {
  const auto paint = [label](const QString& text) {
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    label->setText(text);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  };
  const QString caption = label->text();
  const QImage with = paint(caption);
  const QImage without = paint(QString());
  label->setText(caption);
  const QRect contents = label->contentsRect();
  int first = -1;
  int last = -1;
  for (int x = 0; x < with.width(); ++x) {
    for (int y = 0; y < with.height(); ++y) {
      if (with.pixel(x, y) == without.pixel(x, y)) continue;
      if (first < 0) first = x;
      last = x;
      break;
    }
  }
  if (first < 0) return InkSpare{};
  return InkSpare{first - contents.left(), contents.right() - last, true};
}

// A centred caption keeps `spare` columns free at both ends, a left-aligned one at its right end;
// ink in the outermost column of the box is a cut caption.
inline void ExpectCaptionInside(QLabel* label, int spare = 2) {
  ASSERT_NE(label, nullptr);
  const InkSpare ink = CaptionInkSpare(label);
  const std::string what = label->objectName().toStdString() + " \"" + label->text().toStdString() +
                           "\" in " + QFontInfo(label->font()).family().toStdString();
  ASSERT_TRUE(ink.inked) << what;
  EXPECT_GE(ink.right, spare) << what;
  if (label->alignment() & Qt::AlignHCenter) {
    EXPECT_GE(ink.left, spare) << what;
  }
}

}  // namespace rirezur2::testing
