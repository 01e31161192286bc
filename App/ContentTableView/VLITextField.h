#pragma once
// The text field of row titles and of the detail fields beside them
// (project, dates, durations), and the base of the drop-down and completion
// fields. It is its own field editor: one QLineEdit per field in view, which
// edits while it has the keyboard focus and tells its delegate (the row's
// cell) when editing begins, when the text or the selection changes, when
// the person cancels, and how editing ended (VLITextMovement).
//
// Keys go through the text system's key bindings (PlatformUI/KeyBindings.h):
// a bound key becomes its command ("insertNewline:", "moveLeft:" …), offered
// to the delegate first; what the delegate leaves is the field editor's own
// behaviour. Return, Tab and Shift+Tab end editing with their movement;
// Escape ("cancelOperation:") goes to textFieldDidCancelOperation. Editing
// does not end when only the window loses the focus.
//
// Also: an optional rounded highlight behind the text (as wide as the field
// or as the text), an editing font, a placeholder hidden while editing, a
// strike-through, a placeholder colour, and a width that follows the text
// and grows while editing. Title fields (isTitleTextField) are spell-checked
// through their window's title field editor.
//
// Main thread only.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Event;
}

namespace velloc {

class VLITextField;
class VLIMouseOverViewTracker;
class VLITextFieldConditionalPropertiesColorProvider;
class VLITitleTextFieldCustomFieldEditor;

// How editing ended; the values are those of the text system.
enum class VLITextMovement : int {
    Other = 0, // the focus went elsewhere (a click, a programmatic change)
    Return = 16,
    Tab = 17,
    Backtab = 18,
    Cancel = 23,
};

class VLITextFieldDelegate {
public:
    virtual ~VLITextFieldDelegate() = default;
    virtual void textFieldDidBecomeFirstResponder(VLITextField*, bool /*became*/) {}
    // The person changed the text (not a programmatic setText).
    virtual void textFieldDidChangeText(VLITextField*) {}
    virtual void textFieldDidChangeSelection(VLITextField*) {}
    // False keeps the field editing (a text its formatter rejects).
    virtual bool textFieldShouldEndEditing(VLITextField*) { return true; }
    virtual void textFieldDidEndEditing(VLITextField*, VLITextMovement) {}
    // Escape; false when not handled: the field then drops the edit itself.
    virtual bool textFieldDidCancelOperation(VLITextField*) { return false; }
    // A bound command while editing; true when handled (the field then does
    // nothing more). `event` is the key press, none for a sent command.
    virtual bool textFieldDoCommandBySelector(VLITextField*, const QString& /*command*/, const platform::Event* /*event*/)
    {
        return false;
    }
};

// Told when the field's width from its text changes.
class VLITextFieldLayoutDelegate {
public:
    virtual ~VLITextFieldLayoutDelegate() = default;
    virtual void textFieldDidInvalidateIntrinsicContentSize(VLITextField*) {}
};

class VLITextField : public QLineEdit {
    Q_OBJECT
public:
    explicit VLITextField(QWidget* parent = nullptr);
    ~VLITextField() override;

    VLITextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(VLITextFieldDelegate* delegate) { delegate_ = delegate; }
    VLITextFieldLayoutDelegate* layoutDelegate() const { return layoutDelegate_; }
    void setLayoutDelegate(VLITextFieldLayoutDelegate* delegate) { layoutDelegate_ = delegate; }

    // ---- editing ----
    // Editing: the field has taken the focus for an edit that has not ended.
    bool isEditing() const { return editing_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isFieldEditing() const { return isFieldEditing_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isMouseOverView() const { return isMouseOverView_; }
    // Ends the edit with the movement: asks the delegate, then gives the
    // focus to the enclosing outline (or clears it). False, with a beep, when
    // the delegate keeps the field editing; false when not editing.
    bool endEditing(VLITextMovement movement);
    // Ends the edit without asking; the delegate is still told (with Cancel),
    // and the text is what it was when editing began. False when not editing.
    bool abortEditing();
    bool isAbortingEditing() const { return aborting_; }
    // The text when editing began (after the delegate put its editing text in).
    QString textAtBeginningOfEditing() const { return textAtBeginEditing_; }
    // A command as the key bindings name it: to the delegate first, then the
    // field editor's own behaviour. True when someone handled it.
    bool doCommandBySelector(const QString& command, const platform::Event* event = nullptr);
    // The field editor's own behaviour for a command (moves, deletions, the
    // movements that end editing); false for a command it has none for.
    bool performFieldEditorCommand(const QString& command);
    // The key press being handled, if any (for delegates that look at the
    // modifiers of the key that ends editing).
    const platform::Event* currentEvent() const { return currentEvent_; }
    // The caret's rectangle in the field's coordinates.
    QRect caretRect() const { return cursorRect(); }
    // The movement the last edit ended with.
    VLITextMovement lastTextMovement() const { return lastMovement_; }

    // ---- title fields and their field editor ----
    bool isTitleTextField() const { return isTitleTextField_; }
    void setIsTitleTextField(bool title);
    // The window's title field editor while this title field edits.
    VLITitleTextFieldCustomFieldEditor* titleFieldEditor() const;
    // The words the title field editor marks as misspelled now (start, length).
    QList<QPair<int, int>> misspelledRanges() const;

    // ---- look ----
    bool drawsHighlight() const { return drawsHighlight_; }
    void setDrawsHighlight(bool draws);
    QColor highlightColor() const { return highlightColor_; }
    void setHighlightColor(const QColor& color);
    bool highlightUsingTextSize() const { return highlightUsingTextSize_; }
    void setHighlightUsingTextSize(bool textSize);
    // The highlight's rectangle for the bounds (text size and insets applied).
    QRectF highlightRectForBoundsRect(const QRectF& bounds) const;
    bool textStrikethrough() const { return textStrikethrough_; }
    void setTextStrikethrough(bool strike);
    // The display font, and the font while editing (none: the same).
    void setDisplayFont(const QFont& display, const std::optional<QFont>& editing = std::nullopt);
    bool shouldChangeFontDuringEditing() const { return editingFont_.has_value(); }
    std::optional<QFont> editingFont() const { return editingFont_; }
    bool hidesPlaceholderDuringEditing() const { return hidesPlaceholderDuringEditing_; }
    void setHidesPlaceholderDuringEditing(bool hides) { hidesPlaceholderDuringEditing_ = hides; }
    // The placeholder, also while it is set aside for editing.
    QString placeholderDuringEditing() const { return placeholderDuringEditing_; }
    void setPlaceholder(const QString& placeholder);
    // Invalid: the text colour.
    QColor placeholderTextColor() const { return placeholderTextColor_; }
    void setPlaceholderTextColor(const QColor& color);
    // The colour asked for last; outside editing the palette takes it before
    // the next display.
    QColor textColor() const;
    void setTextColor(const QColor& color);
    // Conditional display: the style and the date status choose the text
    // colour and the highlight (VLITextFieldConditionalProperties).
    unsigned conditionalDisplayStyle() const { return conditionalDisplayStyle_; }
    void setConditionalDisplayStyle(unsigned style);
    unsigned conditionalDisplayDateStatus() const { return conditionalDisplayDateStatus_; }
    void setConditionalDisplayDateStatus(unsigned status);
    void setConditionalDisplayStatusColorProvider(const VLITextFieldConditionalPropertiesColorProvider* provider);

    // Sets the text when it differs (the same text twice changes nothing).
    void setStringValue(const QString& string);
    // Where the first character of the text starts, in the field's
    // coordinates, as the text shows now (scrolled while editing).
    double shownTextOriginX() const;

    // ---- width ----
    bool updatesIntrinsicWidthDuringEditing() const { return updatesIntrinsicWidthDuringEditing_; }
    void setUpdatesIntrinsicWidthDuringEditing(bool updates) { updatesIntrinsicWidthDuringEditing_ = updates; }
    double minimumIntrinsicWidthDuringEditing() const { return minimumIntrinsicWidthDuringEditing_; }
    void setMinimumIntrinsicWidthDuringEditing(double width) { minimumIntrinsicWidthDuringEditing_ = width; }
    // The width of the text (or, when empty, of the placeholder) with the
    // field's margins; while editing at least the minimum.
    double widthForCurrentEditingMode() const;
    void invalidateIntrinsicContentSize();
    QSize sizeHint() const override;

    // Forgets the lines fields shaped and offered to each other (each field
    // keeps its own): the next field shapes its line anew.
    static void dropSharedShapedLines();

    // The plain look of a metadata field: no frame, no background, the small
    // font (or the given one).
    static void applyStandardMetadataFormattingToTextField(VLITextField* field, const std::optional<QFont>& font = std::nullopt);

signals:
    void editingEnded(int movement);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Outside editing draws the field's line of text (elided at its end when
    // too wide), or its placeholder when empty, where the line edit would
    // draw it; false when the line edit paints (editing, or a line the field
    // does not draw).
    bool paintShownLine();
    void changeEvent(QEvent* event) override;

private:
    void applyPendingTextColor();
    void beginEditing();
    void finishEditing(VLITextMovement movement);
    void applyConditionalProperties();
    void applyTextStrikethrough();
    void stealPlaceholder(bool clear);
    void restorePlaceholder();

    // Outside editing the line edit holds the text but lays none of it out
    // (it would shape every text a row is given, shown or not); the field
    // shows it itself (paintShownLine) and the line edit lays it out when
    // editing begins.
    void setLineEditShowsText(bool shows);

    // Where the line of text goes: the line edit's contents rectangle less
    // its margins, the line's width, and whether the text fits it.
    struct LineGeometry {
        QRect contents;
        int lineWidth = 0;
        bool fits = true;
    };
    LineGeometry lineGeometry(const QString& string) const;
public:
    // The line paintShownLine drew last, with what it was shaped for: the
    // text itself when it fits, else elided at its end; in the direction of
    // the text, as the line edit lays it out.
    struct ElidedLine {
        QString text;
        QFont font;
        int lineWidth = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool fits = true;
        int lineHeight = 0;
        int fontAscent = 0;
        QTextLayout layout;
    };

private:
    // The line for the text at the geometry: the field's own when it still
    // holds, else one another field shaped for the same text, font and
    // width, else shaped now (and offered to the other fields).
    const ElidedLine* shownLine(const QString& string, const LineGeometry& geometry) const;
    static std::shared_ptr<const ElidedLine> shapeLine(const QString& string, const QFont& font, const LineGeometry& geometry);
    // The x of the shaped line's start for the geometry and alignment.
    double shownLineX(const ElidedLine& line, const LineGeometry& geometry) const;
    // A cache of what is painted: kept by const readers too. Shaped lines
    // never change, so fields showing the same text share one.
    mutable std::shared_ptr<const ElidedLine> elidedLine_;

    VLITextFieldDelegate* delegate_ = nullptr;
    VLITextFieldLayoutDelegate* layoutDelegate_ = nullptr;
    std::shared_ptr<ReactiveBooleanVariable> isFieldEditing_;
    std::shared_ptr<ReactiveBooleanVariable> isMouseOverView_;
    std::unique_ptr<VLIMouseOverViewTracker> mouseTracker_;
    QPointer<VLITitleTextFieldCustomFieldEditor> titleFieldEditor_;
    const platform::Event* currentEvent_ = nullptr;
    QString textAtBeginEditing_;
    QString placeholderDuringEditing_;
    QColor highlightColor_;
    QColor placeholderTextColor_;
    // A text colour set outside editing, for the palette before the next display.
    QColor pendingTextColor_;
    bool textColorApplicationQueued_ = false;
    bool applyingTextColor_ = false;
    std::optional<QFont> editingFont_;
    std::optional<QFont> lastKnownFontPriorToEditing_;
    // The fonts setDisplayFont was given last outside editing, with the
    // font the field took for them (any other font set since shows in it).
    struct FontRequest {
        QFont display;
        std::optional<QFont> editing;
        QFont applied;
        bool strikeOut = false;
        bool valid = false;
    };
    FontRequest fontRequest_;
    const VLITextFieldConditionalPropertiesColorProvider* colorProvider_ = nullptr;
    unsigned conditionalDisplayStyle_ = 5; // tag editing: the style a view has before any is set
    unsigned conditionalDisplayDateStatus_ = 0;
    double minimumIntrinsicWidthDuringEditing_ = 0;
    mutable std::optional<QSize> cachedSizeHint_;
    // The line edit's height, with what it was worked out for (a new text
    // changes none of them): a row given new values asks every field's
    // size again.
    struct LineEditHeight {
        QFont font;
        QMargins textMargins;
        QMargins contentsMargins;
        const QStyle* style = nullptr;
        bool frame = false;
        int height = -1;
    };
    int lineEditHeight() const;
    mutable LineEditHeight lineEditHeight_;
    VLITextMovement pendingMovement_ = VLITextMovement::Other;
    VLITextMovement lastMovement_ = VLITextMovement::Other;
    bool editing_ = false;
    bool ending_ = false;
    bool aborting_ = false;
    bool isTitleTextField_ = false;
    bool drawsHighlight_ = false;
    bool highlightUsingTextSize_ = false;
    bool textStrikethrough_ = false;
    bool hidesPlaceholderDuringEditing_ = false;
    bool updatesIntrinsicWidthDuringEditing_ = true;
};

// The base of the drop-down and completion fields, which draw an indicator
// inside the field and must know while the field is being set up for editing.
class VLIInteriorDrawingTextField : public VLITextField {
    Q_OBJECT
public:
    using VLITextField::VLITextField;
    // Runs the block with the set-up count raised (balanced when it throws).
    void whileSettingUpFieldEditorPerformBlock(const std::function<void()>& block);
    int fieldEditorSetUpCount() const { return fieldEditorSetUpCount_; }
    bool hasOrIsSettingUpFieldEditor() const { return fieldEditorSetUpCount_ > 0 || isEditing(); }
    bool isSettingUpFieldEditor() const { return settingUpFieldEditor_; }
    void setSettingUpFieldEditor(bool settingUp) { settingUpFieldEditor_ = settingUp; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    int fieldEditorSetUpCount_ = 0;
    bool settingUpFieldEditor_ = false;
};

} // namespace velloc
