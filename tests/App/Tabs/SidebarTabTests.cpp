// A sidebar tab and its controllers: the restorable state cached while the
// tab has no sidebar controller and handed to the next one, controllers kept
// across activations and built anew when a custom perspective's content state
// or mode changes, the live fetch of custom tabs, and the base tab view
// controller's defaults, the application's live fetch and the tab tree
// extensions.

#include "SidebarTestSupport.h"

#include "App/Tabs/LiveFetch.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <QLineEdit>
#include <QLabel>

namespace apptest {
namespace {

class SidebarTabTest : public SidebarFixture {
protected:
    // Makes the perspective in the document's editing context and processes the pending changes at
    // once, so that it is settled before a test looks it up by its identifier.
    VLMPerspective* makeCustomPerspective(const QString& name)
    {
        VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(document_->editingContext());
        VLMPerspective* perspective = wrapper->makeCustomPerspective(name);
        document_->editingContext()->processPendingChanges();
        return perspective;
    }
};

TEST_F(SidebarTabTest, StateIsCachedWithoutControllerAndHandedToTheNextOneOnce)
{
    SidebarViewController* sidebar = makeSidebar();
    // The tab belongs to the test, not to the sidebar, and has not been activated, so it has no
    // controller yet and state given to it goes to its cache.
    std::unique_ptr<SidebarTab> tab = SidebarTab::newSidebarTabForIdentifier(VLMSidebarTabIdentifierProjects, sidebar);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->title(), VLMBuiltinPerspective::tabTitleForBuiltinIdentifier(VLMSidebarTabIdentifierProjects));
    EXPECT_FALSE(tab->isCustom());
    EXPECT_FALSE(tab->livePerspectiveFetch()) << "a built-in tab has no live fetch";

    // A tab that never became active answers the state last handed to it.
    EXPECT_TRUE(tab->restorableWindowState(VLMRestorableStateRequestReasonWindowState).isEmpty());
    const QVariantMap saved{{QStringLiteral("SelectedPaths"), QVariantList{QStringList{QStringLiteral("a")}}}};
    tab->restoreWindowState(saved, VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(tab->restorableWindowState(VLMRestorableStateRequestReasonWindowState), saved);
    // The marker itself is never kept as state.
    tab->restoreWindowState(SidebarTab::notCachingRestorableStateMarker(), VLMRestorableStateRequestReasonWindowState);
    EXPECT_TRUE(tab->restorableWindowState(VLMRestorableStateRequestReasonWindowState).isEmpty());
    // The marker has just emptied the cache, so the state is put back for the first controller to
    // receive.
    tab->restoreWindowState(saved, VLMRestorableStateRequestReasonWindowState);

    // The first controller is made on activation and given the cached state
    // once, after its default and persistent state.
    tab->becomeActiveWithOwner(sidebar);
    // A plain pointer to a controller the tab owns; it must not be used once the tab has dropped
    // that controller further down.
    TestTabViewController* first = testController(tab.get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sidebarViewController(), sidebar) << "handed over by the tab";
    // One restore and a cleared caching flag together show that the cached state was handed over
    // and not kept for a second delivery.
    EXPECT_EQ(first->restores, 1);
    EXPECT_EQ(first->state_, saved);
    EXPECT_FALSE(tab->isCachingRestorableState());
    EXPECT_EQ(sidebarLog(), (QStringList{QStringLiteral("Projects:prepareDefaultState"),
                                         QStringLiteral("Projects:restorePersistentState")}))
        << "a new controller is not told becomeActiveViewController";
    EXPECT_TRUE(first->isViewLoaded());

    // Dropping it caches its state; the successor gets it, and the old one was invalidated.
    first->state_.insert(QStringLiteral("ExpandedNodes"), QStringList{QStringLiteral("x")});
    // Copied while the controller still exists, because the next step makes the tab let go of it.
    // The added key tells this state apart from the one first restored.
    const QVariantMap expected = first->state_;
    // Emptied so that the exact comparison below sees only what dropping the controller logs.
    sidebarLog().clear();
    tab->setViewController(nullptr);
    EXPECT_EQ(sidebarLog(), QStringList{QStringLiteral("Projects:invalidate")});
    EXPECT_EQ(tab->cachedRestorableState(), expected);
    // Set directly, without another activation: taking a controller is enough for the tab to hand
    // over its cached state.
    tab->setViewController(std::make_unique<TestTabViewController>(tab.get(), document_->dataStore()));
    TestTabViewController* second = testController(tab.get());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->restores, 1);
    EXPECT_EQ(second->state_, expected);
    EXPECT_FALSE(tab->isCachingRestorableState());

    // Reactivation hands the controller its own state back (once more).
    tab->resignActive();
    // No controller is replaced here, so the restore count of the same object goes from 1 to 2 and
    // its state comes back unchanged.
    tab->becomeActiveWithOwner(sidebar);
    EXPECT_EQ(testController(tab.get()), second);
    EXPECT_EQ(second->restores, 2);
    EXPECT_EQ(second->state_, expected);
}

TEST_F(SidebarTabTest, ControllersAreKeptAcrossActivations)
{
    SidebarViewController* sidebar = makeSidebar();
    std::unique_ptr<SidebarTab> tab = SidebarTab::newSidebarTabForIdentifier(VLMSidebarTabIdentifierInbox, sidebar);
    tab->becomeActiveWithOwner(sidebar);
    // The two pointers are kept to compare identity after the tab has been left and entered again.
    SidebarTabViewController* controller = tab->viewController();
    ContentViewController* content = tab->contentViewControllerForWindowController(window_);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(content);
    EXPECT_EQ(testController(tab.get())->prepared, 1);
    EXPECT_FALSE(tab->hasSidebarContent()) << "the Inbox controller has no sidebar content";

    // Resigning must not drop either controller. The content controller is asked for a second time
    // below, which is why the prepared count rises from 1 to 2 while the number made stays at 1.
    tab->resignActive();
    tab->becomeActiveWithOwner(sidebar);
    EXPECT_EQ(tab->viewController(), controller);
    EXPECT_EQ(tab->contentViewControllerForWindowController(window_), content);
    EXPECT_EQ(testController(tab.get())->prepared, 2) << "prepared every time the window asks";
    EXPECT_EQ(TestTabViewController::made, 1);

    // The counters preference refreshes the tab's counters.
    VLPreference* counters = VLPreference::preferenceForKey(QStringLiteral("EnableSidebarCounters"));
    // The stored value is kept so that the preference can be put back after each toggle; it is not
    // local to this test.
    const QVariant before = counters->objectValue();
    sidebarLog().clear();
    // Toggling guarantees a real change whatever the current value is, where writing a fixed value
    // might change nothing. The log must then hold exactly one refresh, so a second observer on
    // the same tab would show up.
    counters->setBoolValue(!counters->boolValue());
    EXPECT_EQ(sidebarLog().count(QStringLiteral("Inbox:updateAllCounters")), 1) << sidebarLog().join(u' ').toStdString();
    counters->setObjectValue(before);

    tab->invalidate();
    // Cleared after invalidate(), because putting the preference back and ending the tab may both
    // have written to the log.
    sidebarLog().clear();
    counters->setBoolValue(!counters->boolValue());
    EXPECT_TRUE(sidebarLog().isEmpty()) << "an ended tab no longer follows it";
    counters->setObjectValue(before);
    // After invalidation the tab answers null for its controllers and settings, so callers that
    // still hold the tab must check for it.
    EXPECT_FALSE(tab->viewController());
    EXPECT_FALSE(tab->perspectiveSettings());
    EXPECT_FALSE(tab->contentViewControllerForWindowController(window_));
}

TEST_F(SidebarTabTest, ChangedContentStateRebuildsTheControllersOfACustomTab)
{
    VLMPerspective* perspective = makeCustomPerspective(QStringLiteral("Errands"));
    ASSERT_TRUE(perspective);
    SidebarViewController* sidebar = makeSidebar();
    std::unique_ptr<SidebarTab> tab = SidebarTab::newSidebarTabForIdentifier(perspective->persistentIdentifier(), sidebar);
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->isCustom());
    EXPECT_EQ(tab->title(), QStringLiteral("Errands"));
    // An identifier that matches no perspective gives a null tab, so the result of the factory has
    // to be checked.
    EXPECT_FALSE(SidebarTab::newSidebarTabForIdentifier(QStringLiteral("no-such-perspective"), sidebar));

    // The live fetch is made once and kept.
    VLMLivePerspectiveFetch* fetch = tab->livePerspectiveFetch();
    ASSERT_TRUE(fetch);
    EXPECT_EQ(tab->livePerspectiveFetch(), fetch);

    tab->becomeActiveWithOwner(sidebar);
    SidebarTabViewController* controller = tab->viewController();
    ContentViewController* content = tab->contentViewControllerForWindowController(window_);
    // Both must exist before the loop, which compares against them; two nulls would count as kept
    // controllers.
    ASSERT_TRUE(controller && content);

    struct Step {
        // One change of the content state, judged against the state left by the step before it,
        // not against the one the test began with.
        const char* what;
        QVariant state;
        bool rebuilds;
    };
    const QVariantMap columns{{QStringLiteral("columns"), 2}};
    // Having no state and holding the null value count as the same, so the first two steps keep
    // the controllers. Then columns 2 is new and rebuilds, 2 again does not, and 3 does.
    const std::vector<Step> steps{
        {"none again", QVariant(), false},
        {"the null value against none", QVariant::fromValue(nullptr), false},
        {"a first real state", columns, true},
        {"the same state", columns, false},
        {"another state", QVariantMap{{QStringLiteral("columns"), 3}}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The new state is followed by leaving and entering the tab, since activation is where the
        // rebuild is checked here.
        perspective->setRestorableContentState(step.state);
        tab->resignActive();
        tab->becomeActiveWithOwner(sidebar);
        ContentViewController* nowContent = tab->contentViewControllerForWindowController(window_);
        if (step.rebuilds) {
            // The new pointer is not compared with the old one, because a new object may land at
            // the address of the freed one. The single invalidation in the log is what proves the
            // replacement.
            EXPECT_NE(tab->viewController(), nullptr);
            EXPECT_EQ(sidebarLog().count(QStringLiteral("%1:invalidate").arg(perspective->persistentIdentifier())), 1);
        } else {
            EXPECT_EQ(tab->viewController(), controller);
            EXPECT_EQ(nowContent, content);
        }
        // The current controllers become the baseline for the next step and the log is emptied, so
        // that its count of one invalidation covers a single step.
        controller = tab->viewController();
        content = nowContent;
        sidebarLog().clear();
    }
    EXPECT_EQ(tab->livePerspectiveFetch(), fetch) << "the fetch outlives rebuilt controllers";

    tab->invalidate();
    EXPECT_FALSE(tab->hasLivePerspectiveFetch());
}

TEST_F(SidebarTabTest, ModeChangeReplacesTheSidebarOnceBeforeTheNextDisplay)
{
    VLMPerspective* perspective = makeCustomPerspective(QStringLiteral("Calls"));
    const QString identifier = perspective->persistentIdentifier();
    SidebarViewController* sidebar = makeSidebar();
    sidebar->switchToTabWithIdentifier(identifier); // shown as the temporary tab
    // Owned by the sidebar, unlike the tabs in the tests above, so the test must not end it or
    // keep it beyond the sidebar.
    SidebarTab* tab = sidebar->activeTab();
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->identifier(), identifier);
    TestTabViewController* projectsMode = testController(tab);
    ASSERT_TRUE(projectsMode);
    EXPECT_FALSE(projectsMode->tagMode());
    // The check below uses the difference, so controllers made while the sidebar was set up do not
    // matter.
    const int madeBefore = TestTabViewController::made;

    // Several changes in one turn: one reload, into the Tags tree.
    perspective->setV2SidebarFilter(VLMPerspectiveActiveTagsSidebarFilter);
    // The filter goes to tags, to projects and to tags again. The end result differs from the
    // projects mode of the current controller, so one reload is due, not three.
    perspective->setV2SidebarFilter(VLMPerspectiveRemainingProjectsSidebarFilter);
    perspective->setV2SidebarFilter(VLMPerspectiveActiveTagsSidebarFilter);
    document_->editingContext()->processPendingChanges();
    EXPECT_TRUE(tab->needsReload());
    // The reload is only marked as needed at this point; the controller is exchanged when the
    // display blocks run.
    EXPECT_EQ(testController(tab), projectsMode) << "nothing happens before the display";
    platform::RunLoop::performDisplayIfNeededBlocks();
    ASSERT_TRUE(testController(tab));
    EXPECT_TRUE(testController(tab)->tagMode());
    // Exactly one more controller for three changes. The tab itself stays the same object, so only
    // its controller is exchanged.
    EXPECT_EQ(TestTabViewController::made, madeBefore + 1);
    EXPECT_EQ(sidebar->activeTab(), tab);

    // A change back before the reload runs keeps the controller.
    TestTabViewController* tagsMode = testController(tab);
    // Goes to projects and back to tags within one turn. The mode at the time of the display
    // equals that of the current controller, so there is nothing to replace.
    perspective->setV2SidebarFilter(VLMPerspectiveRemainingProjectsSidebarFilter);
    perspective->setV2SidebarFilter(VLMPerspectiveActiveTagsSidebarFilter);
    document_->editingContext()->processPendingChanges();
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(testController(tab), tagsMode);

    // While an undo or redo restores state, a mode change does not reload.
    sidebar->setRestoringStateDuringUndoOrRedoOperation(true);
    perspective->setV2SidebarFilter(VLMPerspectiveRemainingProjectsSidebarFilter);
    document_->editingContext()->processPendingChanges();
    // The filter now asks for projects while the controller is still in tags mode; during undo or
    // redo this difference is left alone and no reload is marked.
    EXPECT_FALSE(tab->needsReload());
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(testController(tab), tagsMode);
    // The flag does not end by itself; whoever sets it has to clear it, or later mode changes
    // would still be ignored.
    sidebar->setRestoringStateDuringUndoOrRedoOperation(false);
}

TEST_F(SidebarTabTest, BaseControllerDefaults)
{
    SidebarViewController* sidebar = makeSidebar();
    std::unique_ptr<SidebarTab> tab = SidebarTab::newSidebarTabForIdentifier(VLMSidebarTabIdentifierTags, sidebar);
    // Built directly and never handed to the tab, so what it answers are its own defaults. It is
    // declared after the tab it points to and is therefore destroyed first.
    SidebarTabViewController base(tab.get(), document_->dataStore());
    EXPECT_TRUE(base.isUsable());
    EXPECT_FALSE(base.sidebarViewController()) << "known once a tab takes the controller";
    EXPECT_EQ(base.dataStore(), document_->dataStore());
    EXPECT_TRUE(base.hasSidebarContent());
    EXPECT_TRUE(base.addItemButtonAction().isEmpty());
    EXPECT_FALSE(base.treeController());
    EXPECT_FALSE(base.outlineViewController());
    EXPECT_TRUE(base.commitEditing());
    // The base controller has no state to save for any of these four reasons; a subclass has to
    // supply its own.
    for (VLMRestorableStateRequestReason reason :
         {VLMRestorableStateRequestReasonReactivation, VLMRestorableStateRequestReasonWindowState,
          VLMRestorableStateRequestReasonUndoRedo, VLMRestorableStateRequestReasonSearch})
        EXPECT_TRUE(base.restorableWindowState(reason).isEmpty()) << reason;
    EXPECT_TRUE(base.keyPathsAffectingRestorableWindowState().isEmpty());

    // The focus widget is kept only when it takes the focus.
    QLineEdit field;
    // By default a QLabel has the focus policy NoFocus and a QLineEdit accepts focus by click and
    // Tab, which makes them the two sides of the rule.
    QLabel label;
    base.setInitialFirstResponder(&field);
    EXPECT_EQ(base.initialFirstResponder(), &field);
    base.setInitialFirstResponder(&label);
    EXPECT_EQ(base.initialFirstResponder(), nullptr) << "a label does not take the focus, and clears the old one";

    // Made without a tab or a data store, it is not usable; invalidation lets both go.
    EXPECT_FALSE(SidebarTabViewController(nullptr, document_->dataStore()).isUsable());
    // Either one missing is enough to make a controller unusable, so each is left out in turn.
    EXPECT_FALSE(SidebarTabViewController(tab.get(), nullptr).isUsable());
    // Invalidation clears both pointers, which brings the controller to the same unusable state as
    // one made without them.
    base.invalidate();
    EXPECT_FALSE(base.isUsable());
    EXPECT_FALSE(base.sidebarTab());
    EXPECT_FALSE(base.dataStore());
}

TEST_F(SidebarTabTest, ApplicationLiveFetchHasANameAndAnImage)
{
    LiveFetch fetch(document_->editingContext(), VLMTaskEntityName, VLMTaskInInboxPredicate());
    int nameChanges = 0;
    // The token is held in a local variable so that the observation lasts through the setName()
    // call; dropped at once, it could make the count of 0 meaningless.
    platform::ObservationToken observation =
        fetch.addObserver(LiveFetchNameKey, platform::KeyValueObservingOptionNew,
                          [&](const platform::KeyValueChange&) { ++nameChanges; });
    fetch.setName(QStringLiteral("Inbox"));
    EXPECT_EQ(nameChanges, 0) << "setting the name announces nothing";
    EXPECT_EQ(fetch.hierarchicalName(), QStringLiteral("Inbox"));
    EXPECT_EQ(fetch.hierarchicalNameComponents(), QStringList{QStringLiteral("Inbox")});
    // The name can be read by key although setting it notifies nobody, so code that observes this
    // key has to read the value again by itself.
    EXPECT_EQ(fetch.valueForKey(LiveFetchNameKey).toString(), QStringLiteral("Inbox"));

    // The dictionary is a copy from this moment. That is why a new one is requested after the
    // image has been set.
    QVariantMap debug = fetch.debugDictionary();
    EXPECT_EQ(debug.value(QStringLiteral("_name")).toString(), QStringLiteral("Inbox"));
    EXPECT_FALSE(debug.contains(QStringLiteral("_image"))) << "absent values are left out";
    EXPECT_TRUE(debug.contains(QStringLiteral("entityName"))) << "the model's entries stay";
    // An icon made from an empty pixmap would be null, so the pixmap gets a real size.
    QPixmap pixel(4, 4);
    pixel.fill(Qt::red);
    fetch.setImage(QIcon(pixel));
    EXPECT_TRUE(fetch.debugDictionary().contains(QStringLiteral("_image")));

    EXPECT_EQ(liveFetchDisplayName(&fetch), QStringLiteral("Inbox"));
    EXPECT_FALSE(liveFetchImage(&fetch).isNull());
    // A plain model fetch shows its localized name and no image.
    VLMLiveFetch plain(document_->editingContext(), VLMTaskEntityName, VLMTaskInInboxPredicate());
    plain.setLocalizedName(QStringLiteral("Untagged"));
    EXPECT_EQ(liveFetchDisplayName(&plain), QStringLiteral("Untagged"));
    EXPECT_TRUE(liveFetchImage(&plain).isNull());
}

// A minimal cell that records the counts it is given. It derives from nothing, so
// updateCountersForCell has to accept any type with these two update methods.
struct CountingCell {
    int dueSoon = -1;
    int overdue = -1;
    void updateNumberOfDueSoonTasks(int count) { dueSoon = count; }
    void updateNumberOfOverdueTasks(int count) { overdue = count; }
};

TEST_F(SidebarTabTest, TabTreeExtensionsKeepTheContentAndClearCounters)
{
    VLMTabTreeController tree(document_->editingContext(), document_->dataStore(), nullptr);
    // Without a prepared content controller the lookup answers null; it does not make one.
    EXPECT_FALSE(contentViewController(&tree));
    SidebarViewController* sidebar = makeSidebar();
    std::unique_ptr<SidebarTab> tab = SidebarTab::newSidebarTabForIdentifier(VLMSidebarTabIdentifierInbox, sidebar);
    tab->becomeActiveWithOwner(sidebar);
    ContentViewController* content = tab->contentViewControllerForWindowController(window_);
    ASSERT_TRUE(content);
    // The tab still owns the content controller; the tree merely remembers it, and passing null
    // below makes it forget it again.
    prepareContentViewController(&tree, content);
    EXPECT_EQ(contentViewController(&tree), content);
    prepareContentViewController(&tree, nullptr);
    EXPECT_FALSE(contentViewController(&tree));

    // Starts at 5 and 7, so reading 0 afterwards proves that both update methods were called. The
    // call answers false here although it has written to the cell.
    CountingCell cell{5, 7};
    EXPECT_FALSE(updateCountersForCell(&tree, &cell));
    EXPECT_EQ(cell.dueSoon, 0);
    EXPECT_EQ(cell.overdue, 0);
}

} // namespace
} // namespace apptest
