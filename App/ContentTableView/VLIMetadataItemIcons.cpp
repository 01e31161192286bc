/*
 * Builds each icon the first time its name is asked for and serves it from a cache afterwards. A
 * name leads to a drawing function in a fixed table, which is run on a fresh transparent image,
 * and the result is kept under that name. The drawings share a 14 by 14 point space with y growing
 * downwards, and several build on a common base shape such as the calendar or the circle. Listing
 * names or testing for one consults the table alone, so it neither draws nor logs.
 */
#include "App/ContentTableView/VLIMetadataItemIcons.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <functional>
#include <map>

Q_LOGGING_CATEGORY(lcMetadataIcons, "velloc.metadata.icons")

namespace velloc {

namespace {

// Pixels per point: a 14 point icon becomes a 28 by 28 pixel image.
constexpr double Scale = 2.0;
// A double, so S / 2 and the fractional offsets in the drawings are computed without integer
// truncation.
constexpr double S = VLIMetadataItemIcons::IconSize;

using Drawing = std::function<void(QPainter&)>;

// Half the width falls on either side of a path: at 1.3, a frame inset by 1.5 points keeps about
// 0.85 points clear of the image edge.
QPen strokePen(double width = 1.3) { return QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Leaves its pen set, and callers rely on that to add their marks. The header line at y 5.5 and
// the bottom edge at 12.5 put the middle of the free area at y 9.
void calendar(QPainter& p)
{
    p.setPen(strokePen());
    p.drawRoundedRect(QRectF(1.5, 2.5, S - 3, S - 4), 2, 2);
    p.drawLine(QPointF(1.5, 5.5), QPointF(S - 1.5, 5.5));
    p.drawLine(QPointF(4.5, 1), QPointF(4.5, 3.5));
    p.drawLine(QPointF(S - 4.5, 1), QPointF(S - 4.5, 3.5));
}

void clockFace(QPainter& p)
{
    p.setPen(strokePen());
    p.drawEllipse(QRectF(1.5, 1.5, S - 3, S - 3));
    p.drawLine(QPointF(S / 2, S / 2), QPointF(S / 2, 4));
    p.drawLine(QPointF(S / 2, S / 2), QPointF(S / 2 + 2.5, S / 2 + 1.5));
}

void flag(QPainter& p, bool filled)
{
    p.setPen(strokePen());
    p.drawLine(QPointF(3, 1.5), QPointF(3, S - 1));
    QPainterPath banner;
    banner.moveTo(3, 2);
    banner.cubicTo(6, 0.5, 8, 4, S - 2, 2.5);
    banner.lineTo(S - 2, 8);
    banner.cubicTo(8, 9.5, 6, 6.5, 3, 8);
    banner.closeSubpath();
    // The outline is stroked in both cases, so the filled and the empty flag have the same
    // silhouette.
    if (filled)
        p.fillPath(banner, Qt::black);
    p.drawPath(banner);
}

// Lines sit at y 4.5, 7 and 9.5. The attachment dot covers 8.5 to 12.5 in both directions, so a
// third line would run into it; two lines end above it.
void note(QPainter& p, int lines, bool attachment)
{
    p.setPen(strokePen());
    p.drawRoundedRect(QRectF(2.5, 1.5, S - 5, S - 3), 1.5, 1.5);
    for (int i = 0; i < lines; ++i)
        p.drawLine(QPointF(4.5, 4.5 + 2.5 * i), QPointF(S - 4.5, 4.5 + 2.5 * i));
    if (attachment) {
        // Set only after the page is drawn, since a brush set earlier would fill the page too.
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(S - 3.5, S - 3.5), 2, 2);
    }
}

// The circle is drawn before the callback, which inherits the pen and can set a brush without
// filling the circle. An empty function leaves the circle bare; the check is needed because
// calling one throws.
void projectStatusCircle(QPainter& p, const std::function<void(QPainter&)>& inside)
{
    p.setPen(strokePen());
    p.drawEllipse(QRectF(1.5, 1.5, S - 3, S - 3));
    if (inside)
        inside(p);
}

const std::map<QString, Drawing>& drawings()
{
    // Built on the first call and never changed. The map is ordered, so iteration yields the names
    // sorted by their text.
    static const std::map<QString, Drawing> table = {
        {VLIIconProject, [](QPainter& p) {
             // A folder-like box with three stacked lines: a project's actions.
             p.setPen(strokePen());
             p.drawRoundedRect(QRectF(1.5, 2.5, S - 3, S - 4), 2, 2);
             for (int i = 0; i < 3; ++i)
                 p.drawLine(QPointF(4, 5.5 + 2.5 * i), QPointF(S - 4, 5.5 + 2.5 * i));
         }},
        {VLIIconTags, [](QPainter& p) {
             p.setPen(strokePen());
             QPainterPath tag;
             tag.moveTo(1.5, 2.5);
             tag.lineTo(7, 2.5);
             tag.lineTo(S - 1.5, 8);
             tag.lineTo(8, S - 1.5);
             tag.lineTo(2.5, 8);
             tag.closeSubpath();
             p.drawPath(tag);
             p.setBrush(Qt::black);
             p.drawEllipse(QPointF(4.5, 5.5), 1, 1);
         }},
        {VLIIconEstimate, [](QPainter& p) {
             // An hourglass.
             p.setPen(strokePen());
             QPainterPath glass;
             glass.moveTo(3, 1.5);
             glass.lineTo(S - 3, 1.5);
             glass.lineTo(S / 2 + 0.8, S / 2);
             glass.lineTo(S - 3, S - 1.5);
             glass.lineTo(3, S - 1.5);
             glass.lineTo(S / 2 - 0.8, S / 2);
             glass.closeSubpath();
             p.drawPath(glass);
         }},
        {VLIIconDefer, [](QPainter& p) {
             calendar(p);
             // An arrow to the right: not before.
             p.drawLine(QPointF(4, 9), QPointF(S - 4, 9));
             p.drawLine(QPointF(S - 6, 7.5), QPointF(S - 4, 9));
             p.drawLine(QPointF(S - 6, 10.5), QPointF(S - 4, 9));
         }},
        {VLIIconPlanned, [](QPainter& p) {
             calendar(p);
             // Must follow calendar(), or the frame would be filled as well.
             p.setBrush(Qt::black);
             p.drawEllipse(QPointF(S / 2, 9), 1.5, 1.5);
         }},
        {VLIIconDue, [](QPainter& p) {
             clockFace(p);
         }},
        {VLIIconCompleted, [](QPainter& p) {
             calendar(p);
             p.drawLine(QPointF(4.5, 9), QPointF(6.5, 11));
             p.drawLine(QPointF(6.5, 11), QPointF(S - 4, 7));
         }},
        {VLIIconRepeat, [](QPainter& p) {
             p.setPen(strokePen());
             // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
             // The arc runs from 30 to 310 degrees, leaving an 80 degree gap.
             p.drawArc(QRectF(2, 2, S - 4, S - 4), 30 * 16, 280 * 16);
             // The arrow head at the arc's start.
             const QPointF tip(S / 2 + (S - 4) / 2 * 0.866, S / 2 - (S - 4) / 2 * 0.5);
             // The tip is the point at 30 degrees on a circle of radius 5, about (11.33, 4.5),
             // using cosine 0.866 and sine 0.5. Changing the arc's start angle means changing
             // those factors too.
             p.drawLine(tip, tip + QPointF(-3, -0.5));
             p.drawLine(tip, tip + QPointF(0.5, -3));
         }},
        {VLIIconNotification, [](QPainter& p) {
             p.setPen(strokePen());
             QPainterPath bell;
             bell.moveTo(2, S - 3.5);
             bell.lineTo(S - 2, S - 3.5);
             bell.cubicTo(S - 3.5, S - 5, S - 3.5, 7, S - 3.5, 6);
             // The dome peaks at about y 2.6, since the curve only approaches its control points
             // at 1.5.
             bell.cubicTo(S - 3.5, 1.5, 3.5, 1.5, 3.5, 6);
             bell.cubicTo(3.5, 7, 3.5, S - 5, 2, S - 3.5);
             p.drawPath(bell);
             p.drawLine(QPointF(S / 2 - 1.5, S - 1.5), QPointF(S / 2 + 1.5, S - 1.5));
         }},
        {VLIIconFlag, [](QPainter& p) { flag(p, false); }},
        {VLIIconFlagFilled, [](QPainter& p) { flag(p, true); }},
        {VLIIconNoteEmpty, [](QPainter& p) { note(p, 0, false); }},
        {VLIIconNoteText, [](QPainter& p) { note(p, 3, false); }},
        {VLIIconNoteTextWithAttachment, [](QPainter& p) { note(p, 2, true); }},
        {VLIIconProjectUndefined, [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1.3, Qt::DotLine, Qt::RoundCap));
             p.drawRoundedRect(QRectF(1.5, 1.5, S - 3, S - 3), 2, 2);
         }},
        {VLIIconProjectParallel, [](QPainter& p) {
             // Three lines side by side: everything at once.
             p.setPen(strokePen());
             for (int i = 0; i < 3; ++i)
                 p.drawLine(QPointF(3.5 + 3.5 * i, 2.5), QPointF(3.5 + 3.5 * i, S - 2.5));
         }},
        {VLIIconProjectSequential, [](QPainter& p) {
             // A staircase: one after the other.
             p.setPen(strokePen());
             // Steps start 3 points apart but are 4 long, so neighbours overlap by one point: x
             // 2.5 to 6.5, 5.5 to 9.5, 8.5 to 12.5.
             for (int i = 0; i < 3; ++i)
                 p.drawLine(QPointF(2.5 + 3 * i, 3.5 + 3.5 * i), QPointF(6.5 + 3 * i, 3.5 + 3.5 * i));
         }},
        {VLIIconProjectSingleAction, [](QPainter& p) {
             p.setPen(strokePen());
             for (int i = 0; i < 3; ++i) {
                 // No brush is set, so the bullets are small rings.
                 p.drawEllipse(QPointF(3.5, 3.5 + 3.5 * i), 1, 1);
                 p.drawLine(QPointF(6, 3.5 + 3.5 * i), QPointF(S - 2, 3.5 + 3.5 * i));
             }
         }},
        {VLIIconProjectStatusDefault, [](QPainter& p) { projectStatusCircle(p, nullptr); }},
        {VLIIconProjectStatusActive, [](QPainter& p) {
             projectStatusCircle(p, [](QPainter& q) {
                 q.setBrush(Qt::black);
                 q.drawEllipse(QPointF(S / 2, S / 2), 2, 2);
             });
         }},
        {VLIIconProjectStatusOnHold, [](QPainter& p) {
             projectStatusCircle(p, [](QPainter& q) {
                 q.drawLine(QPointF(S / 2 - 1.5, 4.5), QPointF(S / 2 - 1.5, S - 4.5));
                 q.drawLine(QPointF(S / 2 + 1.5, 4.5), QPointF(S / 2 + 1.5, S - 4.5));
             });
         }},
        {VLIIconProjectStatusCompleted, [](QPainter& p) {
             projectStatusCircle(p, [](QPainter& q) {
                 q.drawLine(QPointF(4.5, S / 2), QPointF(6.5, S / 2 + 2));
                 q.drawLine(QPointF(6.5, S / 2 + 2), QPointF(S - 4, S / 2 - 2));
             });
         }},
        {VLIIconProjectStatusDropped, [](QPainter& p) {
             projectStatusCircle(p, [](QPainter& q) { q.drawLine(QPointF(4, S - 4), QPointF(S - 4, 4)); });
         }},
    };
    return table;
}

QImage render(const Drawing& drawing)
{
    QImage image(int(S * Scale), int(S * Scale), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so the drawings work in points and not in pixels.
    image.setDevicePixelRatio(Scale);
    // A new QImage holds uninitialised memory, which would show wherever nothing is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each drawing gets a new painter without a brush, so shapes stay hollow unless it sets one,
    // and no state carries over between icons.
    drawing(painter);
    return image;
}

} // namespace

// A hit returns a QImage sharing the cached pixels, so repeated calls are cheap. Unknown names are
// not cached as images and go through the table lookup again on every call.
QImage VLIMetadataItemIcons::imageNamed(const QString& name)
{
    static QHash<QString, QImage> images;
    if (const auto it = images.constFind(name); it != images.constEnd())
        return *it;
    const auto& table = drawings();
    const auto found = table.find(name);
    if (found == table.end()) {
        // Remembers the unknown names already logged, so a view that keeps asking for one does not
        // flood the log.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            qCWarning(lcMetadataIcons).noquote() << "No metadata icon named" << name;
        }
        return QImage();
    }
    // The table is fixed, so the cache is bounded by it.
    const QImage image = render(found->second);
    images.insert(name, image);
    return image;
}

QStringList VLIMetadataItemIcons::names()
{
    QStringList result;
    for (const auto& [name, drawing] : drawings())
        result.append(name);
    return result;
}

// Lets a caller test a name without triggering the warning that imageNamed() logs for an unknown
// one.
bool VLIMetadataItemIcons::hasImageNamed(const QString& name) { return drawings().contains(name); }

} // namespace velloc
