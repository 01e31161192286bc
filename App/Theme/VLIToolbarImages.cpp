/*
 * Draws toolbar icons as vector line art and chooses between them and the desktop theme's icons. A
 * table maps each icon name to a drawing function; DrawnIconEngine holds that function and runs it
 * on each paint, after setting the colour and mapping the 24-unit grid to the target rectangle.
 * The drawing functions therefore rely on paint() for the pen, the empty brush and the scale, and
 * those that change the brush put it back. VLIToolbarImage() is the lookup that includes the
 * theme, VLIToolbarDrawnImage() the one that does not.
 */
#include "App/Theme/VLIToolbarImages.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QtMath>

namespace velloc {

namespace {

// Each drawing is on a 24 × 24 grid, stroked with a round 1.8-unit pen.
using Drawing = void (*)(QPainter&);

void drawSync(QPainter& p)
{
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arcs
    // cover 30° to 180° and 210° to 360°, leaving two 30° gaps; the arrowheads sit at the 180° and
    // 360° ends.
    p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 150 * 16);
    p.drawArc(QRectF(5, 5, 14, 14), 210 * 16, 150 * 16);
    p.drawPolyline(QPolygonF({QPointF(3.5, 9), QPointF(5.2, 12.2), QPointF(8.2, 10.2)}));
    p.drawPolyline(QPolygonF({QPointF(20.5, 15), QPointF(18.8, 11.8), QPointF(15.8, 13.8)}));
}

void drawBack(QPainter& p) { p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)})); }
void drawForward(QPainter& p) { p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)})); }

void drawSearch(QPainter& p)
{
    p.drawEllipse(QRectF(4.5, 4.5, 11, 11));
    // The circle has its centre at (10, 10) and a radius of 5.5, so its edge on the diagonal is
    // near 13.9; the handle starts just outside it.
    p.drawLine(QPointF(14, 14), QPointF(19.5, 19.5));
}

void drawShare(QPainter& p)
{
    // The box is left open between x = 9 and x = 15 so that the arrow's shaft can pass through its
    // top.
    p.drawPolyline(QPolygonF({QPointF(9, 9), QPointF(6, 9), QPointF(6, 20), QPointF(18, 20), QPointF(18, 9), QPointF(15, 9)}));
    p.drawLine(QPointF(12, 3.5), QPointF(12, 14));
    p.drawPolyline(QPolygonF({QPointF(8.5, 7), QPointF(12, 3.5), QPointF(15.5, 7)}));
}

void flagPath(QPainter& p)
{
    p.drawLine(QPointF(6, 3.5), QPointF(6, 20.5));
    QPainterPath cloth;
    cloth.moveTo(6, 4.5);
    cloth.cubicTo(10, 2.5, 13, 6.5, 18.5, 4.5);
    cloth.lineTo(18.5, 13);
    // The lower edge is the upper curve moved down 8.5 units and run backwards: the control point
    // at y = 6.5 becomes 15. The path is not closed; the pole at x = 6 covers the left side.
    cloth.cubicTo(13, 15, 10, 11, 6, 13);
    p.drawPath(cloth);
}

void drawFlag(QPainter& p) { flagPath(p); }
void drawSlashedFlag(QPainter& p)
{
    flagPath(p);
    p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
}

void drawViewOptions(QPainter& p)
{
    for (const qreal y : {7.0, 12.0, 17.0})
        p.drawLine(QPointF(4, y), QPointF(20, y));
    p.save();
    // A brush in the pen's colour makes the knobs solid; the restore below brings back the empty
    // brush that paint() set.
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(9, 7), 1.8, 1.8);
    p.drawEllipse(QPointF(15, 12), 1.8, 1.8);
    p.drawEllipse(QPointF(7, 17), 1.8, 1.8);
    p.restore();
}

void drawQuickOpen(QPainter& p)
{
    p.drawRoundedRect(QRectF(3.5, 5.5, 17, 13), 2, 2);
    p.drawPolyline(QPolygonF({QPointF(8, 9), QPointF(11, 12), QPointF(8, 15)}));
    p.drawLine(QPointF(12.5, 15), QPointF(16.5, 15));
}

void drawQuickEntry(QPainter& p)
{
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3);
    p.drawLine(QPointF(12, 8), QPointF(12, 16));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
}

void drawInspector(QPainter& p)
{
    p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
    p.drawLine(QPointF(14.5, 4.5), QPointF(14.5, 19.5));
    for (const qreal y : {8.5, 11.5, 14.5})
        p.drawLine(QPointF(16.5, y), QPointF(18.5, y));
}

void drawFocus(QPainter& p)
{
    p.drawEllipse(QPointF(12, 12), 7.5, 7.5);
    p.save();
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
    p.restore();
}

void drawPerspective(QPainter& p)
{
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 4, 4);
    p.drawLine(QPointF(8, 10), QPointF(16, 10));
    p.drawLine(QPointF(8, 14), QPointF(14, 14));
}

struct NamedDrawing {
    const char* name;
    Drawing draw;
};

// VLIToolbarDrawnImageNames() returns the names in this order. Lookup is by exact match, including
// case, and takes the first hit.
constexpr NamedDrawing drawings[] = {
    {"view-refresh", drawSync},        {"go-previous", drawBack},           {"go-next", drawForward},
    {"edit-find", drawSearch},         {"emblem-shared", drawShare},        {"velloc-flag", drawFlag},
    {"velloc-flag-slashed", drawSlashedFlag}, {"view-more", drawViewOptions}, {"go-jump", drawQuickOpen},
    {"list-add", drawQuickEntry},      {"velloc-inspector", drawInspector}, {"velloc-focus", drawFocus},
    {"velloc-perspective", drawPerspective},
};

Drawing drawingNamed(const QString& name)
{
    for (const NamedDrawing& d : drawings)
        if (name == QLatin1String(d.name))
            return d.draw;
    return nullptr;
}

class DrawnIconEngine : public QIconEngine {
public:
    DrawnIconEngine(QString name, Drawing draw) : name_(std::move(name)), draw_(draw) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The colour is read when painting, so a change of appearance shows at once.
        const QPalette palette = QApplication::palette();
        QColor color = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        if (mode == QIcon::Selected)
            color = palette.color(QPalette::Active, QPalette::HighlightedText);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The drawing is centred in the largest square that fits. A 48 × 32 rectangle at the
        // origin gives a side of 32, an offset of (8, 0) and a scale of 32 / 24, about 1.33, which
        // makes the 1.8-unit pen 2.4 wide.
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 24.0, side / 24.0);
        QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        draw_(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap is allocated in device pixels but painted in logical ones: 24 × 24 at scale 2
        // gives 48 × 48 pixels, while paint() still gets a 24 × 24 rectangle.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        // A QPainter cannot begin on a null pixmap, so an empty size skips the painting.
        if (!size.isEmpty()) {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(name_, draw_); }
    QString key() const override { return QStringLiteral("VLIToolbarDrawnImage"); }
    QString iconName() override { return name_; }
    // An engine is made only once a drawing has been found, so there is something to paint.
    bool isNull() override { return false; }

private:
    QString name_;
    Drawing draw_;
};

} // namespace

QIcon VLIToolbarDrawnImage(const QString& name)
{
    Drawing draw = drawingNamed(name);
    // QIcon takes ownership of the engine.
    return draw ? QIcon(new DrawnIconEngine(name, draw)) : QIcon();
}

QStringList VLIToolbarDrawnImageNames()
{
    QStringList names;
    for (const NamedDrawing& d : drawings)
        names.append(QLatin1String(d.name));
    return names;
}

QIcon VLIToolbarImage(const QString& name)
{
    if (name.isEmpty())
        return {};
    const QIcon drawn = VLIToolbarDrawnImage(name);
    // Our own names ("velloc-…") are never looked up in the desktop's theme.
    if (name.startsWith(QLatin1String("velloc-")))
        return drawn;
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return drawn;
}

QIcon VLIFlagToolbarImage() { return VLIToolbarDrawnImage(QStringLiteral("velloc-flag")); }
QIcon VLISlashedFlagToolbarImage() { return VLIToolbarDrawnImage(QStringLiteral("velloc-flag-slashed")); }

} // namespace velloc
