/*
 * Collects into one process-wide string list what the tab controllers and the delegate are asked
 * to do, so a test can check the order of calls across both. SetUp registers the factories before
 * it opens the document, since the window's own sidebar draws on the same table, then empties the
 * list once the window has been displayed. A test calls makeSidebar, which also points the log
 * filter at the new sidebar, and drives it from there. The log, the count of controllers, the
 * filter and the registrations outlive a test, so SetUp and TearDown reset them.
 */
#pragma once
// The sidebar's tests: a seeded default database window, small tab and
// content controllers registered in the built-in table for every built-in
// perspective (they log what is asked of them), a delegate that logs the
// switches, and the sidebar view controller under test on the real window.

#include "../AppTestSupport.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/Perspectives/BuiltinPerspectives.h"
#include "App/Perspectives/PerspectiveController.h"
#include "App/SidebarViewController.h"
#include "App/SidebarViewControllerDelegate.h"
#include "App/Tabs/SidebarTab.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Window.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <QStringList>
#include <QWidget>

namespace apptest {

// What the test controllers and the delegate were told, in order.
inline QStringList& sidebarLog()
{
    static QStringList log;
    return log;
}

class TestTabViewController : public SidebarTabViewController {
public:
    // A null owner gives an empty identifier. The built-in factory passes two arguments and leaves
    // tagMode false; the custom factory passes all three.
    TestTabViewController(SidebarTab* owner, VLMXMLDataStore* store, bool tagMode = false)
        : SidebarTabViewController(owner, store), identifier_(owner ? owner->identifier() : QString()), tagMode_(tagMode)
    {
        // Counts every construction, the window's own controllers included, and is not lowered on
        // destruction.
        ++made;
    }
    // The qualified call skips the override below, so destroying a controller adds no invalidate
    // entry to the log; only an explicit invalidate() does.
    ~TestTabViewController() override { SidebarTabViewController::invalidate(); }

    QString identifier() const override { return identifier_; }
    VLMAppAreaIdentifier appAreaIdentifier() const override { return VLMAppAreaIdentifier::Inbox; }
    bool hasSidebarContent() const override { return identifier_ != VLMSidebarTabIdentifierInbox; }
    QString addItemButtonAction() const override
    {
        return identifier_ == VLMSidebarTabIdentifierTags ? QStringLiteral("addTag:") : QString();
    }
    void becomeActiveViewController() override { log(QStringLiteral("become")); }
    void resignActiveViewController() override { log(QStringLiteral("resign")); }
    void prepareContentViewController(ContentViewController*) override { ++prepared; }
    void performCleanup() override { log(QStringLiteral("cleanup")); }
    void updateAllCounters() override { log(QStringLiteral("updateAllCounters")); }
    void invalidate() override
    {
        // Asked before the base call, while the answer still tells whether this is a repeat: a
        // controller that is already invalidated logs nothing.
        if (!isInvalidated())
            log(QStringLiteral("invalidate"));
        SidebarTabViewController::invalidate();
    }
    void prepareDefaultState() override { log(QStringLiteral("prepareDefaultState")); }
    void restorePersistentState() override { log(QStringLiteral("restorePersistentState")); }
    void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason) override
    {
        // Restores are counted instead of logged, and the state is kept so that
        // restorableWindowState hands back the same map whatever the reason.
        ++restores;
        state_ = state;
    }
    QVariantMap restorableWindowState(VLMRestorableStateRequestReason) override { return state_; }

    // Only the sidebar under test logs (the window has its own).
    void log(const QString& what) const
    {
        // With no sidebar set, everything is logged. Once one is set, a controller without a tab,
        // or with a tab of another sidebar, stays silent. An entry is the identifier, a colon and
        // the event, such as the Tags identifier followed by :become.
        SidebarTab* tab = sidebarTab();
        if (!sidebarUnderTest || (tab && tab->owner() == sidebarUnderTest))
            sidebarLog().append(identifier_ + QLatin1Char(':') + what);
    }
    static inline SidebarViewController* sidebarUnderTest = nullptr;
    bool tagMode() const { return tagMode_; }

    static inline int made = 0;
    int prepared = 0;
    int restores = 0;
    QVariantMap state_;

protected:
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        view->setObjectName(identifier_);
        return view;
    }

private:
    QString identifier_;
    bool tagMode_ = false;
};

class TestContentViewController : public ContentViewController {
public:
    using ContentViewController::ContentViewController;

protected:
    std::unique_ptr<VLMTreeController> newTreeController() override
    {
        return std::make_unique<VLMInboxContentTreeController>(editingContext(), localDataStore(), this);
    }
    // The test tabs have no tree for the content to follow.
    void bindContentToSidebarTabViewController(SidebarTabViewController*) override {}
};

class RecordingSidebarDelegate : public SidebarViewControllerDelegate {
public:
    void sidebarTabDidBecomeActive(SidebarTab* tab) override
    {
        sidebarLog().append(QStringLiteral("delegate:") + (tab ? tab->identifier() : QStringLiteral("none")));
    }
    void sidebarTabDidChange() override { sidebarLog().append(QStringLiteral("delegate:didChange")); }
};

inline void registerTestSidebarClasses()
{
    for (const QString& identifier : builtinPerspectiveTableIdentifiers())
        registerBuiltinPerspectiveClasses(
            identifier,
            [](SidebarTab* owner, VLMXMLDataStore* store) { return std::make_unique<TestTabViewController>(owner, store); },
            [](const QString& id, DocumentWindowController* window, SidebarTabViewController* sidebar,
               VLMPerspectiveProtocol* perspective) -> std::unique_ptr<ContentViewController> {
                return std::make_unique<TestContentViewController>(id, window, sidebar, perspective);
            });
    // Custom perspectives have their own pair of factories outside the table, and theirs alone
    // carries tagMode.
    SidebarTab::setCustomPerspectiveClasses(
        [](SidebarTab* owner, VLMXMLDataStore* store, bool tagMode) {
            return std::make_unique<TestTabViewController>(owner, store, tagMode);
        },
        [](const QString& id, DocumentWindowController* window, SidebarTabViewController* sidebar,
           VLMPerspectiveProtocol* perspective) -> std::unique_ptr<ContentViewController> {
            return std::make_unique<TestContentViewController>(id, window, sidebar, perspective);
        });
}

// A window on the seeded default database, with the favourites given.
class SidebarFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        setFavourites({VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags});
        VLPreference::preferenceForKey(AutoCloseTemporaryPerspectivesPreferenceKey)->setObjectValue(QVariant());
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, which
        // is why it checks sidebar_ before using it.
        ASSERT_TRUE(seedDefaultDatabaseWithLaunchProject({QStringLiteral("Draft")}));
        registerTestSidebarClasses();
        document_ = open(defaultPath());
        ASSERT_TRUE(document_);
        window_ = document_->documentWindowControllers().value(0);
        // value(0) gives null for an empty list, so a document that opened without a window gets
        // one here.
        if (!window_) {
            window_ = new DocumentWindowController;
            document_->addWindowController(window_);
        }
        window_->showWindow(nullptr);
        // Blocks queued by showing the window run now, so what they log is wiped below instead of
        // turning up in a test.
        platform::RunLoop::performDisplayIfNeededBlocks();
        sidebarLog().clear();
        TestTabViewController::made = 0;
    }
    void TearDown() override
    {
        // Invalidated while the filter still points at this sidebar, then destroyed, and only then
        // is the filter cleared, so no static pointer to a dead sidebar is left.
        if (sidebar_)
            sidebar_->invalidate();
        sidebar_.reset();
        TestTabViewController::sidebarUnderTest = nullptr;
        // Gives queued run-loop work a turn before the factories are taken away.
        platform::RunLoop::runFor(0);
        unregisterAllBuiltinPerspectiveClasses();
        SidebarTab::setCustomPerspectiveClasses({}, {});
        SidebarViewController::setSidebarMenuBuilder({});
        VLPreference::preferenceForKey(AutoCloseTemporaryPerspectivesPreferenceKey)->setObjectValue(QVariant());
        PerspectiveController::favoritesPreference()->setObjectValue(QVariant());
        AppFixture::TearDown();
    }

    static void setFavourites(const QStringList& identifiers)
    {
        QVariantList list;
        for (const QString& identifier : identifiers)
            list.append(identifier);
        PerspectiveController::favoritesPreference()->setObjectValue(list);
    }

    // The sidebar under test, set up on the window (no tab active yet).
    SidebarViewController* makeSidebar()
    {
        // The fixture keeps ownership; a second call destroys the earlier sidebar and leaves
        // pointers to it dangling.
        sidebar_ = std::make_unique<SidebarViewController>();
        // Set before the window controller and delegate are, so calls made during that setup
        // already pass the filter.
        TestTabViewController::sidebarUnderTest = sidebar_.get();
        sidebar_->setWindowController(window_);
        sidebar_->setDelegate(&delegate_);
        sidebar_->setCleanupRequester([this](SidebarViewController*) { ++cleanups_; });
        return sidebar_.get();
    }

    static TestTabViewController* testController(SidebarTab* tab)
    {
        return tab ? dynamic_cast<TestTabViewController*>(tab->viewController()) : nullptr;
    }

    Document* document_ = nullptr;
    DocumentWindowController* window_ = nullptr;
    // Declared before sidebar_, so it is destroyed after it: the sidebar is given its address.
    RecordingSidebarDelegate delegate_;
    std::unique_ptr<SidebarViewController> sidebar_;
    int cleanups_ = 0;
};

} // namespace apptest
