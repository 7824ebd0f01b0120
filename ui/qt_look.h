#pragma once

// How the window's controls look in Qt: twips to pixels, the Japanese gothic font, colours and the
// pictures of コマ rendered from their drawings.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <cstdint>

#include "core/form1_state.h"

namespace rirezur2 {

// 15 twips are one pixel at 96 dpi; Qt scales logical pixels on high-density screens.
constexpr int kTwipsPerPixel = 15;
constexpr int Px(std::int64_t twips) {
  return static_cast<int>(twips / kTwipsPerPixel);
}
constexpr double Twips(int pixels) {
  return pixels * static_cast<double>(kTwipsPerPixel);
}
inline QRect PxRect(const Place& p) {
  return QRect(Px(p.left), Px(p.top), Px(p.width), Px(p.height));
}
inline QRect PxRect(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

// The installed font nearest to ＭＳ Ｐゴシック: a proportional Japanese gothic.
QString GothicFamily();
// The game's font at a size in points; sized in pixels at 96 dpi so that text keeps its
// proportion to the controls, which are placed in 96-dpi pixels.
QFont GameFont(double points, bool italic = false);

// Pixels a caption keeps free at each end when `font` draws `text` in a box `room` pixels wide
// with `alignment` (left or centred), measured from the ends of its ink.
struct CaptionSpare {
  double left = 0;
  double right = 0;
};
CaptionSpare SpareOf(const QFont& font, const QString& text, int room, Qt::Alignment alignment);
// Where a caption could be cut, it keeps this much room: at both ends when centred, at the right
// end when left-aligned.
constexpr int kCaptionSpare = 2;
// `font`, narrowed just enough for `text` to keep kCaptionSpare pixels where it could be cut:
// first narrower (QFont::setStretch, in steps of kStretchStep per cent down to kLeastStretch), then
// smaller as well. A text that fits keeps `font` as it is.
constexpr int kStretchStep = 4;
constexpr int kLeastStretch = 76;
QFont FittedFont(const QFont& font, const QString& text, int room, Qt::Alignment alignment);

inline QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A drawing of the resource file `path` (":/pictures/...svg") at `size` logical pixels for a
// screen of pixel ratio `dpr`. Pictures are cached.
QPixmap Drawing(const QString& path, QSize size, qreal dpr);
// The resource of picture 1..11 of コマ.
QString PiecePicturePath(int number);
QString PieceDescription(int number);
QIcon WindowIcon();

inline const QColor kPeach = QColor(255, 224, 192);

}  // namespace rirezur2
