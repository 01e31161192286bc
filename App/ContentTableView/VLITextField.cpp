#include "App/ContentTableView/VLITextField.h"

#include "App/ContentTableView/VLIMetadataItemHost.h"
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

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFrame>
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

// QLineEdit's own margin around its text, each side.
constexpr int lineEditHorizontalMargin = 2;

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
    if (shown == font())
        return;
    QLineEdit::setFont(shown);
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
        cachedSizeHint_ = QSize(int(widthForCurrentEditingMode()), QLineEdit::sizeHint().height());
    return *cachedSizeHint_;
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
    if (paintElidedText())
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

bool VLITextField::paintElidedText()
{
    // A line edit scrolls a text wider than itself to its caret, which after
    // setText is at the end, so a long title would show only its last words.
    // Outside editing the text reads from its start and ends in an ellipsis.
    const QString string = text();
    if (hasFocus() || string.isEmpty() || echoMode() != QLineEdit::Normal)
        return false;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    // Where the line edit puts its line of text: 2 points in from the sides,
    // 1 from the top or bottom, or centred as it rounds it; the line is laid
    // out as the line edit lays out its own, so the text does not move when
    // editing begins.
    constexpr int HorizontalMargin = 2;
    constexpr int VerticalMargin = 1;
    const int lineWidth = contents.width() - 2 * HorizontalMargin;
    // The width as QFontMetrics rounds it, from the widths the fields
    // measure their texts by anyway.
    const QFont shownFont = font();
    if (lineWidth <= 0 || qRound(VLITextWidth(shownFont, string)) <= lineWidth)
        return false;
    // The elided line is shaped once for its text, font, width and direction,
    // each compared with the field's own at every paint.
    ElidedLine* elided = elidedLine_.get();
    if (!elided || elided->text != string || elided->lineWidth != lineWidth || elided->direction != layoutDirection()
        || !(elided->font == shownFont)) {
        const QFontMetrics metrics(shownFont);
        auto made = std::make_unique<ElidedLine>();
        made->text = string;
        made->font = shownFont;
        made->lineWidth = lineWidth;
        made->direction = layoutDirection();
        made->lineHeight = std::max(metrics.boundingRect(string).height(), metrics.height());
        made->fontAscent = metrics.ascent();
        made->layout.setText(metrics.elidedText(string, Qt::ElideRight, lineWidth));
        made->layout.setFont(shownFont);
        QTextOption option;
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        made->layout.setTextOption(option);
        made->layout.beginLayout();
        QTextLine line = made->layout.createLine();
        made->layout.endLayout();
        if (!line.isValid())
            return false;
        elidedLine_ = std::move(made);
        elided = elidedLine_.get();
    }
    const QTextLine line = elided->layout.lineAt(0);
    const int lineHeight = elided->lineHeight;
    int top = contents.y() + (contents.height() - lineHeight + 1) / 2;
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    if (vertical == Qt::AlignTop)
        top = contents.y() + VerticalMargin;
    else if (vertical == Qt::AlignBottom)
        top = contents.y() + contents.height() - lineHeight - VerticalMargin;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const double x = rightToLeft ? contents.x() + HorizontalMargin + lineWidth - line.naturalTextWidth()
                                 : contents.x() + HorizontalMargin;
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.setClipRect(contents);
    elided->layout.draw(&painter, QPointF(x, top - (qRound(line.ascent()) - elided->fontAscent)));
    return true;
}

void VLITextField::enterEvent(QEnterEvent* event)
{
    QLineEdit::enterEvent(event);
    isMouseOverView_->set();
}

void VLITextField::leaveEvent(QEvent* event)
{
    QLineEdit::leaveEvent(event);
    isMouseOverView_->clear();
}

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
