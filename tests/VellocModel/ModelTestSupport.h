/*
 * Gives a test an editing context whose time, undo groups and change processing move when the test
 * says so. An edit passed to step becomes one undo group and is settled straight after, so derived
 * values can be read at once; an edit made outside step needs its own settle. The builders insert
 * into the fixture's context and return before pending changes are processed. The name helpers
 * turn objects into sorted lists, so results can be compared without regard to order.
 */
#pragma once
// Small fixtures shared by the model tests: a settable clock, a context with
// an undo manager, and helpers that build folders, projects, actions and tags.

#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <initializer_list>
#include <memory>

namespace modeltest {

inline QDateTime at(const char* iso)
{
    QDateTime d = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    // Changes the zone without shifting the clock digits, so the default text means noon UTC on a
    // machine in any zone. Write the text without an offset, as one would be dropped here.
    d.setTimeSpec(Qt::UTC);
    return d;
}

// A clock the test moves by hand.
struct TestClock {
    QDateTime now = at("2026-06-15T12:00:00.000");
    std::function<QDateTime()> function()
    {
        // The function reads now at each call, so assigning to now takes effect at once. It holds
        // this, so the clock must stay in place while the context uses it.
        return [this] { return now; };
    }
};

struct Fixture {
    TestClock clock;
    platform::UndoManager undo;
    // Declared last and so destroyed first, while the clock and undo manager it was given still
    // exist.
    VLMEditingContext context;

    Fixture()
    {
        undo.setGroupsByEvent(false);
        context.setClock(clock.function());
        context.setAutomaticallyProcessesPendingChanges(false);
        context.setUndoManager(&undo);
    }

    VLMFolder* folder(const QString& name, VLMFolder* parent = nullptr)
    {
        auto* f = static_cast<VLMFolder*>(context.insertNewObjectForEntityForName(VLMFolderEntityName));
        f->setName(name);
        // With a parent given, the rank is asked for before the folder joins it, so it is measured
        // against the existing children.
        f->setRank(context.rankAfterLastChild(parent, VLMFolderEntityName));
        f->setParent(parent);
        return f;
    }
    VLMProjectInfo* project(const QString& name, VLMFolder* folder = nullptr, int type = VLMProjectTypeParallel)
    {
        VLMProjectInfo* p = VLMProjectInfo::addProjectAtEndOfFolder(folder, &context);
        p->task()->setName(name);
        p->setProjectType(type);
        return p;
    }
    VLMTask* action(const QString& name, VLMTask* parent)
    {
        VLMTask* t = VLMTask::createActionInParent(parent, &context);
        t->setName(name);
        return t;
    }
    VLMTask* inbox(const QString& name)
    {
        VLMTask* t = VLMTask::createInboxInEditingContext(&context, true);
        t->setName(name);
        return t;
    }
    VLMContext* tag(const QString& name, VLMContext* parent = nullptr)
    {
        auto* c = static_cast<VLMContext*>(context.insertNewObjectForEntityForName(VLMContextEntityName));
        c->setName(name);
        c->setRank(context.rankAfterLastChild(parent, VLMContextEntityName));
        c->setParent(parent);
        return c;
    }
    // Brings derived values up to date, as the next turn of the event loop would.
    void settle() { context.processPendingChanges(); }
    // One undo step around `edit`.
    template <typename F>
    void step(F&& edit)
    {
        // A failed ASSERT inside edit leaves only the lambda, so the group is still closed and
        // settled.
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
        settle();
    }
};

// A person's name for an object: an action's or tag's name, a project's root action's.
inline QString nameOf(const TDOObject* object)
{
    if (!object)
        return QStringLiteral("(none)");
    if (const auto* p = dynamic_cast<const VLMProjectInfo*>(object))
        return p->task() ? p->task()->name() : QStringLiteral("(no task)");
    return object->valueForKey(VLMNamedObjectName).toString();
}

template <typename Range>
QStringList sortedNames(const Range& objects)
{
    QStringList names;
    for (const auto* o : objects)
        names << nameOf(o);
    names.sort();
    return names;
}

inline QStringList sortedNames(const QVariantList& objects)
{
    QStringList names;
    for (const QVariant& v : objects)
        names << nameOf(TDOObject::objectFromVariant(v));
    names.sort();
    return names;
}

// Sorted like sortedNames, so the expected names may be listed in any order: {"b", "a"} gives a,
// b.
inline QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromUtf8(n);
    out.sort();
    return out;
}

} // namespace modeltest
