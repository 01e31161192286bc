// The perspective list of the default database as the application keeps it:
// empty with lookups answering none before a database opens and after it
// closes (the built-in identifiers always answer); in list order while it is
// open, with the favourites in that order; a custom perspective that comes,
// moves or goes is announced under "perspectiveArray" and found by the
// lookups; a favourite changed through the controller or the preference is
// announced. Perspective files are imported into the open database.

#include "../AppTestSupport.h"

#include "App/Perspectives/PerspectiveController.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

namespace apptest {
namespace {

// Takes one PerspectiveController through its life on a store of the test's own: initialized with
// the store, changed through the model or the controller, then told that the store closes. Two
// observers count the announcements, and the tests reset a counter just before the step they
// check. Changes made in the model are followed by processPendingChanges on the editing context
// before the list is read. The last test needs no store and converts toolbar identifiers in both
// directions. This constant holds the built-in identifiers in their expected order, Search
// included, although the list itself leaves Search out.
const QStringList allTabs{VLMSidebarTabIdentifierInbox,        VLMSidebarTabIdentifierProjects,
                          VLMSidebarTabIdentifierTags,         VLMSidebarTabIdentifierForecast,
                          VLMSidebarTabIdentifierFlaggedItems, VLMSidebarTabIdentifierNearbyItems,
                          VLMSidebarTabIdentifierReview,       VLMSidebarTabIdentifierSearch};

// A store of a new database in the test's home, and a list controller of
// its own (the shared one follows the application's default document).
class PerspectiveList : public IsolatedTest {
protected:
    void SetUp() override
    {
        // Favourites are kept in a preference, not in the database, so a new store does not reset
        // them. They are restored here and again at the end, to keep one test's changes from
        // reaching the next.
        PerspectiveController::favoritesPreference()->restoreDefaultValue();
        path_ = scratch() + QStringLiteral("/List.velloc");
        platform::Error error;
        ASSERT_TRUE(store_.attachToNewFileAtAbsoluteURL(path_, &error)) << error.debugDescription().toStdString();
        // Observing starts before the controller is given a store, so the announcement made by
        // opening is counted too. Tests that do not want it reset the counter after initializing.
        announcements_ = list_.addObserver(PerspectiveArrayBinding, 0, [this](const platform::KeyValueChange&) {
            ++arrayAnnounced_;
        });
        favoritesAnnouncements_ = list_.addObserver(PerspectiveControllerFavoritePerspectiveIdentifiersKey, 0,
                                                    [this](const platform::KeyValueChange&) { ++favoritesAnnounced_; });
    }
    void TearDown() override
    {
        // The list lets go of the store before the store is closed. This also runs after a test
        // that has closed the list itself or never opened it, so the call must accept a store the
        // controller does not hold.
        list_.willCloseDefaultDataStore(&store_);
        store_.documentClosed();
        PerspectiveController::favoritesPreference()->restoreDefaultValue();
    }
    VLMEditingContext* context() { return store_.editingContext(); }
    // Creates a custom perspective and processes the pending changes at once, so that when this
    // returns the observers have been told and the lookups can find it.
    VLMPerspective* makeCustom(const QString& name)
    {
        VLMPerspective* p = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(context())->makeCustomPerspective(name);
        context()->processPendingChanges();
        return p;
    }
    QStringList names() const
    {
        QStringList out;
        for (VLMPerspectiveProtocol* p : list_.perspectives())
            out << p->name();
        return out;
    }

    QString path_;
    VLMXMLDataStore store_;
    // Declared after the store and therefore destroyed before it, so the list does not outlive the
    // store it may have referred to.
    PerspectiveController list_;
    int arrayAnnounced_ = 0;
    int favoritesAnnounced_ = 0;
    // The tokens come last among the members, so they are destroyed first, while the controller
    // they observe and the counters their callbacks write to still exist.
    platform::ObservationToken announcements_;
    platform::ObservationToken favoritesAnnouncements_;
};

TEST_F(PerspectiveList, WithoutADatabaseTheListIsEmptyAndOnlyTheBuiltInIdentifiersAnswer)
{
    EXPECT_FALSE(list_.perspectivesController());
    EXPECT_TRUE(list_.perspectives().empty());
    // Inbox is a known identifier, yet there is no perspective object for it without a database.
    // Only the static identifier list further down still answers.
    EXPECT_FALSE(list_.perspectiveForIdentifier(VLMSidebarTabIdentifierInbox));
    EXPECT_FALSE(list_.perspectiveForName(QStringLiteral("Inbox")));
    EXPECT_TRUE(list_.favoritePerspectiveIdentifiers().isEmpty());
    EXPECT_EQ(PerspectiveController::builtInPerspectiveIdentifiers(), allTabs);
    EXPECT_TRUE(list_.valueForKey(PerspectiveArrayBinding).toList().isEmpty());
    platform::Error error;
    EXPECT_FALSE(list_.loadPerspectiveFromFileAtPath(scratch() + QStringLiteral("/x.velloc-perspective"), &error));
    // With no database open, the import counts as cancelled by the user, although the named file
    // does not exist either. The import test expects a different error for a missing file once a
    // database is open.
    EXPECT_TRUE(error.isUserCancelled()) << error.debugDescription().toStdString();

    // Open and closed again: the same, and both changes were announced.
    list_.initializePerspectivesWithDataStore(&store_);
    EXPECT_FALSE(list_.perspectives().empty());
    list_.willCloseDefaultDataStore(&store_);
    EXPECT_FALSE(list_.perspectivesController());
    EXPECT_EQ(list_.dataStore(), nullptr);
    EXPECT_TRUE(list_.perspectives().empty());
    EXPECT_FALSE(list_.perspectiveForIdentifier(VLMSidebarTabIdentifierInbox));
    EXPECT_TRUE(list_.favoritePerspectiveIdentifiers().isEmpty());
    // Exactly two: one for opening and one for closing, counted from the observer set up before
    // either. The favourites are only held to a minimum, so further announcements of them are
    // allowed.
    EXPECT_EQ(arrayAnnounced_, 2);
    EXPECT_GE(favoritesAnnounced_, 2) << "the favourites follow the list";
}

TEST_F(PerspectiveList, TheListIsInListOrderWithTheFavouritesInThatOrder)
{
    list_.initializePerspectivesWithDataStore(&store_);
    ASSERT_TRUE(list_.perspectivesController());
    EXPECT_EQ(list_.dataStore(), &store_);
    // The tabs first (Search is the application's own and not listed).
    QStringList tabs = allTabs;
    // Leaves seven of the eight identifiers, in unchanged order.
    tabs.removeAll(VLMSidebarTabIdentifierSearch);
    EXPECT_EQ(list_.perspectiveIdentifiers(), tabs);
    EXPECT_EQ(list_.valueForKey(PerspectiveArrayBinding).toList().size(), qsizetype(tabs.size()));
    // The controller's list must agree with that of the model controller it wraps, not just with
    // the constant above.
    EXPECT_EQ(list_.perspectiveIdentifiers(), list_.perspectivesController()->perspectiveIdentifiers());
    // The default favourites are six of the seven listed tabs: Nearby is absent, which is why it
    // can be added further down.
    EXPECT_EQ(list_.favoritePerspectiveIdentifiers(),
              (QStringList{VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags,
                           VLMSidebarTabIdentifierForecast, VLMSidebarTabIdentifierFlaggedItems,
                           VLMSidebarTabIdentifierReview}));
    // Derived from the same list, so the toolbar identifiers must have its length and order: each
    // is the perspective's identifier followed by the template suffix.
    QStringList toolbar;
    for (const QString& id : tabs)
        toolbar << id + QStringLiteral(".PerspectiveTemplate");
    EXPECT_EQ(list_.perspectiveToolbarIdentifiers(), toolbar);
    EXPECT_EQ(list_.valueForKey(PerspectiveControllerPerspectiveToolbarIdentifiersKey).toStringList(), toolbar);

    // Moving Review to the front reorders both lists.
    arrayAnnounced_ = favoritesAnnounced_ = 0;
    // No favourite is touched here, yet Review must also come first among the favourites. Their
    // order follows the list, not the order in which the preference stores them.
    ASSERT_TRUE(list_.movePerspective(list_.perspectiveForIdentifier(VLMSidebarTabIdentifierReview), 0));
    context()->processPendingChanges();
    EXPECT_EQ(list_.perspectiveIdentifiers().first(), VLMSidebarTabIdentifierReview);
    EXPECT_EQ(list_.favoritePerspectiveIdentifiers().first(), VLMSidebarTabIdentifierReview);
    EXPECT_GE(arrayAnnounced_, 1);
    EXPECT_GE(favoritesAnnounced_, 1) << "a dependent of the list";
    // A lookup that finds nothing gives null, so a move must refuse null instead of failing on it.
    EXPECT_FALSE(list_.movePerspective(nullptr, 0));

    // A favourite taken away through the controller, and one added through
    // the preference: both announced, both answered.
    VLMPerspectiveProtocol* tags = list_.perspectiveForIdentifier(VLMSidebarTabIdentifierTags);
    ASSERT_TRUE(tags);
    EXPECT_TRUE(list_.isFavoriteForPerspective(tags));
    favoritesAnnounced_ = 0;
    // The change goes through the controller, which must update its own answers at once: no
    // pending changes are processed in between.
    list_.setIsFavoriteForPerspective(false, tags);
    EXPECT_FALSE(list_.isFavoriteForPerspective(tags));
    EXPECT_FALSE(list_.favoritePerspectiveIdentifiers().contains(VLMSidebarTabIdentifierTags));
    EXPECT_GE(favoritesAnnounced_, 1);
    favoritesAnnounced_ = 0;
    // Read after the controller has removed Tags, so the value written back keeps that removal and
    // adds only Nearby.
    QVariantList stored = PerspectiveController::favoritesPreference()->objectValue().toList();
    stored.append(VLMSidebarTabIdentifierNearbyItems);
    // Writes the preference directly, without telling the controller. It can only announce this
    // and answer correctly if it follows the preference itself.
    PerspectiveController::favoritesPreference()->setObjectValue(stored);
    EXPECT_TRUE(list_.isFavoriteForPerspective(list_.perspectiveForIdentifier(VLMSidebarTabIdentifierNearbyItems)));
    EXPECT_TRUE(list_.favoritePerspectiveIdentifiers().contains(VLMSidebarTabIdentifierNearbyItems));
    EXPECT_GE(favoritesAnnounced_, 1);
}

TEST_F(PerspectiveList, ACustomPerspectiveComingAndGoingIsAnnouncedAndFound)
{
    list_.initializePerspectivesWithDataStore(&store_);
    // Opening the database has already announced the list, so the count starts again here.
    arrayAnnounced_ = 0;
    VLMPerspective* errands = makeCustom(QStringLiteral("Errands run"));
    ASSERT_TRUE(errands);
    EXPECT_GE(arrayAnnounced_, 1);
    EXPECT_TRUE(names().contains(QStringLiteral("Errands run"))) << names().join(u',').toStdString();
    // The lookup takes the model object's identifier but returns a perspective, which is a
    // separate interface from the object just created.
    VLMPerspectiveProtocol* found = list_.perspectiveForIdentifier(errands->identifier());
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isCustom());
    // Names are matched without regard to case: "errands RUN" finds "Errands run", and it must be
    // the very same perspective that the identifier gives.
    EXPECT_EQ(list_.perspectiveForName(QStringLiteral("errands RUN")), found);
    EXPECT_EQ(list_.perspectiveIdentifiers().last(), errands->identifier()) << "after the tabs";
    EXPECT_TRUE(list_.perspectiveToolbarIdentifiers().contains(errands->identifier() + QStringLiteral(".PerspectiveTemplate")));

    // As a favourite it takes its place among the favourites.
    list_.setIsFavoriteForPerspective(true, found);
    // Last among the favourites because it is last in the list.
    EXPECT_EQ(list_.favoritePerspectiveIdentifiers().last(), errands->identifier());

    arrayAnnounced_ = 0;
    // Copied before the deletion, since the object must not be asked for it afterwards.
    const QString id = errands->identifier();
    context()->deleteObject(errands);
    context()->processPendingChanges();
    EXPECT_GE(arrayAnnounced_, 1);
    EXPECT_FALSE(list_.perspectiveForIdentifier(id));
    EXPECT_FALSE(list_.perspectiveIdentifiers().contains(id));
    // The test does not take the favourite mark away, so the controller has to leave out a
    // favourite whose perspective is gone.
    EXPECT_FALSE(list_.favoritePerspectiveIdentifiers().contains(id));
}

TEST_F(PerspectiveList, APerspectiveFileIsImportedIntoTheOpenDatabase)
{
    list_.initializePerspectivesWithDataStore(&store_);
    VLMPerspective* original = makeCustom(QStringLiteral("Weekly"));
    // The length is given explicitly, so exactly 13 bytes are stored. An icon is attached to show
    // that the file carries attachments as well as settings.
    ASSERT_TRUE(original->setIconAttachmentData(QByteArray("\x89PNG\r\n\x1a\n-icon", 13), QStringLiteral("week.png")));
    context()->processPendingChanges();
    const QString file = scratch() + QLatin1Char('/') + original->preferredFilename();
    platform::Error error;
    // The original stays in the database after it is written, so the import below meets a
    // perspective that came from the same source.
    ASSERT_TRUE(original->writeFileWrapperToFileURL(file, &error)) << error.debugDescription().toStdString();

    arrayAnnounced_ = 0;
    VLMPerspective* imported = list_.loadPerspectiveFromFileAtPath(file, &error);
    ASSERT_TRUE(imported) << error.debugDescription().toStdString();
    context()->processPendingChanges();
    // The import makes a second perspective under a new identifier; reusing the old one would
    // leave two perspectives that a lookup could not tell apart.
    EXPECT_NE(imported->identifier(), original->identifier());
    EXPECT_EQ(imported->iconAttachment(), original->iconAttachment());
    EXPECT_TRUE(list_.perspectiveForIdentifier(imported->identifier()));
    EXPECT_GE(arrayAnnounced_, 1);
    EXPECT_FALSE(list_.loadPerspectiveFromFileAtPath(scratch() + QStringLiteral("/missing.velloc-perspective"), &error));
    // Here the database is open, so the failure concerns the file itself and has an error code of
    // its own.
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPerspectivePackageUnreadable)) << error.debugDescription().toStdString();
}

TEST(PerspectiveToolbarIdentifiers, AreTheIdentifierWithTheTemplateSuffixAndBack)
{
    struct Row {
        QString toolbar;
        QString identifier; // empty: not a perspective's toolbar identifier
    };
    // The suffix must stand at the very end and match in case: text after it, a lower-case
    // spelling or no suffix at all gives an empty identifier.
    const Row rows[] = {
        {QStringLiteral("Inbox.PerspectiveTemplate"), QStringLiteral("Inbox")},
        {QStringLiteral("kd8rPq3xYz_.PerspectiveTemplate"), QStringLiteral("kd8rPq3xYz_")},
        {QStringLiteral("Inbox"), {}},
        {QStringLiteral("Inbox.PerspectiveTemplate.extra"), {}},
        {QStringLiteral("Inbox.perspectivetemplate"), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.toolbar.toStdString());
        EXPECT_EQ(PerspectiveController::perspectiveIdentifierForPerspectiveToolbarIdentifier(row.toolbar), row.identifier);
        // Only accepted rows are converted back, because an empty identifier here means "rejected"
        // and has no toolbar form to compare.
        if (!row.identifier.isEmpty()) {
            EXPECT_EQ(PerspectiveController::perspectiveToolbarIdentifierForPerspectiveIdentifier(row.identifier), row.toolbar);
        }
    }
}

} // namespace
} // namespace apptest
