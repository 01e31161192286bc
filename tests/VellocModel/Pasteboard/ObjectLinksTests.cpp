// Links to objects: their form for each kind, the database named by its
// identifier and never by a path, and the parser's refusals of hostile URLs.

#include "PasteboardTestSupport.h"

#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Pasteboard/VLMObjectLinks.h"

#include <gtest/gtest.h>

namespace {

using namespace pasteboardtest;

// Takes one object of each linkable kind out to a URL and back: the exact URL text is compared,
// the text is parsed again, and the parsed entity name and identifier must find the object in the
// context. The two cases after the table show which objects get no link.
TEST(ObjectLinks, EachKindLinksByIdentifierAndParsesBack)
{
    Database db;
    Fixture f(db);
    // The fixture has no perspective, so one is inserted here and settled before its identifier
    // goes into the table.
    auto* perspective = static_cast<VLMPerspective*>(db.context->insertNewObjectForEntityForName(VLMPerspectiveEntityName));
    db.settle();

    const struct {
        const TDOObject* object;
        const char* kind;
        VLMObjectLink::Kind parsed;
        QString identifier;
    } cases[] = {
        {f.draft, "task", VLMObjectLink::Kind::Task, f.draft->persistentIdentifier()},
        {f.launch, "task", VLMObjectLink::Kind::Task, f.launch->task()->persistentIdentifier()},
        {f.launch->task(), "task", VLMObjectLink::Kind::Task, f.launch->task()->persistentIdentifier()},
        {f.work, "folder", VLMObjectLink::Kind::Folder, f.work->persistentIdentifier()},
        {f.phone, "tag", VLMObjectLink::Kind::Tag, f.phone->persistentIdentifier()},
        {perspective, "perspective", VLMObjectLink::Kind::Perspective, perspective->persistentIdentifier()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(VLMObjectIsLinkable(c.object)) << c.kind;
        // An empty file path means no database is named, so the URL ends after the identifier and
        // the parsed database identifier is empty below.
        const QUrl url = VLMObjectLinkableGetURLInFile(c.object, QString());
        EXPECT_EQ(url.toString(), QStringLiteral("velloc:///%1/%2").arg(QLatin1String(c.kind), c.identifier)) << c.kind;
        platform::Error error;
        const std::optional<VLMObjectLink> link = VLMParseObjectLink(url, &error);
        // Must stay an ASSERT, since the lines below dereference the link.
        ASSERT_TRUE(link) << c.kind << text(error);
        EXPECT_EQ(link->kind, c.parsed);
        EXPECT_EQ(link->identifier, c.identifier);
        EXPECT_TRUE(link->databaseIdentifier.isEmpty());
        // The project row is the exception: its link has the kind "task", so the lookup returns
        // the project's task and not the project information object that was linked.
        EXPECT_EQ(db.context->objectWithPersistentIdentifier(link->entityName(), link->identifier),
                  dynamic_cast<const VLMProjectInfo*>(c.object) ? static_cast<const TDOObject*>(f.launch->task()) : c.object);
    }

    // Deleted objects and objects of other kinds have no link.
    auto* alarm = db.alarm(f.draft, QStringLiteral("absolute"), modeltest::at("2026-06-16T16:00:00.000"));
    EXPECT_FALSE(VLMObjectIsLinkable(alarm));
    EXPECT_TRUE(VLMObjectLinkableGetURLInFile(alarm, QString()).isEmpty());
    // Nothing is settled after this deletion, so the link has to be gone as soon as the object is
    // deleted, before pending changes are processed.
    db.context->deleteObject(f.call);
    EXPECT_FALSE(VLMObjectIsLinkable(f.call));
    EXPECT_TRUE(VLMObjectLinkableGetURLInFile(f.call, QString()).isEmpty());
}

TEST(ObjectLinks, AnotherDatabaseIsNamedByItsIdentifierNeverByItsPath)
{
    Database db;
    Fixture f(db);
    const QString path = db.store->path();
    // Every string contains the empty string, so an empty path would make the checks below fail
    // for an unrelated reason.
    ASSERT_FALSE(path.isEmpty());
    const QUrl url = VLMObjectLinkableGetURLInFile(f.draft, path);
    const QString s = url.toString(QUrl::FullyEncoded);
    EXPECT_FALSE(s.contains(QStringLiteral("vldb"))) << text(s);
    // The path is looked for twice, percent-encoded in the encoded URL and plain in the readable
    // one, because either form would give it away.
    EXPECT_FALSE(s.contains(QString::fromLatin1(QUrl::toPercentEncoding(path)))) << text(s);
    EXPECT_FALSE(url.toString().contains(path)) << text(s);
    EXPECT_EQ(s, QStringLiteral("velloc:///task/%1?database-id=%2")
                     .arg(f.draft->persistentIdentifier(), db.store->rootTransactionIdentifier()));

    // The error argument may be left out when the caller needs no reason.
    const std::optional<VLMObjectLink> link = VLMParseObjectLink(url);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->databaseIdentifier, db.store->rootTransactionIdentifier());
    EXPECT_EQ(link->identifier, f.draft->persistentIdentifier());
}

TEST(ObjectLinks, HostileURLsAreRefused)
{
    const struct {
        const char* what;
        const char* url;
    } refused[] = {
        {"another scheme", "https:///task/abc"},
        {"a file URL", "file:///etc/passwd"},
        {"a host", "velloc://evil.example/task/abc"},
        {"a user", "velloc://me@/task/abc"},
        {"a port", "velloc://:80/task/abc"},
        {"a fragment", "velloc:///task/abc#x"},
        {"no identifier", "velloc:///task/"},
        {"no kind", "velloc:///abc"},
        {"an unknown kind", "velloc:///secret/abc"},
        {"more parts", "velloc:///task/abc/def"},
        {"a path as identifier", "velloc:///task/..%2F..%2Fetc"},
        {"dot dot", "velloc:///task/.."},
        {"a control character", "velloc:///task/a%01b"},
        {"a space", "velloc:///task/a%20b"},
        {"a database path", "velloc:///task/abc?database=%2Fhome%2Fme%2FVelloc.vldb"},
        {"a bad database identifier", "velloc:///task/abc?database-id=..%2Fx"},
        {"the database twice", "velloc:///task/abc?database-id=a&database-id=b"},
        {"an unknown query item", "velloc:///task/abc?open=now"},
        {"relative", "task/abc"},
    };
    for (const auto& c : refused) {
        // Made anew for each row, so a code left by the row before cannot satisfy the checks.
        platform::Error error;
        // A row such as "..%2F..%2Fetc" has just two path parts as written, so counting slashes in
        // the encoded URL would not be enough to refuse it.
        EXPECT_FALSE(VLMParseObjectLink(QUrl(QString::fromLatin1(c.url)), &error)) << c.what;
        EXPECT_EQ(error.code(), VLMErrorObjectLinkInvalid) << c.what;
        EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << c.what;
    }

    // The accepted counterpart of the unknown query item: "search" is a known one. Its "%20" is
    // decoded to a space, which the table above refuses inside an identifier.
    const std::optional<VLMObjectLink> search = VLMParseObjectLink(QUrl(QStringLiteral("velloc:///folder/f1?search=milk%20run")));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->kind, VLMObjectLink::Kind::Folder);
    EXPECT_EQ(search->search, QStringLiteral("milk run"));
}

} // namespace
