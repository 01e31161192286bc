#pragma once
// The strip of a columnar row that holds its metadata columns (project,
// tags, dates, estimate, repetition, notifications, note, flag), aligned with
// the columns of every other row. The views and their widths come from a
// delegate (the columnar row cells, the forecast's columnar event rows).
//
// Columns are placed from the right edge leftwards. The first column that
// does not fit is squeezed down to its minimum width; when even that is not
// enough it is hidden ("elided") with every column to its left, and an
// ellipsis takes their place. Each column's isMetadataItemElided variable
// says whether it was elided, so its display style can follow.
//
// A placed column whose conditional display style is hidden keeps its slot
// (the columns stay aligned from row to row) but is not shown; it shows
// again as soon as its style changes (a selected row, the pointer over it).
//
// Subviews are always the ellipsis first, then the delegate's column views
// in the delegate's order. Without widths (no layout manager, a row being
// reused) every column is hidden, so a row never shows columns of the row it
// showed before.
//
// Main thread only.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/Theme/VLIFontRegistryClientRegistry.h"
#include "Platform/ObservationToken.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QVariantList>
#include <QWidget>
#include <memory>
#include <vector>

namespace velloc {

class VLIMetadataColumnsView;

class VLIMetadataColumnsViewDelegate {
public:
    virtual ~VLIMetadataColumnsViewDelegate() = default;
    // The column views, left to right.
    virtual QList<QWidget*> columnViews() = 0;
    // One entry more than there are columns: entry 0 (the title's) is not
    // placed by the view; entry i is column i's width, spacing included.
    virtual QVariantList columnWidths() = 0;
    // Indexed like columnWidths: the least width column i may be squeezed to.
    virtual QVariantList minimumColumnWidths() = 0;
    // Whether the text field of column i draws its highlight at text size.
    virtual bool highlightUsingTextSizeForColumnAtIndex(int) { return false; }
    // The column's reactive "elided" flag; the base knows accessory buttons
    // and metadata item fields (VLIMetadataColumnsView::elidedVariableForView),
    // a delegate with other kinds of column (the tags column) adds them.
    virtual std::shared_ptr<ReactiveBooleanVariable> elidedVariableForColumnView(QWidget* view);
};

// The ellipsis that stands for the elided columns ("⋯").
class VLIElidedColumnsIndicatorView : public QWidget, public VLIFontRegistryClient {
    Q_OBJECT
public:
    explicit VLIElidedColumnsIndicatorView(QWidget* parent = nullptr);
    ~VLIElidedColumnsIndicatorView() override;

    static QString string();
    // Drawn in the bold 12-point system font when squished (the first
    // column is narrower than the ellipsis in the metadata font).
    bool isSquished() const { return squished_; }
    void setSquished(bool squished);
    QFont font() const;
    QColor color() const;
    // The ellipsis plus the space between columns (measured once, kept until
    // the fonts or the squish change).
    virtual QSizeF intrinsicSize() const;
    QSize sizeHint() const override;

    void fontRegistryDidChange(VLIFontRegistry* registry) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void invalidateSize();
    bool squished_ = false;
    mutable QSizeF size_;
};

class VLIMetadataColumnsView : public QWidget {
    Q_OBJECT
public:
    explicit VLIMetadataColumnsView(QWidget* parent = nullptr);
    ~VLIMetadataColumnsView() override;

    VLIMetadataColumnsViewDelegate* delegate() const { return delegate_; }
    void setDelegate(VLIMetadataColumnsViewDelegate* delegate);
    VLIElidedColumnsIndicatorView* elidedColumnsIndicatorView() const { return indicator_; }
    // Replaces the indicator (the view takes it; the old one is deleted).
    void setElidedColumnsIndicatorView(VLIElidedColumnsIndicatorView* indicator);

    // Brings the subviews in line with the delegate's column views; true
    // when they changed (they are then laid out again). The same views in
    // the same order change nothing.
    bool updateSubviews();
    // The subviews in order: the indicator, then the columns.
    QList<QWidget*> orderedSubviews() const;
    // Places the columns in the view's bounds (also on every resize).
    void layoutColumns();

    // The reactive "elided" flag of an accessory button or a metadata item
    // field; none for any other view.
    static std::shared_ptr<ReactiveBooleanVariable> elidedVariableForView(QWidget* view);

    // The first column is narrower than the indicator: squish it.
    void adjustSquishForElidedColumnsIndicatorViewGivenColumnWidths(const QVariantList& widths);

    // How many layout passes ran (tests).
    int layoutCount() const { return layoutCount_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setNeedsLayout();
    void hideAllColumns();

    VLIMetadataColumnsViewDelegate* delegate_ = nullptr;
    VLIElidedColumnsIndicatorView* indicator_;
    QList<QPointer<QWidget>> columns_;
    void applyDisplayStyleVisibility(QWidget* column);
    std::vector<platform::ObservationToken> styleObservations_;
    // The columns the last layout gave a slot.
    QSet<const QWidget*> placed_;
    bool layoutPending_ = false;
    int layoutCount_ = 0;
};

} // namespace velloc
