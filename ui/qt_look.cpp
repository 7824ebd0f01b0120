#include "ui/qt_look.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

// The pictures are compiled into a static library; registering them here keeps the linker from
// dropping them.
static void RegisterPictures() {
  Q_INIT_RESOURCE(pictures);
}

namespace rirezur2 {

QString GothicFamily() {
  static const QString family = [] {
    const QStringList installed = QFontDatabase::families();
    // The font of the window's design first, then the proportional gothics of Linux desktops.
    for (const char* candidate :
         {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "IPA Pゴシック", "IPAexGothic",
          "VL PGothic", "TakaoPGothic", "Noto Sans CJK JP", "Noto Sans JP", "IPAGothic"}) {
      const QString name = QString::fromUtf8(candidate);
      if (installed.contains(name, Qt::CaseInsensitive)) return name;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}

QFont GameFont(double points, bool italic) {
  QFont font(GothicFamily());
  font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
  font.setBold(true);
  font.setItalic(italic);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QPixmap Drawing(const QString& path, QSize size, qreal dpr) {
  static const bool registered = (RegisterPictures(), true);
  (void)registered;
  static QHash<QString, QPixmap> cache;
  const QString key =
      QStringLiteral("%1@%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(dpr);
  if (auto found = cache.constFind(key); found != cache.constEnd()) return *found;
  QPixmap pixmap(size * dpr);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
  painter.end();
  pixmap.setDevicePixelRatio(dpr);
  cache.insert(key, pixmap);
  return pixmap;
}

QString PiecePicturePath(int number) {
  return QStringLiteral(":/pictures/piece%1.svg").arg(number, 2, 10, QLatin1Char('0'));
}

QPixmap PiecePicture(int number, QSize size, qreal dpr) {
  if (number < 1 || number > kPictureCount) return QPixmap();
  return Drawing(PiecePicturePath(number), size, dpr);
}

QString PieceDescription(int number) {
  static const char* const kDescriptions[] = {
      "",
      "空きマス",
      "お腹が上のカメ",
      "甲らが上のカメ",
      "選んだカメ（お腹が上）",
      "選んだカメ（甲らが上）",
      "空きマス",
      "黒の駒",
      "白の駒",
      "選んだ黒の駒",
      "選んだ白の駒",
      "マスなし",
  };
  if (number < 1 || number > kPictureCount) return QString();
  return QString::fromUtf8(kDescriptions[number]);
}

// The shell-up turtle, the same drawing as the icon installed into the desktop's icon theme.
QIcon WindowIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(Drawing(QStringLiteral(":/pictures/rirezur2.svg"), QSize(size, size), 1.0));
  }
  return icon;
}

}  // namespace rirezur2
