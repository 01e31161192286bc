#pragma once
// The tags of one or more actions as a run of chips (TagView) followed by an
// inline tag editor (TagEditorView), on one line or several. When the chips do
// not fit, the list is shortened and a truncation chip "…" stands for the rest;
// an empty row collection may show a tag icon instead.
//
// The collection does not know where tags come from: on every layout pass it
// asks its delegate for them and reconciles its chips (kept per Tag, so a
// relayout makes no new widgets for unchanged tags). The geometry is a pure
// function of sizes (computeTagCollectionLayout) so that measuring and laying
// out share it and tests can drive it with tables.

#include "App/ContentTableView/TagCollectionAppearance.h"
#include "App/ContentTableView/TagCollectionTypes.h"
#include "App/ContentTableView/TagEditorView.h"
#include "App/ContentTableView/TagView.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <functional>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QMimeData;

namespace velloc {

class ConditionalImageView;
class ReactiveBooleanVariable;
class TagCollectionView;

// ---- the layout model ----

// The numbers of a collection's look that placement uses.
struct TagCollectionMetrics {
    QMarginsF padding;
    double horizontalSpaceBetweenTags = 0;
    double verticalSpaceBetweenTags = 0;
};

struct TagCollectionLayoutInput {
    // None: every frame is empty (a collection without an appearance).
    std::optional<TagCollectionMetrics> metrics;
    bool usesSingleLineMode = true;
    double widthForMultiLineMode = 0;
    // The bounds' height: single-line mode centres the first view in it.
    double boundsHeight = 0;
    std::vector<QSizeF> chipSizes;
    QSizeF editorSize;
    // The editor's display style is not hidden.
    bool editorShown = true;
    QSizeF truncationChipSize;
    // A first chip shortened below this width is dropped instead (a sliver
    // shows nothing of its name).
    double minimumShortenedChipWidth = 0;
    // Fit the chips into this rectangle (truncation on); none: no fitting.
    std::optional<QRectF> truncationRect;
    // At most this many chips; below 1: no limit.
    std::optional<int> tagLimit;
    // The tag icon, when it is wanted (an image, no chips, a row style).
    struct Icon {
        QSizeF size;
        QRectF alignmentRect;
    };
    std::optional<Icon> icon;
    double editorFirstBaselineOffsetFromTop = 0;
    double availableHeight = 0;
    // Measuring only: the icon is never scaled.
    bool sizingOnly = false;
};

struct TagCollectionLayout {
    // One frame per chip shown, in order; the count is the number of chips shown.
    std::vector<QRectF> tagFrames;
    // None when nothing is hidden.
    std::optional<QRectF> truncationFrame;
    // Width 0 while the editor is hidden.
    QRectF editorFrame;
    std::optional<QRectF> iconFrame;
    // The first chip was shortened to fit (its label elides at the tail).
    bool firstTagShortened = false;
};

// The placement rule: `view` (its size) after `previous` (none: the first view).
QRectF tagCollectionFrameAfter(const TagCollectionLayoutInput& input, const std::optional<QRectF>& previous, QSizeF size,
                               double spacing);
// Whether `frame` fits `truncationRect` (horizontally inside, at least 90 % of its height inside).
bool tagCollectionFrameFits(const QRectF& frame, const QRectF& truncationRect);
TagCollectionLayout computeTagCollectionLayout(const TagCollectionLayoutInput& input);

// ---- selection ----

class TagCollectionViewSelectionDelegate {
public:
    virtual ~TagCollectionViewSelectionDelegate() = default;
    virtual void tagCollectionViewDidSelectTagView(TagCollectionView* collection, TagView* chip) = 0;
    virtual void tagCollectionViewDidDeselectTagView(TagCollectionView* collection, TagView* chip) = 0;
};

// Where a dragged chip would go, and the chip under the pointer (the drop
// indicator is drawn against its frame, in the collection's coordinates).
struct TagDraggingDetails {
    TagInsertionLocation insertionLocation;
    QRectF tagFrame;
};

// ---- the collection ----

class TagCollectionView : public QWidget, public TagViewHost, public TagEditorViewDelegate {
    Q_OBJECT
public:
    explicit TagCollectionView(QWidget* parent = nullptr);
    ~TagCollectionView() override;

    TagCollectionViewStyle style() const { return style_; }
    // Also replaces the appearance with the style's.
    void setStyle(TagCollectionViewStyle style);

    const std::optional<TagCollectionAppearance>& tagCollectionAppearance() const { return appearance_; }
    void setTagCollectionAppearance(const std::optional<TagCollectionAppearance>& appearance);
    // The placement numbers of the appearance (none without one).
    std::optional<TagCollectionMetrics> metrics() const;

    bool isTruncationEnabled() const { return truncationEnabled_; }
    void setTruncationEnabled(bool enabled) { truncationEnabled_ = enabled; }
    bool startsEditingOnMouseDown() const { return startsEditingOnMouseDown_; }
    void setStartsEditingOnMouseDown(bool starts) { startsEditingOnMouseDown_ = starts; }
    std::optional<int> tagLimit() const { return tagLimit_; }
    void setTagLimit(std::optional<int> limit);
    bool usesSingleLineMode() const { return singleLine_; }
    void setUsesSingleLineMode(bool singleLine);
    double widthForMultiLineMode() const { return widthForMultiLineMode_; }
    int minimumNumberOfLinesForMultiLineMode() const { return minimumLines_; }
    void setMinimumNumberOfLinesForMultiLineMode(int lines);

    TagCollectionViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TagCollectionViewDelegate* delegate);
    TagCollectionViewSelectionDelegate* selectionDelegate() const { return selectionDelegate_; }
    void setSelectionDelegate(TagCollectionViewSelectionDelegate* delegate) { selectionDelegate_ = delegate; }
    bool isInTableRow() const override;
    bool isTableRowSelected() const override;

    // True while there is at least one chip.
    const std::shared_ptr<ReactiveBooleanVariable>& hasTags() const { return hasTags_; }
    TagEditorView* tagEditorView();
    ConditionalImageView* tagIconView();
    TagView* truncationTagView();

    QList<TagView*> allTagViews() const { return allTagViews_; }
    // The chips the last layout placed (a prefix of allTagViews).
    QList<TagView*> visibleTagViews() const override { return visibleTagViews_; }
    TagView* tagViewForTag(const Tag& tag) const { return tagViewMap_.value(tag); }

    // The row's selection changed: the chips repaint (their hover colours depend on it).
    void tableRowSelectionStatusDidChange();

    // ---- operations ----
    // A tag the delegate gave, with what its chip shows and measures.
    struct MeasuredTag {
        Tag tag;
        QString text;
        QSizeF size;
    };
    // Reconciles the chips with `tags`: chips of unchanged tags are reused,
    // those of vanished tags are removed.
    void updateTagViews(const std::vector<MeasuredTag>& tags);
    // One pass over the delegate's tags and the current sizes.
    TagCollectionLayout computeLayout(const std::optional<QRectF>& truncationRect, double availableHeight, bool sizingOnly);
    void applyTagFrames(const TagCollectionLayout& layout);
    // Lays out now (what a layout request does on the next turn).
    void layoutNow();
    // A pass on the next turn over the tags as measured; a delegate whose
    // tags changed invalidates the intrinsic content size instead.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void invalidateIntrinsicContentSize();
    // The delegate's tags, their chips' texts and sizes are worked out once
    // for measuring and laying out alike, and kept until the tags, any tag's
    // name, the font or the appearance change (each of which invalidates the
    // size); a change the collection hears of otherwise drops them here.
    void dropMeasuredChips() { measuredTags_.reset(); }

    // Removes the tag through the delegate and moves the focus to a neighbour
    // (backward: the chip before, else after; forward: the chip after, else the editor).
    void removeTag(const Tag& tag, bool selectingPrevious) override;
    // Makes the chip of `tag` the focused widget, when there is one.
    void selectTagView(const Tag& tag);
    // Overridable: the title of the remove item for a tag's name; none: the generic one.
    std::optional<QString> removeMenuItemTitleForTagNamed(const QString& hierarchicalName) override;
    // The truncation chip's menu: "Show …" and "Remove …" for every displayed tag.
    QMenu* truncationMenuForTagView(TagView* chip, QWidget* menuParent) override;
    // Whether a drag reorders this collection's own chips.
    bool canAcceptTagDrag(const QMimeData* data, QObject* source) const;
    // Where a chip dragged to `point` (collection coordinates) would go; none: nowhere.
    std::optional<TagDraggingDetails> draggingDetails(QPoint point, QObject* source) const;

    // ---- TagViewHost ----
    TagCollectionViewDelegate* tagCollectionDelegate() const override { return delegate_; }
    void tagViewDidSelect(TagView* chip) override;
    void tagViewDidDeselect(TagView* chip) override;
    void startTagEditing(bool atStart) override;
    void gotoTag(const Tag& tag) override;
    // Shift+Tab on a chip or in the editor: the focus goes to the view before the whole field.
    bool focusPreviousKeyViewOfTagField() override;
    // A chip's row commands (Return, Up, Down, Left off the first chip) go to
    // the handler the row cell gives; none: not handled.
    using ChipCommandHandler = std::function<bool(QWidget* chip, const QString& command)>;
    void setChipCommandHandler(ChipCommandHandler handler) { chipCommandHandler_ = std::move(handler); }
    bool tagViewDoCommandBySelector(TagView* chip, const QString& command) override;

    // ---- TagEditorViewDelegate ----
    void tagEditorViewDidChooseTagNamed(TagEditorView* editor, const QString& name) override;
    void tagEditorViewDidChangeConditionalDisplayStyleFrom(TagEditorView* editor, unsigned previousStyle) override;
    void tagEditorViewSelectLastTag(TagEditorView* editor) override;
    bool tagEditorViewRepresentsObjects(TagEditorView* editor) override;
    void tagEditorViewRemoveLastTag(TagEditorView* editor) override;
    bool tagEditorViewFocusPreviousKeyView(TagEditorView* editor) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !singleLine_; }
    int heightForWidth(int width) const override;

    // The chip that the next layout makes the focus (after a removal).
    QWidget* viewToBecomeFirstResponder() const { return viewToBecomeFirstResponder_; }

signals:
    // "Show “name” in Tags" was chosen for the tag.
    void gotoTagRequested(VLMContext* tag);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The pass itself (overridden to hear of every pass).
    virtual void layoutTags();
    // Hooks of the subclass: asked to relayout (also when already pending).
    virtual void didRequestLayout() {}

    void applyAppearance();
    void updateTagEditorPlaceholder();
    void redisplayVisibleTagViews();

private:
    QSizeF chipSizeForText(const QString& text) const;
    const std::vector<MeasuredTag>& measuredTags() const;
    TagCollectionLayoutInput layoutInput(const std::optional<QRectF>& truncationRect, double availableHeight,
                                         bool sizingOnly);
    TagView* makeTagView(const Tag& tag);

    // The delegate's chips as measuring and layout see them: a row is
    // measured and laid out at least once per fill, and each read of a tag's
    // name walks the database's tags.
    mutable std::optional<std::vector<MeasuredTag>> measuredTags_;
    TagCollectionViewStyle style_ = TagCollectionViewStyle::Columnar;
    bool truncationEnabled_ = false;
    bool startsEditingOnMouseDown_ = false;
    std::optional<int> tagLimit_;
    double widthForMultiLineMode_ = 0;
    bool singleLine_ = true;
    int minimumLines_ = 0;
    std::optional<TagCollectionAppearance> appearance_;
    TagCollectionViewDelegate* delegate_ = nullptr;
    TagCollectionViewSelectionDelegate* selectionDelegate_ = nullptr;
    QHash<Tag, TagView*> tagViewMap_;
    QList<TagView*> allTagViews_;
    QList<TagView*> visibleTagViews_;
    // Hidden chips of tags no longer shown, for the next tags to take.
    QList<TagView*> spareTagViews_;
    static constexpr qsizetype MaximumSpareTagViews = 8;
    std::shared_ptr<ReactiveBooleanVariable> hasTags_;
    TagEditorView* tagEditorView_ = nullptr;
    ConditionalImageView* tagIconView_ = nullptr;
    TagView* truncationTagView_ = nullptr;
    QPointer<QWidget> viewToBecomeFirstResponder_;
    // What the last pass was laid out for, besides the chips (the tags
    // reach the chips only through a pass the collection asks for itself):
    // a layout request that finds it unchanged has nothing to do.
    struct LayoutBasis {
        QSize bounds;
        QSize editorSize;
        bool editorShown = false;
        qint64 icon = 0;
        bool truncation = false;
        bool canComplete = false;
        bool operator==(const LayoutBasis&) const = default;
    };
    LayoutBasis layoutBasis();
    std::optional<LayoutBasis> laidOutBasis_;
    bool needsLayout_ = false;
    QSize lastSizeHint_;
    bool layoutScheduled_ = false;
    bool inLayout_ = false;
    ChipCommandHandler chipCommandHandler_;
};

} // namespace velloc
