#pragma once
// The common base of the content outline's action and project rows: the
// status circle, the title, and the metadata line the outline's metadata
// items layout manager gives (the items that have a value, in its order),
// with reactive booleans that mirror the row's action for the rows' fields
// and buttons to combine.
//
// Whether the action is deferred into the future is worked out again at
// each contents update, at the moment its defer date passes (a timer) and
// when the application's now moves (VLMReferenceDateDidChangeNotification),
// so a row whose defer date has passed loses its deferred look on time.
// Effective dates shown while an undo group is open are brought up to date
// once per display pass, before it, never while painting.
//
// The layouts of later rows (the line of fields, the columns, the inline
// note, the tag chips) derive from this class and replace
// layoutMetadataLine and heightOfMetadataForObject.
//
// Main thread only.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanValuedObserver.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/VLIContentTableCellView.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "App/ContentTableView/VLIStatusCircleButton.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"

#include <QPointer>
#include <map>
#include <memory>
#include <vector>

class VLMTask;

namespace velloc {

class VLIMetadataItemsLayoutManager;

class VLIActionProxyCellView : public VLIContentTableCellView {
    Q_OBJECT
public:
    explicit VLIActionProxyCellView(QWidget* parent = nullptr);
    ~VLIActionProxyCellView() override;

    // The action behind a represented object (a project's own action for a project).
    virtual VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object) const = 0;
    VLMTask* representedTask() const;

    // The outline's manager (owned by its controller; none: no metadata line).
    void setMetadataItemsLayoutManager(VLIMetadataItemsLayoutManager* manager) { layoutManager_ = manager; }
    VLIMetadataItemsLayoutManager* metadataItemsLayoutManager() const { return layoutManager_; }

    VLIStatusCircleButton* statusCircle() const { return status_; }
    // The metadata items shown now, in order (hidden items are not listed).
    std::vector<VLIMetadataItemIconTextField*> visibleMetadataItems() const;
    VLIMetadataItemIconTextField* metadataItem(OutlineMetadataItem item) const;

    // ---- the row's state ----
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isLocallyFlagged() const { return isLocallyFlagged_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isEffectivelyFlagged() const { return isEffectivelyFlagged_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasNote() const { return hasNote_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasAttachmentsInNote() const { return hasAttachmentsInNote_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isEffectivelyCompleted() const { return isEffectivelyCompleted_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isEffectivelyDropped() const { return isEffectivelyDropped_; }
    const std::shared_ptr<ReactiveBooleanVariable>& hasFutureEffectiveDeferDate() const { return hasFutureEffectiveDeferDate_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isDueSoon() const { return isDueSoon_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isOverdue() const { return isOverdue_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& repeats() const { return repeats_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isNoteExpanded() const { return isNoteExpanded_; }
    // A re-evaluation of the defer date is scheduled (its moment has not come).
    bool isWaitingForDeferDate() const { return deferTimer_.isPending(); }

    // ---- hooks ----
    bool isRepresentedObjectLegal(platform::KeyValueObservable* object) const override;
    void setNode(BKTreeNode* node) override;
    void updateCellContents() override;
    QSet<QString> representedObjectKeyPathsObserved() const override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
    void prepareForReuse() override;
    void invalidate() override;
    double titleInsetForCellWidth(double cellWidth, double relativeIndent) const override;
    double heightOfMetadataForObject(platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context) override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    virtual void layoutMetadataLine(const QRect& area);
    // The texts of the metadata line for a task (from the layout manager).
    std::vector<std::pair<OutlineMetadataItem, QString>> metadataTextsForTask(const VLMTask* task) const;

private:
    void bindObservers(VLMTask* task);
    void reevaluateFutureDeferDate();
    void updateMetadataLine(const VLMTask* task);
    static double metadataLineHeight();

    VLIStatusCircleButton* status_;
    QWidget* metadataLine_;
    std::map<OutlineMetadataItem, QPointer<VLIMetadataItemIconTextField>> items_;
    // The items of the last contents update, in the line's order.
    std::vector<OutlineMetadataItem> shownItems_;
    VLIMetadataItemsLayoutManager* layoutManager_ = nullptr;

    std::shared_ptr<ReactiveBooleanValuedObserver> isLocallyFlagged_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isEffectivelyFlagged_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasNote_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasAttachmentsInNote_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isEffectivelyCompleted_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isEffectivelyDropped_;
    std::shared_ptr<ReactiveBooleanVariable> hasFutureEffectiveDeferDate_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isDueSoon_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isOverdue_;
    std::shared_ptr<ReactiveBooleanValuedObserver> repeats_;
    std::shared_ptr<ReactiveBooleanVariable> isNoteExpanded_;
    platform::DelayedPerform deferTimer_;
    platform::ObservationToken referenceDateObservation_;
};

// An action's row.
class VLIActionTableCellView : public VLIActionProxyCellView {
    Q_OBJECT
public:
    using VLIActionProxyCellView::VLIActionProxyCellView;
    VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object) const override;
    QFont titleFontForObject(platform::KeyValueObservable* object) const override;
    QString titlePlaceholderForObject(platform::KeyValueObservable* object) const override;
};

// A project's row (the project's own action gives the circle and the fields).
class VLIProjectTableCellView : public VLIActionProxyCellView {
    Q_OBJECT
public:
    using VLIActionProxyCellView::VLIActionProxyCellView;
    VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object) const override;
    QFont titleFontForObject(platform::KeyValueObservable* object) const override;
    QString titlePlaceholderForObject(platform::KeyValueObservable* object) const override;
};

} // namespace velloc
