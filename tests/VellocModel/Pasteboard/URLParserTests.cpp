// The application's own URLs read as outside input: query parameters, the
// "/add" payload and what it does to an action, and object links resolved in
// a database (by its identifier, never a path).
#include "StoreTestSupport.h"

#include "TesselFoundation/VLXMLDate.h"
#include "VellocModel/OutlineOrder/VLMNameLookup.h"
#include "VellocModel/Pasteboard/VLMURLParser.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/VLMErrors.h"

#include <gtest/gtest.h>

using modeltest::at;

namespace {

// The order of the members matters: they are initialized from top to bottom, the store from the
// package and the context from the store, and destroyed in reverse. The plain pointers refer to
// objects made in the context and are not freed here.
struct LinkedDatabase {
    storetest::Package package;
    std::unique_ptr<VLMXMLDataStore> store = package.create();
    VLMEditingContext* context = store->editingContext();
    VLMProjectInfo* launch = nullptr;
    VLMContext* errands = nullptr;
    VLMContext* phone = nullptr;
    VLMTask* call = nullptr;

    LinkedDatabase()
    {
        VLMFolder* work = static_cast<VLMFolder*>(context->insertNewObjectForEntityForName(VLMFolderEntityName));
        work->setName(QStringLiteral("Work"));
        // The project is put inside "Work" and gets its name through its root action, which gives
        // the path "Work : Launch" used in the "/add" test.
        launch = VLMProjectInfo::addProjectAtEndOfFolder(work, context);
        launch->task()->setName(QStringLiteral("Launch"));
        errands = static_cast<VLMContext*>(context->insertNewObjectForEntityForName(VLMContextEntityName));
        errands->setName(QStringLiteral("Errands"));
        phone = static_cast<VLMContext*>(context->insertNewObjectForEntityForName(VLMContextEntityName));
        phone->setName(QStringLiteral("Phone"));
        call = VLMTask::createInboxInEditingContext(context, true);
        call->setName(QStringLiteral("Call"));
        // The inserts are processed first and then saved, so each test starts from a stored
        // database. The check is an EXPECT because gtest's ASSERT macros return from the function
        // and cannot be used in a constructor.
        context->processPendingChanges();
        EXPECT_TRUE(store->saveTransaction(nullptr));
    }
};

} // namespace

TEST(URLParser, QueryParametersAreDecodedAndCheckedWhole)
{
    // The query mixes a repeated name, escapes, a name without "=", an empty piece between two "&"
    // and an empty value.
    const auto parsed = VLMURLParser::parametersFromQueryString(
        QStringLiteral("a=1&b=two%20words&a=3&q=%E2%9C%93&due=+3d&flag&&empty=&c=%3D%26"));
    ASSERT_TRUE(parsed);
    // Names come in the order of their first appearance, with "a" listed once though given twice;
    // the empty piece adds nothing.
    EXPECT_EQ(parsed->names(), (QStringList{"a", "b", "q", "due", "flag", "empty", "c"}));
    EXPECT_EQ(parsed->values(QStringLiteral("a")), (QStringList{"1", "3"}));
    EXPECT_EQ(parsed->firstValue(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(parsed->lastValue(QStringLiteral("a")), QStringLiteral("3"));
    EXPECT_EQ(parsed->lastValue(QStringLiteral("b")), QStringLiteral("two words"));
    // The three escaped bytes E2 9C 93 are one character in UTF-8, so they have to be decoded
    // together and not one by one.
    EXPECT_EQ(parsed->lastValue(QStringLiteral("q")), QString(QChar(0x2713)));
    EXPECT_EQ(parsed->lastValue(QStringLiteral("due")), QStringLiteral("+3d")); // a plus is a plus
    // A name without "=" is present with an empty value. A missing name gives no value at all,
    // which the optional keeps apart from this.
    EXPECT_EQ(parsed->lastValue(QStringLiteral("flag")), QString());
    // Escapes are decoded after the query is split. Decoded earlier, %26 would cut the value and
    // %3D would pass for a separator.
    EXPECT_EQ(parsed->lastValue(QStringLiteral("c")), QStringLiteral("=&"));
    EXPECT_FALSE(parsed->lastValue(QStringLiteral("missing")));
    // An empty query is a success without parameters, so the result can be dereferenced.
    EXPECT_TRUE(VLMURLParser::parametersFromQueryString(QString())->isEmpty());

    // One bad parameter refuses the whole query. The last two cases are built from the parser's
    // own limits and follow them when they change: one parameter too many, and a query two
    // characters too long, for the "a=" in front.
    const struct {
        const char* name;
        QString query;
    } refused[] = {
        {"a bad escape", QStringLiteral("a=%zz")},
        {"a cut-off escape", QStringLiteral("a=%4")},
        {"a cut-off escape at the end", QStringLiteral("a=b%")},
        {"bytes that are not UTF-8", QStringLiteral("a=%e2%28%a1")},
        {"a value without a name", QStringLiteral("=v")},
        {"too many parameters", QStringLiteral("a=1&").repeated(VLMURLParser::maximumParameterCount + 1)},
        {"too long", QStringLiteral("a=") + QString(VLMURLParser::maximumQueryLength, QLatin1Char('x'))},
    };
    for (const auto& c : refused) {
        platform::Error error;
        EXPECT_FALSE(VLMURLParser::parametersFromQueryString(c.query, &error)) << c.name;
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorURLInvalid)) << c.name;
        EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << c.name;
    }
}

TEST(URLParser, AnAddURLFillsTheActionWithWhatItCanRead)
{
    LinkedDatabase db;
    // The package's clock reads 2026-06-15 12:00 UTC.
    const QUrl url(QStringLiteral("velloc:///add?name=Buy%20milk&note=2%25%20fat&due=2026-06-20T10:00:00.000Z"
                                  "&defer=gibberish&flag=yes&estimate=1h%2030m&tags=errands,%20Phone,Nope"
                                  "&project=Work%20:%20Launch&autosave=true&reveal-new-item"
                                  "&x-success=other-app://done?x=1"));
    platform::Error error;
    // The store is handed over so that tag and project names can be looked up and dates read
    // against its clock. A value that cannot be used does not fail the URL; its parameter is
    // listed as ignored instead.
    const std::optional<VLMAddURLPayload> payload = VLMURLParser::payloadFromAddURL(url, db.store.get(), &error);
    ASSERT_TRUE(payload) << qPrintable(error.debugDescription());
    EXPECT_TRUE(payload->wantsAutosave);
    // The parameter stands in the URL without a value, and that counts as yes.
    EXPECT_TRUE(payload->wantsRevealNewItem);
    ASSERT_TRUE(payload->successCallbackComponents);
    EXPECT_EQ(payload->successCallbackComponents->scheme(), QLatin1String("other-app"));
    // "tags" is listed because "Nope" matches no tag, yet the two that were found are kept.
    // "errands" finds "Errands" in spite of the case.
    EXPECT_EQ(payload->ignoredParameters, (QStringList{"defer", "tags"}));
    EXPECT_EQ(payload->tags, (std::vector<VLMContext*>{db.errands, db.phone}));
    EXPECT_EQ(payload->project, db.launch);

    auto* task = VLMTask::createInboxInEditingContext(db.context, true);
    // The action starts in the inbox, and updateTask() fills it and moves it into the project as
    // well.
    payload->updateTask(task);
    db.context->processPendingChanges();
    EXPECT_EQ(task->name(), QLatin1String("Buy milk"));
    EXPECT_EQ(task->note(), QLatin1String("2% fat"));
    EXPECT_EQ(task->dateDue(), at("2026-06-20T10:00:00.000"));
    // The unreadable "defer" leaves the date unset.
    EXPECT_FALSE(task->dateToStart().isValid());
    EXPECT_TRUE(task->isFlagged());
    EXPECT_EQ(task->estimatedMinutes(), 90);
    EXPECT_EQ(task->orderedTags(), (std::vector<VLMContext*>{db.errands, db.phone}));
    // containingProject() gives the project's root action, so it is compared with launch->task()
    // and not with launch.
    EXPECT_EQ(task->containingProject(), db.launch->task());

    // A typed date is read against the database's clock.
    const auto relative = VLMURLParser::payloadFromAddURL(QUrl(QStringLiteral("velloc:///add?due=2026-06-16")), db.store.get());
    ASSERT_TRUE(relative);
    // Only the day is compared, after conversion to local time; in UTC the same moment can fall on
    // a neighbouring day.
    EXPECT_EQ(relative->dueDate.toLocalTime().date(), QDate(2026, 6, 16));

    // What the callback could do to this machine is refused; the rest stays.
    for (const char* callback : {"file:///etc/passwd", "relative/path", "FILE:///tmp/x"}) {
        // The callback is percent-encoded as a whole, so its own slashes and colon stay inside the
        // one parameter.
        const auto p = VLMURLParser::payloadFromAddURL(
            QUrl(QStringLiteral("velloc:///add?name=x&x-success=") + QString::fromLatin1(QUrl::toPercentEncoding(callback))),
            db.store.get());
        ASSERT_TRUE(p) << callback;
        // "FILE" in capitals is refused like "file", and a relative path has no scheme to open.
        // The name is still read.
        EXPECT_FALSE(p->successCallbackComponents) << callback;
        EXPECT_EQ(p->ignoredParameters, QStringList{"x-success"}) << callback;
        EXPECT_EQ(p->name, QStringLiteral("x"));
    }
    // Without a database: nothing to find tags or projects in.
    const auto bare = VLMURLParser::payloadFromAddURL(QUrl(QStringLiteral("velloc:///add?tags=Errands&project=Launch")), nullptr);
    // A null store is accepted: the URL is still read, and the parameters that need a lookup are
    // listed as ignored.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->ignoredParameters, (QStringList{"tags", "project"}));

    // In order: another action, another scheme, a host before the path, and bytes that are not
    // UTF-8. These refuse the URL itself, unlike a single value that cannot be read.
    for (const char* other : {"velloc:///paste?name=x", "https:///add?name=x", "velloc://host/add?name=x", "velloc:///add?a=%e2%28%a1"}) {
        platform::Error e;
        EXPECT_FALSE(VLMURLParser::payloadFromAddURL(QUrl(QString::fromLatin1(other)), db.store.get(), &e)) << other;
        EXPECT_TRUE(e.is(VLMErrorDomain, VLMErrorURLInvalid)) << other;
    }
    EXPECT_EQ(VLMURLParser::baseURLForAddAction().toString(), QLatin1String("velloc:///add"));
}

TEST(URLParser, AnObjectLinkResolvesInItsOwnDatabaseOnly)
{
    LinkedDatabase db;
    const QUrl defaultLink = VLMObjectLinkableGetURLInFile(db.call, QString());
    const QUrl otherLink = VLMObjectLinkableGetURLInFile(db.call, db.package.path);
    // A link made for a given file carries the store's root transaction identifier in its query,
    // which is how the right database is recognized later.
    ASSERT_TRUE(otherLink.query().contains(db.store->rootTransactionIdentifier()));
    EXPECT_FALSE(otherLink.toString().contains(db.package.path)) << "a link never says where a database is";

    // Both forms of the link, with an empty path and with the package's path, have to lead to the
    // same action.
    for (const QUrl& link : {defaultLink, otherLink}) {
        const auto payload = VLMURLParser::payloadFromObjectLinkURL(link, db.store.get());
        ASSERT_TRUE(payload) << qPrintable(link.toString());
        EXPECT_EQ(payload->requestedEntityName, VLMTaskEntityName);
        EXPECT_EQ(payload->requestedNames, QStringList{db.call->persistentIdentifier()});
        EXPECT_TRUE(payload->documentPath.isEmpty());
        const auto objects = payload->resolveObjectsUsingDataStore(db.store.get());
        ASSERT_TRUE(objects);
        // The very same object is expected, not an equal copy, since the store resolves into the
        // context that holds it.
        EXPECT_EQ(*objects, std::vector<TDOObject*>{db.call});
    }
    // A project's link names its root action.
    const auto project = VLMURLParser::payloadFromObjectLinkURL(VLMObjectLinkableGetURLInFile(db.launch, QString()), nullptr);
    ASSERT_TRUE(project);
    // The link was parsed without a store; one is needed only when the objects are looked up.
    EXPECT_EQ(*project->resolveObjectsUsingDataStore(db.store.get()), std::vector<TDOObject*>{db.launch->task()});

    platform::Error error;
    // The action's identifier is a real one in this store, so only the foreign database identifier
    // can cause the refusal. Parsing still succeeds, and the error comes from resolving.
    QUrl elsewhere(QStringLiteral("velloc:///task/%1?database-id=someOtherDb1").arg(db.call->persistentIdentifier()));
    EXPECT_FALSE(VLMURLParser::payloadFromObjectLinkURL(elsewhere, nullptr)->resolveObjectsUsingDataStore(db.store.get(), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorLinkOtherDatabase));

    // The error is cleared before it is used again, so an earlier code cannot pass for the result
    // of the next step.
    error = {};
    // This link names no database, so it is looked up in the given store and fails only because no
    // such task exists there.
    EXPECT_FALSE(VLMURLParser::payloadFromObjectLinkURL(QUrl(QStringLiteral("velloc:///task/noSuchTask1")), nullptr)
                     ->resolveObjectsUsingDataStore(db.store.get(), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorLinkedObjectMissing));
    EXPECT_TRUE(error.userInfoValue(TDOCausedByMissingObjectKey).toBool());

    error = {};
    // The link was made while the action still existed. After the deletion it still parses, but it
    // resolves to a missing object, like an identifier that never existed.
    db.context->deleteObject(db.call);
    db.context->processPendingChanges();
    EXPECT_FALSE(VLMURLParser::payloadFromObjectLinkURL(defaultLink, nullptr)->resolveObjectsUsingDataStore(db.store.get(), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorLinkedObjectMissing));
    EXPECT_FALSE(VLMURLParser::payloadFromObjectLinkURL(defaultLink, nullptr)->resolveObjectsUsingDataStore(nullptr, &error));

    error = {};
    // A path in the query is refused while parsing, before a store is involved, so the error comes
    // from the parser and not from resolving.
    EXPECT_FALSE(VLMURLParser::payloadFromObjectLinkURL(QUrl(QStringLiteral("velloc:///task/a?path=/home/me/db")), nullptr, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorObjectLinkInvalid));
}
