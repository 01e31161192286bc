/*
 * Implements the chip-like field that picks a tag: it derives its colours, border, insets and size
 * from a TagAppearance, the display style and whether editing is under way. A style change flows
 * through updateColors(), updateBorderWidth() and updateTitleInsets(), which store what
 * paintEvent() and sizeHint() read later. Keys are offered to handleEditorCommand() first and
 * reach the completion field only when it declines. Picked tags, Shift+Tab, and Left or Delete at
 * the edge go to the delegate; nothing here assigns or removes a tag itself.
 */
#include "App/ContentTableView/TagEditorView.h"

#include "App/Theme/VLITextWidths.h"

#include "App/Tr.h"
#include "Platform/KeyValueObserving.h"
#include "PlatformUI/KeyBindings.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocUI/VLUIColor.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace velloc {

namespace {

// Room for the caret beside the text.
constexpr double CaretRoom = 4.0;

} // namespace

TagEditorView::TagEditorView(QWidget* parent) : VLICompletionTextField(parent), VLIConditionalVisibility(this)
{
    VLIThemedAppearance::addThemedAppearanceClient(this);
    setFrame(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The fill is painted beneath the field in paintEvent(), so an opaque base colour would cover
    // it.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    setShowsDropDownIndicatorWhenEditing(true);
    setEntityNames({VLMContextEntityName});
    setCompletionDelegate(this);
    setPlaceholder(defaultPlaceholder());
    setPlaceholderTextColor(VLUIColor::OutlineEmptyContentTextPlatformColor());
    setAccessibleName(Tr::tr("Assign tag field"));
    // The text is emptied once editing ends: the editor only ever picks.
    connect(this, &VLITextField::editingEnded, this, [this] { editingDidEnd(); });
}

// Pairs with the registration in the constructor, so no theme change is delivered to a destroyed
// editor.
TagEditorView::~TagEditorView() { VLIThemedAppearance::removeThemedAppearanceClient(this); }

QString TagEditorView::defaultPlaceholder()
{
    //: The placeholder of the tag editor of an action row with no tags.
    static const QString placeholder = Tr::tr("tag");
    // The string is kept from the first call on, so a later change of language does not alter it.
    return placeholder;
}

// ---- look ----

void TagEditorView::setTagAppearance(const std::optional<TagAppearance>& appearance)
{
    tagAppearance_ = appearance;
    if (appearance) {
        setDisplayFont(appearance->font);
        // sizeHint() and firstBaselineOffsetFromTop() measure with font(), so the appearance's
        // font has to be set here too.
        setFont(appearance->font);
    } else {
        background_.reset();
    }
    // A negative style is clamped to 0, since a plain cast to unsigned would turn -1 into a huge
    // value that matches no style.
    updateColors(unsigned(std::max<qint64>(0, conditionalDisplayStyle())));
    // Announced explicitly because updateTitleInsets() reports only changed insets, while a new
    // font alone also changes the size.
    notifySizeChange();
    update();
}

// Styles without a colour set of their own, the hidden one included, fall back to the resting
// colours.
std::optional<TagColors> TagEditorView::currentTagColors() const
{
    if (!tagAppearance_)
        return std::nullopt;
    switch (conditionalDisplayStyle()) {
    case VLIConditionalDisplayStyleHover:
        return tagAppearance_->editorHoveredTagColors;
    case VLIConditionalDisplayStyleTagEditing:
        return tagAppearance_->editorSelectedTagColors;
    default:
        return tagAppearance_->editorTagColors;
    }
}

void TagEditorView::updateColors(unsigned style)
{
    if (!tagAppearance_)
        return;
    setHidden(style == VLIConditionalDisplayStyleHidden);
    if (style != VLIConditionalDisplayStyleHidden) {
        // The optional holds a value here, as the missing appearance was ruled out above. The
        // colours come from the stored display style, not from the argument, so the style must be
        // stored before this runs.
        const TagColors colors = *currentTagColors();
        const double radius = tagAppearance_->cornerRadius.value_or(0.0);
        if (radius != cornerRadius_) {
            cornerRadius_ = radius;
            update();
        }
        background_ = colors.background;
        if (colors.border != borderColor_) {
            borderColor_ = colors.border;
            update();
        }
    }
    // Also runs for the hidden style, for which the border width becomes 0.
    updateBorderWidth();
}

void TagEditorView::updateBorderWidth()
{
    if (!tagAppearance_)
        return;
    // Insets come first and follow the same idle rule as the border: with the border forced away
    // and no editing, both drop to zero.
    updateTitleInsets(isEditing());
    double width = tagAppearance_->borderWidth;
    if (conditionalDisplayStyle() == VLIConditionalDisplayStyleHidden || (forceHideBorder_ && !isEditing()))
        width = 0;
    if (width != borderWidth_) {
        borderWidth_ = width;
        update();
    }
}

void TagEditorView::updateTitleInsets(bool editingNow)
{
    if (!tagAppearance_)
        return;
    const QMarginsF insets = (forceHideBorder_ && !editingNow) ? QMarginsF() : tagAppearance_->padding;
    // The drop-down indicator keeps the right margin while it shows.
    QMargins margins(int(std::lround(insets.left())), int(std::lround(insets.top())), textMargins().right(),
                     int(std::lround(insets.bottom())));
    // While the indicator shows, its right margin is left alone and only the other three sides
    // follow the padding.
    if (!isDropDownIndicatorVisible())
        margins.setRight(int(std::lround(insets.right())));
    if (margins != textMargins())
        setTextMargins(margins);
    // Compares the unrounded insets, whereas the text margins are whole pixels: a padding of 2.5
    // gives a margin of 3 but stays 2.5 here.
    if (insets != titleInsets_) {
        titleInsets_ = insets;
        notifySizeChange();
    }
}

void TagEditorView::notifySizeChange()
{
    invalidateIntrinsicContentSize();
    updateGeometry();
    // The field around the editor measures itself from the editor.
    if (parentWidget())
        parentWidget()->updateGeometry();
}

// Fetches only the placeholder colour again; the chip colours stay as last taken from the
// appearance until updateColors() runs.
void TagEditorView::themedAppearanceDidChange(VLIThemedAppearance*)
{
    setPlaceholderTextColor(VLUIColor::OutlineEmptyContentTextPlatformColor());
    update();
}

// ---- conditional display ----

void TagEditorView::setConditionalDisplayStyle(unsigned style, bool animated)
{
    const qint64 previous = conditionalDisplayStyle();
    // The base classes take the new style first because updateColors() reads it back through
    // conditionalDisplayStyle().
    VLIConditionalVisibility::setConditionalDisplayStyle(style, animated);
    VLITextField::setConditionalDisplayStyle(style);
    // The placeholder reads as the empty field's in every style.
    setPlaceholderTextColor(VLUIColor::OutlineEmptyContentTextPlatformColor());
    updateColors(style);
    // The delegate is told last, when visibility, colours and insets already match the new style,
    // and only if the style really changed.
    if (previous != qint64(style) && tagEditorDelegate_)
        tagEditorDelegate_->tagEditorViewDidChangeConditionalDisplayStyleFrom(this, unsigned(std::max<qint64>(0, previous)));
}

// ---- size ----

QSize TagEditorView::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const bool editing = isEditing();
    const QMargins margins = textMargins();
    // The field's own width: its text (none when empty), the caret and,
    // while editing, the drop-down indicator's room beyond the padding.
    double indicator = 0;
    // The right margin includes the padding, which is added separately below, so only the excess
    // counts: a margin of 20 with an inset of 6 gives 14.
    if (isDropDownIndicatorVisible())
        indicator = std::max(0, margins.right() - int(std::lround(titleInsets_.right())));
    const double own = std::ceil(VLITextWidth(font(), text())) + indicator;
    double width;
    if (text().isEmpty()) {
        const QString placeholder = placeholderText().isEmpty() ? placeholderDuringEditing() : placeholderText();
        const double p = placeholder.isEmpty() ? 0.0 : VLITextWidth(font(), placeholder);
        // While editing, the placeholder is added to the indicator's room; at rest the wider of
        // the two wins. With a placeholder of 20.3 and a room of 14, editing gives 14 + 20.3 + 4 =
        // 38.3, rounded up to 39 before padding; at rest without an indicator it is 24.3, rounded
        // up to 25.
        width = editing ? own + p + CaretRoom : std::max(own, p + CaretRoom);
    } else {
        width = own + CaretRoom;
    }
    // As tall as a chip, so the editor lines up with the chips before it.
    double height = std::ceil(metrics.height());
    width = std::ceil(width);
    height = std::ceil(height);
    const bool padded = !(forceHideBorder_ && !editing) && tagAppearance_;
    if (padded) {
        width += tagAppearance_->padding.left() + tagAppearance_->padding.right();
        height += tagAppearance_->padding.top() + tagAppearance_->padding.bottom();
    }
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

// Centres the text line between the insets. At height 20 with insets of 2 above and below, a font
// 14 high with ascent 11 gives 2 + (16 - 14) / 2 + 11 = 14. If the font is taller than the inner
// height, the line starts at the top inset.
double TagEditorView::firstBaselineOffsetFromTop() const
{
    const QFontMetricsF metrics(font());
    const double inner = height() - titleInsets_.top() - titleInsets_.bottom();
    return titleInsets_.top() + std::max(0.0, (inner - metrics.height()) / 2.0) + metrics.ascent();
}

// ---- drawing ----

void TagEditorView::paintEvent(QPaintEvent* event)
{
    const QRectF bounds = QRectF(rect());
    if (background_ && background_->alpha() > 0) {
        // This painter must end before the base class paints, since a widget can have only one
        // active painter at a time; hence the narrow scope.
        QPainter painter(this);
        TagAppearance::paintLozenge(&painter, bounds, TagLozenge{background_, QColor(), 0, cornerRadius_});
    }
    VLICompletionTextField::paintEvent(event);
    // The border is drawn over the field, half a pixel in.
    if (borderWidth_ > 0 && cornerRadius_ > 0 && borderColor_.isValid()) {
        QPainter painter(this);
        TagAppearance::paintLozenge(&painter, bounds.adjusted(0.5 - borderWidth_ / 2.0, 0.5 - borderWidth_ / 2.0,
                                                              borderWidth_ / 2.0 - 0.5, borderWidth_ / 2.0 - 0.5),
                                    TagLozenge{std::nullopt, borderColor_, borderWidth_, cornerRadius_});
    }
}

// ---- editing ----

void TagEditorView::startTextEditingIfNeeded()
{
    if (!window())
        return;
    if (isEditing() && hasFocus())
        return;
    setFocus(Qt::OtherFocusReason);
    // Set after the focus change, so that it overrides any caret position or selection that
    // gaining focus produced. With the caret at 0, Left can select the last chip at once.
    setCursorPosition(0);
    deselect();
}

void TagEditorView::focusInEvent(QFocusEvent* event)
{
    // Becoming first responder always uses the padding.
    updateTitleInsets(true);
    VLICompletionTextField::focusInEvent(event);
    // Repeated because the right margin depends on whether the drop-down indicator shows, which
    // can change once editing begins.
    updateTitleInsets(true);
}

void TagEditorView::focusOutEvent(QFocusEvent* event)
{
    VLICompletionTextField::focusOutEvent(event);
    // Evaluated after the base class has handled the event, so isEditing() reflects its outcome.
    updateTitleInsets(isEditing());
}

void TagEditorView::editingDidEnd()
{
    if (window())
        setText(QString());
    updateBorderWidth();
    // The width now follows the placeholder instead of the typed text, and updateBorderWidth()
    // announces nothing when the insets stay the same.
    notifySizeChange();
}

bool TagEditorView::event(QEvent* event)
{
    // Shift+Tab leaves the whole tag field before the field editor sees it.
    if (event->type() == QEvent::KeyPress && isEditing()) {
        // Caught here because QWidget::event() uses Tab and Backtab to move the focus. If the
        // delegate declines, the event takes its normal way through the base class.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backtab && handleEditorCommand(QStringLiteral("insertBacktab:"), key)) {
            key->accept();
            return true;
        }
    }
    return VLICompletionTextField::event(event);
}

void TagEditorView::keyPressEvent(QKeyEvent* event)
{
    if (isEditing()) {
        const QString command = platform::commandForKeyEvent(*event);
        if (!command.isEmpty() && handleEditorCommand(command, event)) {
            event->accept();
            return;
        }
    }
    VLICompletionTextField::keyPressEvent(event);
    // Checked again because the key may have ended editing, in which case editingDidEnd() has
    // already announced the size.
    if (isEditing())
        notifySizeChange(); // the width follows the text
}

// Returning false hands the key back to the completion field, which is what happens to any command
// not named here and to all of them without a delegate.
bool TagEditorView::handleEditorCommand(const QString& command, const QKeyEvent* event)
{
    if (!tagEditorDelegate_)
        return false;
    if (command == QLatin1String("insertBacktab:"))
        return tagEditorDelegate_->tagEditorViewFocusPreviousKeyView(this);
    if (command == QLatin1String("moveLeft:")) {
        // Left is taken over only with the caret at 0, nothing selected and at least one action
        // represented; otherwise it moves the caret as usual.
        if (cursorPosition() != 0 || hasSelectedText() || !tagEditorDelegate_->tagEditorViewRepresentsObjects(this))
            return false;
        tagEditorDelegate_->tagEditorViewSelectLastTag(this);
        return true;
    }
    if (command == QLatin1String("deleteBackward:")) {
        if (!text().isEmpty() || !tagEditorDelegate_->tagEditorViewRepresentsObjects(this))
            return false;
        // Each press does one thing: an open list is closed and no tag is removed. A repeat of a
        // held key is still reported as handled, though nothing is removed. A null event counts as
        // a fresh press.
        if (isCompletionListVisible())
            hideCompletionList();
        else if (!(event && event->isAutoRepeat()))
            tagEditorDelegate_->tagEditorViewRemoveLastTag(this); // a held key removes one tag only
        return true;
    }
    return false;
}

// ---- completion ----

void TagEditorView::completionTextFieldDidSelectMatchValue(VLICompletionTextField*, const QVariant& value)
{
    // A value that holds no tag object yields null from the cast and is ignored.
    auto* tag = dynamic_cast<VLMContext*>(platform::keyValueObjectFromVariant(value));
    if (!tag || !window() || !tagEditorDelegate_)
        return;
    tagEditorDelegate_->tagEditorViewDidChooseTagNamed(this, tag->hierarchicalName());
}

VLMXMLDataStore* TagEditorView::completionTextFieldDataStore(VLICompletionTextField*)
{
    return tagEditorDelegate_ ? tagEditorDelegate_->tagEditorViewDataStore(this) : nullptr;
}

} // namespace velloc
