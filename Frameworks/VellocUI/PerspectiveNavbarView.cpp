/*
 * Fills a vertical strip with checkable buttons and keeps their selection, keyboard focus and look
 * in step with the data. Items come in through setItems, either directly or from the controller by
 * way of reloadFromController, and rebuildButtons then matches them to the existing buttons by
 * identifier. A click travels from the button to buttonActivated, which updates the selection
 * before it calls the delegate. While sizing and painting, the buttons ask the bar for the title
 * font, the title visibility and the icon. The layout itself is the list of buttons, so buttons()
 * reads their order back from it.
 */
#include "VellocUI/PerspectiveNavbarView.h"

#include "TesselBase/TBLoadAction.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"
#include "VellocUI/VLUIColor.h"
#include "VellocUI/VLUITr.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const QString ShowTitlesKey = QStringLiteral("PerspectiveBarShowsTitles");

constexpr int ButtonInset = 4;     // between a button's edge and its highlight
constexpr int IconPadding = 8;     // above and below the icon
constexpr int TitleSpacing = 2;    // between the icon and the name
constexpr double CornerRadius = 8;

// The built-in perspectives' image names, drawn as line glyphs in a 24-point box.
QPainterPath glyphPath(const QString& iconName, bool isCustom)
{
    // The caller strokes this path without a brush, so open subpaths stay plain lines and closed
    // ones stay hollow. Each moveTo starts a new subpath and so lifts the pen between parts of a
    // glyph. An empty or unknown name falls through to the last branch, so there is something to
    // draw for it too.
    QPainterPath p;
    if (iconName == QLatin1String("inbox")) {
        p.moveTo(3, 13);
        p.lineTo(6.5, 5);
        p.lineTo(17.5, 5);
        p.lineTo(21, 13);
        p.lineTo(21, 19);
        p.quadTo(21, 20, 20, 20);
        p.lineTo(4, 20);
        p.quadTo(3, 20, 3, 19);
        p.closeSubpath();
        p.moveTo(3, 13);
        p.lineTo(8, 13);
        p.lineTo(9.5, 15.5);
        p.lineTo(14.5, 15.5);
        p.lineTo(16, 13);
        p.lineTo(21, 13);
    } else if (iconName == QLatin1String("projects")) {
        // The rows sit at y = 6, 12 and 18. The first has its dot centred at x = 4.5 and its line
        // from 8 to 21; the other two are indented by 4, which gives 8.5 and 12 to 21.
        for (int row = 0; row < 3; ++row) {
            const double y = 6 + row * 6;
            const double x = row == 0 ? 3 : 7;
            p.addEllipse(QPointF(x + 1.5, y), 1.6, 1.6);
            p.moveTo(x + 5, y);
            p.lineTo(21, y);
        }
    } else if (iconName == QLatin1String("tags")) {
        p.moveTo(4, 5);
        p.quadTo(4, 4, 5, 4);
        p.lineTo(12, 4);
        p.lineTo(20.5, 12.5);
        p.lineTo(12.5, 20.5);
        p.lineTo(4, 12);
        p.closeSubpath();
        p.addEllipse(QPointF(8.5, 8.5), 1.6, 1.6);
    } else if (iconName == QLatin1String("forecast")) {
        p.addRoundedRect(QRectF(3.5, 5.5, 17, 15), 2.5, 2.5);
        p.moveTo(3.5, 10);
        p.lineTo(20.5, 10);
        p.moveTo(8, 3);
        p.lineTo(8, 7.5);
        p.moveTo(16, 3);
        p.lineTo(16, 7.5);
        p.addRect(QRectF(7, 13, 3, 3));
    } else if (iconName == QLatin1String("flagged")) {
        p.moveTo(6, 21);
        p.lineTo(6, 3.5);
        p.moveTo(6, 4.5);
        p.cubicTo(10, 2.5, 13, 6.5, 19, 4.5);
        p.lineTo(19, 13);
        p.cubicTo(13, 15, 10, 11, 6, 13);
    } else if (iconName == QLatin1String("nearby")) {
        p.moveTo(12, 21);
        p.cubicTo(7, 15.5, 5, 12.5, 5, 9.5);
        p.cubicTo(5, 5.5, 8.2, 3, 12, 3);
        p.cubicTo(15.8, 3, 19, 5.5, 19, 9.5);
        p.cubicTo(19, 12.5, 17, 15.5, 12, 21);
        p.closeSubpath();
        p.addEllipse(QPointF(12, 9.5), 2.5, 2.5);
    } else if (iconName == QLatin1String("review")) {
        // arcMoveTo starts the subpath on the arc itself; arcTo alone would first draw a line to
        // it from the current position. Angles run counter-clockwise from three o'clock, so
        // starting at 60 and sweeping 300 leaves a gap at the upper right. The arc starts at 12 +
        // 8 × cos 60 = 16 and 12 - 8 × sin 60, about 5.07, which is where the arrowhead below has
        // its corner.
        p.arcMoveTo(QRectF(4, 4, 16, 16), 60);
        p.arcTo(QRectF(4, 4, 16, 16), 60, 300);
        p.moveTo(16, 2.8);
        p.lineTo(16, 5.1);
        p.lineTo(18.6, 5.6);
        p.moveTo(8.5, 12.5);
        p.lineTo(11, 15);
        p.lineTo(15.5, 9.5);
    } else if (iconName == QLatin1String("search")) {
        // On the diagonal the circle's edge lies at 10 + 6 × 0.707, about 14.24, so the handle
        // that starts at 14.5 joins it once the pen width is added.
        p.addEllipse(QPointF(10, 10), 6, 6);
        p.moveTo(14.5, 14.5);
        p.lineTo(20.5, 20.5);
    } else {
        // A custom perspective (or an image we do not know): stacked layers.
        Q_UNUSED(isCustom);
        p.moveTo(12, 3.5);
        p.lineTo(20.5, 8);
        p.lineTo(12, 12.5);
        p.lineTo(3.5, 8);
        p.closeSubpath();
        p.moveTo(3.5, 12);
        p.lineTo(12, 16.5);
        p.lineTo(20.5, 12);
        p.moveTo(3.5, 16);
        p.lineTo(12, 20.5);
        p.lineTo(20.5, 16);
    }
    return p;
}

QColor selectionColor() { return VLUIColor::palette().color(QPalette::Highlight); }

} // namespace

TB_LOAD_ACTION(PerspectiveNavbarViewPreferences) { VLPreference::registerDefaults({{ShowTitlesKey, true}}); }

// ---- the buttons ----

PerspectiveNavbarButton::PerspectiveNavbarButton(PerspectiveNavbarView* bar, const QString& identifier)
    : QAbstractButton(bar), bar_(bar), identifier_(identifier)
{
    setObjectName(QStringLiteral("PerspectiveButton-") + identifier);
    setCheckable(true);
    // The bar's updateSelection keeps at most the selected button checked. Auto-exclusive buttons
    // would refuse to uncheck the last checked one, and the bar has to be able to show no
    // selection.
    setAutoExclusive(false);
    // A new button stays out of the focus chain until updateFocusPolicies picks it as the bar's
    // one stop.
    setFocusPolicy(Qt::NoFocus);
    // The fixed vertical policy makes sizeHint the exact height, while the width follows the bar.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // QAbstractButton emits clicked after it has toggled the check state, and setChecked does not
    // emit it. So user clicks reach buttonActivated, and selection changes made by the bar do not
    // loop back.
    connect(this, &QAbstractButton::clicked, this, [this] { bar_->buttonActivated(this); });
}

void PerspectiveNavbarButton::setIconName(const QString& name)
{
    if (iconName_ == name)
        return;
    iconName_ = name;
    update();
}

void PerspectiveNavbarButton::setCustom(bool custom)
{
    if (custom_ == custom)
        return;
    custom_ = custom;
    update();
}

QSize PerspectiveNavbarButton::sizeHint() const
{
    // Without a title this is 24 + 2 × 8 = 40; with a title font 14 pixels high it becomes 40 + 2
    // + 14 = 56. paintEvent places the icon and title with the same constants, so the two methods
    // must change together.
    int height = PerspectiveNavbarView::IconSize + 2 * IconPadding;
    if (bar_->showsTitles())
        height += TitleSpacing + QFontMetrics(bar_->titleFont()).height();
    return {PerspectiveNavbarView::IconSize + 2 * (IconPadding + ButtonInset), height};
}

void PerspectiveNavbarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(ButtonInset, 1, -ButtonInset, -1);
    const QColor accent = selectionColor();
    const QColor textColor = VLUIColor::titleTextPlatformColor();

    // The background: the selection, else a hint of the pointer or the press.
    QColor fill = Qt::transparent;
    // The selection wins over press and hover, so a checked button looks the same under the
    // pointer. When none of them applies the fill stays fully transparent and the drawing below is
    // skipped.
    if (isChecked()) {
        fill = accent;
        fill.setAlphaF(0.18);
    } else if (isDown() || hovered_) {
        fill = textColor;
        fill.setAlphaF(isDown() ? 0.14 : 0.07);
    }
    if (fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, CornerRadius, CornerRadius);
    }
    if (hasFocus()) {
        QColor ring = accent;
        ring.setAlphaF(0.9);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide covers 1 on each side of its path, so insetting by 1 keeps the ring's outer
        // edge on the edge of the box. The radius shrinks by the same 1 to keep the corners
        // parallel.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), CornerRadius - 1, CornerRadius - 1);
    }

    const QColor ink = isChecked() ? accent : VLUIColor::metadataTextPlatformColor();
    const int size = PerspectiveNavbarView::IconSize;
    // The icon is centred on the box but starts at a fixed distance from the top. In a button 48
    // wide the box runs from 4 to 44, its centre is 24, and the icon starts at x = 12.
    const QRect iconRect(int(box.center().x()) - size / 2, IconPadding, size, size);
    // The provider is asked again on each paint, so a slow one slows down hovering and pressing as
    // well.
    const QIcon provided = bar_->iconFor(this);
    if (!provided.isNull()) {
        provided.paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled,
                       isChecked() ? QIcon::On : QIcon::Off);
    } else {
        // The glyph is drawn in its own 24-unit coordinates, and the scale applies to the pen
        // width too. Restoring the painter puts the title below back into widget coordinates.
        painter.save();
        painter.translate(iconRect.topLeft());
        painter.scale(size / 24.0, size / 24.0);
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(glyphPath(iconName_, custom_));
        painter.restore();
    }

    if (bar_->showsTitles()) {
        painter.setFont(bar_->titleFont());
        painter.setPen(isChecked() ? accent : textColor);
        const QFontMetrics metrics(bar_->titleFont());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. The icon covers
        // rows 8 to 31, so the title starts at 31 + 1 + 2 = 34 and leaves 8 below it in the height
        // that sizeHint asks for.
        const QRect titleRect(int(box.left()) + 2, iconRect.bottom() + 1 + TitleSpacing, int(box.width()) - 4, metrics.height());
        painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(text(), Qt::ElideRight, titleRect.width()));
    }
}

void PerspectiveNavbarButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // The arrow keys return without reaching the base class, since QAbstractButton has its own
    // arrow navigation between sibling buttons, which would compete with moveFocus.
    case Qt::Key_Up:
    case Qt::Key_Left:
        bar_->moveFocus(this, -1);
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
        bar_->moveFocus(this, 1);
        return;
    case Qt::Key_Home:
        bar_->moveFocus(this, 0, -1);
        return;
    case Qt::Key_End:
        bar_->moveFocus(this, 0, 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the numeric keypad arrives with KeypadModifier set, so that one is masked out.
        // With another modifier, such as Ctrl, the key goes on to the base class.
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        // Shows the button pressed for a moment and clicks it from a timer, so buttonActivated
        // runs after this handler has returned.
        animateClick();
        return;
    default:
        break;
    }
    QAbstractButton::keyPressEvent(event);
}

void PerspectiveNavbarButton::focusInEvent(QFocusEvent* event)
{
    // updateFocusPolicies reads focusButton_, so it has to be set first. This also catches focus
    // that arrives by Tab or through the bar's focus proxy, not just through moveFocus.
    bar_->focusButton_ = this;
    bar_->updateFocusPolicies();
    QAbstractButton::focusInEvent(event);
}

void PerspectiveNavbarButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PerspectiveNavbarButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- the bar ----

PerspectiveNavbarView::PerspectiveNavbarView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PerspectiveNavbarView"));
    setAccessibleName(VLUITr::tr("Perspectives"));
    setAutoFillBackground(false);
    layout_ = new QVBoxLayout(this);
    // Together with the zero height of minimumSizeHint, this keeps the buttons from imposing a
    // minimum height on the bar.
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    layout_->setContentsMargins(0, 8, 0, 8);
    layout_->setSpacing(2);
    // The stretch stays the last layout item and pushes the buttons to the top; rebuildButtons
    // inserts in front of it.
    layout_->addStretch(1);
    titleFont_ = font();
    // A 10-point font gives 8.5, while 8 points would give 6.8 and is raised to 7. A font set in
    // pixels reports a point size of -1 and also ends up at 7.
    titleFont_.setPointSizeF(std::max(7.0, font().pointSizeF() * 0.85));
    showsTitles_ = showTitleObservablePreference()->boolValue();
    showTitlesObservation_ = VLPreference::addObserverForPreference(showTitleObservablePreference(), [this](VLPreference* preference) {
        setShowsTitles(preference->boolValue());
    });
}

PerspectiveNavbarView::~PerspectiveNavbarView() = default;

VLPreference* PerspectiveNavbarView::showTitleObservablePreference()
{
    static VLPreference* preference = VLPreference::preferenceForKey(ShowTitlesKey, true);
    return preference;
}

void PerspectiveNavbarView::setPerspectivesController(VLMPerspectivesController* controller)
{
    if (controller == perspectivesController_)
        return;
    // Both observations are reset before the pointer changes, so the tokens held here belong to
    // the current controller or are empty. A null controller leaves them empty, and the reload at
    // the end then clears the bar.
    perspectivesObservation_ = {};
    favoritesObservation_ = {};
    perspectivesController_ = controller;
    if (controller) {
        perspectivesObservation_ = controller->addObserver(VLMPerspectivesControllerPerspectivesKey, 0,
                                                           [this](const platform::KeyValueChange&) { reloadFromController(); });
        favoritesObservation_ = VLPreference::addObserverForPreference(VLMPerspectivesController::favoritesPreference(),
                                                                       [this](VLPreference*) { reloadFromController(); });
    }
    reloadFromController();
}

void PerspectiveNavbarView::reloadFromController()
{
    QList<Item> items;
    if (perspectivesController_) {
        // The favourites, in the list's order.
        const QStringList favorites = perspectivesController_->orderedFavoritePerspectiveIdentifiers();
        for (VLMPerspectiveProtocol* perspective : perspectivesController_->perspectives()) {
            if (!perspective || !favorites.contains(perspective->identifier()))
                continue;
            // A perspective without settings gets an empty icon name, for which glyphPath draws
            // the stacked layers.
            const auto settings = perspective->perspectiveSettings();
            items.append({perspective->identifier(), perspective->name(), settings ? settings->iconName() : QString(), perspective->isCustom()});
        }
    }
    setItems(items);
}

void PerspectiveNavbarView::setItems(const QList<Item>& items)
{
    // The comparison covers name, icon and kind as well as identifier, so a reload that changes
    // nothing visible leaves the buttons alone, while a rename goes through.
    if (items == items_)
        return;
    items_ = items;
    rebuildButtons();
}

void PerspectiveNavbarView::rebuildButtons()
{
    // Focus and identifier are recorded before any button is deleted: focusButton_ is a QPointer
    // and turns null when its button goes.
    const bool hadFocus = focusButton_ && focusButton_->hasFocus();
    const QString focusIdentifier = focusButton_ ? focusButton_->identifier() : QString();
    QHash<QString, PerspectiveNavbarButton*> existing;
    for (PerspectiveNavbarButton* button : buttons())
        existing.insert(button->identifier(), button);
    // Buttons of perspectives still shown stay (with their focus); the others go.
    QList<PerspectiveNavbarButton*> ordered;
    for (const Item& item : items_) {
        // take removes the match from the hash, so what remains after the loop are the buttons
        // whose items are gone.
        PerspectiveNavbarButton* button = existing.take(item.identifier);
        if (!button)
            button = new PerspectiveNavbarButton(this, item.identifier);
        button->setText(item.name);
        button->setToolTip(item.name);
        button->setAccessibleName(item.name);
        button->setIconName(item.iconName);
        button->setCustom(item.isCustom);
        ordered.append(button);
    }
    for (PerspectiveNavbarButton* gone : std::as_const(existing))
        delete gone;
    // The buttons are taken out of the layout first, which leaves just the stretch. Inserting at
    // 0, 1, 2 and so on then yields the order of the items with the stretch still last.
    for (PerspectiveNavbarButton* button : ordered)
        layout_->removeWidget(button);
    for (int i = 0; i < ordered.size(); ++i) {
        layout_->insertWidget(i, ordered.at(i));
        ordered.at(i)->show();
    }
    focusButton_ = buttonForIdentifier(focusIdentifier);
    updateSelection();
    // Reached when the focused button was deleted. Focus moves to the first button so that the
    // keyboard user stays in the bar; if the bar did not have focus, none is taken.
    if (hadFocus && !focusButton_ && !ordered.isEmpty()) {
        focusButton_ = ordered.first();
        updateFocusPolicies();
        focusButton_->setFocus(Qt::OtherFocusReason);
    }
}

QList<PerspectiveNavbarButton*> PerspectiveNavbarView::buttons() const
{
    QList<PerspectiveNavbarButton*> result;
    for (int i = 0; i < layout_->count(); ++i)
        if (auto* button = qobject_cast<PerspectiveNavbarButton*>(layout_->itemAt(i)->widget()))
            result.append(button);
    return result;
}

PerspectiveNavbarButton* PerspectiveNavbarView::buttonForIdentifier(const QString& identifier) const
{
    if (identifier.isEmpty())
        return nullptr;
    for (PerspectiveNavbarButton* button : buttons())
        if (button->identifier() == identifier)
            return button;
    return nullptr;
}

void PerspectiveNavbarView::setSelectedPerspectiveIdentifier(const QString& identifier)
{
    if (identifier == selectedIdentifier_)
        return;
    // The identifier is kept even when no button has it. Then nothing is checked, and the button
    // is highlighted once an item with that identifier arrives, because rebuildButtons calls
    // updateSelection.
    selectedIdentifier_ = identifier;
    updateSelection();
}

void PerspectiveNavbarView::updateSelection()
{
    for (PerspectiveNavbarButton* button : buttons())
        button->setChecked(button->identifier() == selectedIdentifier_);
    updateFocusPolicies();
}

void PerspectiveNavbarView::updateFocusPolicies()
{
    // One stop of the focus chain: the button last focused, else the selected
    // one, else the first.
    QList<PerspectiveNavbarButton*> all = buttons();
    PerspectiveNavbarButton* stop = focusButton_;
    if (!stop || !all.contains(stop))
        stop = buttonForIdentifier(selectedIdentifier_);
    if (!stop && !all.isEmpty())
        stop = all.first();
    // Tab focus without click focus means that a mouse click activates a button without moving the
    // keyboard focus to it.
    for (PerspectiveNavbarButton* button : all)
        button->setFocusPolicy(button == stop ? Qt::TabFocus : Qt::NoFocus);
    // Focus given to the bar goes on to the chosen button. With no buttons the proxy is cleared
    // and the bar leaves the focus chain.
    setFocusProxy(stop);
    setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus);
}

void PerspectiveNavbarView::moveFocus(PerspectiveNavbarButton* from, int step, int toEnd)
{
    const QList<PerspectiveNavbarButton*> all = buttons();
    if (all.isEmpty())
        return;
    // A nonzero toEnd overrides step. With three buttons, Down on the last one gives clamp(2 + 1,
    // 0, 2) = 2, which is the same button, so the method returns below without touching the focus.
    int index = int(all.indexOf(from));
    if (toEnd < 0)
        index = 0;
    else if (toEnd > 0)
        index = int(all.size()) - 1;
    else
        index = std::clamp(index + step, 0, int(all.size()) - 1);
    PerspectiveNavbarButton* target = all.at(index);
    if (target == from)
        return;
    focusButton_ = target;
    updateFocusPolicies();
    target->setFocus(step < 0 || toEnd < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    from->update();
}

void PerspectiveNavbarView::buttonActivated(PerspectiveNavbarButton* button)
{
    const QString identifier = button->identifier();
    if (identifier == selectedIdentifier_) {
        // The click has just unchecked this checkable button, so its checked state is put back.
        button->setChecked(true);
        if (delegate_)
            delegate_->perspectiveNavbarViewDidReenterCurrentPerspective(this);
        return;
    }
    // The selection changes before the delegate is told, so a delegate that reads it sees the new
    // value, and one that sets the same identifier again causes no further work.
    setSelectedPerspectiveIdentifier(identifier);
    if (delegate_)
        delegate_->perspectiveNavbarViewDidSelectPerspective(this, identifier);
}

void PerspectiveNavbarView::setTitleFont(const QFont& font)
{
    if (font == titleFont_)
        return;
    titleFont_ = font;
    for (PerspectiveNavbarButton* button : buttons()) {
        // sizeHint depends on the title font, so the layout must ask for it again; a repaint alone
        // would keep the old height.
        button->updateGeometry();
        button->update();
    }
}

void PerspectiveNavbarView::setIconProvider(std::function<QIcon(const QString&, bool)> provider)
{
    iconProvider_ = std::move(provider);
    // The icon's size is fixed, so a repaint is enough here. An empty provider brings back the
    // drawn glyphs.
    for (PerspectiveNavbarButton* button : buttons())
        button->update();
}

QIcon PerspectiveNavbarView::iconFor(const PerspectiveNavbarButton* button) const
{
    return iconProvider_ ? iconProvider_(button->iconName(), button->isCustom()) : QIcon();
}

void PerspectiveNavbarView::setShowsTitles(bool shows)
{
    if (shows == showsTitles_)
        return;
    showsTitles_ = shows;
    for (PerspectiveNavbarButton* button : buttons()) {
        button->updateGeometry();
        button->update();
    }
}

// The width is 24 + 2 × (8 + 4) = 48, the same as a button's sizeHint.
QSize PerspectiveNavbarView::minimumSizeHint() const { return {IconSize + 2 * (IconPadding + ButtonInset), 0}; }

void PerspectiveNavbarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), VLUIColor::sidebarBackgroundPlatformColor());
}

void PerspectiveNavbarView::changeEvent(QEvent* event)
{
    // The product's colours follow the application's palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // Colours are looked up during painting and not cached, so repainting is all that a
        // palette change needs.
        update();
        for (PerspectiveNavbarButton* button : buttons())
            button->update();
    }
    QWidget::changeEvent(event);
}
