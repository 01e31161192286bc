// Keys of an object that follow from other objects (its attachments, alarms,
// project information, tags, and the note's derived forms) are announced on
// it when those objects change, also by undo and redo.
#include "ModelTestSupport.h"

#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace modeltest;

namespace {

// Everything one object's observers hear about one key: key-value
// observation, the value-change handlers and the objects-did-change notification.
struct Listener : VLMEditingContextObjectValueChangeHandler {
    // Subscribes in three ways to the same object. The callbacks capture this and the context
    // stores the pointer, so a Listener must not be copied or moved. Each key is captured by
    // value, as the loop variable does not outlive its turn.
    Listener(VLMEditingContext& context, TDOObject* object, const QStringList& keys) : context_(context), object_(object)
    {
        for (const QString& key : keys)
            tokens_.push_back(object->addObserver(key, platform::KeyValueObservingOptionNew,
                                                  [this, key](const platform::KeyValueChange& c) {
                                                      kvo.push_back({key, c});
                                                  }));
        context.addObjectValueChangeHandler(this);
        notification_ = platform::NotificationCenter::defaultCenter().addObserver(
            TDOEditingContextObjectsDidChangeNotification, &context, [this](const platform::Notification& n) {
                // The notification covers the whole context, so it counts here only when the
                // object is among the updated ones. changedKeys() is read during the callback and
                // merged into a set, which tells whether a key was reported but not how often.
                if (TDOObjectSetFromUserInfo(n.userInfo, TDOUpdatedObjectsKey).contains(object_))
                    updatedKeys += object_->changedKeys();
            });
    }
    // Unregisters before the members that noteObject fills are destroyed. It uses the stored
    // reference, so the context has to outlive the Listener; the tests ensure this by declaring
    // the Fixture first.
    ~Listener() override { context_.removeObjectValueChangeHandler(this); }
    void noteObject(TDOObject* o, const QString& key, const QVariant&, const QVariant&) override
    {
        // The handler is registered with the context and not with one object, so changes of other
        // objects arrive too and are dropped here.
        if (o == object_)
            handled << key;
    }
    // Forgets what was heard but stays subscribed, which lets one Listener serve several phases of
    // a test.
    void clear()
    {
        kvo.clear();
        handled.clear();
        updatedKeys.clear();
    }
    // Counts key-value observations alone. What handlers heard is in handled, which keeps repeats
    // and so can be counted as well.
    int heard(const QString& key) const
    {
        return int(std::count_if(kvo.begin(), kvo.end(), [&](const auto& k) { return k.first == key; }));
    }
    // Searches from the back for the latest change of the key and gives null if there was none.
    // The pointer leads into kvo, so it must not be used after clear() or after another change
    // arrives.
    const platform::KeyValueChange* last(const QString& key) const
    {
        for (auto it = kvo.rbegin(); it != kvo.rend(); ++it)
            if (it->first == key)
                return &it->second;
        return nullptr;
    }

    std::vector<std::pair<QString, platform::KeyValueChange>> kvo;
    QStringList handled;
    QSet<QString> updatedKeys;

private:
    VLMEditingContext& context_;
    TDOObject* object_;
    // The tokens are declared after the containers and are therefore destroyed before them, while
    // the lists their callbacks write to still exist.
    std::vector<platform::ObservationToken> tokens_;
    platform::ObservationToken notification_;
};

// Resolves each entry to its object and compares pointers. A value that is no list converts to an
// empty one, so the answer is then false.
bool listContains(const QVariant& list, const TDOObject* object)
{
    for (const QVariant& v : list.toList())
        if (TDOObject::objectFromVariant(v) == object)
            return true;
    return false;
}

// Sets the owner by writing the reference on the attachment, without calling anything on the
// owner. Whatever the owner's observers hear must therefore come from the model following the
// relationship back.
TDOObject* newAttachment(Fixture& f, TDOObject* owner)
{
    TDOObject* a = f.context.insertNewObjectForEntityForName(VLMAttachmentEntityName);
    a->setStoredValue(VLMAttachment::NameIndex, QStringLiteral("plan.pdf"));
    a->setStoredValue(VLMAttachment::OwnerIndex, TDOObject::referenceVariant(owner));
    return a;
}

// Gives each alarm the same fire date, so a test that cares about the order has to change one of
// them. Like the attachment, it is tied to its owner from its own side.
TDOObject* newAlarm(Fixture& f, TDOObject* owner)
{
    TDOObject* a = f.context.insertNewObjectForEntityForName(VLMAlarmEntityName);
    a->setStoredValue(VLMAlarm::FireDateIndex, at("2026-06-16T09:00:00.000"));
    a->setStoredValue(VLMAlarm::TaskIndex, TDOObject::referenceVariant(owner));
    return a;
}

// The same pattern for a relationship where the owner has a single object and not a list.
TDOObject* newProjectInfo(Fixture& f, TDOObject* owner)
{
    TDOObject* info = f.context.insertNewObjectForEntityForName(VLMProjectInfoEntityName);
    info->setStoredValue(VLMProjectInfo::TaskIndex, TDOObject::referenceVariant(owner));
    return info;
}

} // namespace

// A related object joins its owner, leaves it (undo), comes back (redo), moves
// to another owner (and back by undo) and is deleted: each time both owners'
// observers hear the key once, handlers hear it, and the owner is updated.
TEST(RelatedKeys, OwnersHearTheirRelatedObjectsComeAndGo)
{
    // One row for each kind of relationship; all of them run through the same phases below.
    struct Case {
        const char* name;
        QString key;
        // Filled in just for attachments of an action, where one change must announce two keys of
        // the owner. Both are then held to the same counts.
        QString alsoKey; // a key derived from it (none: empty)
        std::function<TDOObject*(Fixture&)> makeOwner;
        std::function<TDOObject*(Fixture&, TDOObject*)> makeRelated;
        // Where the related object stores the reference to its owner. Writing another owner there
        // is how the test moves it.
        int ownerIndex;
        // False for project information, whose key holds one object. Such a change is counted, but
        // its kind and its list of objects are not examined.
        bool collection; // reported as insertions and removals of the object
        // Asks the owner through its key whether it has the related object now, so the value is
        // tested as well as the announcement.
        std::function<bool(TDOObject* owner, TDOObject* related)> holds;
    };
    auto inList = [](const QString& key) {
        return [key](TDOObject* owner, TDOObject* related) { return listContains(owner->valueForKey(key), related); };
    };
    auto action = [](Fixture& f) -> TDOObject* { return f.inbox(QStringLiteral("Call")); };
    const Case cases[] = {
        {"attachment of an action", VLMNamedObjectAttachments, VLMTaskHasNonGenmojiAttachment, action, newAttachment,
         VLMAttachment::OwnerIndex, true, inList(VLMNamedObjectAttachments)},
        {"attachment of a folder", VLMNamedObjectAttachments, {},
         [](Fixture& f) -> TDOObject* { return f.folder(QStringLiteral("Home")); }, newAttachment,
         VLMAttachment::OwnerIndex, true, inList(VLMNamedObjectAttachments)},
        {"attachment of a tag", VLMNamedObjectAttachments, {},
         [](Fixture& f) -> TDOObject* { return f.tag(QStringLiteral("Errands")); }, newAttachment,
         VLMAttachment::OwnerIndex, true, inList(VLMNamedObjectAttachments)},
        {"alarm", VLMTaskAlarms, {}, action, newAlarm, VLMAlarm::TaskIndex, true, inList(VLMTaskAlarms)},
        {"project information", VLMTaskProjectInfo, {}, action, newProjectInfo, VLMProjectInfo::TaskIndex, false,
         [](TDOObject* owner, TDOObject* related) {
             return TDOObject::objectFromVariant(owner->valueForKey(VLMTaskProjectInfo)) == related;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        TDOObject* owner = c.makeOwner(f);
        // A second owner of the same kind, idle until the related object is moved to it.
        TDOObject* other = c.makeOwner(f);
        f.settle();
        // Drops the steps that made the two owners, so that the first undo below takes back the
        // related object and nothing earlier.
        f.undo.removeAllActions();
        QStringList keys{c.key};
        if (!c.alsoKey.isEmpty())
            keys << c.alsoKey;
        // Created after settling, so the making of the owners is not heard.
        Listener heard(f.context, owner, keys);
        Listener otherHeard(f.context, other, keys);

        // Each phase: what the owner (and the other owner, when it takes part) must hear.
        auto expectHeard = [&](Listener& l, const char* phase, platform::KeyValueChangeKind kind, TDOObject* related) {
            SCOPED_TRACE(phase);
            for (const QString& key : keys) {
                // Exactly one observation for each key in each phase: zero means that a change was
                // missed, two that it was announced again.
                EXPECT_EQ(l.heard(key), 1) << key.toStdString();
                EXPECT_TRUE(l.handled.contains(key)) << key.toStdString();
                EXPECT_TRUE(l.updatedKeys.contains(key)) << key.toStdString();
            }
            const platform::KeyValueChange* change = l.last(c.key);
            // This ASSERT leaves the lambda and not the whole test, but it does keep the lines
            // after it from following a null pointer.
            ASSERT_NE(change, nullptr);
            if (!c.collection)
                return;
            EXPECT_EQ(change->kind, kind);
            // The change names just the object that came or went, not the whole list.
            ASSERT_EQ(change->changedObjects.size(), 1);
            EXPECT_EQ(TDOObject::objectFromVariant(change->changedObjects.front()), related);
        };
        using K = platform::KeyValueChangeKind;

        // Declared outside the step because the same pointer is used in all later phases,
        // including after undo and redo.
        TDOObject* related = nullptr;
        f.step([&] { related = c.makeRelated(f, owner); });
        EXPECT_TRUE(c.holds(owner, related));
        expectHeard(heard, "made", K::Insertion, related);

        heard.clear();
        f.undo.undo();
        // Undo is called directly here and not inside a step, so the changes are settled
        // explicitly before anything is counted.
        f.settle();
        EXPECT_TRUE(related->hasBeenDeletedOrInvalidated());
        EXPECT_FALSE(c.holds(owner, related));
        expectHeard(heard, "undone", K::Removal, related);

        heard.clear();
        f.undo.redo();
        f.settle();
        // Redo brings back the very object that undo removed: the pointer obtained at creation is
        // valid in the list again, with no new object standing in for it.
        EXPECT_TRUE(c.holds(owner, related));
        expectHeard(heard, "redone", K::Insertion, related);

        heard.clear();
        otherHeard.clear();
        // A single write on the related object has to produce two announcements, a removal for the
        // owner it leaves and an insertion for the one it joins.
        f.step([&] { related->setStoredValue(c.ownerIndex, TDOObject::referenceVariant(other)); });
        EXPECT_FALSE(c.holds(owner, related));
        EXPECT_TRUE(c.holds(other, related));
        expectHeard(heard, "moved away", K::Removal, related);
        expectHeard(otherHeard, "moved in", K::Insertion, related);

        heard.clear();
        otherHeard.clear();
        f.undo.undo();
        f.settle();
        EXPECT_TRUE(c.holds(owner, related));
        expectHeard(heard, "move undone: back", K::Insertion, related);
        expectHeard(otherHeard, "move undone: gone", K::Removal, related);

        heard.clear();
        otherHeard.clear();
        if (c.collection) { // a project information deleted takes its action with it
            f.step([&] { ASSERT_TRUE(f.context.deleteObject(related)); });
            EXPECT_FALSE(c.holds(owner, related));
            expectHeard(heard, "deleted", K::Removal, related);
            // The undo before this returned the object to its first owner, so its deletion no
            // longer concerns the other one.
            EXPECT_TRUE(otherHeard.kvo.empty());
        }
    }
}

// Alarms are listed in fire-date order: a new date reorders the list, which
// the action's observers hear.
TEST(RelatedKeys, AnAlarmsNewFireDateIsHeardAsAChangeOfTheAlarms)
{
    Fixture f;
    VLMTask* task = f.inbox(QStringLiteral("Call"));
    TDOObject* early = newAlarm(f, task);
    TDOObject* late = newAlarm(f, task);
    // Puts this alarm a day after the other: the 16th for early, the 17th for late.
    late->setStoredValue(VLMAlarm::FireDateIndex, at("2026-06-17T09:00:00.000"));
    f.settle();
    // Confirms the starting order; without it, the check for the new order could pass with no
    // reordering at all.
    ASSERT_EQ(TDOObject::objectFromVariant(task->valueForKey(VLMTaskAlarms).toList().front()), early);

    Listener heard(f.context, task, {VLMTaskAlarms});
    // Moving early from the 16th to the 18th passes late on the 17th, so the list turns from
    // early, late into late, early. No alarm is added or removed; the order alone has to count as
    // a change.
    f.step([&] { early->setStoredValue(VLMAlarm::FireDateIndex, at("2026-06-18T09:00:00.000")); });
    EXPECT_EQ(TDOObject::objectFromVariant(task->valueForKey(VLMTaskAlarms).toList().front()), late);
    EXPECT_EQ(heard.heard(VLMTaskAlarms), 1);
    EXPECT_TRUE(heard.handled.contains(VLMTaskAlarms));
    EXPECT_TRUE(heard.updatedKeys.contains(VLMTaskAlarms));
}

// Deleting a tag removes its links: the actions that carried it hear their
// tags change (a removal of that tag), and again when undo brings it back.
TEST(RelatedKeys, ActionsHearTheirTagsWhenATagIsDeletedAndRestored)
{
    Fixture f;
    VLMTask* task = f.inbox(QStringLiteral("Call"));
    VLMContext* phone = f.tag(QStringLiteral("Phone"));
    VLMContext* home = f.tag(QStringLiteral("Home"));
    // The tags are added before the Listener exists, so its counts start with the deletion.
    f.step([&] { task->addTags({phone, home}); });
    Listener heard(f.context, task, {VLMTaskOrderedTags});

    f.step([&] { ASSERT_TRUE(f.context.deleteObject(phone)); });
    EXPECT_EQ(task->orderedTags(), std::vector<VLMContext*>{home});
    // Has to be an ASSERT, since last() gives null when nothing was heard and the next lines use
    // its result directly.
    ASSERT_EQ(heard.heard(VLMTaskOrderedTags), 1);
    EXPECT_EQ(heard.last(VLMTaskOrderedTags)->kind, platform::KeyValueChangeKind::Removal);
    EXPECT_EQ(heard.last(VLMTaskOrderedTags)->changedObjects, QVariantList{TDOObject::referenceVariant(phone)});
    EXPECT_TRUE(heard.handled.contains(VLMTaskOrderedTags));
    EXPECT_TRUE(heard.updatedKeys.contains(VLMTaskOrderedTags));

    heard.clear();
    f.undo.undo();
    f.settle();
    // The restored tag returns to its place before home and is not appended at the end.
    EXPECT_EQ(task->orderedTags(), (std::vector<VLMContext*>{phone, home}));
    ASSERT_EQ(heard.heard(VLMTaskOrderedTags), 1);
    EXPECT_EQ(heard.last(VLMTaskOrderedTags)->kind, platform::KeyValueChangeKind::Insertion);
    EXPECT_TRUE(heard.handled.contains(VLMTaskOrderedTags));

    // Adding through the action is observed once although the link is made in
    // several steps (handlers follow each step the value takes).
    heard.clear();
    // Making a tag does not change the action's tags, so it adds nothing to the count; linking it
    // in the next step does.
    VLMContext* car = f.tag(QStringLiteral("Car"));
    f.step([&] { VLMTaskToTag::addTagsToTask({car}, task); });
    EXPECT_EQ(task->orderedTags(), (std::vector<VLMContext*>{phone, home, car}));
    EXPECT_EQ(heard.heard(VLMTaskOrderedTags), 1);
    EXPECT_TRUE(heard.handled.contains(VLMTaskOrderedTags));
}

// The note's XML forms follow the plain and the styled note: handlers and the
// objects-did-change notification carry them, once per change of the note
// (also when a styled note writes both stored values), and again on undo and redo.
TEST(RelatedKeys, TheNotesXMLKeysAreAnnouncedOncePerChange)
{
    Fixture f;
    VLMTask* task = f.inbox(QStringLiteral("Call"));
    f.settle();
    f.undo.removeAllActions();
    const QStringList noteKeys{VLMNamedObjectNoteXMLElement, VLMNamedObjectNoteXMLData};
    Listener heard(f.context, task, noteKeys);
    // Listener records which keys handlers hear but not their values. This second handler keeps
    // the old and new value of the element key, to compare with what the action itself answers.
    struct Values : VLMEditingContextObjectValueChangeHandler {
        std::vector<std::pair<QVariant, QVariant>> element;
        void noteObject(TDOObject*, const QString& key, const QVariant& from, const QVariant& to) override
        {
            if (key == VLMNamedObjectNoteXMLElement)
                element.emplace_back(from, to);
        }
    } values;
    f.context.addObjectValueChangeHandler(&values);

    // Builds "Ask about the lease" with the last two words in bold. The storage is prepared once,
    // outside the phases, and is written to the action in the second one.
    VLMNamedObjectNoteTextStorage styled = task->noteTextStorageForBaseStyle(nullptr);
    VLMNoteTextAttributes bold;
    bold.bold = true;
    styled.appendText(QStringLiteral("Ask about "));
    styled.appendText(QStringLiteral("the lease"), bold);

    struct Phase {
        const char* name;
        std::function<void()> act;
    };
    // The phases depend on their order. The note goes from "Ask" to the styled text, back to "Ask"
    // by undo, to the styled text by redo, on to "Done", and by the last undo to the styled text
    // again. No two neighbouring states are alike, so each phase must announce a change.
    const Phase phases[] = {
        {"plain note", [&] { f.step([&] { task->setNote(QStringLiteral("Ask")); }); }},
        {"styled note (two stored values)", [&] {
             f.step([&] {
                 platform::Error error;
                 ASSERT_TRUE(task->setNoteTextStorage(styled, &error));
             });
         }},
        {"undo of the styled note", [&] { f.undo.undo(); f.settle(); }},
        {"redo of the styled note", [&] { f.undo.redo(); f.settle(); }},
        {"back to plain (drops the styles)", [&] { f.step([&] { task->setNote(QStringLiteral("Done")); }); }},
        {"undo of that", [&] { f.undo.undo(); f.settle(); }},
    };
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        heard.clear();
        values.element.clear();
        // Read before acting, because it is the old value that the handler is expected to report.
        const QVariant before = task->valueForKey(VLMNamedObjectNoteXMLElement);
        p.act();
        const QVariant after = task->valueForKey(VLMNamedObjectNoteXMLElement);
        EXPECT_NE(before, after);
        for (const QString& key : noteKeys) {
            EXPECT_EQ(heard.heard(key), 1) << key.toStdString();
            // Exactly one call even in the styled phase, where two stored values are written: the
            // derived keys are announced for the note as a whole and not for each value.
            EXPECT_EQ(heard.handled.count(key), 1) << key.toStdString();
            EXPECT_TRUE(heard.updatedKeys.contains(key)) << key.toStdString();
        }
        ASSERT_EQ(values.element.size(), 1u);
        // The reported values must equal those read around the phase. A handler told of some state
        // halfway between the two stored writes would fail here.
        EXPECT_EQ(values.element.front().first, before);
        EXPECT_EQ(values.element.front().second, after);
    }
    // The last phase took back "Done", so the styled text with "the lease" is the current note.
    EXPECT_TRUE(task->valueForKey(VLMNamedObjectNoteXMLElement).toString().contains(QStringLiteral("the lease")));
    f.context.removeObjectValueChangeHandler(&values);
}

// Folders and perspectives answer their attachments too (perspectives take
// none, so theirs is empty), in identifier order.
TEST(RelatedKeys, FoldersAndPerspectivesAnswerTheirAttachments)
{
    Fixture f;
    VLMFolder* folder = f.folder(QStringLiteral("Home"));
    TDOObject* b = newAttachment(f, folder);
    TDOObject* a = newAttachment(f, folder);
    auto* perspective = f.context.insertNewObjectForEntityForName(VLMPerspectiveEntityName);
    f.settle();
    const QVariantList list = folder->valueForKey(VLMNamedObjectAttachments).toList();
    ASSERT_EQ(list.size(), 2);
    // The order follows the identifiers and not the order of creation, so the expected positions
    // are worked out from the identifiers instead of being assumed.
    const bool aFirst = a->persistentIdentifier() < b->persistentIdentifier();
    EXPECT_EQ(TDOObject::objectFromVariant(list[0]), aFirst ? a : b);
    EXPECT_EQ(TDOObject::objectFromVariant(list[1]), aFirst ? b : a);
    EXPECT_TRUE(perspective->valueForKey(VLMNamedObjectAttachments).toList().isEmpty());
    // An invalid variant would also convert to an empty list, so this tells "has no attachments"
    // apart from "does not know the key".
    EXPECT_TRUE(perspective->valueForKey(VLMNamedObjectAttachments).isValid());

    // Deleted attachments are not listed.
    f.step([&] { ASSERT_TRUE(f.context.deleteObject(a)); });
    EXPECT_EQ(folder->valueForKey(VLMNamedObjectAttachments).toList(), QVariantList{TDOObject::referenceVariant(b)});
}

// Deleting an owner takes its attachments and alarms along: the owner, being
// deleted, is not reported as updated; undo brings everything back, and the
// owner's observers hear its attachments return.
TEST(RelatedKeys, AnOwnerDeletedWithItsAttachmentsComesBackWithThem)
{
    Fixture f;
    VLMTask* task = f.inbox(QStringLiteral("Call"));
    TDOObject* attachment = newAttachment(f, task);
    TDOObject* alarm = newAlarm(f, task);
    f.settle();
    // Registered before the deletion and never renewed: the same observers must still be in place
    // when undo brings the action back.
    Listener heard(f.context, task, {VLMNamedObjectAttachments, VLMTaskAlarms});
    // Both sets gather over all notifications from here on, so an update of the deleted action
    // reported in any of them during the step would show.
    TDOObjectSet updated, deleted;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, &f.context, [&](const platform::Notification& n) {
            updated += TDOObjectSetFromUserInfo(n.userInfo, TDOUpdatedObjectsKey);
            deleted += TDOObjectSetFromUserInfo(n.userInfo, TDODeletedObjectsKey);
        });

    f.step([&] { ASSERT_TRUE(f.context.deleteObject(task)); });
    EXPECT_TRUE(attachment->hasBeenDeletedOrInvalidated());
    EXPECT_TRUE(alarm->hasBeenDeletedOrInvalidated());
    EXPECT_TRUE(deleted.contains(task));
    EXPECT_FALSE(updated.contains(task));

    // Discards what the deletion itself announced, so that the counts below belong to the undo
    // alone.
    heard.clear();
    f.undo.undo();
    f.settle();
    // Guards the lines below, which go on to read the action's values through the old pointer.
    ASSERT_FALSE(task->hasBeenDeletedOrInvalidated());
    EXPECT_TRUE(listContains(task->valueForKey(VLMNamedObjectAttachments), attachment));
    EXPECT_TRUE(listContains(task->valueForKey(VLMTaskAlarms), alarm));
    // One announcement per key, although the owner and the related object both return in the same
    // undo.
    EXPECT_EQ(heard.heard(VLMNamedObjectAttachments), 1);
    EXPECT_EQ(heard.heard(VLMTaskAlarms), 1);
    EXPECT_TRUE(heard.handled.contains(VLMNamedObjectAttachments));
}

// Tagging through the action or through the tag: each added tag changes the
// action's tags once for every listener, and undo once more.
TEST(RelatedKeys, TaggingChangesTheActionsTagsOncePerTag)
{
    // Each direction gets its own Fixture, so the second run starts with an untagged action and an
    // empty record.
    for (bool throughTag : {false, true}) {
        SCOPED_TRACE(throughTag ? "through the tag" : "through the action");
        Fixture f;
        VLMTask* a = f.inbox("a");
        VLMContext* home = f.tag("Home");
        f.settle();
        Listener heard(f.context, a, {VLMTaskOrderedTags});
        // Both branches link the same action to the same tag, one call taking a list of tags and
        // the other a list of actions. The expectations after it are shared, so neither direction
        // may announce more or less than the other.
        f.step([&] {
            if (throughTag)
                VLMTaskToTag::addTasksToTag({a}, home);
            else
                a->addTags({home});
        });
        EXPECT_EQ(heard.heard(VLMTaskOrderedTags), 1);
        EXPECT_EQ(heard.handled.count(VLMTaskOrderedTags), 1);
        EXPECT_TRUE(heard.updatedKeys.contains(VLMTaskOrderedTags));
        heard.clear();
        f.undo.undo();
        f.settle();
        // Undo has to be heard once as well, and it leaves the action with no tags: the link goes
        // while the action stays.
        EXPECT_EQ(heard.heard(VLMTaskOrderedTags), 1);
        EXPECT_TRUE(a->orderedTags().empty());
    }
}
