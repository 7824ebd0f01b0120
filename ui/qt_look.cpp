#include "ui/qt_look.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>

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

namespace {

CaptionSpare SpareOfInk(const QFontMetricsF& metrics, const QRectF& ink, const QString& text,
                        int room, Qt::Alignment alignment) {
  // A label centres the advance of its text, not its ink. Pixels touched at all count as ink, and
  // the glyphs as painted, hinted and placed on whole pixels, may stand a pixel off their outline.
  const double origin =
      alignment & Qt::AlignHCenter ? (room - metrics.horizontalAdvance(text)) / 2 : 0.0;
  return CaptionSpare{std::floor(origin + ink.left()) - 1,
                      room - std::ceil(origin + ink.right()) - 1};
}

bool Fits(const CaptionSpare& spare, Qt::Alignment alignment) {
  return spare.right >= kCaptionSpare &&
         (!(alignment & Qt::AlignHCenter) || spare.left >= kCaptionSpare);
}

}  // namespace

CaptionSpare SpareOf(const QFont& font, const QString& text, int room, Qt::Alignment alignment) {
  // The outline follows the slant of an italic that is the upright font sheared, which the
  // metrics' boxes only bound from above.
  QPainterPath outline;
  outline.addText(0, 0, font, text);
  return SpareOfInk(QFontMetricsF(font), outline.boundingRect(), text, room, alignment);
}

QFont FittedFont(const QFont& font, const QString& text, int room, Qt::Alignment alignment) {
  if (text.trimmed().isEmpty()) return font;
  // The metrics' box is quick and never smaller than the ink: most captions end there.
  const QFontMetricsF metrics(font);
  if (Fits(SpareOfInk(metrics, metrics.boundingRect(text), text, room, alignment), alignment))
    return font;
  static QHash<QString, QFont> fitted;
  const QString key = QStringLiteral("%1|%2|%3|%4").arg(font.key(), text).arg(room).arg(alignment);
  if (auto found = fitted.constFind(key); found != fitted.constEnd()) return *found;
  const auto fits = [&](const QFont& candidate) {
    return Fits(SpareOf(candidate, text, room, alignment), alignment);
  };
  QFont narrowed = font;
  if (const CaptionSpare spare = SpareOf(font, text, room, alignment); !Fits(spare, alignment)) {
    // The width goes with the stretch almost in proportion: start at the step of stretch that
    // proportion gives and narrow from there. Below three quarters of the width the letters lose
    // their shape; then the size goes down instead. The steps keep the fonts few, and each font
    // costs the time to load it.
    const double over = kCaptionSpare - std::min(spare.left, spare.right);
    const double advance = metrics.horizontalAdvance(text);
    const double ends = alignment & Qt::AlignHCenter ? 2.0 : 1.0;
    const int proportional = static_cast<int>(100 * (advance - ends * over) / advance);
    int stretch =
        100 - (100 - std::clamp(proportional, kLeastStretch, 100)) / kStretchStep * kStretchStep;
    if (stretch == 100) stretch -= kStretchStep;
    bool done = false;
    for (; stretch >= kLeastStretch; stretch -= kStretchStep) {
      narrowed.setStretch(stretch);
      if ((done = fits(narrowed))) break;
    }
    for (int pixels = font.pixelSize() - 1; !done && pixels >= 6; --pixels) {
      narrowed.setPixelSize(pixels);
      done = fits(narrowed);
    }
  }
  fitted.insert(key, narrowed);
  return narrowed;
}

namespace {

// The parsed drawing of the resource file `path`.
std::unique_ptr<QSvgRenderer> Parse(const QString& path) {
  static const bool registered = (RegisterPictures(), true);
  (void)registered;
  return std::make_unique<QSvgRenderer>(path);
}

// `renderer`'s drawing at `size` logical pixels for a screen of pixel ratio `dpr`.
QPixmap Render(QSvgRenderer& renderer, QSize size, qreal dpr) {
  QPixmap pixmap(size * dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
  painter.end();
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

}  // namespace

QPixmap Drawing(const QString& path, QSize size, qreal dpr) {
  static QHash<QString, QPixmap> cache;
  const QString key =
      QStringLiteral("%1@%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(dpr);
  if (auto found = cache.constFind(key); found != cache.constEnd()) return *found;
  // A drawing is parsed again for each size it is drawn at, a few times in a run: kept parsed, it
  // would hold its paths, and the outlines the painter makes of them, for the whole run.
  const QPixmap pixmap = Render(*Parse(path), size, dpr);
  cache.insert(key, pixmap);
  return pixmap;
}

QString PiecePicturePath(int number) {
  return QStringLiteral(":/pictures/piece%1.svg").arg(number, 2, 10, QLatin1Char('0'));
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
// The sizes that window lists, title bars and task switchers draw on X11, where the icon goes to
// the window manager as pixels (Wayland takes it from the desktop entry); a dock that shows a
// larger icon takes the scalable one that the desktop entry names. Every size keeps its pixels in
// memory for the whole run, and takes as much again while it is sent.
QIcon WindowIcon() {
  const auto renderer = Parse(QStringLiteral(":/pictures/rirezur2.svg"));
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(Render(*renderer, QSize(size, size), 1.0));
  return icon;
}

}  // namespace rirezur2
