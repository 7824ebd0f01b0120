#pragma once

// How the window's controls look in Qt: twips to pixels, the Japanese gothic font, colours and the
// pictures of コマ rendered from their drawings.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "core/form1_state.h"

namespace rirezur2 {

// 15 twips are one pixel at 96 dpi; Qt scales logical pixels on high-density screens.
constexpr int Px(int twips) {
  return twips / 15;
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

inline QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A drawing of the resource file `path` (":/pictures/...svg") at `size` logical pixels for a
// screen of pixel ratio `dpr`. Pictures are cached.
QPixmap Drawing(const QString& path, QSize size, qreal dpr);
// The resource of picture 1..11 of コマ.
QString PiecePicturePath(int number);
// Picture 1..11 of コマ.
QPixmap PiecePicture(int number, QSize size, qreal dpr);
QString PieceDescription(int number);
QIcon WindowIcon();

inline const QColor kPeach = QColor(255, 224, 192);

}  // namespace rirezur2
