// Importing one database into another: fresh identifiers, placement, merged
// tags, attachment bytes, undo, observation, damaged sources and the repair report.
#include "AttachmentTestSupport.h"

#include "VellocModel/Attachments/VLMDatabaseImport.h"

using namespace attachmenttest;

namespace {

// The database imported: a folder with a project, an inbox item, a tag tree
// ("Home : Errands", "Work"), an attachment, and a project at the top level.
struct Source {
    // Outlives the store opened in the constructor, so the tests have a closed database on disk at
    // pkg.path to import from.
    storetest::Package pkg;
    QStringList identifiers; // of every object, all entities
    QString attachmentData;  // its data identifier

    // Builds the database, saves it and closes the store. Object pointers made here are not kept;
    // tests find the originals again only through the identifiers and the data identifier stored
    // as strings.
    Source()
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        folder->setName(QStringLiteral("Renovation"));
        folder->setNote(QStringLiteral("Kitchen first"));
        VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
        project->task()->setName(QStringLiteral("Kitchen"));
        project->setProjectType(VLMProjectTypeSequential);
        VLMTask* tiles = VLMTask::createActionInParent(project->task(), c);
        tiles->setName(QStringLiteral("Buy tiles"));
        tiles->setFlagged(true);
        tiles->setDateDue(modeltest::at("2026-07-01T17:00:00.000"));
        VLMTask* grout = VLMTask::createActionInParent(project->task(), c);
        grout->setName(QStringLiteral("Buy grout"));
        // A null folder puts this project at the top level, beside Renovation. The import
        // therefore has two top-level sections, one of each kind, whose relative order can be
        // checked.
        VLMProjectInfo* loose = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, c);
        loose->task()->setName(QStringLiteral("Garden"));
        VLMTask* inbox = VLMTask::createInboxInEditingContext(c, true);
        inbox->setName(QStringLiteral("Call the plumber"));

        // Each new tag is ranked after the last child of its parent, so siblings stay in the order
        // of these calls: Home comes before Work. The tests rely on that order when they compare
        // the imported tags.
        auto tag = [c](const QString& name, VLMContext* parent) {
            auto* t = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
            t->setName(name);
            t->setRank(c->rankAfterLastChild(parent, VLMContextEntityName));
            t->setParent(parent);
            return t;
        };
        VLMContext* home = tag(QStringLiteral("Home"), nullptr);
        home->setStatus(VLMStatusInactive); // the existing Home keeps its own status
        VLMContext* errands = tag(QStringLiteral("Errands"), home);
        VLMContext* work = tag(QStringLiteral("Work"), nullptr);
        tiles->addTags({errands, work});
        inbox->addTags({home});

        // This save writes the objects so far as a transaction of their own; the attachment and
        // the note that refers to it follow in the next one.
        EXPECT_TRUE(store->saveTransaction(nullptr));
        VLMAttachment* a = VLMAttachment::createAttachment(tiles, QStringLiteral("Tiles.jpg"), QByteArrayLiteral("JPEG bytes"));
        EXPECT_TRUE(a);
        attachmentData = a->dataIdentifier();
        platform::Error error;
        // The note shows the attached file by the attachment's identifier.
        VLMNamedObjectNoteTextStorage note;
        note.appendText(QStringLiteral("See the photo "));
        // The note refers to the attachment by its persistent identifier, not by its data
        // identifier. Both change on import, so a note copied word for word would point to an
        // object the target does not have.
        note.appendAttachment(VLMNoteAttachment{a->persistentIdentifier(), QString()});
        EXPECT_TRUE(tiles->setNoteTextStorage(note, &error)) << error.debugDescription().toStdString();
        EXPECT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
        // Collected after the last save, so the attachment is included. The list has one entry for
        // each object, and an identifier shared by two objects appears twice; the comparison with
        // the number of inserted objects depends on this.
        for (const auto& entity : c->model()->entities())
            for (TDOObject* o : c->registeredObjects(entity->name()))
                identifiers << o->persistentIdentifier();
        store->documentClosed();
    }
};

// Gives the first registered object of the entity with this name, or null if there is none. The
// casts are unchecked: the entity must be one of named objects, and T must be the class that
// belongs to it. Where a name may occur more than once, as with Home, tagsNamed() is the one to
// use.
template <typename T>
T* named(VLMEditingContext* c, const QString& entity, const QString& name)
{
    for (TDOObject* o : c->registeredObjects(entity))
        if (static_cast<VLMNamedObject*>(o)->name() == name)
            return static_cast<T*>(o);
    return nullptr;
}

// Returns every match instead of the first, so a test can tell a merged tag (one Home) from a
// second tag of the same name (two).
std::vector<VLMContext*> tagsNamed(VLMEditingContext* c, const QString& name)
{
    std::vector<VLMContext*> out;
    for (TDOObject* o : c->registeredObjects(VLMContextEntityName))
        if (static_cast<VLMContext*>(o)->name() == name)
            out.push_back(static_cast<VLMContext*>(o));
    return out;
}

// Folders and projects come from the context as two lists but share one ranking within their
// container. The lists are joined and sorted by rank to get the order a user sees. The sort is
// stable, so on equal ranks folders stay ahead of projects.
std::vector<TDOObject*> topLevelSectionsInOrder(VLMEditingContext* c)
{
    std::vector<TDOObject*> all;
    for (VLMFolder* f : c->topLevelFolders())
        all.push_back(f);
    for (VLMProjectInfo* p : c->topLevelProjects())
        all.push_back(p);
    std::stable_sort(all.begin(), all.end(), [](TDOObject* a, TDOObject* b) {
        return a->integerValueForSortKey(VLMNamedObjectRank) < b->integerValueForSortKey(VLMNamedObjectRank);
    });
    return all;
}

// Turns objects into display names in the same order, so that one comparison checks both
// membership and order and prints readable names when it fails.
QStringList names(const std::vector<TDOObject*>& objects)
{
    QStringList out;
    for (TDOObject* o : objects)
        out << VLMObjectGetDisplayName(o);
    return out;
}

// The target database holds a folder and a top-level tag Home, both saved. Home has the same name
// and place as a tag in the source, which makes it the one object that a top-level import merges
// instead of adding.
struct Import : ::testing::Test, StoreFixture {
    Source source;
    VLMFolder* existingFolder = nullptr;
    VLMContext* existingHome = nullptr;

    Import()
    {
        existingFolder = folder(QStringLiteral("Existing"));
        existingHome = tag(QStringLiteral("Home"));
        saveClean();
    }

    // Imports with no container, position 0 and no siblings for both sections and tags. An empty
    // url stands for the source database; the outputs and the error are optional and may be null.
    bool importAtTopLevel(std::vector<TDOObject*>* sections = nullptr, std::vector<TDOObject*>* tags = nullptr,
                          QHash<QString, QString>* map = nullptr, platform::Error* error = nullptr, const QString& url = {})
    {
        return VLMDatabaseImport::importContentsOfURL(store.get(), url.isEmpty() ? source.pkg.path : url, nullptr, 0, {}, sections,
                                                      nullptr, 0, {}, tags, map, error);
    }
};

} // namespace

TEST_F(Import, EveryObjectComesWithAFreshIdentifierAndItsReferences)
{
    // Taken before the import and compared at the end of the test, so that any write to the source
    // package shows up.
    const QByteArray sourceBefore = storetest::packageFingerprint(source.pkg.path);
    std::vector<TDOObject*> sections, tags;
    QHash<QString, QString> map;
    platform::Error error;
    ASSERT_TRUE(importAtTopLevel(&sections, &tags, &map, &error)) << error.debugDescription().toStdString();
    context->processPendingChanges();

    // The map covers every original object, and no identifier was reused.
    for (const QString& original : source.identifiers) {
        // Checked on its own because QHash::value() gives an empty string for a missing key, and
        // that would pass the comparison below.
        ASSERT_TRUE(map.contains(original)) << original.toStdString();
        EXPECT_NE(map.value(original), original);
    }

    auto* renovation = named<VLMFolder>(context, VLMFolderEntityName, QStringLiteral("Renovation"));
    auto* tiles = named<VLMTask>(context, VLMTaskEntityName, QStringLiteral("Buy tiles"));
    auto* plumber = named<VLMTask>(context, VLMTaskEntityName, QStringLiteral("Call the plumber"));
    ASSERT_TRUE(renovation && tiles && plumber);
    EXPECT_EQ(renovation->note(), QStringLiteral("Kitchen first"));
    VLMProjectInfo* kitchen = tiles->containingProjectInfo();
    ASSERT_TRUE(kitchen);
    EXPECT_EQ(kitchen->folder(), renovation);
    // A project and its root task are two objects with one identifier. The import has to give both
    // the same fresh one; separate new identifiers would break the pair.
    EXPECT_EQ(kitchen->persistentIdentifier(), kitchen->task()->persistentIdentifier());
    EXPECT_EQ(kitchen->projectType(), VLMProjectTypeSequential);
    // The actions are read through the imported parent, which checks that the link was carried
    // over as well as the order: tiles was created before grout.
    const std::vector<VLMTask*> kitchenActions = tiles->parent()->children();
    EXPECT_EQ(names(std::vector<TDOObject*>(kitchenActions.begin(), kitchenActions.end())),
              (QStringList{QStringLiteral("Buy tiles"), QStringLiteral("Buy grout")}));
    EXPECT_TRUE(tiles->isFlagged());
    EXPECT_EQ(tiles->dateDue(), modeltest::at("2026-07-01T17:00:00.000"));
    EXPECT_TRUE(plumber->isInInbox());
    EXPECT_EQ(tiles->dateAdded(), source.pkg.clock.now) << "original dates are kept";

    // Tags: "Home" merged into the existing one (which keeps its status), the rest new.
    EXPECT_EQ(tagsNamed(context, QStringLiteral("Home")), std::vector<VLMContext*>{existingHome});
    // The source's Home is inactive. Merging uses the existing tag as it is and must not copy the
    // status over it.
    EXPECT_EQ(existingHome->status(), VLMStatusActive);
    VLMContext* errands = named<VLMContext>(context, VLMContextEntityName, QStringLiteral("Errands"));
    VLMContext* work = named<VLMContext>(context, VLMContextEntityName, QStringLiteral("Work"));
    ASSERT_TRUE(errands && work);
    // Errands is new, but its parent in the source was merged. The parent reference must therefore
    // lead to the existing Home and not to a second copy.
    EXPECT_EQ(errands->parent(), existingHome);
    EXPECT_EQ(tiles->orderedTags(), (std::vector<VLMContext*>{errands, work}));
    EXPECT_EQ(plumber->orderedTags(), std::vector<VLMContext*>{existingHome});

    // The attachment's bytes were copied under a fresh data identifier.
    const std::vector<TDOObject*> attachments = objectsIn(tiles->valueForKey(VLMNamedObjectAttachments));
    ASSERT_EQ(attachments.size(), 1u);
    auto* attachment = static_cast<VLMAttachment*>(attachments.front());
    EXPECT_EQ(attachment->name(), QStringLiteral("Tiles.jpg"));
    EXPECT_NE(attachment->dataIdentifier(), source.attachmentData);
    EXPECT_EQ(attachment->contents(), QByteArrayLiteral("JPEG bytes"));
    // The note now names the imported attachment, so it still reads and can be stored again.
    platform::Error problem;
    const VLMNamedObjectNoteTextStorage note = tiles->noteTextStorageForBaseStyle(nullptr, &problem);
    EXPECT_TRUE(problem.isNull()) << problem.debugDescription().toStdString();
    QStringList archived;
    // The callback answers true to go on to the next attachment, so a duplicate or leftover
    // reference would show up as an extra entry in the list.
    note.eachAttachment([&](const VLMNamedObjectNoteTextStorage::Run& run) {
        archived << run.attachment.archiveIdentifier;
        return true;
    });
    EXPECT_EQ(archived, QStringList{attachment->persistentIdentifier()});
    // Storing the note again succeeds only if the identifier in it belongs to an attachment that
    // can be found here.
    EXPECT_TRUE(tiles->setNoteTextStorage(note, &error)) << error.debugDescription().toStdString();

    // What the caller is told.
    EXPECT_EQ(names(sections), (QStringList{QStringLiteral("Renovation"), QStringLiteral("Garden")}));
    // The reported tags are the topmost new ones. Home is missing because it was merged, and
    // Errands is listed because its parent already existed. Work is a new top-level tag and comes
    // first.
    EXPECT_EQ(names(tags), (QStringList{QStringLiteral("Work"), QStringLiteral("Errands")}));
    EXPECT_EQ(names(topLevelSectionsInOrder(context)),
              (QStringList{QStringLiteral("Existing"), QStringLiteral("Renovation"), QStringLiteral("Garden")}))
        << "with no siblings given, the import goes after the last section";

    // Derived values follow the imported structure.
    EXPECT_EQ(renovation->hierarchicalName(), QStringLiteral("Renovation"));
    // The path runs through the existing Home, so this derived name has to be worked out from the
    // merged tree.
    EXPECT_EQ(errands->hierarchicalName(), QStringLiteral("Home : Errands"));

    EXPECT_EQ(storetest::packageFingerprint(source.pkg.path), sourceBefore) << "the source is only read";
}

TEST_F(Import, TheMapSendsAMergedTagToTheExistingOne)
{
    QHash<QString, QString> map;
    ASSERT_TRUE(importAtTopLevel(nullptr, nullptr, &map));
    // Searches the map backwards, from the target's identifier to the source's. Exactly one
    // original may lead to the existing Home; more would mean that other objects were wrongly
    // merged into it.
    QStringList mappedToHome;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (it.value() == existingHome->persistentIdentifier())
            mappedToHome << it.key();
    EXPECT_EQ(mappedToHome.size(), 1);
    // value(0) gives an empty string for an empty list, so a failed size check above leads to a
    // failed check here and not to an invalid access.
    EXPECT_TRUE(source.identifiers.contains(mappedToHome.value(0)));
}

TEST_F(Import, IsOneUndoStepObservedAndSavedAsOneTransaction)
{
    // Contents are captured at two points, before the import and after it was saved. Undo must
    // lead back to the first and redo to the second.
    const QVariantMap before = storetest::databaseContents(context);
    const QStringList filesBefore = entries(VLMPackage::attachmentsDirectory(pkg.path));
    DidChange changes(context);
    ASSERT_TRUE(importAtTopLevel());
    context->processPendingChanges();
    // The whole import reaches observers as a single change notification, not one for each object
    // or entity.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.inserted.size(), source.identifiers.size() - 1) << "all but the merged tag are new";

    // Listed after the import but before the save, so the difference of one file belongs to this
    // save alone.
    const QStringList transactionsBefore = storetest::transactionFiles(pkg.path);
    platform::Error error;
    ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
    EXPECT_EQ(storetest::transactionFiles(pkg.path).size(), transactionsBefore.size() + 1);
    const QVariantMap imported = storetest::databaseContents(context);

    // The import can still be undone after it has been saved.
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    context->processPendingChanges();
    EXPECT_FALSE(undo.canUndo()) << "the import is a single step";
    EXPECT_EQ(storetest::databaseContents(context), before);
    undo.redo();
    context->processPendingChanges();
    EXPECT_EQ(storetest::databaseContents(context), imported);

    // A reopened database holds the import.
    ASSERT_TRUE(store->saveTransaction(&error));
    // The first store is closed before the package is opened again, so what is compared next was
    // read from disk and not from the objects above.
    store->documentClosed();
    auto reopened = pkg.open(false);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(storetest::databaseContents(reopened->editingContext()), imported);
    // The attachment storage is checked by itself, since equal database contents say nothing about
    // whether the bytes were copied.
    EXPECT_GT(entries(VLMPackage::attachmentsDirectory(pkg.path)).size(), filesBefore.size());
}

TEST_F(Import, GoesAmongTheGivenSiblingsOfTheContainers)
{
    // This folder stays at the top level, outside the container given to the import.
    VLMFolder* second = folder(QStringLiteral("Second"));
    VLMFolder* parent = folder(QStringLiteral("Parent"));
    VLMFolder* inside1 = folder(QStringLiteral("Inside 1"), parent);
    VLMFolder* inside2 = folder(QStringLiteral("Inside 2"), parent);
    VLMContext* tagParent = tag(QStringLiteral("Places"));
    VLMContext* office = tag(QStringLiteral("Office"), tagParent);
    VLMContext* shop = tag(QStringLiteral("Shop"), tagParent);
    saveClean();
    (void)second;

    std::vector<TDOObject*> sections, tags;
    platform::Error error;
    // Position 1 among Inside 1 and Inside 2 means between the two, and position 0 among Office
    // and Shop means before both. The source is given as a file URL here, where the other tests
    // pass a plain path; both forms have to work.
    ASSERT_TRUE(VLMDatabaseImport::importContentsOfURL(store.get(), QUrl::fromLocalFile(source.pkg.path).toString(), parent, 1,
                                                       {inside1, inside2}, &sections, tagParent, 0, {office, shop}, &tags,
                                                       nullptr, &error))
        << error.debugDescription().toStdString();
    context->processPendingChanges();

    std::vector<TDOObject*> inParent;
    for (VLMFolder* f : parent->childFolders())
        inParent.push_back(f);
    for (VLMProjectInfo* p : parent->childProjects())
        inParent.push_back(p);
    // Same joining and ordering by rank as in topLevelSectionsInOrder(), applied to the children
    // of one folder.
    std::stable_sort(inParent.begin(), inParent.end(), [](TDOObject* a, TDOObject* b) {
        return a->integerValueForSortKey(VLMNamedObjectRank) < b->integerValueForSortKey(VLMNamedObjectRank);
    });
    EXPECT_EQ(names(inParent), (QStringList{QStringLiteral("Inside 1"), QStringLiteral("Renovation"), QStringLiteral("Garden"),
                                            QStringLiteral("Inside 2")}));
    std::vector<TDOObject*> tagChildren;
    for (VLMContext* t : tagParent->childTags())
        tagChildren.push_back(t);
    EXPECT_EQ(names(tagChildren), (QStringList{QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Office"),
                                               QStringLiteral("Shop")}))
        << "nothing named Home below Places, so the imported Home is new there";
    // Merging looks only among the tags below the given container. The top-level Home is not under
    // Places, so it is left alone and a second Home is created.
    EXPECT_EQ(tagsNamed(context, QStringLiteral("Home")).size(), 2u);
    EXPECT_EQ(names(sections), (QStringList{QStringLiteral("Renovation"), QStringLiteral("Garden")}));
    // Errands is not reported this time: its parent Home is itself new, so Errands comes along
    // beneath a tag that is already listed.
    EXPECT_EQ(names(tags), (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
    EXPECT_EQ(named<VLMContext>(context, VLMContextEntityName, QStringLiteral("Errands"))->hierarchicalName(),
              QStringLiteral("Places : Home : Errands"));
    // Checks the other side of the placement: the imported folder must not appear at the top level
    // as well.
    EXPECT_EQ(names(topLevelSectionsInOrder(context)).count(QStringLiteral("Renovation")), 0);
}

TEST_F(Import, ADamagedOrForeignSourceChangesNothing)
{
    QTemporaryDir scratch;
    const QString plainFile = scratch.path() + QStringLiteral("/notes.txt");
    writeAll(plainFile, "not a database");
    // Has the name of a database but no contents, so the directory alone must not be taken for
    // one.
    const QString emptyDir = scratch.path() + QStringLiteral("/Empty.vldb");
    QDir().mkdir(emptyDir);
    // A copy of the source with a damaged transaction, and one without its attachment file.
    auto copyOf = [&](const QString& name) {
        const QString to = scratch.path() + QLatin1Char('/') + name;
        QDir().mkpath(to);
        // Visits files in all subdirectories, hidden ones included. Empty directories are not
        // copied.
        QDirIterator it(source.pkg.path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            // Cutting off the length of the source path leaves the relative part with its slash: a
            // file "/transactions/x" below the source becomes the same path below the copy. The
            // folder is created first because QFile::copy() does not make missing directories.
            const QString target = to + from.mid(source.pkg.path.size());
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(from, target);
        }
        return to;
    };
    const QString damaged = copyOf(QStringLiteral("Damaged.vldb"));
    const QString transaction = VLMPackage::transactionsDirectory(damaged) + QLatin1Char('/')
                              + storetest::transactionFiles(damaged).last();
    // Keeps only the first 120 bytes, so the last transaction breaks off in the middle.
    writeAll(transaction, readAll(transaction).left(120));
    // The cached snapshot is removed so that opening the copy has to read the transactions, the
    // damaged one among them.
    QFile::remove(VLMPackage::cacheDirectory(damaged) + QStringLiteral("/snapshot.vlcache"));
    const QString withoutFile = copyOf(QStringLiteral("NoFile.vldb"));
    // The copy keeps its file names, so the data identifier of the source finds the file here too.
    // The database itself stays readable and only the bytes are missing.
    ASSERT_TRUE(QFile::remove(VLMPackage::attachmentsDirectory(withoutFile) + QLatin1Char('/') + source.attachmentData));

    const QVariantMap before = storetest::databaseContents(context);
    const QStringList filesBefore = entries(VLMPackage::attachmentsDirectory(pkg.path));
    for (const QString& path : {scratch.path() + QStringLiteral("/missing.vldb"), plainFile, emptyDir, damaged, withoutFile}) {
        // Filled with a known object beforehand, so that a failed import which clears or extends
        // the output is noticed.
        std::vector<TDOObject*> sections{existingFolder};
        platform::Error error;
        EXPECT_FALSE(importAtTopLevel(&sections, nullptr, nullptr, &error, path)) << path.toStdString();
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorImportFailed)) << error.debugDescription().toStdString();
        EXPECT_TRUE(error.localizedDescription().contains(path)) << error.localizedDescription().toStdString();
        // The path is handed back exactly as the caller gave it.
        EXPECT_EQ(error.userInfoValue(VLMErrorFilePathKey).toString(), path);
        EXPECT_EQ(sections, std::vector<TDOObject*>{existingFolder}) << "outputs untouched on failure";
        EXPECT_FALSE(context->hasChanges()) << path.toStdString();
        EXPECT_EQ(storetest::databaseContents(context), before);
        EXPECT_EQ(entries(VLMPackage::attachmentsDirectory(pkg.path)), filesBefore) << "copied bytes are removed again";
        EXPECT_FALSE(undo.canUndo());
    }
    // None of the failed imports may leave a repair report, since nothing was brought in.
    EXPECT_FALSE(VLMDatabaseImport::resurrectionRepairsAfterLastImport(store.get()));
}

TEST_F(Import, RefusesContainersOfAnotherDatabaseOrKindAndReadOnlyStores)
{
    // A second fixture with a store and context of its own, so its folder and tag are valid
    // objects that merely belong elsewhere.
    StoreFixture other;
    VLMFolder* foreignFolder = other.folder(QStringLiteral("Elsewhere"));
    VLMContext* foreignTag = other.tag(QStringLiteral("Elsewhere"));
    // Deleted and saved before the cases run, so hasChanges() stays false unless a refused import
    // alters something. The stale pointer is then passed as a container.
    context->deleteObject(existingFolder);
    saveClean();
    const struct {
        const char* what;
        VLMFolder* sections;
        VLMContext* tags;
    } cases[] = {
        {"folder of another database", foreignFolder, nullptr},
        {"tag of another database", nullptr, foreignTag},
        {"deleted folder", existingFolder, nullptr},
    };
    // A store that may not change its database takes nothing either.
    auto reader = pkg.openReadOnly();
    ASSERT_TRUE(reader);
    platform::Error readOnlyError;
    // The source is sound and no container is given, so only the read-only store can be the reason
    // for the refusal.
    EXPECT_FALSE(VLMDatabaseImport::importContentsOfURL(reader.get(), source.pkg.path, nullptr, 0, {}, nullptr, nullptr, 0, {},
                                                        nullptr, nullptr, &readOnlyError));
    EXPECT_TRUE(readOnlyError.is(VLMErrorDomain, VLMErrorImportFailed));
    EXPECT_FALSE(reader->editingContext()->hasChanges());
    for (const auto& c : cases) {
        platform::Error error;
        EXPECT_FALSE(VLMDatabaseImport::importContentsOfURL(store.get(), source.pkg.path, c.sections, 0, {}, nullptr, c.tags, 0,
                                                            {}, nullptr, nullptr, &error))
            << c.what;
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorImportFailed)) << c.what;
        EXPECT_FALSE(context->hasChanges()) << c.what;
    }
}

TEST_F(Import, ObjectsThatLostTheirContainerAreRepairedAndReported)
{
    // An action in no project, group or inbox (as left when its project was
    // deleted on another device), and an alarm whose action is gone.
    storetest::Package broken;
    // Declared outside the block below, because the orphan itself cannot be used once its store is
    // closed.
    QString orphanId;
    {
        auto s = broken.create();
        VLMEditingContext* c = s->editingContext();
        // Inserted directly, not through createActionInParent() or createInboxInEditingContext(),
        // and so left without a parent and outside the inbox.
        auto* orphan = static_cast<VLMTask*>(c->insertNewObjectForEntityForName(VLMTaskEntityName));
        orphan->setName(QStringLiteral("Lost action"));
        orphanId = orphan->persistentIdentifier();
        c->insertNewObjectForEntityForName(VLMAlarmEntityName);
        // An intact inbox item beside the damaged objects. It must not be reported, which is why
        // the report may hold just one moved object.
        VLMTask* fine = VLMTask::createInboxInEditingContext(c, true);
        fine->setName(QStringLiteral("Fine"));
        ASSERT_TRUE(s->saveTransaction(nullptr));
        s->documentClosed();
    }
    EXPECT_FALSE(VLMDatabaseImport::resurrectionRepairsAfterLastImport(store.get())) << "no report before an import";

    QHash<QString, QString> map;
    platform::Error error;
    ASSERT_TRUE(importAtTopLevel(nullptr, nullptr, &map, &error, broken.path)) << error.debugDescription().toStdString();
    context->processPendingChanges();
    auto report = VLMDatabaseImport::resurrectionRepairsAfterLastImport(store.get());
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->hasRepairs());
    ASSERT_EQ(report->reparentedObjects().size(), 1u);
    auto* lost = static_cast<VLMTask*>(report->reparentedObjects().front());
    // The report holds the imported object in the target, so its identifier is the mapped one and
    // not the one from the source.
    EXPECT_EQ(lost->persistentIdentifier(), map.value(orphanId));
    EXPECT_TRUE(lost->isInInbox());
    EXPECT_TRUE(lost->valueForKey(VLMTaskEffectiveInInbox).toBool()) << "shown in the inbox now";
    // The two kinds of damage are handled differently: an action can live on in the inbox, while
    // an alarm without its action has nothing to belong to and is dropped. It is counted, but no
    // alarm object remains in the context.
    EXPECT_EQ(report->droppedObjectCount(), 1);
    EXPECT_EQ(context->registeredObjectCount(VLMAlarmEntityName), 0u);
    EXPECT_FALSE(report->localizedRepairAlertTitle().isEmpty());
    // The message covers both outcomes, the moved action and the dropped alarm.
    EXPECT_TRUE(report->localizedRepairAlertMessage().contains(QStringLiteral("moved to the top level")));
    EXPECT_TRUE(report->localizedRepairAlertMessage().contains(QStringLiteral("could not be imported")));
    EXPECT_FALSE(report->localizedRepairAlertRevealButtonTitle().isEmpty());

    // Compares the reports themselves, not their contents: the store hands out the same one as the
    // import class.
    EXPECT_EQ(store->resurrectionRepairsAfterLastImport(), report);

    // The next import (through the store this time) gets its own report; a clean one has nothing to show.
    std::vector<TDOObject*> sections;
    ASSERT_TRUE(store->importContentsOfURL(source.pkg.path, nullptr, 0, {}, &sections, nullptr, 0, {}, nullptr, nullptr, &error))
        << error.debugDescription().toStdString();
    EXPECT_FALSE(sections.empty()) << "the store's import answers the imported sections";
    auto clean = VLMDatabaseImport::resurrectionRepairsAfterLastImport(store.get());
    ASSERT_TRUE(clean);
    EXPECT_EQ(store->resurrectionRepairsAfterLastImport(), clean);
    // The older report is still held by the test and can be compared with the new one, which
    // replaces it in the store instead of adding to it.
    EXPECT_NE(clean->uuid(), report->uuid());
    EXPECT_FALSE(clean->hasRepairs());
    EXPECT_TRUE(clean->reparentedObjects().empty());
    // With nothing moved there is no object to reveal, so the button gets no title.
    EXPECT_TRUE(clean->localizedRepairAlertRevealButtonTitle().isEmpty());
}

TEST_F(Import, ADatabaseCanBeImportedIntoItself)
{
    const size_t tasksBefore = context->registeredObjectCount(VLMTaskEntityName);
    // Adds two tasks, the root task of the project and the action in it. That is the 2 in the
    // count below.
    ASSERT_TRUE(action(QStringLiteral("Only"), project(QStringLiteral("Solo"))->task()));
    // The import reads the package at its path, so the new project has to be saved before it can
    // be found there.
    saveClean();
    platform::Error error;
    ASSERT_TRUE(importAtTopLevel(nullptr, nullptr, nullptr, &error, pkg.path)) << error.debugDescription().toStdString();
    // Every task is copied, those there before and the two new ones: starting from 0 tasks, 2
    // become 4.
    EXPECT_EQ(context->registeredObjectCount(VLMTaskEntityName), 2 * (tasksBefore + 2));
    EXPECT_EQ(tagsNamed(context, QStringLiteral("Home")), std::vector<VLMContext*>{existingHome}) << "merged into itself";
    // Only tags are merged by name. The folder Existing is copied like any other section, so there
    // are two of it afterwards.
    EXPECT_EQ(context->registeredObjectCount(VLMFolderEntityName), 2u);
}
