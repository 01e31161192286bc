#include "App/ContentTableView/VLITextField.h"

#include "App/ContentTableView/VLIMetadataItemHost.h"
#include "App/ContentTableView/VLIMouseOverViewTracker.h"
#include "App/Theme/VLITextWidths.h"

#include "App/ContentTableView/VLITextFieldConditionalProperties.h"
#include "App/ContentTableView/VLITitleTextFieldCustomFieldEditor.h"
#include "App/QuiescenceSensor.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Event.h"
#include "PlatformUI/KeyBindings.h"
#include "PlatformUI/OutlineView.h"
#include "Platform/RunLoop.h"
#include "TesselBase/TBAssertions.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCache>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFrame>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <limits>

namespace velloc {

namespace {

// The horizontal inset of the highlight on each side.
double highlightInset() { return 3.0 - VLILayoutConstraintConstants::textFieldHighlightPadding(); }

platform::OutlineView* enclosingOutline(const QWidget* view)
{
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* outline = qobject_cast<platform::OutlineView*>(up))
            return outline;
    return nullptr;
}

// QLineEdit's own margins around its line of text.
constexpr int lineEditHorizontalMargin = 2;
constexpr int lineEditVerticalMargin = 1;

// Gives every field its accessible interface (below); once.
void installTextFieldAccessibility();

} // namespace

VLITextField::VLITextField(QWidget* parent)
    : QLineEdit(parent),
      isFieldEditing_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isFieldEditing"))),
      isMouseOverView_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMouseOverView")))
{
    // Only a field being edited takes dropped text: a drag over a row's
    // fields is a drag over the row (the outline places or refuses it), and
    // must never type into a title nobody is editing.
    setAcceptDrops(false);
    setLineEditShowsText(false);
    // The tracker, not enter and leave alone: a field moved from under a
    // still pointer stops counting as hovered.
    mouseTracker_ = std::make_unique<VLIMouseOverViewTracker>(this, isMouseOverView_);
    installTextFieldAccessibility();
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!editing_)
            return;
        if (updatesIntrinsicWidthDuringEditing_)
            invalidateIntrinsicContentSize();
        if (delegate_)
            delegate_->textFieldDidChangeText(this);
    });
    auto selectionChanged = [this] {
        if (!editing_)
            return;
        if (delegate_)
            delegate_->textFieldDidChangeSelection(this);
        QuiescenceSensor::postQuiesenceBreakingEventDidOccurNotificationFromObject(this);
    };
    connect(this, &QLineEdit::cursorPositionChanged, this, selectionChanged);
    connect(this, &QLineEdit::selectionChanged, this, selectionChanged);
}

VLITextField::~VLITextField()
{
    if (titleFieldEditor_)
        titleFieldEditor_->detachField(this);
}

// ---- editing ----

bool VLITextField::event(QEvent* event)
{
    // Tab and Shift+Tab are commands of the field, not the widget focus chain's.
    if (event->type() == QEvent::KeyPress && editing_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void VLITextField::keyPressEvent(QKeyEvent* event)
{
    const QString command = editing_ ? platform::commandForKeyEvent(*event) : QString();
    if (command.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    const platform::Event keyEvent = platform::Event::fromQKeyEvent(*event, window());
    const platform::Event* saved = std::exchange(currentEvent_, &keyEvent);
    QPointer<VLITextField> self(this);
    doCommandBySelector(command, &keyEvent);
    if (self)
        currentEvent_ = saved;
}

bool VLITextField::doCommandBySelector(const QString& command, const platform::Event* event)
{
    if (command == QLatin1String("cancelOperation:")) {
        if (delegate_ && delegate_->textFieldDidCancelOperation(this))
            return true;
        // Nobody kept the edit: drop it.
        setText(textAtBeginEditing_);
        return endEditing(VLITextMovement::Cancel) || true;
    }
    if (delegate_ && delegate_->textFieldDoCommandBySelector(this, command, event))
        return true;
    return performFieldEditorCommand(command);
}

bool VLITextField::performFieldEditorCommand(const QString& command)
{
    static const QHash<QString, std::function<void(VLITextField*)>> commands = {
        {QStringLiteral("moveLeft:"), [](VLITextField* f) { f->cursorBackward(false); }},
        {QStringLiteral("moveRight:"), [](VLITextField* f) { f->cursorForward(false); }},
        {QStringLiteral("moveLeftAndModifySelection:"), [](VLITextField* f) { f->cursorBackward(true); }},
        {QStringLiteral("moveRightAndModifySelection:"), [](VLITextField* f) { f->cursorForward(true); }},
        {QStringLiteral("moveWordLeft:"), [](VLITextField* f) { f->cursorWordBackward(false); }},
        {QStringLiteral("moveWordRight:"), [](VLITextField* f) { f->cursorWordForward(false); }},
        {QStringLiteral("moveWordLeftAndModifySelection:"), [](VLITextField* f) { f->cursorWordBackward(true); }},
        {QStringLiteral("moveWordRightAndModifySelection:"), [](VLITextField* f) { f->cursorWordForward(true); }},
        {QStringLiteral("moveToBeginningOfLine:"), [](VLITextField* f) { f->home(false); }},
        {QStringLiteral("moveToEndOfLine:"), [](VLITextField* f) { f->end(false); }},
        {QStringLiteral("moveToBeginningOfLineAndModifySelection:"), [](VLITextField* f) { f->home(true); }},
        {QStringLiteral("moveToEndOfLineAndModifySelection:"), [](VLITextField* f) { f->end(true); }},
        {QStringLiteral("moveToBeginningOfDocument:"), [](VLITextField* f) { f->home(false); }},
        {QStringLiteral("moveToEndOfDocument:"), [](VLITextField* f) { f->end(false); }},
        {QStringLiteral("moveToBeginningOfDocumentAndModifySelection:"), [](VLITextField* f) { f->home(true); }},
        {QStringLiteral("moveToEndOfDocumentAndModifySelection:"), [](VLITextField* f) { f->end(true); }},
        {QStringLiteral("moveToBeginningOfParagraph:"), [](VLITextField* f) { f->home(false); }},
        {QStringLiteral("moveToEndOfParagraph:"), [](VLITextField* f) { f->end(false); }},
        {QStringLiteral("moveUpAndModifySelection:"), [](VLITextField* f) { f->home(true); }},
        {QStringLiteral("moveDownAndModifySelection:"), [](VLITextField* f) { f->end(true); }},
        {QStringLiteral("deleteBackward:"), [](VLITextField* f) { f->backspace(); }},
        {QStringLiteral("deleteForward:"), [](VLITextField* f) { f->del(); }},
        {QStringLiteral("deleteWordBackward:"),
         [](VLITextField* f) {
             if (!f->hasSelectedText())
                 f->cursorWordBackward(true);
             f->del();
         }},
        {QStringLiteral("deleteWordForward:"),
         [](VLITextField* f) {
             if (!f->hasSelectedText())
                 f->cursorWordForward(true);
             f->del();
         }},
        {QStringLiteral("deleteToBeginningOfLine:"),
         [](VLITextField* f) {
             f->home(true);
             f->del();
         }},
        {QStringLiteral("deleteToEndOfLine:"),
         [](VLITextField* f) {
             f->end(true);
             f->del();
         }},
        // One line: nothing above or below, nothing to break.
        {QStringLiteral("moveUp:"), [](VLITextField*) {}},
        {QStringLiteral("moveDown:"), [](VLITextField*) {}},
        {QStringLiteral("pageUp:"), [](VLITextField*) {}},
        {QStringLiteral("pageDown:"), [](VLITextField*) {}},
        {QStringLiteral("pageUpAndModifySelection:"), [](VLITextField*) {}},
        {QStringLiteral("pageDownAndModifySelection:"), [](VLITextField*) {}},
        {QStringLiteral("noop:"), [](VLITextField*) {}},
        {QStringLiteral("insertLineBreak:"), [](VLITextField*) {}},
        {QStringLiteral("insertNewlineIgnoringFieldEditor:"), [](VLITextField*) {}},
        {QStringLiteral("insertTabIgnoringFieldEditor:"), [](VLITextField*) {}},
        {QStringLiteral("insertNewline:"), [](VLITextField* f) { f->endEditing(VLITextMovement::Return); }},
        {QStringLiteral("insertTab:"), [](VLITextField* f) { f->endEditing(VLITextMovement::Tab); }},
        {QStringLiteral("insertBacktab:"), [](VLITextField* f) { f->endEditing(VLITextMovement::Backtab); }},
    };
    const auto found = commands.constFind(command);
    if (found == commands.constEnd())
        return false;
    found.value()(this);
    return true;
}

bool VLITextField::endEditing(VLITextMovement movement)
{
    if (!editing_ || ending_)
        return false;
    if (delegate_ && !aborting_ && movement != VLITextMovement::Cancel && !delegate_->textFieldShouldEndEditing(this)) {
        platform::Application::beep();
        return false;
    }
    ending_ = true;
    pendingMovement_ = movement;
    QPointer<VLITextField> self(this);
    if (platform::OutlineView* outline = enclosingOutline(this); outline && outline->isVisible())
        outline->setFocus(Qt::OtherFocusReason);
    if (self && hasFocus())
        clearFocus();
    // Focus that could not move (no window, nothing else focusable) still ends the edit.
    if (self && editing_)
        finishEditing(movement);
    if (self)
        ending_ = false;
    return true;
}

bool VLITextField::abortEditing()
{
    if (!editing_)
        return false;
    aborting_ = true;
    QPointer<VLITextField> self(this);
    setText(textAtBeginEditing_);
    endEditing(VLITextMovement::Cancel);
    if (self)
        aborting_ = false;
    return true;
}

void VLITextField::focusInEvent(QFocusEvent* event)
{
    if (editing_) {
        // The window came back: the edit goes on.
        QLineEdit::focusInEvent(event);
        return;
    }
    beginEditing();
    QLineEdit::focusInEvent(event);
    if (delegate_)
        delegate_->textFieldDidBecomeFirstResponder(this, true);
    textAtBeginEditing_ = text();
}

void VLITextField::beginEditing()
{
    // The line edit paints the edit with the palette's colours.
    applyPendingTextColor();
    editing_ = true;
    setLineEditShowsText(true);
    setAcceptDrops(true);
    pendingMovement_ = VLITextMovement::Other;
    stealPlaceholder(hidesPlaceholderDuringEditing_);
    if (editingFont_) {
        lastKnownFontPriorToEditing_ = font();
        QLineEdit::setFont(*editingFont_);
        invalidateIntrinsicContentSize();
    }
    if (isTitleTextField_) {
        titleFieldEditor_ = VLITitleTextFieldCustomFieldEditor::fieldEditorForWindow(window());
        if (titleFieldEditor_)
            titleFieldEditor_->attachField(this);
    }
    isFieldEditing_->set();
}

void VLITextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!editing_)
        return;
    // The window losing the focus (or a menu opening) does not end the edit.
    if (!ending_ && (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason))
        return;
    finishEditing(ending_ ? pendingMovement_ : VLITextMovement::Other);
}

void VLITextField::finishEditing(VLITextMovement movement)
{
    if (!editing_)
        return;
    editing_ = false;
    setLineEditShowsText(false);
    setAcceptDrops(false);
    lastMovement_ = movement;
    isFieldEditing_->clear();
    if (lastKnownFontPriorToEditing_) {
        QLineEdit::setFont(*lastKnownFontPriorToEditing_);
        lastKnownFontPriorToEditing_.reset();
    }
    restorePlaceholder();
    if (titleFieldEditor_) {
        titleFieldEditor_->detachField(this);
        titleFieldEditor_ = nullptr;
    }
    invalidateIntrinsicContentSize();
    QuiescenceSensor::postQuiesenceBreakingEventDidOccurNotificationFromObject(this);
    QPointer<VLITextField> self(this);
    emit editingEnded(int(movement));
    if (self && delegate_)
        delegate_->textFieldDidEndEditing(this, movement);
}

// ---- title fields ----

VLITitleTextFieldCustomFieldEditor* VLITextField::titleFieldEditor() const { return titleFieldEditor_; }

void VLITextField::setIsTitleTextField(bool title)
{
    isTitleTextField_ = title;
}

QList<QPair<int, int>> VLITextField::misspelledRanges() const
{
    if (!titleFieldEditor_ || titleFieldEditor_->attachedField() != this)
        return {};
    return titleFieldEditor_->misspelledRanges(text());
}

// ---- placeholder ----

void VLITextField::setPlaceholder(const QString& placeholder)
{
    placeholderDuringEditing_ = placeholder;
    if (editing_ && hidesPlaceholderDuringEditing_)
        return;
    setPlaceholderText(placeholder);
    invalidateIntrinsicContentSize();
}

void VLITextField::stealPlaceholder(bool clear)
{
    if (!placeholderText().isEmpty())
        placeholderDuringEditing_ = placeholderText();
    if (clear) {
        setPlaceholderText(QString());
        invalidateIntrinsicContentSize();
    }
}

void VLITextField::restorePlaceholder()
{
    setPlaceholderText(placeholderDuringEditing_);
    invalidateIntrinsicContentSize();
}

void VLITextField::setPlaceholderTextColor(const QColor& color)
{
    if (color == placeholderTextColor_)
        return;
    placeholderTextColor_ = color;
    applyPendingTextColor();
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, color.isValid() ? color : textColor());
    setPalette(p);
}

QColor VLITextField::textColor() const
{
    return pendingTextColor_.isValid() ? pendingTextColor_ : palette().color(QPalette::Text);
}

void VLITextField::setTextColor(const QColor& color)
{
    if (!color.isValid() || color == textColor())
        return;
    if (!editing_) {
        // A row filling its fields sets a colour several times before it
        // paints (and some of its fields are never shown): the palette,
        // which costs a resolve and events, takes the last one before the
        // next display.
        pendingTextColor_ = color;
        if (!textColorApplicationQueued_) {
            textColorApplicationQueued_ = true;
            platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([field = QPointer<VLITextField>(this)] {
                if (field)
                    field->applyPendingTextColor();
            });
        }
        update();
        return;
    }
    // The selection stays where it is while the colour changes under an edit.
    const int start = selectionStart(), length = selectedText().size(), cursor = cursorPosition();
    pendingTextColor_ = color;
    applyPendingTextColor();
    if (start >= 0 && length > 0)
        setSelection(start, length);
    else
        setCursorPosition(cursor);
}

void VLITextField::applyPendingTextColor()
{
    textColorApplicationQueued_ = false;
    const QColor color = std::exchange(pendingTextColor_, QColor());
    if (!color.isValid() || color == palette().color(QPalette::Text))
        return;
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    if (!placeholderTextColor_.isValid())
        p.setColor(QPalette::PlaceholderText, color);
    applyingTextColor_ = true;
    setPalette(p);
    applyingTextColor_ = false;
}

void VLITextField::changeEvent(QEvent* event)
{
    // A palette set from outside after a colour was asked for wins, as it
    // would have had the colour been applied at once.
    if (event->type() == QEvent::PaletteChange && !applyingTextColor_)
        pendingTextColor_ = QColor();
    QLineEdit::changeEvent(event);
}

// ---- look ----

void VLITextField::setDrawsHighlight(bool draws)
{
    if (draws == drawsHighlight_)
        return;
    drawsHighlight_ = draws;
    update();
}

void VLITextField::setHighlightColor(const QColor& color)
{
    if (color == highlightColor_)
        return;
    highlightColor_ = color;
    update();
}

void VLITextField::setHighlightUsingTextSize(bool textSize)
{
    if (textSize == highlightUsingTextSize_)
        return;
    highlightUsingTextSize_ = textSize;
    update();
}

QRectF VLITextField::highlightRectForBoundsRect(const QRectF& bounds) const
{
    QRectF rect = bounds;
    if (highlightUsingTextSize_) {
        const double width = widthForCurrentEditingMode();
        if (alignment() & Qt::AlignRight) {
            const double x = std::floor(rect.right() - width);
            rect.setWidth(std::ceil(rect.right() - x));
            rect.moveLeft(x);
        } else if ((alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft || !(alignment() & Qt::AlignHorizontal_Mask)) {
            rect.setWidth(std::ceil(width));
        } else {
            TB_NOTREACHED();
        }
    }
    const double inset = highlightInset();
    return rect.adjusted(inset, 0, -inset, 0);
}

void VLITextField::setTextStrikethrough(bool strike)
{
    if (strike == textStrikethrough_)
        return;
    textStrikethrough_ = strike;
    applyTextStrikethrough();
}

void VLITextField::applyTextStrikethrough()
{
    QFont f = font();
    if (f.strikeOut() == textStrikethrough_)
        return;
    f.setStrikeOut(textStrikethrough_);
    QLineEdit::setFont(f);
    invalidateIntrinsicContentSize();
}

void VLITextField::setDisplayFont(const QFont& display, const std::optional<QFont>& editing)
{
    // A row sets its fields' fonts at every bind and fill, nearly always
    // the ones set last (copies of the registry's, compared by their shared
    // data at once): nothing to work out while the field still shows the
    // font it was given for them.
    FontRequest& last = fontRequest_;
    if (!editing_ && last.valid && last.strikeOut == textStrikethrough_ && last.display == display && last.editing == editing
        && font() == last.applied) {
        editingFont_ = editing;
        return;
    }
    QFont shown = display;
    if (editing_ && editing) {
        lastKnownFontPriorToEditing_ = display;
        shown = *editing;
    } else {
        lastKnownFontPriorToEditing_.reset();
    }
    editingFont_ = editing;
    shown.setStrikeOut(textStrikethrough_);
    // A row refreshes its fields' fonts at every update: the font the field
    // shows already changes nothing and asks its line for no new layout.
    const bool changes = shown != font();
    if (changes)
        QLineEdit::setFont(shown);
    last = {display, editing, font(), textStrikethrough_, !editing_};
    if (changes)
        invalidateIntrinsicContentSize();
}

void VLITextField::setConditionalDisplayStyle(unsigned style)
{
    if (style == conditionalDisplayStyle_)
        return;
    conditionalDisplayStyle_ = style;
    applyConditionalProperties();
}

void VLITextField::setConditionalDisplayDateStatus(unsigned status)
{
    if (status == conditionalDisplayDateStatus_)
        return;
    conditionalDisplayDateStatus_ = status;
    applyConditionalProperties();
}

void VLITextField::setConditionalDisplayStatusColorProvider(const VLITextFieldConditionalPropertiesColorProvider* provider)
{
    colorProvider_ = provider;
    applyConditionalProperties();
}

void VLITextField::applyConditionalProperties()
{
    const auto properties = VLITextFieldConditionalProperties::propertiesWithDisplayStyle(
        conditionalDisplayStyle_, conditionalDisplayDateStatus_, colorProvider_);
    if (!properties)
        return;
    const QVariantMap& animated = properties->animatedProperties();
    if (const QColor text = animated.value(QStringLiteral("textColor")).value<QColor>(); text.isValid())
        setTextColor(text);
    if (const QColor placeholder = animated.value(QStringLiteral("placeholderTextColor")).value<QColor>(); placeholder.isValid())
        setPlaceholderTextColor(placeholder);
    setHighlightColor(properties->highlightColor());
}

void VLITextField::setLineEditShowsText(bool shows)
{
    // Without echo the line edit keeps the text, its caret and its undo, and
    // lays out an empty line; with it, it lays the text out once.
    QLineEdit::setEchoMode(shows ? QLineEdit::Normal : QLineEdit::NoEcho);
}

void VLITextField::setStringValue(const QString& string)
{
    if (string == text() && string.isNull() == text().isNull())
        return;
    if (string == text())
        return;
    setText(string);
    invalidateIntrinsicContentSize();
}

// ---- width ----

double VLITextField::widthForCurrentEditingMode() const
{
    const QString shown = text().isEmpty() ? placeholderText() : text();
    const QMargins margins = textMargins() + contentsMargins();
    double width = VLITextWidth(font(), shown) + margins.left() + margins.right() + 2 * lineEditHorizontalMargin;
    if (hasFrame())
        width += 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    if (editing_ && minimumIntrinsicWidthDuringEditing_ > 0 && std::isfinite(minimumIntrinsicWidthDuringEditing_))
        width = std::max(width, minimumIntrinsicWidthDuringEditing_);
    return std::ceil(width + 1); // the caret
}

void VLITextField::invalidateIntrinsicContentSize()
{
    cachedSizeHint_.reset();
    if (layoutDelegate_) {
        // The delegate lays the field out.
        updateGeometryForParentLayout(this);
        layoutDelegate_->textFieldDidInvalidateIntrinsicContentSize(this);
    } else {
        updateGeometry();
    }
}

QSize VLITextField::sizeHint() const
{
    if (!cachedSizeHint_)
        cachedSizeHint_ = QSize(int(widthForCurrentEditingMode()), lineEditHeight());
    return *cachedSizeHint_;
}

int VLITextField::lineEditHeight() const
{
    // The line edit's size hint polishes the field, measures the font and
    // asks the style; its height follows from these alone (the field adds
    // no side widgets).
    LineEditHeight& known = lineEditHeight_;
    if (known.height >= 0 && known.style == style() && known.frame == hasFrame() && known.textMargins == textMargins()
        && known.contentsMargins == contentsMargins() && known.font == font())
        return known.height;
    const int height = QLineEdit::sizeHint().height();
    // Taken after the size hint: polishing may have changed the font.
    known = {font(), textMargins(), contentsMargins(), style(), hasFrame(), height};
    return height;
}

void VLITextField::applyStandardMetadataFormattingToTextField(VLITextField* field, const std::optional<QFont>& font)
{
    if (!field)
        return;
    QSizePolicy policy = field->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Fixed);
    field->setSizePolicy(policy);
    field->setFrame(false);
    field->setAutoFillBackground(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(p);
    if (font) {
        field->setDisplayFont(*font, field->editingFont());
    } else {
        QFont small = QApplication::font();
        small.setPointSizeF(std::max(1.0, small.pointSizeF() - 1));
        field->setDisplayFont(small, field->editingFont());
    }
}

// ---- painting and the pointer ----

void VLITextField::paintEvent(QPaintEvent* event)
{
    // Painted before the display's queue ran (a paint outside the display
    // hook): the colour asked for is taken now.
    if (pendingTextColor_.isValid())
        applyPendingTextColor();
    if (drawsHighlight_ && highlightColor_.isValid()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = VLILayoutConstraintConstants::textFieldHighlightCornerRadius();
        QPainterPath path;
        path.addRoundedRect(highlightRectForBoundsRect(QRectF(rect())), radius, radius);
        painter.fillPath(path, highlightColor_);
    }
    if (paintShownLine())
        return;
    QLineEdit::paintEvent(event);
    const QList<QPair<int, int>> misspelled = misspelledRanges();
    if (misspelled.isEmpty())
        return;
    // Wavy red lines under the words the dictionary does not know. The
    // caret's rectangle tells where the text is scrolled to.
    QPainter painter(this);
    const QFontMetricsF metrics(font());
    const QString string = text();
    const double caretX = cursorRect().center().x();
    const double origin = caretX - metrics.horizontalAdvance(string.left(cursorPosition()));
    const double baseline = rect().center().y() + metrics.ascent() / 2 + 2;
    QPen pen(QColor(220, 40, 40));
    pen.setWidthF(1.0);
    painter.setPen(pen);
    for (const auto& [start, length] : misspelled) {
        const double x0 = origin + metrics.horizontalAdvance(string.left(start));
        const double x1 = origin + metrics.horizontalAdvance(string.left(start + length));
        QPainterPath wave;
        wave.moveTo(x0, baseline);
        bool up = true;
        for (double x = x0 + 2; x <= x1; x += 2, up = !up)
            wave.lineTo(x, baseline + (up ? -1.5 : 0));
        painter.drawPath(wave);
    }
}

namespace {

// The text as the line edit shows it: control characters and separators as spaces.
QString displayedLineText(const QString& string)
{
    QString shown = string;
    for (QChar& c : shown)
        if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c == QChar::ObjectReplacementCharacter)
            c = QChar(0x0020);
    return shown;
}

// The direction the line edit lays a text out in: its own, whatever the
// widget's layout direction.
Qt::LayoutDirection lineDirection(const QString& string)
{
    return string.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// The height of a text's bounding box whose glyphs all stay within the
// font's ascent and descent, as the line edit measures it (the box starts
// as the font's line), and at least the font's height, as it takes it.
int fontLineHeight(const QFont& font, const QFontMetrics& metrics)
{
    const QFontMetricsF exact(font);
    return std::max(int(std::floor(exact.ascent() + exact.descent() + 0.5)), metrics.height());
}

// Whether every glyph of the laid-out line stays within the font's ascent
// and descent, in fonts whose line is no taller than the font's own, and
// some of them in a font with the font's own line (a text drawn only in
// smaller fallback fonts has a smaller box).
bool glyphsStayWithinLine(const QTextLayout& layout, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double ascent = metrics.ascent(), descent = metrics.descent();
    const QTextLine line = layout.lineAt(0);
    const double baseline = line.y() + line.ascent();
    bool fontsOwnLine = false;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        if (raw.ascent() > ascent || raw.descent() > descent)
            return false;
        fontsOwnLine = fontsOwnLine || (raw.ascent() == ascent && raw.descent() == descent);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF ink = raw.boundingRect(glyphs[i]);
            const double top = positions[i].y() - baseline + ink.top();
            if (top < -ascent || top + ink.height() > descent)
                return false;
        }
    }
    return fontsOwnLine;
}

} // namespace

VLITextField::LineGeometry VLITextField::lineGeometry(const QString& string) const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    LineGeometry geometry;
    geometry.contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    geometry.lineWidth = geometry.contents.width() - 2 * lineEditHorizontalMargin;
    // The width as QFontMetrics rounds it, from the widths the fields
    // measure their texts by anyway.
    geometry.fits = qRound(VLITextWidth(font(), string)) <= geometry.lineWidth;
    return geometry;
}

namespace {

// What a shaped line depends on: its text, its font, and the width only
// when it is elided (a text that fits is the same line at every width).
struct ShapedLineKey {
    QString text;
    QFont font;
    int elidedWidth = -1;
    bool operator==(const ShapedLineKey& other) const
    {
        return elidedWidth == other.elidedWidth && text == other.text && font == other.font;
    }
};

size_t qHash(const ShapedLineKey& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.font, key.elidedWidth); }

// A recycled row's dates, project and estimate are mostly texts other rows
// showed a moment ago: the lines are shared by every field, the most
// recently used kept (a few hundred: the texts of several pages of rows).
QCache<ShapedLineKey, std::shared_ptr<const VLITextField::ElidedLine>>& sharedShapedLines()
{
    static QCache<ShapedLineKey, std::shared_ptr<const VLITextField::ElidedLine>> lines(512);
    return lines;
}

} // namespace

void VLITextField::dropSharedShapedLines() { sharedShapedLines().clear(); }

const VLITextField::ElidedLine* VLITextField::shownLine(const QString& string, const LineGeometry& geometry) const
{
    // Shaped once for its text and font (its direction is the text's), and
    // for its width when elided, each compared with the field's own at every
    // paint: a text that fits keeps its line through resizes.
    const QFont shownFont = font();
    const ElidedLine* shown = elidedLine_.get();
    if (shown && shown->text == string && shown->fits == geometry.fits
        && (geometry.fits || shown->lineWidth == geometry.lineWidth) && shown->font == shownFont)
        return shown;
    auto& sharedLines = sharedShapedLines();
    ShapedLineKey key{string, shownFont, geometry.fits ? -1 : geometry.lineWidth};
    if (const std::shared_ptr<const ElidedLine>* found = sharedLines.object(key)) {
        elidedLine_ = *found;
        return elidedLine_.get();
    }
    std::shared_ptr<const ElidedLine> made = shapeLine(string, shownFont, geometry);
    if (!made)
        return nullptr;
    sharedLines.insert(std::move(key), new std::shared_ptr<const ElidedLine>(made));
    elidedLine_ = std::move(made);
    return elidedLine_.get();
}

std::shared_ptr<const VLITextField::ElidedLine> VLITextField::shapeLine(const QString& string, const QFont& shownFont,
                                                                         const LineGeometry& geometry)
{
    const QFontMetrics metrics(shownFont);
    auto made = std::make_shared<ElidedLine>();
    made->text = string;
    made->font = shownFont;
    made->lineWidth = geometry.lineWidth;
    made->direction = lineDirection(string);
    made->fits = geometry.fits;
    made->fontAscent = metrics.ascent();
    const QString line = displayedLineText(string);
    made->layout.setText(geometry.fits ? line : metrics.elidedText(line, Qt::ElideRight, geometry.lineWidth));
    made->layout.setFont(shownFont);
    // The glyphs are kept with the line: without, ending the layout drops
    // them and every paint of the kept line shapes it again.
    made->layout.setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(made->direction);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    made->layout.setTextOption(option);
    made->layout.beginLayout();
    const QTextLine created = made->layout.createLine();
    made->layout.endLayout();
    if (!created.isValid())
        return nullptr;
    // The line edit centres the text's bounding box, which is the font's
    // line unless a glyph reaches beyond it. The line just shaped tells that
    // for the text itself; an elided line or one with characters shown as
    // spaces is not the text, so its box is measured (a second shaping).
    const bool isText = geometry.fits && line == string;
    made->lineHeight = isText && glyphsStayWithinLine(made->layout, shownFont) ? fontLineHeight(shownFont, metrics)
                                                                              : std::max(metrics.boundingRect(string).height(), metrics.height());
    return made;
}

double VLITextField::shownLineX(const ElidedLine& shown, const LineGeometry& geometry) const
{
    const double left = geometry.contents.x() + lineEditHorizontalMargin;
    const QTextLine line = shown.layout.lineAt(0);
    if (!shown.fits) {
        // The elided line fills the width: it starts at its reading side.
        return shown.direction == Qt::RightToLeft ? left + geometry.lineWidth - line.naturalTextWidth() : left;
    }
    // Placed as the line edit places a text that fits: aligned when there is
    // a point left for its caret, else scrolled to the caret at the end of
    // the text (a point, left to right; none right to left).
    const int widthUsed = qRound(line.naturalTextWidth()) + 1;
    if (widthUsed > geometry.lineWidth)
        return shown.direction == Qt::LeftToRight ? left - (widthUsed - geometry.lineWidth) : left;
    const Qt::Alignment visual = QStyle::visualAlignment(shown.direction, alignment());
    int scroll = 0;
    switch (visual & ~(Qt::AlignAbsolute | Qt::AlignVertical_Mask)) {
    case Qt::AlignRight: scroll = widthUsed - geometry.lineWidth + 1; break;
    case Qt::AlignHCenter: scroll = (widthUsed - geometry.lineWidth) / 2; break;
    default: break;
    }
    return left - scroll;
}

double VLITextField::shownTextOriginX() const
{
    const QString string = text();
    if (editing_ || string.isEmpty()) {
        // The line edit scrolls its text: the caret tells where to.
        return cursorRect().center().x() - QFontMetricsF(font()).horizontalAdvance(string.left(cursorPosition()));
    }
    const LineGeometry geometry = lineGeometry(string);
    const ElidedLine* shown = shownLine(string, geometry);
    return shown ? shownLineX(*shown, geometry) : geometry.contents.x() + lineEditHorizontalMargin;
}

bool VLITextField::paintShownLine()
{
    // Outside editing the line edit lays out no text, so the field draws it:
    // a text wider than the field reads from its start and ends in an
    // ellipsis (a line edit would scroll it to its caret, at the end after
    // setText); one that fits is placed as the line edit places it, so the
    // text does not move when editing begins.
    // An empty field shows its placeholder the same way, as the line edit
    // draws it: a line of the placeholder's height placed as a text's
    // would be, the placeholder aligned in it by its own direction.
    if (editing_)
        return false;
    const QString string = text();
    const bool placeholder = string.isEmpty();
    const QString shownText = placeholder ? placeholderText() : string;
    if (shownText.isEmpty() || (placeholder && displayedLineText(shownText) != shownText))
        return false;
    const LineGeometry geometry = lineGeometry(shownText);
    // No room for a character: the line edit paints its panel alone.
    if (geometry.lineWidth <= 0)
        return false;
    const ElidedLine* shown = shownLine(shownText, geometry);
    if (!shown)
        return false;
    const QTextLine line = shown->layout.lineAt(0);
    const QRect& contents = geometry.contents;
    const int lineHeight = shown->lineHeight;
    int top = contents.y() + (contents.height() - lineHeight + 1) / 2;
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    if (vertical == Qt::AlignTop)
        top = contents.y() + lineEditVerticalMargin;
    else if (vertical == Qt::AlignBottom)
        top = contents.y() + contents.height() - lineHeight - lineEditVerticalMargin;
    QPointF origin(shownLineX(*shown, geometry), top - (qRound(line.ascent()) - shown->fontAscent));
    if (placeholder) {
        const QRectF lineRect(contents.x() + lineEditHorizontalMargin, top, geometry.lineWidth, lineHeight);
        const Qt::Alignment visual = QStyle::visualAlignment(shown->direction, alignment());
        origin = lineRect.topLeft();
        if (visual & Qt::AlignRight)
            origin.rx() += lineRect.width() - line.naturalTextWidth();
        else if (visual & Qt::AlignHCenter)
            origin.rx() += (lineRect.width() - line.naturalTextWidth()) / 2;
        if (vertical == Qt::AlignBottom)
            origin.ry() += lineRect.height() - line.height();
        else if (vertical != Qt::AlignTop)
            origin.ry() += (lineRect.height() - line.height()) / 2;
    }
    QPainter painter(this);
    // A frameless panel on a clear base (every row field) draws nothing.
    const QBrush& base = palette().brush(QPalette::Base);
    if (hasFrame() || base.style() != Qt::SolidPattern || base.color().alpha() != 0) {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    }
    painter.setPen(placeholder ? palette().placeholderText().color() : palette().color(QPalette::Text));
    painter.setClipRect(contents);
    shown->layout.draw(&painter, origin);
    return true;
}

// ---- accessibility ----

namespace {

// What assistive technologies read of a field: an editable text whose
// value, characters, caret and selection are the field's own. Outside
// editing the line edit lays out no text (the field paints its own line), so
// the line edit's own interface would read an empty, hidden text; this one
// reads the field's text at all times and edits it as the line edit's would.
class VLITextFieldAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    explicit VLITextFieldAccessible(VLITextField* field);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // ---- text ----
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // ---- editing ----
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    VLITextField* field() const;
};

QAccessibleInterface* textFieldFactory(const QString&, QObject* object)
{
    if (auto* field = qobject_cast<VLITextField*>(object))
        return new VLITextFieldAccessible(field);
    return nullptr;
}

void installTextFieldAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(textFieldFactory);
}

VLITextFieldAccessible::VLITextFieldAccessible(VLITextField* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

VLITextField* VLITextFieldAccessible::field() const { return static_cast<VLITextField*>(widget()); }

QString VLITextFieldAccessible::text(QAccessible::Text t) const
{
    QString string = t == QAccessible::Value ? field()->text() : QString();
    if (string.isEmpty())
        string = QAccessibleWidget::text(t);
    if (string.isEmpty() && t == QAccessible::Description)
        string = field()->placeholderText();
    return string;
}

void VLITextFieldAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    field()->setText(text);
}

QAccessible::State VLITextFieldAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = field()->isReadOnly();
    state.selectableText = true;
    return state;
}

void* VLITextFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// ---- text ----

void VLITextFieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = *startOffset + int(field()->selectedText().size());
}

int VLITextFieldAccessible::selectionCount() const { return field()->hasSelectedText() ? 1 : 0; }

void VLITextFieldAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void VLITextFieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void VLITextFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        field()->setSelection(startOffset, endOffset - startOffset);
}

int VLITextFieldAccessible::cursorPosition() const { return field()->cursorPosition(); }

void VLITextFieldAccessible::setCursorPosition(int position) { field()->setCursorPosition(position); }

QString VLITextFieldAccessible::text(int startOffset, int endOffset) const
{
    const QString string = field()->text();
    if (startOffset < 0 || startOffset > endOffset || startOffset > string.size())
        return {};
    return string.mid(startOffset, endOffset - startOffset);
}

int VLITextFieldAccessible::characterCount() const { return int(field()->text().size()); }

QRect VLITextFieldAccessible::characterRect(int offset) const
{
    const QString string = field()->text();
    if (offset < 0 || offset >= string.size())
        return {};
    const QFontMetricsF metrics(field()->font());
    const double x = field()->shownTextOriginX() + metrics.horizontalAdvance(string.left(offset));
    const double width = metrics.horizontalAdvance(string.mid(offset, 1));
    const QRect contents = field()->contentsRect();
    const int height = qRound(metrics.height());
    const QRect local(qRound(x), contents.y() + (contents.height() - height + 1) / 2, qRound(width), height);
    return QRect(field()->mapToGlobal(local.topLeft()), local.size());
}

int VLITextFieldAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = field()->mapFromGlobal(point);
    if (field()->isEditing())
        return field()->cursorPositionAt(local);
    // Outside editing the field shows its own line: the nearest gap between characters.
    const QString string = field()->text();
    const QFontMetricsF metrics(field()->font());
    const double origin = field()->shownTextOriginX();
    int offset = 0;
    while (offset < string.size()) {
        const double left = origin + metrics.horizontalAdvance(string.left(offset));
        const double right = origin + metrics.horizontalAdvance(string.left(offset + 1));
        if (local.x() < (left + right) / 2)
            break;
        ++offset;
    }
    return offset;
}

void VLITextFieldAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    field()->setCursorPosition(endIndex);
    field()->setCursorPosition(startIndex);
}

QString VLITextFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

// ---- editing ----

void VLITextFieldAccessible::deleteText(int startOffset, int endOffset)
{
    field()->setText(field()->text().remove(startOffset, endOffset - startOffset));
}

void VLITextFieldAccessible::insertText(int offset, const QString& text)
{
    field()->setText(field()->text().insert(offset, text));
}

void VLITextFieldAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    field()->setText(field()->text().replace(startOffset, endOffset - startOffset, text));
}

} // namespace

// ---- VLIInteriorDrawingTextField ----

void VLIInteriorDrawingTextField::whileSettingUpFieldEditorPerformBlock(const std::function<void()>& block)
{
    ++fieldEditorSetUpCount_;
    struct Lower {
        int& count;
        ~Lower() { --count; }
    } lower{fieldEditorSetUpCount_};
    if (block)
        block();
}

void VLIInteriorDrawingTextField::focusInEvent(QFocusEvent* event)
{
    // The indicator counts as shown while the editor is being placed.
    whileSettingUpFieldEditorPerformBlock([&] {
        settingUpFieldEditor_ = true;
        invalidateIntrinsicContentSize();
        VLITextField::focusInEvent(event);
        settingUpFieldEditor_ = false;
    });
}

} // namespace velloc
