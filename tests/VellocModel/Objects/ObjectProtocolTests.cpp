// What every object answers: validated setting, parent checks, attachments,
// managed keys, state names, search terms, "interesting" changes and descriptions.
#include "ModelTestSupport.h"

#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace modeltest;

// Every row runs in its own undo group, and an accepted edit is undone again, so the rows that
// share one object all start from the same state. A refused edit has to leave the value alone and
// report an error that names both the key and the object.
TEST(ObjectProtocol, SetValidatedValueSetsOrExplainsAndUndoes)
{
    Fixture f;
    VLMTask* t = f.inbox("t");
    VLMContext* tag = f.tag("tag");
    f.settle();
    t->setOrderedTags({tag});
    // The link is the object between the action and its tag. It exists only after setOrderedTags()
    // has run, and with one tag set the front link is the only one.
    auto* link = t->tagLinks().front();
    auto* attachment = f.context.insertNewObjectForEntityForName(VLMAttachmentEntityName);
    // The pointer stays in use after the deletion: the row for a deleted object still reads a
    // value and a short description from it.
    VLMTask* gone = f.inbox("gone");
    f.context.deleteObject(gone);
    f.settle();

    struct Case {
        const char* name;
        TDOObject* object;
        QString key;
        QVariant value;
        int code; // 0 = accepted
    };
    const QDateTime due = at("2026-07-01T10:00:00.000");
    // Only the tag link row expects the code for a missing mandatory property. Clearing its tag is
    // an empty required value, while the other refusals concern a value, key or object that does
    // not fit.
    const std::vector<Case> cases = {
        {"a date", t, VLMTaskDateDue, due, 0},
        {"a flag", t, VLMTaskFlagged, true, 0},
        {"a text for a date", t, VLMTaskDateDue, QStringLiteral("tomorrow"), TDOValidationObjectError},
        {"a date beyond 9999", t, VLMTaskDateDue, QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), TDOValidationObjectError},
        {"a derived key", t, VLMTaskEffectiveDateDue, due, TDOValidationObjectError},
        {"an unknown key", t, QStringLiteral("colour"), QStringLiteral("red"), TDOValidationObjectError},
        {"its own ancestor", t, VLMTreeObjectParent, TDOObject::referenceVariant(t), TDOValidationObjectError},
        {"a tag link without its tag", link, VLMTaskToTagTag, QVariant(), TDOValidationMissingMandatoryProperty},
        {"an attachment name leaving the package", attachment, VLMAttachmentName, QStringLiteral("../x"), TDOValidationObjectError},
        {"a deleted object", gone, VLMTaskFlagged, true, TDOValidationObjectError},
        {"a styled note", t, VLMNamedObjectStyledNote, QStringLiteral("<vnote v=\"1\">x</vnote>"), 0},
        {"a styled note that is not one", t, VLMNamedObjectStyledNote, QStringLiteral("<vnote>"), TDOValidationObjectError},
    };
    for (const Case& c : cases) {
        // This read also happens for the key "colour", which no object has, so valueForKey() must
        // answer for an unknown key and give the same answer after the refused edit.
        const QVariant before = c.object->valueForKey(c.key);
        platform::Error error;
        f.undo.beginUndoGrouping();
        // The table holds plain TDOObject pointers, and static_cast checks nothing at run time. A
        // new row must therefore name an object that really is a VLMObject.
        const bool ok = static_cast<VLMObject*>(c.object)->setValidatedValueForKey(c.value, c.key, &error);
        f.undo.endUndoGrouping();
        f.settle();
        if (c.code == 0) {
            EXPECT_TRUE(ok) << c.name << ": " << error.debugDescription().toStdString();
            // The value has to come back equal to what was passed in. For the styled note this
            // means the complete markup string, not just its plain text.
            EXPECT_EQ(c.object->valueForKey(c.key), c.value) << c.name;
            f.undo.undo();
            f.settle();
            EXPECT_EQ(c.object->valueForKey(c.key), before) << c.name << " (undone)";
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(error.domain(), platform::CocoaErrorDomain) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
        // The key and the object's short description travel in the error, so a caller that sets
        // many values can tell which one was refused.
        EXPECT_EQ(error.userInfoValue(TDOValidationKeyErrorKey).toString(), c.key) << c.name;
        EXPECT_EQ(error.userInfoValue(TDOValidationObjectErrorKey).toString(), c.object->shortDescription()) << c.name;
        EXPECT_EQ(c.object->valueForKey(c.key), before) << c.name << " (unchanged)";
    }
}

TEST(ObjectProtocol, ValidateParentRefusesOtherKindsItselfAndItsContents)
{
    // The tree is three deep: leaf lies in group, and group lies in the project's own task. The
    // rows about a child and a grandchild rely on this nesting, so moving one of these actions
    // changes what they test.
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* group = f.action("group", p->task());
    VLMTask* leaf = f.action("leaf", group);
    VLMTask* other = f.inbox("other");
    VLMFolder* outer = f.folder("outer");
    VLMFolder* inner = f.folder("inner", outer);
    VLMContext* parentTag = f.tag("people");
    VLMContext* childTag = f.tag("anna", parentTag);
    VLMTask* deleted = f.inbox("deleted");
    // The deleted action is of a kind that would otherwise be accepted, so its row can fail only
    // because of the deletion.
    f.context.deleteObject(deleted);
    f.settle();

    struct Case {
        const char* name;
        VLMNamedObject* object;
        TDOObject* parent;
        bool allowed;
    };
    // A project's information object stands for the project's task when used as a parent. That is
    // why p is accepted for an unrelated action but refused for p->task(), which would then
    // contain itself. Naming the present parent again is allowed and is not treated as a cycle.
    const std::vector<Case> cases = {
        {"the top level", group, nullptr, true},
        {"another action", group, other, true},
        {"its own parent again", leaf, group, true},
        {"a folder for an action", group, outer, false},
        {"a tag for a folder", inner, parentTag, false},
        {"itself", group, group, false},
        {"its child", group, leaf, false},
        {"its grandchild", p->task(), leaf, false},
        {"a project, by its information", other, p, true},
        {"its own project, by its information", p->task(), p, false},
        {"a subfolder", outer, inner, false},
        {"a child tag", parentTag, childTag, false},
        {"a deleted action", other, deleted, false},
        {"a folder into a folder", inner, outer, true},
    };
    for (const Case& c : cases) {
        // A fresh error for each row keeps the code of an earlier refusal from satisfying a later
        // one.
        platform::Error error;
        EXPECT_EQ(c.object->validateParent(c.parent, &error), c.allowed) << c.name;
        if (!c.allowed) {
            EXPECT_EQ(error.code(), TDOValidationObjectError) << c.name;
            EXPECT_EQ(error.userInfoValue(TDOValidationKeyErrorKey).toString(), VLMTreeObjectParent) << c.name;
            // The message names the object that was to be moved, not the parent that was refused.
            EXPECT_TRUE(error.localizedDescription().contains(c.object->shortDescription())) << c.name;
        }
    }
    EXPECT_EQ(leaf->parent(), group); // asking changes nothing
}

TEST(ObjectProtocol, AttachmentsManagedKeysIdentifiersAndStateNames)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* t = f.inbox("t");
    VLMFolder* folder = f.folder("F");
    VLMContext* tag = f.tag("T");
    auto* attachment = static_cast<VLMObject*>(f.context.insertNewObjectForEntityForName(VLMAttachmentEntityName));
    VLMTask* gone = f.inbox("gone");
    f.settle();
    // There is no settle() after this deletion, so the refusal further down has to hold while the
    // deletion is still pending.
    f.context.deleteObject(gone);
    for (VLMObject* o : std::initializer_list<VLMObject*>{p, p->task(), t, folder, tag})
        EXPECT_TRUE(o->canAcceptAttachments()) << o->shortDescription().toStdString();
    EXPECT_FALSE(attachment->canAcceptAttachments());
    EXPECT_FALSE(gone->canAcceptAttachments());

    // These keys are handled by the object itself. Status belongs to projects and tags but not to
    // actions, which is why the same key is checked to be absent on t below.
    const std::vector<std::pair<TDOObject*, QString>> managed = {
        {p, VLMStatusKey}, {p, VLMEffectiveStatusKey}, {tag, VLMStatusKey}, {tag, VLMEffectiveStatusKey},
        {t, VLMActiveObjectDateHidden}, {t, VLMActiveObjectEffectiveDateHidden},
        {folder, VLMActiveObjectDateHidden}, {folder, VLMActiveObjectEffectiveDateHidden},
        {t, VLMNamedObjectNoteXMLElement}, {folder, VLMNamedObjectNoteXMLData},
    };
    for (const auto& [object, key] : managed)
        EXPECT_TRUE(object->hasManagedProperty(key)) << object->shortDescription().toStdString() << " " << key.toStdString();
    EXPECT_FALSE(t->hasManagedProperty(VLMStatusKey));
    EXPECT_FALSE(t->hasManagedProperty(QStringLiteral("colour")));

    // An identifier can be read in three ways, by key, by method and as the primary key of the
    // object ID, and they have to agree for every kind of object.
    for (TDOObject* o : std::initializer_list<TDOObject*>{p, t, folder, tag, attachment}) {
        EXPECT_EQ(o->valueForKey(VLMDatedObjectPersistentIdentifier).toString(), o->persistentIdentifier());
        EXPECT_EQ(o->objectID().primaryKey, o->persistentIdentifier());
    }
    // A project and its task share one identifier, so comparing identifiers alone cannot tell the
    // two apart.
    EXPECT_EQ(p->persistentIdentifier(), p->task()->persistentIdentifier());
    EXPECT_EQ(VLMNamedObject::stateNameForActive(true), QStringLiteral("Active"));
    EXPECT_EQ(VLMNamedObject::stateNameForActive(false), QStringLiteral("Inactive"));
}

TEST(ObjectProtocol, SearchTermsIgnoreCaseAndDiacriticsOverNameThenNote)
{
    Fixture f;
    VLMTask* t = f.inbox(QStringLiteral("Café Crème at Zoë's"));
    t->setNote(QStringLiteral("Über den Fluss, then ÅNGSTRÖM"));
    VLMTask* bare = f.inbox(QStringLiteral("Plain"));
    // Both sides lose case and accents before they are compared, and the whole term must then
    // occur in one piece. "cafè crem" becomes "cafe crem" and is found at the start of "cafe creme
    // at zoe's", while "creme brulee" shares only its first word with the name and is not found.
    const std::vector<std::tuple<QString, bool>> cases = {
        {"cafe", true}, {"CRÈME", true}, {"creme at zoe", true}, {"  zoe's  ", true}, // term trimmed
        {"uber den", true}, {"angstrom", true}, {"fluss, then", true},
        {"cafè crem", true}, {"tea", false}, {"Crème Brûlée", false},
        {QStringLiteral("cafe\u0301"), true}, // a combining accent in the term is ignored too
    };
    for (const auto& [term, expected] : cases)
        EXPECT_EQ(t->matchesStringSearchTerm(term), expected) << term.toStdString();
    EXPECT_TRUE(bare->matchesStringSearchTerm(QStringLiteral("  "))); // a blank term matches everything
    EXPECT_FALSE(bare->matchesStringSearchTerm(QStringLiteral("uber")));
    // Styled notes are searched by their plain text.
    VLMNamedObjectNoteTextStorage s;
    // The bold run ends inside the phrase searched for, so "naive plan" is found only if the runs
    // are joined into one text before matching.
    VLMNoteTextAttributes bold;
    bold.bold = true;
    s.appendText("Naïve ", bold);
    s.appendText("plan");
    ASSERT_TRUE(bare->setNoteTextStorage(s, nullptr));
    EXPECT_TRUE(bare->matchesStringSearchTerm(QStringLiteral("naive plan")));
}

TEST(ObjectProtocol, InterestingChangesAreThoseBeyondANewRow)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&, VLMTask*)> edit;
        // The tag row is the only one where the two answers differ: a tag counts as a change
        // outside quick entry but not within it.
        bool outside, inQuickEntry;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Fixture&, VLMTask*) {}, false, false},
        {"moved and renumbered", [](Fixture& f, VLMTask* t) {
             // Rank, inbox membership and parent all end up different from those of the new row,
             // and still none of them counts as content.
             t->setRank(900);
             t->setInInbox(false);
             t->setParent(f.project("P")->task());
             // The clock moves on before the flag is touched, so a later time of editing must not
             // count as a change either.
             f.clock.now = f.clock.now.addSecs(60);
             t->setFlagged(true);
             t->setFlagged(false); // back to the default: nothing stored
         }, false, false},
        {"a name", [](Fixture&, VLMTask* t) { t->setName("Call"); }, true, true},
        {"a blank name", [](Fixture&, VLMTask* t) { t->setName("   "); }, false, false},
        {"a note", [](Fixture&, VLMTask* t) { t->setNote("n"); }, true, true},
        {"a flag", [](Fixture&, VLMTask* t) { t->setFlagged(true); }, true, true},
        {"a due date", [](Fixture& f, VLMTask* t) { t->setDateDue(f.clock.now); }, true, true},
        {"an estimate", [](Fixture&, VLMTask* t) { t->setEstimatedMinutes(5); }, true, true},
        {"a tag", [](Fixture& f, VLMTask* t) { t->addTags({f.tag("Home")}); }, true, false},
        {"a child", [](Fixture& f, VLMTask* t) { f.action("sub", t); }, true, true},
        {"an attachment", [](Fixture& f, VLMTask* t) {
             // The attachment is tied to the action from its own side, by setting its owner. No
             // setter of the action runs, yet the action must notice it.
             f.context.insertNewObjectForEntityForName(VLMAttachmentEntityName)
                 ->setValueForKey(TDOObject::referenceVariant(t), VLMAttachmentOwner);
         }, true, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own database, so tags, projects or children made by one edit cannot
        // affect the next.
        Fixture f;
        VLMTask* t = VLMTask::createInboxInEditingContext(&f.context, true);
        // Creating the row is settled before the edit, so the two are not processed as one change.
        f.settle();
        c.edit(f, t);
        f.settle();
        EXPECT_EQ(t->hasHadAnyInterestingChangesIsInQuickEntryContext(false), c.outside) << c.name;
        EXPECT_EQ(t->hasHadAnyInterestingChangesIsInQuickEntryContext(true), c.inQuickEntry) << c.name;
    }
    Fixture f;
    VLMFolder* folder = f.folder("");
    EXPECT_FALSE(folder->hasHadAnyInterestingChangesIsInQuickEntryContext(false));
    // The folder has an empty name and nothing else of interest until it gets a child, and the
    // child alone turns the answer to true.
    f.folder("child", folder);
    EXPECT_TRUE(folder->hasHadAnyInterestingChangesIsInQuickEntryContext(false));
}

TEST(ObjectProtocol, DescriptionsNameTheObjectButNotItsText)
{
    Fixture f;
    VLMTask* t = f.inbox("Secret plans");
    t->setNote("the combination is 1234");
    t->setFlagged(true);
    f.settle();
    EXPECT_EQ(t->shortDescription(), QStringLiteral("<Task %1>").arg(t->persistentIdentifier()));
    const QString d = t->debugDescription();
    EXPECT_TRUE(d.startsWith(t->shortDescription()));
    // Texts appear only as their length: "Secret plans" has 12 characters and the note "the
    // combination is 1234" has 23. Changing either string means changing the number here.
    EXPECT_TRUE(d.contains(QStringLiteral("name: text(12)")));
    EXPECT_TRUE(d.contains(QStringLiteral("note: text(23)")));
    EXPECT_TRUE(d.contains(QStringLiteral("flagged: true")));
    // The object still counts as inserted after settle(), so settling does not end that state.
    EXPECT_TRUE(d.contains(QStringLiteral("inserted")));
    EXPECT_FALSE(d.contains(QStringLiteral("Secret")));
    EXPECT_FALSE(d.contains(QStringLiteral("1234")));
    f.context.deleteObject(t);
    EXPECT_TRUE(t->debugDescription().contains(QStringLiteral("deleted")));
}
