/*
 * Measures, paints and handles input for a radio button whose title may have more lines under it.
 * The setters store the texts and rebuild one list of styled runs; sizing and painting both break
 * that list into lines with the same helper, so the two agree. Rectangles build on each other: the
 * frame shrinks to the drawing rect, the title block is centred in that, and the circle is placed
 * from the top of the title. The control passes presses, Tab keys, focus changes and font changes
 * to its cell and leaves ordinary clicking to QRadioButton. The focus part decides both where the
 * ring goes and whether the keyboard sends the subtitle's action.
 */
#include "App/Extensions/ViewOptionsRadioButtonCell.h"

#include "PlatformUI/Application.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

namespace velloc {

namespace {

// Between the title and the subtitle: a line feed, then a thin space.
const QString subtitleSeparator = QStringLiteral("\n\u2009");

// One laid out row of text. The ascent is kept apart from the height so that runs in different
// fonts can share a baseline.
struct Line {
    QList<ViewOptionsRadioButtonCell::Run> runs;
    double width = 0;
    double height = 0;
    double ascent = 0;
    bool isSubtitle = false;
};

// Breaks the runs at line feeds and measures each row. A title "A", the separator and a subtitle
// "B" give two lines: "A", then the thin space and "B" as two runs. Every line after the first
// counts as a subtitle line, even when the line feed came from the title itself. Without runs the
// result is still one empty line.
QList<Line> linesOf(const QList<ViewOptionsRadioButtonCell::Run>& runs, const QFont& fallback)
{
    QList<Line> lines{Line()};
    for (const ViewOptionsRadioButtonCell::Run& run : runs) {
        const QStringList pieces = run.text.split(QLatin1Char('\n'));
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                lines.append(Line{{}, 0, 0, 0, true});
            // The separator begins with a line feed, so its first piece is empty: it only starts
            // the new line and adds no run to the old one.
            if (!pieces[i].isEmpty()) {
                ViewOptionsRadioButtonCell::Run piece = run;
                piece.text = pieces[i];
                lines.last().runs.append(piece);
            }
        }
    }
    for (Line& line : lines) {
        // Starting from the control's font gives an empty line a height, and keeps a run in a
        // smaller font from making its line lower than that.
        const QFontMetricsF empty(fallback);
        line.height = empty.height();
        line.ascent = empty.ascent();
        for (const ViewOptionsRadioButtonCell::Run& run : line.runs) {
            const QFontMetricsF metrics(run.font);
            line.width += metrics.horizontalAdvance(run.text);
            line.height = std::max(line.height, metrics.height());
            line.ascent = std::max(line.ascent, metrics.ascent());
        }
    }
    return lines;
}

QStyleOptionButton buttonOption(const ViewOptionsRadioButton* control, const QRectF& rect)
{
    QStyleOptionButton option;
    option.initFrom(control);
    option.rect = rect.toAlignedRect();
    option.state &= ~QStyle::State_HasFocus; // our own ring shows the focus
    // A button held down is drawn as chosen before the release has really checked it.
    option.state |= control->isChecked() || control->isDown() ? QStyle::State_On : QStyle::State_Off;
    if (control->isDown())
        option.state |= QStyle::State_Sunken;
    return option;
}

// Looked up at each paint and not stored in the runs, so a palette change needs a repaint but no
// rebuild.
QColor secondaryLabelColor(const QWidget* control)
{
    return control->palette().color(QPalette::PlaceholderText);
}

} // namespace

ViewOptionsRadioButtonCell::ViewOptionsRadioButtonCell(ViewOptionsRadioButton* controlView) : controlView_(controlView) {}

ViewOptionsTextAttributes ViewOptionsRadioButtonCell::defaultSubtitleTextAttributes()
{
    // The colour is resolved when drawn, so it follows the palette (light or dark).
    static const ViewOptionsTextAttributes attributes;
    return attributes;
}

void ViewOptionsRadioButtonCell::setTitle(const QString& title)
{
    titleWithoutSubtitle_ = title;
    // Set before the rebuild, which falls back on the button's own text when the stored title is
    // empty.
    controlView_->setText(title);
    rebuildAttributedTitle();
}

void ViewOptionsRadioButtonCell::setSubtitle(const QString& subtitle)
{
    if (subtitle == subtitle_)
        return;
    subtitle_ = subtitle;
    rebuildAttributedTitle();
}

void ViewOptionsRadioButtonCell::setSubtitleTextAttributes(const std::optional<ViewOptionsTextAttributes>& attributes)
{
    if (attributes == subtitleTextAttributes_)
        return;
    subtitleTextAttributes_ = attributes;
    rebuildAttributedTitle();
}

void ViewOptionsRadioButtonCell::setAttributedSubtitle(const std::optional<ViewOptionsAttributedText>& subtitle)
{
    if (subtitle == attributedSubtitle_)
        return;
    attributedSubtitle_ = subtitle;
    rebuildAttributedTitle();
}

// The part alone does not show a ring: the control paints one only while it also has the keyboard
// focus.
void ViewOptionsRadioButtonCell::setFocusPart(int part)
{
    if (part == focusPart_)
        return;
    focusPart_ = part;
    controlView_->update(); // the ring moves
}

// Joins title, separator and subtitle into the runs that everything else measures and draws. The
// fonts are resolved here and copied into the runs, so this has to run again after each change of
// a text, an attribute or the control's font. It ends by asking for a new layout, because the size
// may differ, and for a repaint.
void ViewOptionsRadioButtonCell::rebuildAttributedTitle()
{
    const QFont font = controlView_->font();
    QString title = titleWithoutSubtitle_;
    if (title.isEmpty())
        title = controlView_->text();
    // The invalid colour leaves the choice to the painting code, which picks one by line.
    QList<Run> runs{{title, font, QColor(), false}};
    auto runWith = [&font](const QString& text, const ViewOptionsTextAttributes& attributes) {
        QFont runFont = attributes.font.value_or(font);
        runFont.setUnderline(attributes.underline);
        return Run{text, runFont, attributes.foregroundColor, attributes.underline};
    };
    // An attributed subtitle wins over the plain one, even when its text is empty; the separator
    // then still adds a second line. The separator takes the subtitle's attributes, so the thin
    // space has the same font and underline as the text after it.
    if (attributedSubtitle_) {
        runs.append(runWith(subtitleSeparator, attributedSubtitle_->attributes));
        runs.append(runWith(attributedSubtitle_->text, attributedSubtitle_->attributes));
    } else if (!subtitle_.isEmpty()) {
        const ViewOptionsTextAttributes attributes = subtitleTextAttributes_.value_or(defaultSubtitleTextAttributes());
        runs.append(runWith(subtitleSeparator, attributes));
        runs.append(runWith(subtitle_, attributes));
    }
    attributedTitle_ = runs;
    controlView_->updateGeometry();
    controlView_->update();
}

QString ViewOptionsRadioButtonCell::displayedTitle() const
{
    QString text;
    for (const Run& run : attributedTitle_)
        text += run.text;
    return text;
}

// The widest line by the sum of the heights: lines of 80 by 16 and 120 by 14 give 120 by 30.
QSizeF ViewOptionsRadioButtonCell::textSize() const
{
    QSizeF size;
    for (const Line& line : linesOf(attributedTitle_, controlView_->font())) {
        size.setWidth(std::max(size.width(), line.width));
        size.setHeight(size.height() + line.height);
    }
    return size;
}

double ViewOptionsRadioButtonCell::firstLineHeight() const { return QFontMetricsF(controlView_->font()).height(); }

QSizeF ViewOptionsRadioButtonCell::cellSize() const
{
    const QSizeF text = textSize();
    // Rounded up, so that a fraction of a pixel never cuts off the text.
    const QSize contents(int(std::ceil(text.width())), int(std::ceil(text.height())));
    const QStyleOptionButton option = buttonOption(controlView_, QRectF(QPointF(), QSizeF(contents)));
    const QSize platform = controlView_->style()->sizeFromContents(QStyle::CT_RadioButton, &option, contents, controlView_);
    // The style has already added the circle and its spacing to the contents. With the margins of
    // 0 and 3 and the trailing 8, a platform size of 100 by 20 becomes 108 by 26.
    return QSizeF(platform.width() + 2 * horizontalButtonMargin + trailingHorizontalPadding,
                  platform.height() + 2 * verticalButtonMargin);
}

QRectF ViewOptionsRadioButtonCell::drawingRectForBounds(const QRectF& bounds) const
{
    return bounds.adjusted(horizontalButtonMargin, verticalButtonMargin, -horizontalButtonMargin, -verticalButtonMargin);
}

// The style decides the left edge and the width; the height is that of the text, centred in the
// bounds. With a top of 3, a height of 40 and 30 of text, the title starts at 3 + (40 - 30) / 2 =
// 8. Text taller than the bounds sticks out equally above and below.
QRectF ViewOptionsRadioButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    const QStyleOptionButton option = buttonOption(controlView_, bounds);
    const QRectF contents = controlView_->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, controlView_);
    const double height = textSize().height();
    return QRectF(contents.left(), bounds.top() + (bounds.height() - height) / 2, contents.width(), height);
}

QRectF ViewOptionsRadioButtonCell::imageRectForBounds(const QRectF& bounds) const
{
    const QStyleOptionButton option = buttonOption(controlView_, bounds);
    QRectF image = controlView_->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, controlView_);
    if (titleWithoutSubtitle_.isEmpty())
        return image;
    // Centred on the first line, however many lines follow.
    const QRectF title = titleRectForBounds(bounds);
    // With the title's top at 8, a first line of 16 and a circle of 14, the top is floor(8 + 8 -
    // 7) + 1 = 10. The floor keeps the circle on whole pixels.
    image.moveTop(std::floor(title.top() + firstLineHeight() / 2 - image.height() / 2) + 1);
    return image;
}

QRectF ViewOptionsRadioButtonCell::subtitleRectForBounds(const QRectF& bounds) const
{
    if (titleWithoutSubtitle_.isEmpty())
        return QRectF();
    QRectF rect = titleRectForBounds(bounds);
    // Moving the top leaves the bottom in place, so the rectangle covers all the text below the
    // first line.
    rect.setTop(rect.top() + firstLineHeight());
    // Stays zero for a plain subtitle. A QRectF without width contains no point, so such a
    // subtitle cannot be hit.
    double width = 0;
    if (attributedSubtitle_) {
        const QFont font = attributedSubtitle_->attributes.font.value_or(controlView_->font());
        // Skips the line feed but measures the thin space, which is drawn in front of the
        // subtitle.
        width = QFontMetricsF(font).horizontalAdvance(subtitleSeparator.mid(1) + attributedSubtitle_->text);
    }
    rect.setWidth(width);
    return rect;
}

// Walks the same lines that were measured, moving x along the runs and y down the lines. The
// painter's font and pen are restored before the circle is drawn, so the last run's settings do
// not reach the style or the focus ring.
void ViewOptionsRadioButtonCell::drawWithFrame(QPainter* painter, const QRectF& frame) const
{
    const QRectF drawing = drawingRectForBounds(frame);
    const QRectF title = titleRectForBounds(drawing);
    const QPalette& palette = controlView_->palette();
    double y = title.top();
    painter->save();
    for (const Line& line : linesOf(attributedTitle_, controlView_->font())) {
        double x = title.left();
        for (const Run& run : line.runs) {
            // A run's own colour comes first, then the dimmer colour on lines after the first,
            // then the normal text colour.
            const QColor color = run.color.isValid() ? run.color
                : line.isSubtitle                    ? secondaryLabelColor(controlView_)
                                                     : palette.color(QPalette::WindowText);
            painter->setFont(run.font);
            painter->setPen(color);
            // drawText takes the baseline, not the top, hence the line's largest ascent for every
            // run on it.
            painter->drawText(QPointF(x, y + line.ascent), run.text);
            x += QFontMetricsF(run.font).horizontalAdvance(run.text);
        }
        y += line.height;
    }
    painter->restore();
    // The alternate (chosen) image while chosen or pressed.
    const QStyleOptionButton option = buttonOption(controlView_, imageRectForBounds(drawing));
    controlView_->style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, painter, controlView_);
}

bool ViewOptionsRadioButtonCell::sendSubtitleAction()
{
    if (subtitleAction_.isEmpty())
        return false;
    return platform::Application::shared()->sendAction(subtitleAction_, subtitleTarget_, controlView_);
}

// The subtitle is looked up in the whole frame, while painting uses the drawing rect. Both give
// the same place because the margins are equal above and below and zero at the sides: for a frame
// of 46 and text of 30, (46 - 30) / 2 and 3 + (40 - 30) / 2 are both 8. Uneven margins would part
// the click area from the drawn text.
void ViewOptionsRadioButtonCell::mouseDown(const QPointF& point, const QRectF& frame)
{
    if (!subtitleAction_.isEmpty() && subtitleRectForBounds(frame).contains(point))
        sendSubtitleAction();
}

void ViewOptionsRadioButtonCell::performClick()
{
    if (focusPart_ == FocusPartSubtitle)
        sendSubtitleAction();
    controlView_->click();
}

bool ViewOptionsRadioButtonCell::hasLinkedSubtitle() const
{
    return attributedSubtitle_ && !attributedSubtitle_->text.isEmpty() && !subtitleAction_.isEmpty();
}

// Returning false at either end is what lets the focus leave the control. With a linked subtitle
// the first Tab moves from button to subtitle and returns true; the second returns false and Qt
// goes on to the next widget.
bool ViewOptionsRadioButtonCell::handleKeyboardFocusEvent(const QKeyEvent* event)
{
    if (!event || event->type() != QEvent::KeyPress)
        return false;
    // Shift-Tab may arrive as Key_Backtab or as Key_Tab with the Shift modifier; both count.
    const bool backwards = event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && event->modifiers().testFlag(Qt::ShiftModifier));
    const bool forwards = event->key() == Qt::Key_Tab && !backwards;
    // Only a linked subtitle takes the focus: a plain one is text, with no place to show a ring.
    if (forwards && focusPart_ == FocusPartButton && hasLinkedSubtitle()) {
        setFocusPart(FocusPartSubtitle);
        return true;
    }
    if (backwards && focusPart_ == FocusPartSubtitle) {
        setFocusPart(FocusPartButton);
        return true;
    }
    return false;
}

// Arriving backwards starts at the subtitle, so Shift-Tab visits the parts in the reverse order of
// Tab.
void ViewOptionsRadioButtonCell::controlViewDidBecomeFirstResponder(int direction)
{
    setFocusPart(direction == 1 && hasLinkedSubtitle() ? FocusPartSubtitle : FocusPartButton);
}

QPainterPath ViewOptionsRadioButtonCell::focusRingMaskWithFrame(const QRectF& frame) const
{
    QPainterPath mask;
    if (focusPart_ == FocusPartSubtitle)
        mask.addRect(QRectF(subtitleRectForBounds(frame).toAlignedRect()).intersected(frame));
    else
        mask.addEllipse(imageRectForBounds(drawingRectForBounds(frame)).intersected(frame));
    return mask;
}

// The cell only stores the pointer it gets here, as the control is still being built. Setting the
// title waits for the body, when cell_ is in place, and builds the first runs even for an empty
// title.
ViewOptionsRadioButton::ViewOptionsRadioButton(const QString& title, QWidget* parent)
    : QRadioButton(parent)
    , cell_(std::make_unique<ViewOptionsRadioButtonCell>(this))
{
    cell_->setTitle(title);
}

ViewOptionsRadioButton::~ViewOptionsRadioButton() = default;

QSize ViewOptionsRadioButton::sizeHint() const
{
    const QSizeF size = cell_->cellSize();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

bool ViewOptionsRadioButton::event(QEvent* event)
{
    // Tab and Shift-Tab go to the cell before they move the focus on.
    if (event->type() == QEvent::KeyPress && cell_->handleKeyboardFocusEvent(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QRadioButton::event(event);
}

void ViewOptionsRadioButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    cell_->drawWithFrame(&painter, QRectF(rect()));
    if (hasFocus() && cell_->focusPart() != ViewOptionsRadioButtonCell::FocusPartNone) {
        // The ellipse needs smooth edges; the subtitle's rectangle lies on whole pixels and stays
        // sharp without them.
        painter.setRenderHint(QPainter::Antialiasing, cell_->focusPart() == ViewOptionsRadioButtonCell::FocusPartButton);
        painter.strokePath(cell_->focusRingMaskWithFrame(QRectF(rect())), QPen(palette().color(QPalette::Highlight), 2));
    }
}

// The subtitle's action goes out on the press; the base class then tracks the press as usual, so
// releasing inside the control still chooses the button.
void ViewOptionsRadioButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        cell_->mouseDown(event->position(), QRectF(rect()));
    QRadioButton::mousePressEvent(event);
}

void ViewOptionsRadioButton::keyReleaseEvent(QKeyEvent* event)
{
    // Space (or Select) releasing a pressed button is the keyboard's click.
    const bool activates = (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && !event->isAutoRepeat() && isDown();
    if (activates && cell_->focusPart() == ViewOptionsRadioButtonCell::FocusPartSubtitle)
        cell_->sendSubtitleAction();
    QRadioButton::keyReleaseEvent(event);
}

void ViewOptionsRadioButton::focusInEvent(QFocusEvent* event)
{
    QRadioButton::focusInEvent(event);
    // Any reason other than Shift-Tab, a mouse click included, puts the focus on the button part.
    cell_->controlViewDidBecomeFirstResponder(event->reason() == Qt::BacktabFocusReason ? 1 : 0);
}

void ViewOptionsRadioButton::focusOutEvent(QFocusEvent* event)
{
    cell_->controlViewDidResignFirstResponder();
    QRadioButton::focusOutEvent(event);
}

void ViewOptionsRadioButton::changeEvent(QEvent* event)
{
    // A new font makes the fonts stored in the runs stale, so they are rebuilt; colours are
    // resolved while painting, so a repaint is enough.
    if (event->type() == QEvent::FontChange)
        cell_->fontDidChange();
    else if (event->type() == QEvent::PaletteChange)
        update();
    QRadioButton::changeEvent(event);
}

// The whole widget takes clicks, including the subtitle and the empty space beside the text.
bool ViewOptionsRadioButton::hitButton(const QPoint& point) const { return cell_->hitTest(QPointF(point), QRectF(rect())); }

} // namespace velloc
