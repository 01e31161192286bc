#pragma once
// The base of the content outline's row cells (actions, projects, folders,
// tags, group markers): a title field whose text may wrap, and the row's
// height worked out before the row exists, from a prototype cell of the
// class, the layout context and a title measurer shared by every cell of
// one class, font, controller and scale.
//
// Caches, process-wide:
// - the base height of each cell class (its prototype's fitting height);
// - the title measurers, each with its per-title heights and the narrowest
//   available width at which a title was seen to fit on one line;
// - the title fields being edited, so a row grows while the person types.
//   They are keyed by the object's stable identifier (never by an address a
//   new object may reuse) and held weakly; an entry goes when editing ends,
//   when its cell is reused or shows another object, when the object is
//   deleted, and when the controller goes (dropCachesForDelegate).
// The caches are emptied when the fonts change.
//
// Titles wrap unless the preference "VLIMaximumNumberOfTitleLines" is 1 (the
// application registers 1 while row titles are one-line fields); below 1 means
// no limit.
//
// Main thread only.

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLITextField.h"
#include "VellocModel/Objects/VLMKeys.h"

#include <QFont>
#include <QHash>
#include <functional>
#include <limits>
#include <memory>

class TDOObject;

namespace velloc {

inline const QString VLIMaximumNumberOfTitleLinesKey = QStringLiteral("VLIMaximumNumberOfTitleLines");

// Measures titles of one font at available widths (cell width less the
// title inset), caching what it measured.
class VLITitleTextFieldMeasurer {
public:
    // The inset of the title for a cell width and a relative indent.
    using InsetCalculator = std::function<double(double cellWidth, double relativeIndent)>;
    VLITitleTextFieldMeasurer(const QFont& font, unsigned maximumNumberOfLines, InsetCalculator insetCalculator);

    double heightForTitle(const QString& title, double cellWidth, double relativeIndent);
    double heightForFoldedTitle() { return heightForEmptyTitle(); }
    double heightForEmptyTitle();
    // The height a text takes at an available width, uncached and uncapped.
    double measure(const QString& title, double availableWidth) const;
    double maximumTitleHeight() const { return maximumTitleHeight_; }
    // How many titles were laid out (tests).
    int measureCount() const { return measures_; }
    const QFont& font() const { return font_; }

private:
    QFont font_;
    InsetCalculator insetCalculator_;
    double maximumTitleHeight_ = 0;
    double heightForEmptyTitle_ = 0;
    QHash<QPair<QString, double>, double> heightCache_;
    // Title to the narrowest available width at which it fit on one line.
    QHash<QString, double> singleLineWidthCache_;
    mutable int measures_ = 0;
};

class VLIContentTableCellView : public TableCellView {
    Q_OBJECT
public:
    explicit VLIContentTableCellView(QWidget* parent = nullptr);
    ~VLIContentTableCellView() override;

    VLITextField* titleField() const { return title_; }
    QString title() const;

    // ---- what the class says ----
    // The preference, read at each call (unlimited: the largest unsigned).
    static unsigned maximumNumberOfTitleLines();
    static bool wrapsTitleText() { return maximumNumberOfTitleLines() != 1; }
    virtual bool isRepresentedObjectLegal(platform::KeyValueObservable*) const { return true; }
    // The text and font the title shows for an object (the base: its name).
    virtual QString titleForObject(platform::KeyValueObservable* object) const;
    virtual QFont titleFontForObject(platform::KeyValueObservable* object) const;
    virtual QString titlePlaceholderForObject(platform::KeyValueObservable*) const { return {}; }
    // Space the title keeps from the cell's left and right edges together.
    virtual double titleInsetForCellWidth(double cellWidth, double relativeIndent) const;
    virtual double bottomPadding() const { return 0; }
    virtual double extraPaddingBelowGroup() const;
    // The group spacing the cell's row adds below it (its last row of a
    // group), which the layouts leave empty under the row's content.
    double groupSpacingBelowContent() const;
    // Rows whose metadata line or note add height (none in the base).
    virtual double heightOfMetadataForObject(platform::KeyValueObservable*, const VLIOutlineLayoutContext&) { return 0; }

    bool heightCanVaryWithWidth() const override { return wrapsTitleText(); }
    bool canFoldTitle() const override { return true; }

    // ---- height ----
    double heightOfCellInOutlineView(platform::OutlineView* outlineView, platform::KeyValueObservable* object,
                                     const VLIOutlineLayoutContext& context) override;
    double heightForTitle(platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context);
    VLITitleTextFieldMeasurer* titleTextFieldMeasurerWithFont(const QFont& font);

    // ---- the edited-title cache ----
    static QString cacheKeyForObject(const platform::KeyValueObservable* object);
    static VLITextField* cachedFieldEditorForObject(const platform::KeyValueObservable* object);
    static int cachedFieldEditorCount();
    static int titleMeasurerCount();
    // Forgets the measurers made for a controller (it is going away).
    static void dropCachesForDelegate(const TableCellViewDelegate* delegate);
    static void dropAllCaches();

    // ---- hooks ----
    void setNode(BKTreeNode* node) override;
    void updateCellContents() override;
    // A content row looks the same expanded or collapsed: only its contents
    // are refreshed, and its height stands.
    void expansionChanged() override;
    void configureDetailFieldKeys() override;
    QSet<QString> representedObjectKeyPathsObserved() const override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
    void representedObjectWillBeDeleted() override;
    void prepareForReuse() override;
    void invalidate() override;
    void textFieldDidBecomeFirstResponder(VLITextField* field, bool became) override;
    void textFieldDidChangeText(VLITextField* field) override;
    void textFieldDidEndEditing(VLITextField* field, VLITextMovement movement) override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Lays the title out in `area` (the part of the cell left to it).
    void layoutTitle(const QRect& area);
    // The key the title edits.
    virtual QString titleKey() const { return VLMNamedObjectName; }
    void invalidateRowHeightForTitleChange(bool animated);

private:
    void clearCachedTitleFieldEditor();
    VLITextField* title_;
    QString cachedEditorKey_;
};

} // namespace velloc
