// Copied objects through the items document: round trips within one database
// and into another (every value, tag, alarm, file and styled note back, with
// new identifiers), kinds converted or refused by the target, placement,
// undo, and hostile documents refused with nothing inserted.

#include "PasteboardTestSupport.h"

#include "VellocModel/Pasteboard/VLMPasteboardTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace pasteboardtest;
using Target = VLMPasteboardInsertionTarget;

// Copies by way of the encoded bytes and not just the captured structure, so every test that uses
// it also exercises the writer and the parser at their default limits. It uses EXPECT because
// ASSERT needs a function returning void; callers therefore have to check the result before they
// dereference it.
std::optional<VLMPastedItems> copyThroughBytes(const std::vector<TDOObject*>& objects)
{
    platform::Error error;
    const std::optional<QByteArray> bytes = VLMPasteboardItems::encodeObjects(objects, &error);
    EXPECT_TRUE(bytes) << text(error);
    if (!bytes)
        return std::nullopt;
    std::optional<VLMPastedItems> items = VLMPasteboardItems::decode(*bytes, &error);
    // The whole document is printed on failure, since the parser's reason is hard to follow
    // without the text it refers to.
    EXPECT_TRUE(items) << text(error) << "\n" << bytes->toStdString();
    return items;
}

// Inserts the items as one named undo group and settles the context. A failed insertion is
// reported here and gives an empty vector, so callers check the size before they take the front.
// Tests that expect a refusal call the insertion directly instead.
std::vector<TDOObject*> paste(Database& db, const VLMPastedItems& items, const Target& target, bool discardStyles = false)
{
    platform::Error error;
    db.undo.beginUndoGrouping();
    std::optional<std::vector<TDOObject*>> pasted = VLMPasteboardItems::insert(items, db.context, target, discardStyles, &error);
    // The name has to be set while the group is still open, so that it belongs to this paste.
    db.undo.setActionName(QStringLiteral("Paste"));
    db.undo.endUndoGrouping();
    db.settle();
    EXPECT_TRUE(pasted) << text(error);
    return pasted.value_or(std::vector<TDOObject*>{});
}

// Pins the type names as literal text. They are the contract between the side that writes the
// pasteboard and the side that reads it, so a changed constant has to show up here.
TEST(PasteboardItems, TypesAreOurReverseDomainNames)
{
    EXPECT_EQ(VLMPasteboardTypes::itemsType(), QStringLiteral("org.velloc.velloc.pboard.items.v1"));
    EXPECT_EQ(DraggedTasksPboardType, QStringLiteral("org.velloc.velloc.pboard.dragged-tasks.v1"));
    EXPECT_EQ(VLMPasteboardTypes::readableTypes().front(), VLMPasteboardItemsType);
}

TEST(PasteboardItems, RoundTripWithinOneDatabaseKeepsEverythingAndReusesTags)
{
    Database db;
    Fixture f(db);
    // Taken before the tag is renamed. The later check that it differs from the second description
    // proves that a tag's name shows in the text, so the comparison of the copy with the original
    // does test the tag.
    const QStringList before = describe({f.work});
    const qsizetype tagCount = db.context->registeredObjects(VLMContextEntityName).size();

    const std::optional<VLMPastedItems> items = copyThroughBytes({f.work});
    ASSERT_TRUE(items);
    // The document carries the identifier of its database, the same one that object links use. It
    // is what lets a paste tell its own database from another.
    EXPECT_EQ(items->databaseIdentifier, db.store->rootTransactionIdentifier());
    // Renamed after the copy: within its database a tag is found by its identifier, not its name.
    db.step([&] { f.phone->setName(QStringLiteral("Mobile")); });
    const QStringList renamed = describe({f.work});
    // A target is a kind, a parent and the object to insert before. With both pointers null the
    // folder goes to the top level, after what is there.
    const std::vector<TDOObject*> pasted = paste(db, *items, {Target::Kind::Folder, nullptr, nullptr});
    ASSERT_EQ(pasted.size(), 1u);

    EXPECT_EQ(describe(pasted), renamed);
    EXPECT_NE(renamed, before);
    auto* copy = dynamic_cast<VLMFolder*>(pasted.front());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, f.work);
    EXPECT_NE(copy->persistentIdentifier(), f.work->persistentIdentifier());
    // The same tags, by identifier: none was made.
    EXPECT_EQ(db.context->registeredObjects(VLMContextEntityName).size(), size_t(tagCount));
    // Follows the fixture's order down the copy: Launch is the only project directly in Work, and
    // Draft is Launch's first action.
    VLMTask* draftCopy = copy->childProjects().front()->task()->children().front();
    // Compared as pointers and in order: the copy carries the very tag objects of the original,
    // Phone before Home, as the fixture added them.
    EXPECT_EQ(draftCopy->orderedTags(), (std::vector<VLMContext*>{f.phone, f.home}));
    EXPECT_NE(draftCopy, f.draft);
    // A project's information keeps its action's identifier.
    VLMProjectInfo* launchCopy = copy->childProjects().front();
    EXPECT_EQ(launchCopy->persistentIdentifier(), launchCopy->task()->persistentIdentifier());
    // The original is untouched and the copy went after it at the top.
    EXPECT_EQ(describe({f.work}), renamed);
    EXPECT_EQ(VLMFolderChildSections(db.context, nullptr).back(), copy);
}

// Pastes into two other databases, where tag identifiers from the source mean nothing. The first
// holds part of the tag tree and shows matching by name path; the second holds no tags and shows
// the inbox as target.
TEST(PasteboardItems, RoundTripIntoAnotherDatabaseMatchesTagsByNameAndMakesMissingOnes)
{
    Database source;
    Fixture f(source);

    Database target;
    VLMContext* errands = target.tag(QStringLiteral("Errands")); // "Phone" below it is missing; "Home" too
    target.settle();

    const std::optional<VLMPastedItems> items = copyThroughBytes({f.launch, f.call});
    ASSERT_TRUE(items);
    // A project pasted into the inbox becomes an action group, so paste among folders for the round trip.
    const std::vector<TDOObject*> projects = paste(target, *items, {Target::Kind::Folder, nullptr, nullptr});
    // ASSERT, because the front element is read next.
    ASSERT_EQ(projects.size(), 2u);
    // The inbox item became a project of its own among folders; compare the project part.
    EXPECT_EQ(describe({projects.front()}), describe({f.launch}));

    QStringList tagPaths;
    for (TDOObject* o : target.context->registeredObjects(VLMContextEntityName))
        tagPaths << tagPath(static_cast<VLMContext*>(o));
    // Sorted so that the comparison does not depend on the order in which the context lists its
    // tags.
    tagPaths.sort();
    EXPECT_EQ(tagPaths, (QStringList{QStringLiteral("Errands"), QStringLiteral("Errands : Phone"), QStringLiteral("Home")}));
    // Phone was made below the Errands that already existed. A second Errands would have shown up
    // in the list of paths, and a second Phone here.
    EXPECT_EQ(errands->childTags().size(), 1u);

    // Into the inbox of the other database: the project is now a group, before the existing item.
    Database third;
    VLMTask* first = third.inbox(QStringLiteral("First"));
    third.settle();
    const std::vector<TDOObject*> inInbox = paste(third, *items, {Target::Kind::Inbox, nullptr, first});
    ASSERT_EQ(inInbox.size(), 2u);
    auto* group = dynamic_cast<VLMTask*>(inInbox.front());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->projectInfo(), nullptr);
    EXPECT_TRUE(group->isSequential()); // the sequential project's order is kept
    EXPECT_EQ(modeltest::sortedNames(group->children()), modeltest::names({"Draft", "Review", "Sub"}));
    std::vector<VLMTask*> inbox = third.context->inboxTasks();
    // Both pasted items stand before First and keep the order in which they were copied, so the
    // result is Launch, Call, First.
    ASSERT_EQ(inbox.size(), 3u);
    EXPECT_EQ(inbox[0], group);
    EXPECT_EQ(inbox[1]->name(), QStringLiteral("Call"));
    EXPECT_EQ(inbox[2], first);
}

TEST(PasteboardItems, DiscardStylesKeepsThePlainNote)
{
    Database db;
    Fixture f(db);
    const std::optional<VLMPastedItems> items = copyThroughBytes({f.launch});
    ASSERT_TRUE(items);
    // The last argument discards the styles; everything else is pasted as usual.
    const std::vector<TDOObject*> pasted = paste(db, *items, {Target::Kind::Folder, nullptr, nullptr}, true);
    ASSERT_EQ(pasted.size(), 1u);
    VLMTask* copy = static_cast<VLMProjectInfo*>(pasted.front())->task();
    // Asks whether a styled note is stored at all, so an empty one left behind would fail too.
    EXPECT_FALSE(copy->hasStoredValue(copy->entity()->indexOfAttribute(VLMNamedObjectStyledNote)));
    EXPECT_EQ(copy->note(), f.launch->task()->note());
    // Styles are left out of both descriptions. The original still has its styled note, and its
    // line would otherwise make the two differ.
    EXPECT_EQ(describe(pasted, false), describe({f.launch}, false));
}

// The same four copies are pasted at different kinds of target. Where the target can hold the
// content in another form it is converted: a project becomes a group, an action becomes a project
// or a tagged inbox item. Where it cannot, the insertion is refused and the database stays as it
// was.
TEST(PasteboardItems, KindsFollowTheTarget)
{
    Database db;
    Fixture f(db);
    // All four copies are made before the first paste, so the pastes below do not find their way
    // into them.
    const std::optional<VLMPastedItems> project = copyThroughBytes({f.ops});
    const std::optional<VLMPastedItems> action = copyThroughBytes({f.call});
    const std::optional<VLMPastedItems> folder = copyThroughBytes({f.later});
    const std::optional<VLMPastedItems> tag = copyThroughBytes({f.errands});
    ASSERT_TRUE(project && action && folder && tag);

    // A project pasted into a project is an action group there.
    std::vector<TDOObject*> pasted = paste(db, *project, {Target::Kind::Action, f.launch, f.review});
    ASSERT_EQ(pasted.size(), 1u);
    auto* group = dynamic_cast<VLMTask*>(pasted.front());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->projectInfo(), nullptr);
    EXPECT_EQ(group->parent(), f.launch->task());
    std::vector<VLMTask*> children = f.launch->task()->children();
    // The position after the new group has to be that of Review, which means the group went
    // directly before the object the target names.
    EXPECT_EQ(std::find(children.begin(), children.end(), group) + 1, std::find(children.begin(), children.end(), f.review));

    // An action pasted among folders is a project; in a folder, at its end.
    pasted = paste(db, *action, {Target::Kind::Folder, f.later, nullptr});
    ASSERT_EQ(pasted.size(), 1u);
    auto* made = dynamic_cast<VLMProjectInfo*>(pasted.front());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->folder(), f.later);
    EXPECT_EQ(made->task()->name(), QStringLiteral("Call"));
    EXPECT_EQ(f.later->childProjects().back(), made);

    // A tag among tags, with its child tags.
    pasted = paste(db, *tag, {Target::Kind::Tag, f.home, nullptr});
    ASSERT_EQ(pasted.size(), 1u);
    auto* tagCopy = dynamic_cast<VLMContext*>(pasted.front());
    ASSERT_NE(tagCopy, nullptr);
    EXPECT_EQ(tagCopy->parent(), f.home);
    // One path shows two things: the copy hangs below Home, and its child tag came with it.
    EXPECT_EQ(tagPath(tagCopy->childTags().front()), QStringLiteral("Home : Errands : Phone"));

    // An action among tags goes to the inbox carrying the tag.
    pasted = paste(db, *action, {Target::Kind::Tag, f.home, nullptr});
    ASSERT_EQ(pasted.size(), 1u);
    auto* tagged = static_cast<VLMTask*>(pasted.front());
    EXPECT_TRUE(tagged->isInInbox());
    // Call has no tags in the fixture, so the list holds exactly the tag it was dropped on.
    EXPECT_EQ(tagged->orderedTags(), std::vector<VLMContext*>{f.home});

    // Refused, with nothing changed: a folder into a project or the inbox, a
    // tag among folders, a folder or project among tags.
    const struct {
        // Points into the optionals above, which outlive the table, so no document is copied.
        const VLMPastedItems* items;
        Target target;
    } refused[] = {
        {&*folder, {Target::Kind::Action, f.launch, nullptr}},
        {&*folder, {Target::Kind::Inbox, nullptr, nullptr}},
        {&*tag, {Target::Kind::Folder, nullptr, nullptr}},
        {&*tag, {Target::Kind::Action, f.draft, nullptr}},
        {&*folder, {Target::Kind::Tag, nullptr, nullptr}},
        {&*project, {Target::Kind::Tag, f.home, nullptr}},
    };
    for (const auto& c : refused) {
        // Taken again for each row, so a change is blamed on the row that made it.
        const QVariantMap contents = db.contents();
        platform::Error error;
        EXPECT_FALSE(VLMPasteboardItems::insert(*c.items, db.context, c.target, false, &error));
        EXPECT_EQ(error.domain(), VLMErrorDomain);
        EXPECT_EQ(error.code(), VLMErrorPasteboardInsertionRefused);
        EXPECT_FALSE(error.localizedFailureReason().isEmpty());
        // The cheap question asked beforehand has to agree with the insertion itself, or a paste
        // would be offered and then refused.
        EXPECT_FALSE(VLMPasteboardItems::canInsert(*c.items, c.target));
        EXPECT_EQ(db.contents(), contents);
    }
}

// One undo has to take back everything a paste of two objects made, and leave nothing more to
// undo.
TEST(PasteboardItems, APasteIsOneUndoStep)
{
    Database db;
    Fixture f(db);
    // The fixture's own undo group is dropped here. Without this the last check would find that
    // group still waiting and fail.
    db.undo.removeAllActions();
    const QVariantMap before = db.contents();
    const std::optional<VLMPastedItems> items = copyThroughBytes({f.work, f.call});
    ASSERT_TRUE(items);
    paste(db, *items, {Target::Kind::Folder, nullptr, f.work});
    // Guards the comparison after the undo, which a paste that did nothing would also pass.
    EXPECT_NE(db.contents(), before);
    EXPECT_EQ(db.undo.undoActionName(), QStringLiteral("Paste"));
    db.undo.undo();
    db.settle();
    EXPECT_EQ(db.contents(), before);
    EXPECT_FALSE(db.undo.canUndo());
}

// The insertion can fail after it has begun to make objects, since the model has the last word on
// a value. The items are altered after decoding to get past the parser's checks, and the database
// must then end up unchanged, tags included.
TEST(PasteboardItems, AValueTheModelRefusesAtInsertionLeavesNothingBehind)
{
    Database db;
    Fixture f(db);
    std::optional<VLMPastedItems> items = copyThroughBytes({f.launch});
    ASSERT_TRUE(items);
    // Made by hand (decoding would refuse it): the deepest action's name is a number.
    items->items.front().children[1].children[0].setValue(VLMNamedObjectName, QVariant::fromValue<qint64>(7));
    // And a tag that does not exist yet, which the insertion would make.
    items->tags.push_back({QStringLiteral("nope"), {QStringLiteral("Brand"), QStringLiteral("New")}});
    // Items refer to tags by their index in the document's shared table, so the tag just appended
    // has the index size minus one: with two tags before, the new one is the third and has index
    // 2. Draft, the first child, carries it.
    items->items.front().children[0].tags.push_back(int(items->tags.size()) - 1);
    const QVariantMap before = db.contents();
    platform::Error error;
    // The group is opened by hand because the paste helper would report the expected refusal as a
    // failure.
    db.undo.beginUndoGrouping();
    EXPECT_FALSE(VLMPasteboardItems::insert(*items, db.context, {Target::Kind::Folder, f.work, nullptr}, false, &error));
    db.undo.endUndoGrouping();
    db.settle();
    EXPECT_EQ(error.code(), VLMErrorPasteboardDataRefused) << text(error);
    EXPECT_EQ(db.contents(), before);
}

// Draft, Deep and Launch all lie inside Work and are dropped, though Draft is given before it.
// What remains keeps the given order: Work, then Home. Home stays because an action refers to its
// tags and does not contain them.
TEST(PasteboardItems, CaptureLeavesOutWhatIsInsideAnotherGivenObject)
{
    Database db;
    Fixture f(db);
    const std::optional<VLMPastedItems> items = VLMPasteboardItems::capture({f.draft, f.work, f.deep, f.launch, f.home});
    ASSERT_TRUE(items);
    ASSERT_EQ(items->items.size(), 2u);
    EXPECT_EQ(items->items[0].kind, VLMPastedItemKind::Folder);
    EXPECT_EQ(items->items[1].kind, VLMPastedItemKind::Tag);
    // Counts nested items as well as the two at the top. Launch's attachment and Draft's alarm do
    // not count.
    EXPECT_EQ(items->itemCount(), 9); // Work, Launch, Draft, Sub, Deep, Review, Later, Ops, Home

    platform::Error error;
    // Nothing given is an error with a code of its own, not an empty document.
    EXPECT_FALSE(VLMPasteboardItems::capture({}, &error));
    EXPECT_EQ(error.code(), VLMErrorPasteboardNothingToCopy);
}

TEST(PasteboardItems, AttachmentsBeyondTheCapComeWithoutTheirFiles)
{
    Database db;
    Fixture f(db);
    VLMPasteboardLimits limits;
    limits.maximumAttachmentBytes = 4; // "the plan" is 8 bytes
    // Capture is called directly, since the helper that goes through bytes takes no limits.
    const std::optional<VLMPastedItems> items = VLMPasteboardItems::capture({f.launch}, nullptr, limits);
    ASSERT_TRUE(items);
    // The attachment's entry is still there, so the copy as a whole succeeds; just its bytes are
    // missing.
    ASSERT_EQ(items->items.front().attachments.size(), 1u);
    EXPECT_FALSE(items->items.front().attachments.front().data);
    const std::vector<TDOObject*> pasted = paste(db, *items, {Target::Kind::Folder, nullptr, nullptr});
    ASSERT_EQ(pasted.size(), 1u);
    // An entry without bytes makes no attachment, so the pasted project has none, where an empty
    // file might have been expected.
    EXPECT_TRUE(attachmentsOf(static_cast<VLMProjectInfo*>(pasted.front())->task()).empty());
}

// The limits apply when writing too, so a copy fails at once and not later at the paste. Each case
// sets one limit and leaves the others at their defaults, so that limit is the reason for the
// refusal.
TEST(PasteboardItems, WhatCouldNotBePastedBackIsNotCopied)
{
    Database db;
    Fixture f(db);
    VLMPasteboardLimits limits;
    limits.maximumValueLength = 10;
    platform::Error error;
    EXPECT_FALSE(VLMPasteboardItems::encodeObjects({f.launch}, &error, limits)); // "First line…" is longer
    EXPECT_EQ(error.code(), VLMErrorPasteboardDataRefused);

    // Resets every limit, or the value length set above would go on refusing.
    limits = {};
    // Work holds eight items with itself: Launch, Draft, Sub, Deep, Review, Later and Ops are the
    // others.
    limits.maximumItemCount = 3;
    EXPECT_FALSE(VLMPasteboardItems::encodeObjects({f.work}, &error, limits));
    limits = {};
    // Work, Launch, Sub and Deep are four levels.
    limits.maximumDepth = 1;
    EXPECT_FALSE(VLMPasteboardItems::encodeObjects({f.work}, &error, limits));
    limits = {};
    limits.maximumSize = 100;
    EXPECT_FALSE(VLMPasteboardItems::encodeObjects({f.call}, &error, limits));
    // The same object is encoded at the default limits, which shows that the size limit caused the
    // refusal before.
    EXPECT_TRUE(VLMPasteboardItems::encodeObjects({f.call}, &error));
}

// Wraps a body in a valid declaration and root, so that a case differs from a good document just
// in its body. The part before the body is 90 bytes long, 39 for the declaration with its line
// break and 51 for the root tag, so the truncated case, cut at 90, ends right after the open root.
QByteArray document(const char* body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<items xmlns=\"urn:velloc:pasteboard:1\" version=\"1\">")
         + body + "</items>";
}

// Each row is one way for a document to be wrong, from its size and XML down to single values. The
// parser has to give the same domain and code for all of them, with a reason to show, and never a
// partial result.
TEST(PasteboardItems, HostileDocumentsAreRefusedWithAReason)
{
    // Eighty nested actions take 1360 bytes, well below the size limit set further down, so size
    // is not what stops them.
    QByteArray deep;
    for (int i = 0; i < 80; ++i)
        deep += "<action>";
    for (int i = 0; i < 80; ++i)
        deep += "</action>";
    // Thirty empty actions side by side exceed the limit of 20 items with just 270 bytes.
    QByteArray many;
    for (int i = 0; i < 30; ++i)
        many += "<action/>";
    // The inner entity is ten characters and the outer one repeats it eight times, so the name
    // would grow to 80. That is harmless in itself: the refusal has to come from the declaration,
    // not from the expanded length.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE items [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<items xmlns=\"urn:velloc:pasteboard:1\" version=\"1\"><action><value key=\"name\" type=\"string\">&b;</value></action></items>";
    // Reading this entity would bring a local file's text into the name. The document has to be
    // refused, not accepted with the entity left empty.
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE items [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<items xmlns=\"urn:velloc:pasteboard:1\" version=\"1\"><action><value key=\"name\" type=\"string\">&x;</value></action></items>";
    // Small limits let short documents reach them. The oversized row is a valid document followed
    // by 5000 spaces, which XML allows after the root, so its length is the one thing wrong with
    // it.
    VLMPasteboardLimits small;
    small.maximumItemCount = 20;
    small.maximumSize = 4096;

    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"not XML", "hello, world"},
        {"too large", document("<action/>") + QByteArray(5000, ' ')},
        {"nested too deeply", document(deep.constData())},
        {"too many items", document(many.constData())},
        {"entities declared in a DTD", laughs},
        {"an external entity", external},
        {"an undeclared entity", document("<action><value key=\"name\" type=\"string\">&nope;</value></action>")},
        {"a processing instruction", document("<?evil stuff?><action/>")},
        {"another root", "<?xml version=\"1.0\"?><transaction xmlns=\"urn:velloc:pasteboard:1\" version=\"1\"/>"},
        {"another vocabulary", "<items xmlns=\"urn:other\" version=\"1\"><action/></items>"},
        {"a newer version", "<items xmlns=\"urn:velloc:pasteboard:1\" version=\"2\"><action/></items>"},
        {"no version", "<items xmlns=\"urn:velloc:pasteboard:1\"><action/></items>"},
        {"an unknown element", document("<widget/>")},
        {"a folder inside an action", document("<action><folder/></action>")},
        {"a tag inside a project", document("<project><tag/></project>")},
        {"an unknown key", document("<action><value key=\"bogus\" type=\"string\">x</value></action>")},
        {"a reference as a value", document("<action><value key=\"parent\" type=\"string\">x</value></action>")},
        {"a number as a name", document("<action><value key=\"name\" type=\"int\">7</value></action>")},
        {"a malformed date", document("<action><value key=\"dateDue\" type=\"date\">tomorrow</value></action>")},
        {"a malformed number", document("<action><value key=\"estimatedMinutes\" type=\"int\">12abc</value></action>")},
        {"an infinite coordinate", document("<tag><value key=\"latitude\" type=\"real\">inf</value></tag>")},
        {"a latitude out of range", document("<tag><value key=\"latitude\" type=\"real\">91</value></tag>")},
        {"an unknown status", document("<tag><value key=\"status\" type=\"string\">sleeping</value></tag>")},
        {"an unknown value type", document("<action><value key=\"name\" type=\"blob\">x</value></action>")},
        {"a value twice", document("<action><value key=\"name\" type=\"string\">a</value><value key=\"name\" type=\"string\">b</value></action>")},
        {"an element inside a value", document("<action><value key=\"name\" type=\"string\"><action/></value></action>")},
        {"a tag link to nothing", document("<action><tag-link ref=\"3\"/></action>")},
        {"a damaged styled note", document("<action><value key=\"styledNote\" type=\"string\">&lt;vnote</value></action>")},
        {"a bad repetition rule", document("<action><value key=\"repetitionRule\" type=\"string\">FREQ=SOMETIMES</value></action>")},
        {"an unsafe attachment name", document("<action><attachment><value key=\"name\" type=\"string\">../../x</value><data>eA==</data></attachment></action>")},
        {"an attachment without a name", document("<action><attachment><data>eA==</data></attachment></action>")},
        {"bad base64", document("<action><attachment><value key=\"name\" type=\"string\">a</value><data>@@@</data></attachment></action>")},
        {"bad encoded text", document("<action><value key=\"name\" type=\"string\" encoding=\"utf16-base64\">QQ</value></action>")},
        {"text between items", document("hello<action/>")},
        {"something after the document", document("<action/>") + "<items/>"},
        {"truncated", document("<action><value key=\"name\" type=\"string\">x").left(90)},
    };
    // At the default cap a document is refused before it is parsed.
    {
        platform::Error error;
        // No limits are passed, so the default cap applies. The padding alone is 67,108,865 bytes,
        // one more than 64 MiB.
        EXPECT_FALSE(VLMPasteboardItems::decode(document("<action/>") + QByteArray((qint64(64) << 20) + 1, ' '), &error));
        EXPECT_EQ(error.code(), VLMErrorPasteboardDataRefused);
    }
    for (const auto& c : cases) {
        // A fresh error for each row keeps an earlier reason from hiding a refusal that gives
        // none.
        platform::Error error;
        EXPECT_FALSE(VLMPasteboardItems::decode(c.data, &error, small)) << c.what;
        EXPECT_EQ(error.domain(), VLMErrorDomain) << c.what;
        EXPECT_EQ(error.code(), VLMErrorPasteboardDataRefused) << c.what;
        EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << c.what;
    }
}

// XML 1.0 has no way to write most control characters, and a parser turns a carriage return
// written as such into a line feed. Such text has to travel in another form, and the tag table
// needs this as much as the items do.
TEST(PasteboardItems, TextXMLCannotCarryComesBackExactly)
{
    Database db;
    // The space after the escape matters: without it the "c" of "ctrl" would be read as another
    // hexadecimal digit.
    VLMTask* odd = db.inbox(QStringLiteral("Tab\there\r\nCR \x01 ctrl"));
    // Half of a surrogate pair is no character, and conversion to UTF-8 would replace it, so this
    // note shows that the text is kept as UTF-16 units.
    odd->setNote(QString(QChar(0xD800)) + QStringLiteral(" lone surrogate"));
    VLMContext* tag = db.tag(QStringLiteral("a\rb"));
    odd->addTags({tag});
    db.settle();
    const std::optional<VLMPastedItems> items = copyThroughBytes({odd});
    ASSERT_TRUE(items);
    // Compared with what the model stored and not with the literal above, so the check is about
    // the trip alone.
    EXPECT_EQ(items->items.front().value(VLMNamedObjectName).toString(), odd->name());
    EXPECT_EQ(items->items.front().value(VLMNamedObjectNote).toString(), odd->note());
    EXPECT_EQ(items->tags.front().namePath, QStringList{QStringLiteral("a\rb")});
}

} // namespace
