#pragma once
// The note editor of a row (and of any place that edits a note in place): a
// rich-text QTextEdit showing a VLMNamedObjectNoteTextStorage. It reads and
// writes the note only as a text storage: setNoteTextStorage turns the
// storage's runs into the document, noteTextStorage() turns the document back
// into runs over the same base style, so a note read and written without an
// edit comes back unchanged (bold, italic, underline, strike-through, fonts,
// colours, links, alignment, paragraphs and attachment characters).
//
// It draws no background of its own (the row shows through), shows a
// placeholder while empty, shows links underlined in the palette's link
// colour (drawn only, never stored) and opens them on Ctrl-click.
//
// Keys become commands the delegate may take first, as a text view's key
// bindings do: Return "insertLineBreak:", Ctrl-Return "noop:", Shift-Return
// "insertNewlineIgnoringFieldEditor:" (always a new paragraph), Escape
// "cancelOperation:", Tab "insertTab:", Shift-Tab "insertBacktab:", Alt-Tab
// "insertTabIgnoringFieldEditor:", Up "moveUp:", Down "moveDown:", Page Up
// and Down "scrollPageUp:"/"scrollPageDown:". A command the delegate does
// not take is done as the text editor does it (Return adds a paragraph).
//
// Editing: the view tells its delegate when it takes the focus, when the
// first change of a focus period happens (begin editing; the delegate may
// refuse it, and then the key changes nothing), on every change, and when it
// loses the focus (end editing). Changes made through setNoteTextStorage are
// never reported as edits.
//
// Main thread only.

#include "VellocModel/Notes/VLMNoteText.h"

#include <QPointF>
#include <QPointer>
#include <QTextEdit>
#include <functional>

class QTextDocument;
class VLMNamedObject;

namespace velloc {

class VLINoteStyledTextView;

class VLINoteStyledTextViewDelegate {
public:
    virtual ~VLINoteStyledTextViewDelegate() = default;
    // The first change of a focus period is about to happen; false refuses it.
    virtual bool noteTextViewShouldBeginEditing(VLINoteStyledTextView*) { return true; }
    virtual void noteTextViewDidBeginEditing(VLINoteStyledTextView*) {}
    virtual void noteTextViewDidChange(VLINoteStyledTextView*) {}
    // The focus left the view (whether or not anything changed).
    virtual void noteTextViewDidEndEditing(VLINoteStyledTextView*) {}
    // Before the view takes the focus, and once it has it.
    virtual void noteTextViewWillBecomeFirstResponder(VLINoteStyledTextView*) {}
    virtual void noteTextViewBecameFirstResponder(VLINoteStyledTextView*, bool /*became*/) {}
    // True: the delegate did the command and the key is used up.
    virtual bool noteTextViewDoCommandBySelector(VLINoteStyledTextView*, const QString& /*command*/) { return false; }
    // A mouse press in the view (before the view handles it).
    virtual void noteTextViewReceivedMouseDown(VLINoteStyledTextView*, Qt::KeyboardModifiers) {}
    // Ends editing by moving the focus elsewhere; answers whether it did.
    virtual bool endEditingInNoteTextView(VLINoteStyledTextView*) { return false; }
    // Files were inserted into the note (a drop or a paste).
    virtual void noteTextViewDidInsertAttachments(VLINoteStyledTextView*) {}
};

class VLINoteStyledTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit VLINoteStyledTextView(QWidget* parent = nullptr);
    ~VLINoteStyledTextView() override;

    VLINoteStyledTextViewDelegate* noteDelegate() const { return delegate_; }
    void setNoteDelegate(VLINoteStyledTextViewDelegate* delegate) { delegate_ = delegate; }

    // ---- contents ----
    // Replaces the document with the storage (its base style becomes the
    // document's default font and colour). The selection is kept, clamped to
    // the new length. Reports no edit; the view's own undo history is dropped.
    void setNoteTextStorage(const VLMNamedObjectNoteTextStorage& storage);
    // The document as a text storage over the base style and owner of the
    // last storage set (the default style before any).
    VLMNamedObjectNoteTextStorage noteTextStorage() const;
    const VLMNoteStyle& baseStyle() const { return baseStyle_; }
    // The conversions themselves, for any document.
    static void fillDocumentWithNoteTextStorage(QTextDocument* document, const VLMNamedObjectNoteTextStorage& storage);
    static VLMNamedObjectNoteTextStorage noteTextStorageFromDocument(const QTextDocument* document,
                                                                     const VLMNoteStyle& baseStyle,
                                                                     const VLMNamedObject* owner = nullptr);

    // ---- appearance and behaviour ----
    QString placeholder() const { return placeholderText(); }
    void setPlaceholder(const QString& placeholder) { setPlaceholderText(placeholder); }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    bool importsGraphics() const { return importsGraphics_; }
    void setImportsGraphics(bool imports) { importsGraphics_ = imports; }
    bool allowsUndo() const;
    void setAllowsUndo(bool allows);
    bool isRichText() const { return acceptRichText(); }
    bool isSelectable() const;
    void setSelectable(bool selectable);
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);
    // Makes runs of text that read as web or mail addresses links (text that
    // already is a link is left alone). Reports no edit.
    void detectLinks();
    // The pasteboard types a paste or drop into the note reads.
    QStringList readablePasteboardTypes() const;
    // Ctrl-click on a link opens it through this (the desktop's opener by default).
    void setLinkOpener(std::function<void(const QUrl&)> opener) { linkOpener_ = std::move(opener); }

    // ---- editing ----
    // The view has the focus and may be typed into.
    bool isEditing() const { return hasFocus() && isEditable(); }
    // Ends editing through the delegate; answers whether it ended.
    bool handleEndEditingEvent();
    // Whether `command` ("moveUp:", "moveDown:", "scrollPageUp:",
    // "scrollPageDown:", any other) would take the caret out of the text,
    // with the point it leaves at (in the view's coordinates).
    bool willExitWithSelector(const QString& command, QPointF* exitPoint = nullptr) const;
    // The command a key press stands for (empty for a key the editor handles alone).
    static QString commandForKeyEvent(const QKeyEvent& event);

    // ---- size ----
    // Space above and below the text.
    static constexpr double TextContainerInsetHeight = 2.0;
    // The height of the whole text laid out at `width` (the view's width when
    // 0), with the insets above and below. At the width the view lays its
    // text out at, its own layout answers; at another, a copy is laid out.
    double heightOfContentForWidth(double width = 0) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void documentContentsChanged();
    bool performDefaultCommand(const QString& command, QKeyEvent* event);
    template <class Body>
    void withoutReportingEdits(Body&& body);

    VLINoteStyledTextViewDelegate* delegate_ = nullptr;
    VLMNoteStyle baseStyle_;
    const VLMNamedObject* owner_ = nullptr;
    QPointer<QObject> highlighter_;
    std::function<void(const QUrl&)> linkOpener_;
    bool drawsBackground_ = false;
    bool importsGraphics_ = false;
    bool settingContents_ = false;
    bool editingBegan_ = false;
    bool refusingEdit_ = false;
    // The height the layouts above last read (sizeHint) or were told had
    // changed (updateGeometry).
    mutable double geometryHeight_ = -1;
};

} // namespace velloc
