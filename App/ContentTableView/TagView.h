#pragma once
// One chip of a tag field: a rounded lozenge showing the short name of a tag
// (its unique hierarchical suffix), or the truncation slug "…" standing for
// the tags a shortened field hides. A chip can be selected (it then has the
// keyboard focus), is driven from the keyboard like a token of a token field,
// offers a contextual menu (show in Tags, remove), copies, cuts and pastes
// tags and is the source of a tag drag.
//
// It knows nothing of actions: everything that changes the database goes to
// its field through TagViewHost, which the chip's parent widget implements
// (TagCollectionView). A chip whose parent is no host ignores those
// operations; one on the truncation slug does nothing.
//
// A click focuses the chip when the button is released without a drag; a
// press that moves more than 4 pixels in x or in y starts a drag instead.
// Keyboard focus (Tab, programmatic) works as usual. The chip paints itself
// (no child label): the lozenge in the colours of its state, then its text,
// elided at the end when the field gave it less room than it asks for.
//
// GUI thread only.

#include "App/ContentTableView/TagCollectionAppearance.h"
#include "App/ContentTableView/TagCollectionTypes.h"
#include "App/Extensions/VLIViewExtensions.h"
#include "PlatformUI/Responder.h"

#include <QMenu>
#include <QPointF>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace velloc {

class TagEditorView;
class TagView;

// What a chip asks of the field it stands in (TagCollectionView, the chip's
// parent widget). The first group is the field's; the last three have
// harmless defaults.
class TagViewHost {
public:
    virtual ~TagViewHost() = default;

    // The field's delegate (copy, paste, move, the pasteboard item of a
    // drag); none: the chip does none of those and starts no drag.
    virtual TagCollectionViewDelegate* tagCollectionDelegate() const = 0;
    // After the chip took the keyboard focus / after it lost it.
    virtual void tagViewDidSelect(TagView* chip) = 0;
    virtual void tagViewDidDeselect(TagView* chip) = 0;
    // Delete, Cut and the menu's remove (selectingPrevious true), forward
    // delete (false): removes the tag and selects a neighbour.
    virtual void removeTag(const Tag& tag, bool selectingPrevious) = 0;
    // The remove item's title for a tag's hierarchical name; none: the
    // chip's own ("Remove “%1”").
    virtual std::optional<QString> removeMenuItemTitleForTagNamed(const QString& hierarchicalName) = 0;
    // The truncation slug's menu (the caller owns it); none: no menu.
    virtual QMenu* truncationMenuForTagView(TagView* chip, QWidget* menuParent) = 0;
    // The chips the last layout placed, in order (not the slug).
    virtual QList<TagView*> visibleTagViews() const = 0;
    // Tab on a chip, Right past the last one: the editor starts editing
    // (with the insertion point at the start when `atStart`).
    virtual void startTagEditing(bool atStart) = 0;
    // "Show “%1” in Tags": reveals the tag in the window (may do nothing).
    virtual void gotoTag(const Tag& tag) = 0;
    // Whether the field stands in an outline row.
    virtual bool isInTableRow() const = 0;

    // Whether that row is selected: a hovered chip in an unselected row
    // keeps its colours.
    virtual bool isTableRowSelected() const { return false; }
    // Shift+Tab on a chip: focuses the view before the whole field; false
    // when there is none.
    virtual bool focusPreviousKeyViewOfTagField() { return false; }
    // A command the row cell handles for a chip ("insertNewline:",
    // "insertLineBreak:", "moveUp:", "moveDown:", "moveLeft:" off the first
    // chip, "noop:" for Ctrl+Return); true when someone handled it.
    virtual bool tagViewDoCommandBySelector(TagView* chip, const QString& command)
    {
        (void)chip;
        (void)command;
        return false;
    }
};

class TagView : public QWidget, public platform::Responder, public VLIMouseTrackerClient {
    Q_OBJECT
public:
    enum class Style { Tag, TruncationSlug };

    // A chip showing a tag.
    explicit TagView(const Tag& tag, QWidget* parent = nullptr);
    // The truncation slug.
    static TagView* makeTruncationSlug(QWidget* parent = nullptr);
    ~TagView() override;

    Style style() const { return style_; }
    bool isTruncationSlug() const { return style_ == Style::TruncationSlug; }
    // None for the slug.
    const std::optional<Tag>& tagValue() const { return tagValue_; }
    // The parent widget as a host, if it is one.
    TagViewHost* host() const;

    // None until the field sets it; without one the chip paints nothing and
    // is as large as its text alone.
    const std::optional<TagAppearance>& tagAppearance() const { return tagAppearance_; }
    void setTagAppearance(const std::optional<TagAppearance>& appearance);

    // Before the field uses the chip again: re-reads the tag's name (or
    // takes it as the field read it) and clears the truncation.
    void prepareForReuse() { prepareForReuse(textOfTag()); }
    void prepareForReuse(const QString& text);
    // Whether the field may hand the chip another tag: not while a person
    // works with it (selected, pressed, its menu open, dragged).
    bool canShowAnotherTag() const;
    // The chip stands for another tag from now on (a field recycles the chip
    // of a tag it no longer shows rather than making a new one), showing
    // `text`, the tag's name as the field read it.
    void showTag(const Tag& tag, const QString& text);

    // The full text, and the text as painted (elided to the room given when
    // truncation is on).
    QString text() const { return text_; }
    // What the chip shows for its tag now: the tag's name, or the slug's text.
    QString textOfTag() const;
    QString displayedText() const;
    // Set by the field when it gives the chip less room than it asks for.
    bool shouldTruncateText() const { return shouldTruncateText_; }
    void setShouldTruncateText(bool truncate);

    // State.
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    bool isClickedForContextualMenu() const { return clickedForMenu_; }
    // The colours of the current state (none without an appearance).
    std::optional<TagColors> currentTagColors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QSizeF intrinsicContentSize() const;

    // The contextual menu (as opened by a right click or Space): "Show “…”
    // in Tags" and the remove item, or the host's menu for the slug (none
    // without one). The caller owns it.
    QMenu* makeMenu();
    // Pops the menu up below the chip (at its bottom-left corner).
    void popUpMenu();
    // The menu open now, if any.
    QMenu* openMenu() const { return openMenu_; }

    // Actions (also through the responder chain: "cut:", "copy:", "paste:",
    // "removeTag:", "gotoTag:" …); true when the chip handled the command.
    bool doTagCommand(const QString& command);

    // Whether a press moved far enough to start a drag (more than 4 pixels in
    // x or in y, each on its own).
    static bool exceedsDragThreshold(const QPointF& start, const QPointF& now);
    // How drags are performed: the default runs a QDrag with the data (the
    // data is the performer's). Tests install their own.
    using DragPerformer = std::function<void(TagView* source, QMimeData* data)>;
    static void setDragPerformer(DragPerformer performer);

    // Responder and mouse tracking.
    bool acceptsFirstResponder() const override { return true; }
    QString responderName() const override { return QStringLiteral("TagView"); }
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;
    bool wantsMouseTrackerMessages() const override { return true; }
    void mouseTrackerDidEnter() override;
    void mouseTrackerDidExit() override;
    void menuWillOpen(QMenu* menu);
    void menuDidClose(QMenu* menu);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    TagView(Style style, const std::optional<Tag>& tag, QWidget* parent);
    // `inFieldsPass`: called from the field's own layout pass, which reads the new size.
    void setText(const QString& text, bool inFieldsPass);
    void selectNeighbour(bool right);
    TagView* neighbour(bool right) const;
    void focusChipFromClick();
    void popUpMenuAt(const QPoint& localPosition);
    bool startDrag();

    Style style_;
    std::optional<Tag> tagValue_;
    std::optional<TagAppearance> tagAppearance_;
    QString text_;
    // The painted text as shaped (shared by the chips that show it), and
    // what it was shaped for.
    std::shared_ptr<const QTextLayout> paintedText_;
    QString paintedTextString_;
    QFont paintedTextFont_;
    QPointer<QMenu> openMenu_;
    std::optional<QPointF> pressPosition_;
    bool selected_ = false;
    bool hovered_ = false;
    bool clickedForMenu_ = false;
    bool shouldTruncateText_ = false;
    bool dragging_ = false;
};

} // namespace velloc
