/*
 * Gives the pasteboard tests a database, known content to copy, and a way to compare the result. A
 * test makes a Database, then a Fixture that fills it in one undo group, and passes objects to
 * describe before and after a paste. The description walks an object and its descendants and turns
 * them into lines of text, so two copies are equal when their lines are. Everything works on the
 * one editing context, and edits are settled before they are inspected.
 */
#pragma once
// A database on disk with a fixture of every kind of copied content, and a
// description of objects that two copies share: names, kinds, every carried
// value, tags by name path, alarms, attachments by name and bytes, the
// styled note with its attachment runs by attachment name, and the children
// in order. Identifiers, ranks and the dates of making are left out: a paste
// makes new objects.

#include "StoreTestSupport.h"

#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/Notes/VLMNoteXML.h"
#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Pasteboard/VLMPasteboardItems.h"

#include <QCryptographicHash>

// Readable texts in failure messages (as the other model test helpers print them).
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace pasteboardtest {

// Both overloads give a std::string, which can be streamed into a test's failure message.
inline std::string text(const QString& s) { return s.toStdString(); }
inline std::string text(const platform::Error& e) { return e.debugDescription().toStdString(); }

// The order of the members matters. The store is made from the package and the context comes from
// the store, so each has to be declared after what it needs; destruction runs the other way.
struct Database {
    storetest::Package package;
    std::unique_ptr<VLMXMLDataStore> store = package.create();
    platform::UndoManager undo;
    // Borrowed from the store, not owned here.
    VLMEditingContext* context = store->editingContext();

    Database()
    {
        // There is no event loop to close groups in a test, so groups begin and end just where the
        // code says.
        undo.setGroupsByEvent(false);
        context->setUndoManager(&undo);
    }
    ~Database()
    {
        // The undo manager is declared after the store and is destroyed before it, so the context
        // must let go of it first or be left with a dangling pointer.
        context->setUndoManager(nullptr);
    }

    // Adds a folder after its parent's last child. With a parent given, the rank is worked out
    // before the folder joins it, so the folder's own unset rank plays no part.
    VLMFolder* folder(const QString& name, VLMFolder* parent = nullptr)
    {
        auto* f = static_cast<VLMFolder*>(context->insertNewObjectForEntityForName(VLMFolderEntityName));
        f->setName(name);
        f->setRank(context->rankAfterLastChild(parent, VLMFolderEntityName));
        f->setParent(parent);
        return f;
    }
    // A project is two objects: the name goes to its task, the type to the project information
    // that is returned.
    VLMProjectInfo* project(const QString& name, VLMFolder* folder = nullptr, int type = VLMProjectTypeParallel)
    {
        VLMProjectInfo* p = VLMProjectInfo::addProjectAtEndOfFolder(folder, context);
        p->task()->setName(name);
        p->setProjectType(type);
        return p;
    }
    VLMTask* action(const QString& name, VLMTask* parent)
    {
        VLMTask* t = VLMTask::createActionInParent(parent, context);
        t->setName(name);
        return t;
    }
    VLMTask* inbox(const QString& name)
    {
        VLMTask* t = VLMTask::createInboxInEditingContext(context, true);
        t->setName(name);
        return t;
    }
    VLMContext* tag(const QString& name, VLMContext* parent = nullptr)
    {
        auto* c = static_cast<VLMContext*>(context->insertNewObjectForEntityForName(VLMContextEntityName));
        c->setName(name);
        c->setRank(context->rankAfterLastChild(parent, VLMContextEntityName));
        c->setParent(parent);
        return c;
    }
    // Writes the stored values by index; the link to the task is stored as a reference and not as
    // a pointer.
    VLMAlarm* alarm(VLMTask* task, const QString& kind, const QDateTime& fireDate)
    {
        auto* a = static_cast<VLMAlarm*>(context->insertNewObjectForEntityForName(VLMAlarmEntityName));
        a->setStoredValue(VLMAlarm::TaskIndex, TDOObject::referenceVariant(task));
        a->setStoredValue(VLMAlarm::KindIndex, kind);
        a->setStoredValue(VLMAlarm::FireDateIndex, fireDate);
        return a;
    }
    void settle() { context->processPendingChanges(); }
    // One undo step around `edit`.
    template <typename F>
    void step(F&& edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
        settle();
    }
    // Every stored value of every live object.
    QVariantMap contents() const { return storetest::databaseContents(context); }
};

// The shared fixture:
//   Work (folder)
//     Launch (sequential project, on hold, reviewed weekly; styled note with an attachment run)
//       Draft: flagged, due, defer, 45 minutes, tags Errands : Phone and Home, a note, an alarm, a file
//         Sub (group)
//           Deep: repeats weekly
//       Review: completed
//     Later (folder)
//       Ops (single-actions project)
//   inbox: Call
struct Fixture {
    // The context holds all of these objects; the pointers are shortcuts, and one is no longer of
    // use once a test deletes its object.
    VLMFolder* work = nullptr;
    VLMFolder* later = nullptr;
    VLMProjectInfo* launch = nullptr;
    VLMProjectInfo* ops = nullptr;
    VLMTask* draft = nullptr;
    VLMTask* sub = nullptr;
    VLMTask* deep = nullptr;
    VLMTask* review = nullptr;
    VLMTask* call = nullptr;
    VLMContext* errands = nullptr;
    VLMContext* phone = nullptr;
    VLMContext* home = nullptr;

    // Builds the tree in the order shown above. Tests rely on that order, for example on Draft
    // being Launch's first child and Sub its second. Failures here are reported with EXPECT, so
    // construction always runs to the end.
    explicit Fixture(Database& db)
    {
        db.undo.beginUndoGrouping();
        errands = db.tag(QStringLiteral("Errands"));
        phone = db.tag(QStringLiteral("Phone"), errands);
        home = db.tag(QStringLiteral("Home"));
        work = db.folder(QStringLiteral("Work"));
        launch = db.project(QStringLiteral("Launch"), work, VLMProjectTypeSequential);
        launch->setStoredValue(VLMProjectInfo::StatusIndex, VLMStatusInactive);
        launch->setReviewRepetitionString(QStringLiteral("~1w"));
        launch->setNextReviewDate(modeltest::at("2026-06-22T09:00:00.000"));
        draft = db.action(QStringLiteral("Draft"), launch->task());
        draft->setFlagged(true);
        draft->setDateDue(modeltest::at("2026-06-16T17:00:00.000"));
        draft->setDateToStart(modeltest::at("2026-06-15T08:00:00.000"));
        draft->setEstimatedMinutes(45);
        // Three lines, 32 characters. The second looks like a list entry and the third like a
        // heading, and they must come back as plain note text. The tests also use its length to
        // exceed a small value limit.
        draft->setNote(QStringLiteral("First line\n- not an action\nEnds:"));
        // The order is part of the fixture: copies are checked for Phone before Home.
        draft->addTags({phone, home});
        db.alarm(draft, QStringLiteral("absolute"), modeltest::at("2026-06-16T16:00:00.000"));
        platform::Error error;
        // The file belongs to the project's task, not to its project information. It has to exist
        // before the styled note, whose attachment run names it by identifier.
        VLMAttachment* file = VLMAttachment::createAttachment(launch->task(), QStringLiteral("plan.txt"), QByteArray("the plan"), &error);
        EXPECT_NE(file, nullptr) << text(error);
        VLMNamedObjectNoteTextStorage styled;
        VLMNoteTextAttributes bold;
        bold.bold = true;
        styled.appendText(QStringLiteral("See "), bold);
        // Without a file the expectation above has already failed; the check avoids a null
        // dereference on top of it.
        if (file)
            styled.appendAttachment(VLMNoteAttachment{file->persistentIdentifier(), QString()});
        styled.appendText(QStringLiteral(" now"));
        EXPECT_TRUE(launch->task()->setNoteTextStorage(styled, &error)) << text(error);
        // An ordinary action, which becomes a group through Deep below it.
        sub = db.action(QStringLiteral("Sub"), launch->task());
        deep = db.action(QStringLiteral("Deep"), sub);
        EXPECT_TRUE(deep->setRepetitionRuleString(QStringLiteral("FREQ=WEEKLY"), &error)) << text(error);
        deep->setDateDue(modeltest::at("2026-06-19T17:00:00.000"));
        review = db.action(QStringLiteral("Review"), launch->task());
        review->setDateCompleted(modeltest::at("2026-06-14T10:00:00.000"));
        later = db.folder(QStringLiteral("Later"), work);
        ops = db.project(QStringLiteral("Ops"), later, VLMProjectTypeSingleActions);
        call = db.inbox(QStringLiteral("Call"));
        db.undo.endUndoGrouping();
        db.settle();
    }
};

// Walks up through the parents and puts each name in front, so Phone gives "Errands : Phone". A
// null tag gives an empty text.
inline QString tagPath(const VLMContext* tag)
{
    QStringList names;
    for (const VLMContext* t = tag; t; t = t->parent())
        names.prepend(t->name());
    return names.join(QStringLiteral(" : "));
}

// Joins an object's stored values as "name=value", sorted, so the text does not depend on the
// order of the entity's attributes. A value that is not stored is left out, so unset and set to a
// default are told apart.
inline QString valuesText(const TDOObject* o, const QStringList& skip = {})
{
    QStringList parts;
    for (const TDOAttribute& a : o->entity()->attributes()) {
        // References point to other objects and differ between copies. Rank and the inbox flag
        // depend on where an object was put. The styled note holds attachment identifiers, which
        // are new in a copy, so describe writes it out with names instead.
        if (a.type == TDOAttributeType::Reference || a.index <= 1 || !o->hasStoredValue(a.index)
            || a.name == VLMNamedObjectRank || a.name == VLMTaskInInbox || a.name == VLMNamedObjectStyledNote
            || skip.contains(a.name))
            continue;
        const QVariant v = o->storedValue(a.index);
        // Dates are written with milliseconds, so a copy that lost them would not compare equal.
        parts << a.name + QLatin1Char('=')
                     + (v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs) : v.toString());
    }
    parts.sort();
    return parts.join(QStringLiteral(", "));
}

inline std::vector<VLMAttachment*> attachmentsOf(const TDOObject* o)
{
    std::vector<VLMAttachment*> out;
    // Attachments are found from the owner's side, through the objects that refer to it. Deleted
    // ones can still turn up among them and are skipped.
    for (TDOObject* a : o->objectsReferencing(VLMModel().entityNamed(VLMAttachmentEntityName), VLMAttachment::OwnerIndex))
        if (!a->hasBeenDeletedOrInvalidated())
            out.push_back(static_cast<VLMAttachment*>(a));
    // Sorted by name to give two copies the same order, as long as their names differ.
    std::sort(out.begin(), out.end(), [](VLMAttachment* a, VLMAttachment* b) { return a->name() < b->name(); });
    return out;
}

inline void describe(const TDOObject* object, int level, QStringList& out, bool withStyles = true)
{
    const QString indent(level * 2, u' ');
    const TDOObject* o = object;
    // Project information is replaced by its task, so a project reads the same whichever of its
    // two objects is given.
    if (const auto* info = dynamic_cast<const VLMProjectInfo*>(o))
        o = info->task();
    QString kind;
    if (const auto* task = dynamic_cast<const VLMTask*>(o))
        kind = task->projectInfo() ? QStringLiteral("project") : QStringLiteral("action");
    else if (dynamic_cast<const VLMFolder*>(o))
        kind = QStringLiteral("folder");
    else
        kind = QStringLiteral("tag");
    out << indent + kind + QLatin1Char(' ') + valuesText(o);
    if (const auto* task = dynamic_cast<const VLMTask*>(o)) {
        if (task->projectInfo())
            out << indent + QStringLiteral("  info ") + valuesText(task->projectInfo());
        QStringList tags;
        // Not sorted: the order of tags is part of what a copy has to keep.
        for (const VLMContext* tag : task->orderedTags())
            tags << tagPath(tag);
        if (!tags.isEmpty())
            out << indent + QStringLiteral("  tags ") + tags.join(QStringLiteral(", "));
        for (const VLMAlarm* alarm : task->alarms())
            out << indent + QStringLiteral("  alarm ") + valuesText(alarm);
    }
    // Filled while the files are listed and read by the styled note below, which is why the files
    // come first.
    QHash<QString, QString> attachmentNames;
    for (const VLMAttachment* a : attachmentsOf(o)) {
        attachmentNames.insert(a->persistentIdentifier(), a->name());
        const std::optional<QByteArray> bytes = a->contents();
        // Missing contents are marked, which sets them apart from an empty file.
        out << indent + QStringLiteral("  file ") + a->name() + QLatin1Char(' ') + (bytes ? QString::fromUtf8(*bytes) : QStringLiteral("(missing)"));
    }
    const int styledIndex = o->entity()->indexOfAttribute(VLMNamedObjectStyledNote);
    // The index is negative for an entity that has no styled note.
    if (withStyles && styledIndex >= 0 && o->hasStoredValue(styledIndex)) {
        VLMNamedObjectNoteTextStorage storage;
        QString runs;
        // A note that cannot be read leaves the runs empty, but its line is still written, so it
        // differs from having no styled note.
        if (VLMNoteXMLRead(o->storedValue(styledIndex).toString(), &storage)) {
            // Launch's note becomes "[See  bold][file plan.txt][ now]". The identifier in the
            // attachment run is looked up among the object's own files, so a pasted note that
            // still pointed to the original's file would show "?".
            for (const auto& run : storage.runs())
                runs += run.attachment.isNull()
                          ? QStringLiteral("[%1%2]").arg(storage.string().mid(run.location, run.length),
                                                          run.attributes.bold.value_or(false) ? QStringLiteral(" bold") : QString())
                          : QStringLiteral("[file %1]").arg(attachmentNames.value(run.attachment.archiveIdentifier, QStringLiteral("?")));
        }
        out << indent + QStringLiteral("  styled ") + runs;
    }
    std::vector<const TDOObject*> children;
    if (const auto* task = dynamic_cast<const VLMTask*>(o)) {
        for (const VLMTask* c : task->children())
            children.push_back(c);
    } else if (const auto* folder = dynamic_cast<const VLMFolder*>(o)) {
        // Gives a folder's projects and subfolders together in outline order, so their order
        // relative to each other is compared as well.
        for (const TDOObject* c : VLMFolderChildSections(static_cast<const VLMEditingContext*>(folder->editingContext()), folder))
            children.push_back(c);
    } else if (const auto* tag = dynamic_cast<const VLMContext*>(o)) {
        for (const VLMContext* c : tag->childTags())
            children.push_back(c);
    }
    // Each object's lines are followed by those of its children, one level further in, so a
    // changed place in the tree changes the text.
    for (const TDOObject* c : children)
        describe(c, level + 1, out, withStyles);
}

// Starts each object at level 0 wherever it lies, so a project inside a folder can be compared
// with a copy at the top.
inline QStringList describe(const std::vector<TDOObject*>& objects, bool withStyles = true)
{
    QStringList out;
    for (const TDOObject* o : objects)
        describe(o, 0, out, withStyles);
    return out;
}

} // namespace pasteboardtest
