#pragma once
// The Forecast perspective's trees: the sidebar's grid of days and the
// content of the days selected there.
//
// VLMForecastDayNodesTreeController: the top-level rows are the day nodes of
// today's grid (VLMForecastDayNode.h: the past, today, the rest of the week,
// four weeks, the future), leaves, in cell order. It keeps each node's counts
// (VLMForecastDayContents) up to date from the day index: a change recounts
// the days it touched (and today, for the forecast tag), a change of focus or
// of a database setting every day. The locale gives the first weekday.
//
// A new day makes a new grid: the tree keeps a timer at the next local
// midnight (waiting an hour at most at a time, since the clock may jump), and
// also checks the day whenever it hears a change, so a machine that slept
// through midnight is caught up. The new nodes replace the old ones (the grid
// rebuilds its cells for them) and the selection moves to the same days:
// today stays today, the past the past, a selected date its date (a date
// that is now before today: the past).
//
// VLMForecastContentTreeController: the top-level rows are its source days
// (those selected in the sidebar, through the association), each with its
// sections below it and the sections' actions, projects and calendar events
// below them (leaves). The content's action filter and search apply to the
// actions and projects, the search also to the events' titles; a section with
// nothing shown is left out, a day row always shows. It follows the day index
// too, arranging only the sections of the days a change touched.
//
// Neither tree makes structural edits: what is dropped on a day gets the
// day's default dates (VLMTask::reassignDates), and flag and completion
// toggles work as in every tree. The one move the content takes is a
// reordering of rows within a section of a single day (not the past, the
// future or the calendar): the section keeps that order as the day's custom
// order (VLMForecastCustomOrder.h), one undo step. Main thread only.

#include "VellocModel/Forecast/VLMForecastDayContents.h"
#include "VellocModel/Forecast/VLMForecastDayNode.h"
#include "VellocModel/Trees/VLMBindingPoint.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include "Platform/RunLoop.h"

#include <QLocale>
#include <QSet>
#include <map>
#include <memory>
#include <optional>

class VLMCalendarEvent;
class VLMForecastContentTreeAssociation;
class VLMForecastContentTreeController;
class VLMForecastDayNodesTreeController;
class VLMForecastEventStoreCoordinator;

// The window that owns the day-nodes tree.
class VLMForecastDayNodesTreeOwner : public virtual BKTreeOwner {
public:
    // Where the window keeps the projects and folders it is focused on (a
    // list of objects); none by default: no focus.
    virtual VLMBindingPoint forecastDayNodesTreeControllerFocusedObjectsBindingPoint(VLMForecastDayNodesTreeController* tree);
};

// The content pane that owns the forecast content tree.
class VLMForecastContentTreeOwner : public virtual BKTreeOwner {
public:
    // Whether today lists the forecast tag's items; yes by default.
    virtual bool forecastContentTreeControllerHasForecastTagFeature(VLMForecastContentTreeController* tree);
    // The window's focused projects and folders; none by default. Asked when
    // the tree is made and at noteFocusedObjectsChanged.
    virtual std::vector<TDOObject*> forecastContentTreeControllerFocusedObjects(VLMForecastContentTreeController* tree);
    // What the rows are arranged by changed (focus, forecast settings, the
    // forecast tag, whether events show): the outline lays itself out again.
    virtual void forecastContentTreeControllerDidUpdateArrangementCriteria(VLMForecastContentTreeController* tree);
};

inline const QString VLMForecastDayNodesTreeControllerForecastDayNodesKey = QStringLiteral("forecastDayNodes");

class VLMForecastDayNodesTreeController : public VLMTreeController {
public:
    // `calendar` none: the locale's first weekday and week.
    VLMForecastDayNodesTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                      BKTreeOwner* treeOwner, const QLocale& locale = QLocale(),
                                      std::optional<VLMForecastCalendar> calendar = std::nullopt);
    ~VLMForecastDayNodesTreeController() override;

    // ---- the grid ----
    const VLMForecastCalendar& calendar() const { return calendar_; }
    // The day the grid was made on.
    const QDate& today() const { return today_; }
    // The day nodes in cell order (observable under
    // VLMForecastDayNodesTreeControllerForecastDayNodesKey, as a set).
    std::vector<VLMForecastDayNode*> orderedDayNodes() const;
    QSet<VLMForecastDayNode*> forecastDayNodes() const;
    // A node of this grid, shared, so a holder (the content) can keep it
    // after the grid moves on; none for a node of another grid.
    std::shared_ptr<VLMForecastDayNode> sharedDayNode(const VLMForecastDayNode* node) const;
    VLMForecastDayNode* pastNode() const;
    VLMForecastDayNode* todayNode() const;
    VLMForecastDayNode* futureNode() const;
    // The node of the date's local day (the past or the future beyond the grid); none for an invalid date.
    VLMForecastDayNode* dayNodeForDate(const QDateTime& date) const;
    VLMForecastDayNode* dayNodeForDay(const QDate& day) const;

    // ---- selection ----
    // The selected nodes in cell order.
    std::vector<VLMForecastDayNode*> selectedDayNodes() const;
    void selectPast();
    void selectToday();
    // Selects the nodes of the dates' days; false, with nothing changed, when none is valid.
    bool selectDaysForDates(const std::vector<QDateTime>& dates);
    // Selects the days on which the forecast shows the objects
    // (VLMForecastDayContents::daysShowingObject); false, with nothing changed,
    // when none of them shows.
    bool selectDaysAppropriateForObjects(const std::vector<TDOObject*>& objects);
    // Nodes of other grids are left out.
    void selectDayNodes(const QSet<VLMForecastDayNode*>& nodes);

    // ---- what the counts read ----
    const std::vector<TDOObject*>& focusedObjects() const { return contents_.focusedObjects(); }
    const VLMForecastDayContents& contents() const { return contents_; }
    // Whether the counts' hasContent sees calendar events, and from where
    // (the shared coordinator unless set; none: no events).
    void setEventStoreCoordinator(VLMForecastEventStoreCoordinator* coordinator);
    VLMForecastEventStoreCoordinator* eventStoreCoordinator() const { return events_; }
    // Recounts every day.
    void updateCounts();

    // ---- time ----
    // The next local midnight after the grid's day.
    QDateTime nextTimeBoundary() const;
    // Makes the new day's grid when the model's clock has reached another
    // day; the timer calls it, so may anyone who knows the clock moved.
    void noteTimeChanged();

    QVariant valueForKey(const QString& key) const override;

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool canNodeHaveChildren(const BKTreeNode* node) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    bool supportsEdit(BKTreeEdit edit) const override;

private:
    friend class VLMForecastContentTreeAssociation;
    QDate currentDay() const;
    void makeGrid(const QDate& today);
    void indexDidChange(const VLMForecastDayIndex::Change& change);
    void recount(VLMForecastDayNode* node);
    void readFocus();
    void observeEvents();
    void scheduleMidnight();

    QLocale locale_;
    VLMForecastCalendar calendar_;
    QDate today_;
    VLMForecastSidebarRootNode root_;
    std::vector<std::shared_ptr<VLMForecastDayNode>> nodes_;
    // The grid before the last new day, kept until the next one: rows and
    // holders that still name its nodes never see them freed.
    std::vector<std::shared_ptr<VLMForecastDayNode>> previousNodes_;
    VLMForecastDayContents contents_;
    VLMForecastEventStoreCoordinator* events_ = nullptr;
    VLMBindingPoint focusPoint_;
    platform::ObservationToken focusObservation_;
    platform::ObservationToken indexObservation_;
    platform::ObservationToken eventsObservation_;
    platform::ObservationToken eventPreference_;
    platform::DelayedPerform midnight_;
    std::vector<VLMForecastContentTreeAssociation*> associations_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class VLMForecastContentTreeController : public VLMContentTreeController {
public:
    // The settings (a perspective's, or none) give the action filter
    // (remaining by default) and the other filters; the forecast has no
    // groupings and keeps its own order.
    VLMForecastContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                     BKTreeOwner* treeOwner, const VLMTreeSettings* perspectiveSettings = nullptr);
    ~VLMForecastContentTreeController() override;

    // The days shown, in the order given (the association gives the
    // sidebar's selection in cell order).
    void setSourceDayNodes(std::vector<std::shared_ptr<VLMForecastDayNode>> nodes);
    std::vector<VLMForecastDayNode*> sourceDayNodes() const;

    // Follows the sidebar's selected days (applied at once) until the
    // association is disabled, invalidated or destroyed, or either tree goes.
    std::unique_ptr<VLMForecastContentTreeAssociation> makeContentAssociationWithSidebarTreeController(
        VLMForecastDayNodesTreeController* sidebar);
    VLMForecastContentTreeAssociation* contentAssociation() const { return association_; }

    // Asks the owner for the focus again and arranges the rows for it.
    void noteFocusedObjectsChanged();
    const std::vector<TDOObject*>& focusedObjects() const { return contents_.focusedObjects(); }

    // Where calendar events come from (the shared coordinator unless set; none: no events).
    void setEventStoreCoordinator(VLMForecastEventStoreCoordinator* coordinator);
    VLMForecastEventStoreCoordinator* eventStoreCoordinator() const { return events_; }
    // Whether calendar sections show (the preference VLMForecastShowEventTimelinePreferenceKey).
    bool includesCalendarEvents() const;

    // The rows of a section as the tree would show them (for exports and tests).
    std::vector<platform::KeyValueObservable*> shownChildrenOfSection(const VLMForecastDaySectionNode* section) const;

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool canNodeHaveChildren(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    bool sortsChildrenOfNode(const BKTreeNode* node) const override;
    bool groupsChildrenOfNode(const BKTreeNode* node) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    bool supportsEdit(BKTreeEdit edit) const override;
    bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const override;
    bool moveNodesToLocation(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation& location,
                             platform::Error* outError) override;

public:
    // A drop of rows among their own section's rows, or on that section's
    // row (to its end), is a reordering (the location as given); anywhere
    // else what the tree did before.
    BKTreeNodeInsertionLocation insertionLocationForProposedLocation(const BKTreeNodeInsertionLocation& location,
                                                                     const std::vector<BKTreeNode*>& draggingNodes,
                                                                     const BKDraggingInfo* info) override;
    // A reordering moves (Generic | Move, within the source's mask); no other drop moves rows.
    unsigned dragOperationForLocation(const BKTreeNodeInsertionLocation& location,
                                      const std::vector<BKTreeNode*>& draggingNodes,
                                      const BKDraggingInfo* info) override;

private:
    friend class VLMForecastContentTreeAssociation;
    VLMForecastContentTreeOwner* forecastOwner() const;
    // The section whose rows can be reordered under the node (a section row of a single day); none otherwise.
    static const VLMForecastDaySectionNode* reorderableSection(const BKTreeNode* node);
    bool isReordering(const BKTreeNodeInsertionLocation& location, const std::vector<BKTreeNode*>& draggingNodes) const;
    std::vector<platform::KeyValueObservable*> sectionChildren(const VLMForecastDaySectionNode* section) const;
    bool eventMatches(const VLMCalendarEvent* event) const;
    void indexDidChange(const VLMForecastDayIndex::Change& change);
    // Arranges the sections of the source days (all of them when `days` is none).
    void rearrangeDays(const QSet<QDate>* days, bool tagged, bool calendar);
    void readOwner();
    void observeEvents();
    void arrangementCriteriaDidChange();

    VLMForecastDayContents contents_;
    std::vector<std::shared_ptr<VLMForecastDayNode>> sources_;
    std::vector<std::shared_ptr<VLMForecastDayNode>> previousSources_;
    VLMForecastEventStoreCoordinator* events_ = nullptr;
    // The events each calendar section shows, held so their rows outlive a
    // reading of the calendars; the previous lists are kept until the next change.
    mutable std::map<const VLMForecastDaySectionNode*, std::vector<std::shared_ptr<VLMCalendarEvent>>> heldEvents_;
    std::vector<std::shared_ptr<VLMCalendarEvent>> retiredEvents_;
    VLMForecastContentTreeAssociation* association_ = nullptr;
    platform::ObservationToken indexObservation_;
    platform::ObservationToken eventsObservation_;
    platform::ObservationToken eventPreference_;
};

// The content's tie to the sidebar's selected days.
class VLMForecastContentTreeAssociation {
public:
    VLMForecastContentTreeAssociation(VLMForecastDayNodesTreeController* sidebar, VLMForecastContentTreeController* content);
    ~VLMForecastContentTreeAssociation();
    VLMForecastContentTreeAssociation(const VLMForecastContentTreeAssociation&) = delete;
    VLMForecastContentTreeAssociation& operator=(const VLMForecastContentTreeAssociation&) = delete;

    VLMForecastDayNodesTreeController* sidebarTreeController() const { return sidebar_; }
    VLMForecastContentTreeController* contentTreeController() const { return content_; }
    bool isEnabled() const { return enabled_; }
    // Shows the sidebar's selection again, at once.
    void enable();
    // Stops following; the content keeps what it shows.
    void disable();
    // Stops for good and forgets both trees.
    void invalidate();
    bool isValid() const { return sidebar_ != nullptr; }

private:
    friend class VLMForecastDayNodesTreeController;
    friend class VLMForecastContentTreeController;
    void apply();
    void detach();

    VLMForecastDayNodesTreeController* sidebar_;
    VLMForecastContentTreeController* content_;
    platform::ObservationToken selection_;
    bool enabled_ = false;
};
