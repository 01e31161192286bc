/*
 * Keeps a chip's tag, text and state flags, paints them, and turns mouse, keyboard and menu input
 * into calls on the parent widget. Input ends in one of three places: focus, whose events set the
 * selection and tell the host; a drag or menu; or doTagCommand, which keys and responder actions
 * share. The host is looked up at each use, and its delegate does the copying, pasting and moving.
 * Lozenge pictures, shaped lines and the drag performer are static and shared by the chips. Drags
 * and host calls can recycle or delete the chip, so tag copies and guarded pointers protect the
 * code that follows them.
 */
#include "App/ContentTableView/TagView.h"

#include "App/Theme/VLITextWidths.h"

#include "App/Tr.h"
#include "PlatformUI/KeyBindings.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Pasteboard.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocUI/VLUIColor.h"

#include <QCache>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QHash>
#include <QPixmap>
#include <cmath>

namespace velloc {

namespace {

const QString TruncationSlugText = QString(QChar(0x2026));
constexpr double DragThreshold = 4.0;

// The commands a chip answers through the responder chain (the Edit menu,
// its own menu) besides the keys it interprets.
const QStringList& responderCommands()
{
    // The constructor, validateUserInterfaceItem and doTagCommand all read this list. A command
    // added here also needs a branch in doTagCommand, which otherwise reports it as handled
    // without doing anything.
    static const QStringList commands = {
        QStringLiteral("cut:"),          QStringLiteral("copy:"),
        QStringLiteral("paste:"),        QStringLiteral("removeTag:"),
        QStringLiteral("gotoTag:"),      QStringLiteral("deleteForward:"),
        QStringLiteral("deleteBackward:"), QStringLiteral("moveToBeginningOfLine:"),
        QStringLiteral("moveToEndOfLine:"),
    };
    return commands;
}

// Takes over the data, since QDrag owns its mime data. exec() runs until the drop, and the chip
// may be gone by then, so nothing after it touches the source.
void performDragWithQDrag(TagView* source, QMimeData* data)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    // A half-transparent snapshot of the chip as it looks now.
    const QPixmap snapshot = source->grab();
    QPixmap image(snapshot.size());
    // The image has the snapshot's size in device pixels. With the same ratio set, the painter
    // maps the snapshot onto it pixel for pixel: at ratio 2, a 40 by 20 pixel image is drawn as 20
    // by 10.
    image.setDevicePixelRatio(snapshot.devicePixelRatio());
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is handed to the drag.
        QPainter painter(&image);
        painter.setOpacity(0.5);
        painter.drawPixmap(0, 0, snapshot);
    }
    drag->setPixmap(image);
    // The pointer in the chip's own coordinates, so the picture hangs from the pointer at the spot
    // where it was grabbed.
    drag->setHotSpot(source->mapFromGlobal(QCursor::pos()));
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
}

// Rows paint dozens of chips a frame, most of a few sizes and colours:
// the antialiased lozenge is drawn once per look and then copied.
struct LozengeKey {
    // Everything that changes the picture must be in the key, or chips of different looks would
    // share one pixmap. hasFill is separate because a missing fill is stored as 0, which is also
    // the value of a fully transparent black fill.
    QSize size;
    qreal devicePixelRatio;
    QRgb fill, border;
    bool hasFill;
    double borderWidth, cornerRadius;
    bool operator==(const LozengeKey&) const = default;
};

// Must use no field that operator== ignores, so that equal keys hash alike.
size_t qHash(const LozengeKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.devicePixelRatio, key.fill, key.border,
                      key.hasFill, key.borderWidth, key.cornerRadius);
}

// Draws at the painter's origin. The size is in logical pixels, and the ratio is part of the key,
// so a window moved to another screen gets a picture of its own.
void paintCachedLozenge(QPainter* painter, const QSize& size, qreal devicePixelRatio, const TagLozenge& lozenge)
{
    static QHash<LozengeKey, QPixmap> cache;
    // Bounded: a long session of renamed tags and theme changes starts over.
    constexpr qsizetype MaximumLooks = 256;
    const LozengeKey key{size, devicePixelRatio, lozenge.fill ? lozenge.fill->rgba() : 0u, lozenge.border.rgba(),
                         lozenge.fill.has_value(), lozenge.borderWidth, lozenge.cornerRadius};
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        // The whole cache goes at once rather than one entry. This is harmless to `found`, which
        // is at the end here and is set again by the insert below.
        if (cache.size() >= MaximumLooks)
            cache.clear();
        // Rounded up so that a fractional ratio cuts nothing off: a 21 by 9 chip at 1.5 needs 31.5
        // by 13.5 pixels and gets 32 by 14.
        QPixmap pixmap(QSize(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio))));
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        {
            QPainter drawing(&pixmap);
            TagAppearance::paintLozenge(&drawing, QRectF(QPointF(0, 0), QSizeF(size)), lozenge);
        }
        found = cache.insert(key, pixmap);
    }
    painter->drawPixmap(QPointF(0, 0), *found);
}

// Rows paint dozens of chips a frame, and shaping the text was most of a
// chip's paint; a recycled chip shows another tag, whose chip elsewhere
// showed the same text already. So a line is shaped once per text and font,
// as drawText lays out one unwrapped line, and shared.
struct PaintedTextKey {
    // The layout is made for a widget, so its resolution and direction count as well as text and
    // font; the same tag on a screen of another dpi is shaped anew.
    QString text;
    QFont font;
    int dpi;
    Qt::LayoutDirection direction;
    bool operator==(const PaintedTextKey&) const = default;
};

size_t qHash(const PaintedTextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.dpi, int(key.direction));
}

// Callers share the returned layout, which is const for that reason. It stays alive as long as a
// chip holds it, even after the cache has dropped its entry.
std::shared_ptr<const QTextLayout> shapedText(const QString& text, const QFont& font, QWidget* widget)
{
    // The most recently used kept, as the text fields keep their lines.
    static QCache<PaintedTextKey, std::shared_ptr<const QTextLayout>> cache(512);
    const PaintedTextKey key{text, font, widget->logicalDpiY(), widget->layoutDirection()};
    if (const std::shared_ptr<const QTextLayout>* found = cache.object(key))
        return *found;
    auto layout = std::make_shared<QTextLayout>(text, font, widget);
    QTextOption option;
    option.setTextDirection(key.direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    // Keeps the shaped glyphs after endLayout(). Without it QTextLayout throws most of them away
    // and shapes again when drawing, which would defeat the sharing.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        // Far wider than a chip, so the text is not wrapped for width. Cutting it to the label is
        // left to displayedText() and the clip in paintEvent.
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    // The cache owns this heap-allocated pointer; the layout itself is shared with the caller.
    cache.insert(key, new std::shared_ptr<const QTextLayout>(layout));
    return layout;
}

// Returned by reference so that setDragPerformer can replace it for all chips. The static is made
// on first use, with the QDrag version as its default.
TagView::DragPerformer& dragPerformer()
{
    static TagView::DragPerformer performer = performDragWithQDrag;
    return performer;
}

} // namespace

TagView::TagView(const Tag& tag, QWidget* parent) : TagView(Style::Tag, tag, parent) {}

TagView* TagView::makeTruncationSlug(QWidget* parent) { return new TagView(Style::TruncationSlug, std::nullopt, parent); }

// A tag passed with the slug style is dropped, so the slug's tagValue_ starts empty, and showTag
// leaves it so.
TagView::TagView(Style style, const std::optional<Tag>& tag, QWidget* parent)
    : QWidget(parent), style_(style), tagValue_(style == Style::Tag ? tag : std::nullopt)
{
    // Tab and programmatic focus select a chip; a click does so itself, on release.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    attachToWidget(this);
    // The handler holds its own copy of the command name and ignores doTagCommand's result.
    for (const QString& command : responderCommands())
        addActionHandler(command, [this, command](QObject*) { doTagCommand(command); });
    setText(textOfTag(), false);
}

// An open menu is the chip's child and goes with it.
TagView::~TagView() = default;

// The host interface is no QObject, hence dynamic_cast rather than qobject_cast. Null without a
// parent or when the parent is no host, so each caller has to check.
TagViewHost* TagView::host() const { return dynamic_cast<TagViewHost*>(parentWidget()); }

// Empty when the tag has no model object; the chip then shows a lozenge without text.
QString TagView::textOfTag() const
{
    if (style_ == Style::TruncationSlug)
        return TruncationSlugText;
    return tagValue_ && tagValue_->modelObject ? tagValue_->modelObject->uniqueHierarchicalSuffix() : QString();
}

// Comparing the accessible name too means that a name changed from outside is put right on the
// next call, even when the text is the same.
void TagView::setText(const QString& text, bool inFieldsPass)
{
    // Unchanged text asks nothing of the layout (rows reuse chips often).
    if (text == text_ && accessibleName() == text)
        return;
    text_ = text;
    // The chip paints its text; screen readers read it from here.
    setAccessibleName(text_);
    // The field reads the chip's new size in the pass that asked (a
    // request posted to it would cost a scan of the posted events).
    if (!inFieldsPass)
        updateGeometry();
    update();
}

// The font goes to the widget because measuring, eliding and painting all read font(). Clearing
// the appearance leaves the last font in place.
void TagView::setTagAppearance(const std::optional<TagAppearance>& appearance)
{
    tagAppearance_ = appearance;
    if (appearance)
        setFont(appearance->font);
    updateGeometry();
    update();
}

// The slug keeps its text, but truncation is cleared for both styles. The text is set without
// updateGeometry(), so the caller must read the new size itself.
void TagView::prepareForReuse(const QString& text)
{
    if (style_ == Style::Tag)
        setText(text, true);
    if (shouldTruncateText_) {
        shouldTruncateText_ = false;
        update();
    }
}

bool TagView::canShowAnotherTag() const
{
    // pressPosition_ covers the time from the press to the release or the start of a drag. It is
    // already reset while the drag runs, which is why dragging_ is tested as well.
    return style_ == Style::Tag && !selected_ && !clickedForMenu_ && !openMenu_ && !pressPosition_ && !dragging_
           && !hasFocus();
}

// Does not check canShowAnotherTag(); that is up to the caller.
void TagView::showTag(const Tag& tag, const QString& text)
{
    if (style_ != Style::Tag)
        return;
    // Worked out before the old state is overwritten. setText repaints only for a new text, so a
    // chip going from a whole to a partial tag of the same name would otherwise keep its old
    // colours.
    const bool restyled = !tagValue_ || tagValue_->partial != tag.partial || hovered_ || shouldTruncateText_;
    tagValue_ = tag;
    // As a chip made for the tag: not hovered until the pointer moves over it.
    hovered_ = false;
    shouldTruncateText_ = false;
    setText(text, true);
    if (restyled)
        update();
}

// Needs no updateGeometry(): the size hint comes from the full text, whether or not it is elided.
void TagView::setShouldTruncateText(bool truncate)
{
    if (shouldTruncateText_ == truncate)
        return;
    shouldTruncateText_ = truncate;
    update();
}

QString TagView::displayedText() const
{
    if (!shouldTruncateText_)
        return text_;
    const QMarginsF padding = tagAppearance_ ? tagAppearance_->padding : QMarginsF();
    // Chips narrower than their padding give a negative width, which is raised to 0 below. A chip
    // 50 wide with 6 of padding on each side leaves 38 for the text.
    const double available = width() - padding.left() - padding.right();
    return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, std::max(0.0, available));
}

// Measures text_, not displayedText(), so a shortened chip still asks for its full width and can
// grow back.
QSizeF TagView::intrinsicContentSize() const
{
    if (tagAppearance_)
        return tagAppearance_->chipSizeForText(text_);
    const QFontMetricsF metrics(font());
    return QSizeF(std::ceil(VLITextWidth(font(), text_)), std::ceil(metrics.height()));
}

QSize TagView::sizeHint() const
{
    const QSizeF size = intrinsicContentSize();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// Zero width lets the field squeeze the chip as far as it must, while the height stays that of the
// hint.
QSize TagView::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

// The order of the tests is the precedence: selection beats partial, partial beats an open menu,
// and that beats hover. A partial chip that is not selected therefore looks the same under the
// pointer or with its menu open.
std::optional<TagColors> TagView::currentTagColors() const
{
    if (!tagAppearance_)
        return std::nullopt;
    const TagAppearance& a = *tagAppearance_;
    if (selected_ && clickedForMenu_)
        return a.clickedAndSelectedTagColors;
    if (selected_)
        return a.selectedTagColors;
    if (tagValue_ && tagValue_->partial) {
        // Only some of the actions have it: an outline in the chip's fill colour.
        const TagColors& normal = a.normalTagColors;
        // Without a fill there is no fill colour to borrow, so the outline and the text keep their
        // normal colours.
        const bool filled = normal.background.has_value();
        return TagColors{filled ? *normal.background : normal.border, std::nullopt,
                         filled ? VLUIColor::palette().color(QPalette::PlaceholderText) : normal.text};
    }
    if (clickedForMenu_)
        return a.clickedTagColors;
    if (hovered_) {
        const TagViewHost* h = host();
        if (h && h->isInTableRow() && !h->isTableRowSelected())
            return a.normalTagColors;
        return a.hoveredTagColors;
    }
    return a.normalTagColors;
}

void TagView::paintEvent(QPaintEvent*)
{
    const std::optional<TagColors> colors = currentTagColors();
    // Also guards the uses of tagAppearance_ below, since colours exist only with an appearance.
    if (!colors)
        return;
    QPainter painter(this);
    // A chip without area would ask for an empty pixmap, which cannot be painted on.
    if (!rect().isEmpty())
        paintCachedLozenge(&painter, size(), devicePixelRatioF(), tagAppearance_->lozengeForColors(*colors));
    const QMarginsF& padding = tagAppearance_->padding;
    const QRectF label = QRectF(rect()).adjusted(padding.left(), padding.top(), -padding.right(), -padding.bottom());
    const QString shown = displayedText();
    // Repaints for a hover or selection change keep the same text and font, and so skip the shared
    // cache and the hashing of its key.
    if (!paintedText_ || paintedTextString_ != shown || paintedTextFont_ != font()) {
        paintedText_ = shapedText(shown, font(), this);
        paintedTextString_ = shown;
        paintedTextFont_ = font();
    }
    painter.setFont(font());
    // The layout carries no colour of its own and is drawn with this pen, so chips in different
    // states can share it.
    painter.setPen(colors->text);
    // Where drawText(label, AlignLeft | AlignVCenter) puts the line: its
    // ascent and descent centred in the label.
    if (paintedText_->lineCount() > 0) {
        const QTextLine line = paintedText_->lineAt(0);
        // Only a text wider than its label is cut at it. A clip that a
        // glyph's edge touches makes the raster engine build a span table
        // of the whole window for every chip; the chip itself bounds the
        // rest.
        if (line.naturalTextWidth() > label.width())
            painter.setClipRect(label);
        // In a label 20 high, a line with ascent 11 and descent 3 starts (20 - 14) / 2 = 3 below
        // the label's top.
        const double lineHeight = line.ascent() + line.descent();
        paintedText_->draw(&painter, QPointF(label.left(), label.top() + (label.height() - lineHeight) / 2));
    }
}

// ---- focus and hover ----

void TagView::focusInEvent(QFocusEvent* event)
{
    // Selection follows focus, and selected_ is set before the host is told, so the host already
    // sees the new state.
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::PopupFocusReason && selected_)
        return; // back from the chip's own menu
    if (!selected_) {
        selected_ = true;
        update();
    }
    if (TagViewHost* h = host())
        h->tagViewDidSelect(this);
}

void TagView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return; // a menu opened over the chip: it stays selected
    // Cleared before the host call, as in focusInEvent, so that isSelected() is already false
    // there.
    if (selected_) {
        selected_ = false;
        update();
    }
    if (TagViewHost* h = host())
        h->tagViewDidDeselect(this);
}

void TagView::mouseTrackerDidEnter()
{
    // Chips in a window that is not active do not light up under the pointer.
    if (!window() || !window()->isActiveWindow())
        return;
    hovered_ = true;
    update();
}

void TagView::mouseTrackerDidExit()
{
    hovered_ = false;
    update();
}

void TagView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    mouseTrackerDidEnter();
}

void TagView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    mouseTrackerDidExit();
}

void TagView::moveEvent(QMoveEvent* event)
{
    // Handles only the chip that moved away; one that moves under a still pointer is not marked as
    // hovered here.
    QWidget::moveEvent(event);
    // Qt sends no leave when chips reflow from under a still pointer.
    if (hovered_ && !rect().contains(mapFromGlobal(QCursor::pos())))
        mouseTrackerDidExit();
}

// ---- mouse ----

bool TagView::exceedsDragThreshold(const QPointF& start, const QPointF& now)
{
    // Each axis is tested alone, and exactly 4 is not enough: a move by (4, 4) is still a click, a
    // move by (4.5, 0) is a drag.
    return std::abs(now.x() - start.x()) > DragThreshold || std::abs(now.y() - start.y()) > DragThreshold;
}

void TagView::setDragPerformer(DragPerformer performer)
{
    // An empty function brings back the default, because startDrag calls the performer without
    // testing it.
    dragPerformer() = performer ? std::move(performer) : DragPerformer(performDragWithQDrag);
}

void TagView::focusChipFromClick() { setFocus(Qt::MouseFocusReason); }

void TagView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to the base class; a right click reaches the chip as a context menu event.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (isTruncationSlug()) {
        // The slug's menu opens only once it is selected.
        if (hasFocus())
            popUpMenu();
        else
            focusChipFromClick();
        return;
    }
    // Nothing is selected yet: the move or the release decides between drag and click.
    pressPosition_ = event->position();
}

void TagView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressPosition_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (!exceedsDragThreshold(*pressPosition_, event->position()))
        return;
    // Reset before the drag, which runs its own event loop, so that a later move cannot start a
    // second drag and a later release is not taken for a click.
    pressPosition_.reset();
    if (!startDrag())
        focusChipFromClick(); // nothing to drag: the press was a click
}

void TagView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressPosition_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    pressPosition_.reset();
    focusChipFromClick();
}

// True once a drag was run, whatever its outcome. False means that nothing was started, and the
// caller then treats the press as a click.
bool TagView::startDrag()
{
    TagViewHost* h = host();
    TagCollectionViewDelegate* delegate = h ? h->tagCollectionDelegate() : nullptr;
    if (!delegate || !tagValue_ || !tagValue_->modelObject)
        return false;
    const std::optional<platform::PasteboardItem> item = delegate->pasteboardItemForTag(tagValue_->modelObject);
    if (!item || item->isEmpty())
        return false;
    // Made only after all the early returns, because from here on it belongs to the performer.
    auto* data = new QMimeData;
    for (auto it = item->representations().constBegin(); it != item->representations().constEnd(); ++it)
        data->setData(platform::mimeTypeForPasteboardType(it.key()), it.value());
    // The drag asks the field about its source chip while it runs: the chip
    // keeps its tag until it ends.
    dragging_ = true;
    // The drop may remove the tag and delete this chip before the performer returns, so the flag
    // is cleared only if the chip still exists.
    QPointer<TagView> self(this);
    dragPerformer()(this, data);
    if (self)
        dragging_ = false;
    return true;
}

// ---- menus ----

QMenu* TagView::makeMenu()
{
    TagViewHost* h = host();
    // The slug has no tag, so its menu comes from the host, with the chip as parent. Null means no
    // menu, and popUpMenuAt then does nothing.
    if (isTruncationSlug())
        return h ? h->truncationMenuForTagView(this, this) : nullptr;
    if (!tagValue_ || !tagValue_->modelObject)
        return nullptr;
    const QString name = tagValue_->modelObject->hierarchicalName();
    auto* menu = new platform::Menu(QString(), this);
    platform::MenuItem* show = menu->addItem(Tr::tr("Show “%1” in Tags").arg(name), QStringLiteral("gotoTag:"));
    show->setTarget(this);
    std::optional<QString> removeTitle = h ? h->removeMenuItemTitleForTagNamed(name) : std::nullopt;
    platform::MenuItem* remove =
        menu->addItem(removeTitle.value_or(Tr::tr("Remove “%1”").arg(name)), QStringLiteral("removeTag:"));
    // The chip removes its own tag, also when the menu opened on a chip
    // that was not selected.
    remove->setTarget(this);
    // The item carries its own copy of the tag as it was when the menu was made.
    remove->setRepresentedObject(QVariant::fromValue(*tagValue_));
    return menu;
}

void TagView::popUpMenuAt(const QPoint& localPosition)
{
    QMenu* menu = makeMenu();
    if (!menu)
        return;
    menu->setFont(font());
    // The old menu must close before the new one opens: its aboutToHide clears clickedForMenu_,
    // which would otherwise wipe out the mark set for the new menu.
    if (openMenu_)
        openMenu_->close();
    openMenu_ = menu;
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuWillOpen(menu); });
    // The menu is still running its own code when it sends this signal, so it is deleted later.
    // Until then openMenu_ stays set, and canShowAnotherTag() keeps the tag in place for the
    // chosen command.
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        menuDidClose(menu);
        menu->deleteLater();
    });
    if (auto* platformMenu = qobject_cast<platform::Menu*>(menu))
        platformMenu->popUpMenuPositioningItem(nullptr, localPosition, this);
    else
        menu->popup(mapToGlobal(localPosition));
}

void TagView::popUpMenu() { popUpMenuAt(QPoint(0, height())); }

void TagView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // Opened from the keyboard, the menu has no useful pointer position and appears below the
    // chip, as with Space.
    popUpMenuAt(event->reason() == QContextMenuEvent::Mouse ? event->pos() : QPoint(0, height()));
}

void TagView::menuWillOpen(QMenu*)
{
    clickedForMenu_ = true;
    update();
}

void TagView::menuDidClose(QMenu*)
{
    clickedForMenu_ = false;
    update();
}

bool TagView::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    const QString action = item ? item->action() : QString();
    // Actions the chip does not know, and a null item with its empty action, are left enabled.
    if (!responderCommands().contains(action))
        return true;
    if (isTruncationSlug() || !tagValue_)
        return false;
    TagViewHost* h = host();
    if (!h)
        return false;
    // These five work through the delegate; the remaining commands need only the host.
    if (action == QLatin1String("cut:") || action == QLatin1String("copy:") || action == QLatin1String("paste:")
        || action == QLatin1String("moveToBeginningOfLine:") || action == QLatin1String("moveToEndOfLine:"))
        return h->tagCollectionDelegate() != nullptr;
    return true;
}

// ---- keys and commands ----

bool TagView::event(QEvent* event)
{
    // Tab and Shift+Tab are the chip's commands, not the focus chain's.
    if (event->type() == QEvent::KeyPress) {
        // Caught here because QWidget::event would use Tab to move the focus. It counts as handled
        // even if no command took it, so the key goes no further.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TagView::keyPressEvent(QKeyEvent* event)
{
    if (event->text() == QLatin1String(" ")) {
        event->accept();
        popUpMenu();
        return;
    }
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Tested before the key bindings and accepted even without a host, so Ctrl+Return is never
    // treated as a plain Return.
    if (isReturn && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        if (TagViewHost* h = host())
            h->tagViewDoCommandBySelector(this, QStringLiteral("noop:"));
        return;
    }
    const QString command = platform::commandForKeyEvent(*event);
    if (!command.isEmpty() && doTagCommand(command)) {
        event->accept();
        return;
    }
    // The base class ignores the key, which lets the parent widget have it.
    QWidget::keyPressEvent(event);
}

// True means that the command goes no further, not that something changed: the arrows return true
// even when there is nowhere to go.
bool TagView::doTagCommand(const QString& command)
{
    TagViewHost* h = host();
    if (command == QLatin1String("insertTab:")) {
        if (!h)
            return false;
        h->startTagEditing(true);
        return true;
    }
    // False without a host or an earlier view, so the caller knows that the focus did not move.
    if (command == QLatin1String("insertBacktab:"))
        return h && h->focusPreviousKeyViewOfTagField();
    if (command == QLatin1String("insertNewline:") || command == QLatin1String("insertLineBreak:")
        || command == QLatin1String("moveUp:") || command == QLatin1String("moveDown:"))
        return h && h->tagViewDoCommandBySelector(this, command);
    if (command == QLatin1String("moveLeft:") || command == QLatin1String("moveRight:")) {
        selectNeighbour(command == QLatin1String("moveRight:"));
        return true;
    }
    const bool tagOperation = responderCommands().contains(command);
    if (!tagOperation)
        return false;
    // Tag operations: swallowed by the slug and by a chip without a field.
    if (isTruncationSlug() || !tagValue_ || !h)
        return true;
    // A copy, because removeTag may recycle or delete this chip while the tag is still in use.
    const Tag tag = *tagValue_;
    TagCollectionViewDelegate* delegate = h->tagCollectionDelegate();
    if (command == QLatin1String("deleteForward:")) {
        h->removeTag(tag, false);
    } else if (command == QLatin1String("deleteBackward:") || command == QLatin1String("removeTag:")) {
        h->removeTag(tag, true);
    } else if (command == QLatin1String("cut:")) {
        if (delegate)
            delegate->copyTag(tag.modelObject);
        h->removeTag(tag, true);
    } else if (command == QLatin1String("copy:")) {
        if (delegate)
            delegate->copyTag(tag.modelObject);
    } else if (command == QLatin1String("paste:")) {
        if (delegate) {
            // Pasted tags go in right after this chip's tag; a pasteboard without tags changes
            // nothing.
            const std::vector<VLMContext*> tags = delegate->tagsFromPasteboard(platform::Pasteboard::general());
            if (!tags.empty())
                delegate->insertTags(tags, TagInsertionLocation{TagInsertionLocation::Side::After, tag});
        }
    } else if (command == QLatin1String("moveToBeginningOfLine:")) {
        // Moves the tag within the field, not the focus.
        if (delegate)
            delegate->moveTagLeft(tag.modelObject);
    } else if (command == QLatin1String("moveToEndOfLine:")) {
        if (delegate)
            delegate->moveTagRight(tag.modelObject);
    } else if (command == QLatin1String("gotoTag:")) {
        h->gotoTag(tag);
    }
    return true;
}

// Works on the chips' geometry rather than their order in the field. It looks along the chip's own
// line first, then in the lines below (right) or above (left). Hidden chips are left out; the slug
// counts like any other chip.
TagView* TagView::neighbour(bool right) const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return nullptr;
    QList<TagView*> candidates;
    for (QObject* child : parent->children())
        if (auto* chip = qobject_cast<TagView*>(child); chip && chip != this && !chip->isHidden())
            candidates.append(chip);
    const QRectF me = QRectF(geometry());
    // The lowest score from 0 up wins, and the first chip found wins a tie. Negative scores mean
    // the wrong side and drop out.
    const auto best = [&](const std::function<std::optional<double>(const QRectF&)>& scoreOf) -> TagView* {
        TagView* found = nullptr;
        double bestScore = 1000000.0;
        for (TagView* chip : candidates) {
            const std::optional<double> score = scoreOf(QRectF(chip->geometry()));
            if (score && *score >= 0 && *score < bestScore) {
                bestScore = *score;
                found = chip;
            }
        }
        return found;
    };
    const auto sameLine = [&me](const QRectF& frame) {
        // A chip is on the same line if its middle lies within this one's height, so chips of
        // slightly different heights still match.
        const double mid = frame.center().y();
        return mid > me.top() && mid < me.bottom();
    };
    if (TagView* onLine = best([&](const QRectF& f) -> std::optional<double> {
            if (!sameLine(f))
                return std::nullopt;
            // The gap between facing edges: for a chip that ends at 40, one that starts at 44
            // scores 4. Chips that touch score 0 and still count.
            return right ? f.left() - me.right() : me.left() - f.right();
        }))
        return onLine;
    // Wider than any line, so the nearest line always wins over the x.
    const double lineWidth = parent->width() + 1.0;
    return best([&](const QRectF& f) -> std::optional<double> {
        if (right) {
            if (f.top() < me.bottom())
                return std::nullopt;
            // In a parent 300 wide the factor is 301: a chip 4 below at x 10 scores 1214, one 28
            // below at x 0 scores 8428. Within a line the leftmost chip wins.
            return lineWidth * (f.top() - me.bottom()) + f.left();
        }
        if (f.bottom() > me.top())
            return std::nullopt;
        // The rightmost chip of the line above wins. The 1.0 keeps scores positive when lines
        // touch: with a factor of 301 and no gap, a chip ending at 200 scores 101 and one ending
        // at 290 scores 11. Without it both would be negative and drop out.
        return lineWidth * (me.top() - f.bottom() + 1.0) - f.right();
    });
}

void TagView::selectNeighbour(bool right)
{
    if (TagView* next = neighbour(right)) {
        // Focusing is enough: the two focus events move the selection and tell the host.
        next->setFocus(Qt::OtherFocusReason);
        return;
    }
    TagViewHost* h = host();
    if (!h)
        return;
    // Past the last chip the field's editor takes over; before the first one the command goes to
    // the host, whose answer is not used.
    if (right)
        h->startTagEditing(true);
    else
        h->tagViewDoCommandBySelector(this, QStringLiteral("moveLeft:"));
}

} // namespace velloc
