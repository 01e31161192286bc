#pragma once
// The small database the perspective tests share, and helpers that turn
// object sets into sorted names.
//
//   Work (folder)
//     Launch (sequential project): Draft [Hardware] 30 min, Review 90 min,
//       Ship (group: Build ⚑, Announce (group: Email due tomorrow, Post))
//   Home (parallel project, top level): Paint (deferred three days), Taxes
//     (overdue since yesterday, a note), Groceries [Errands] 15 min, Old chore
//     (completed two days ago), Abandoned (dropped), Call plumber [Waiting]
//   Inbox: Buy milk [Errands], Idea ⚑ 5 min
//   Tags: Errands, Errands : Hardware, Waiting (on hold)
//
// The clock reads 2026-06-15 12:00 UTC; day relations are in the local time
// zone, so tests work out days with local dates as the rules do.

#include "ModelTestSupport.h"

#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/TesselDataObjects/TDOPredicate.h"

#include <QStringList>
#include <initializer_list>

namespace perspectivetest {

struct Objects {
    VLMFolder* work = nullptr;
    VLMProjectInfo *launch = nullptr, *home = nullptr;
    VLMTask *draft = nullptr, *review = nullptr, *ship = nullptr, *build = nullptr, *announce = nullptr, *email = nullptr,
            *post = nullptr;
    VLMTask *paint = nullptr, *taxes = nullptr, *groceries = nullptr, *oldChore = nullptr, *abandoned = nullptr,
            *plumber = nullptr;
    VLMTask *milk = nullptr, *idea = nullptr;
    VLMContext *errands = nullptr, *hardware = nullptr, *waiting = nullptr;
};

inline Objects buildDatabase(modeltest::Fixture& f)
{
    Objects o;
    const QDateTime now = f.clock.now;
    o.errands = f.tag(QStringLiteral("Errands"));
    o.hardware = f.tag(QStringLiteral("Hardware"), o.errands);
    o.waiting = f.tag(QStringLiteral("Waiting"));
    o.waiting->setStatus(VLMStatusInactive);

    o.work = f.folder(QStringLiteral("Work"));
    o.launch = f.project(QStringLiteral("Launch"), o.work, VLMProjectTypeSequential);
    o.draft = f.action(QStringLiteral("Draft"), o.launch->task());
    o.review = f.action(QStringLiteral("Review"), o.launch->task());
    o.ship = f.action(QStringLiteral("Ship"), o.launch->task());
    o.build = f.action(QStringLiteral("Build"), o.ship);
    o.announce = f.action(QStringLiteral("Announce"), o.ship);
    o.email = f.action(QStringLiteral("Email"), o.announce);
    o.post = f.action(QStringLiteral("Post"), o.announce);
    o.draft->addTags({o.hardware});
    o.draft->setEstimatedMinutes(30);
    o.review->setEstimatedMinutes(90);
    o.build->setFlagged(true);
    o.email->setDateDue(now.addDays(1));

    o.home = f.project(QStringLiteral("Home"));
    o.paint = f.action(QStringLiteral("Paint"), o.home->task());
    o.taxes = f.action(QStringLiteral("Taxes"), o.home->task());
    o.groceries = f.action(QStringLiteral("Groceries"), o.home->task());
    o.oldChore = f.action(QStringLiteral("Old chore"), o.home->task());
    o.abandoned = f.action(QStringLiteral("Abandoned"), o.home->task());
    o.plumber = f.action(QStringLiteral("Call plumber"), o.home->task());
    o.paint->setDateToStart(now.addDays(3));
    o.taxes->setDateDue(now.addDays(-1));
    o.taxes->setNote(QStringLiteral("Receipts from the Café"));
    o.groceries->addTags({o.errands});
    o.groceries->setEstimatedMinutes(15);
    o.oldChore->completeWithDateCompleted(now.addDays(-2));
    o.abandoned->drop();
    o.plumber->addTags({o.waiting});

    o.milk = f.inbox(QStringLiteral("Buy milk"));
    o.milk->addTags({o.errands});
    o.idea = f.inbox(QStringLiteral("Idea"));
    o.idea->setFlagged(true);
    o.idea->setEstimatedMinutes(5);
    return o;
}

// The database in a plain editing context (no store), settled, with nothing to undo.
struct Database : modeltest::Fixture, Objects {
    Database()
    {
        undo.beginUndoGrouping();
        static_cast<Objects&>(*this) = buildDatabase(*this);
        undo.endUndoGrouping();
        settle();
        undo.removeAllActions();
    }
    VLMPerspective* perspective(const QString& name, const QVariantMap& settings)
    {
        auto* p = static_cast<VLMPerspective*>(context.insertNewObjectForEntityForName(VLMPerspectiveEntityName));
        p->setName(name);
        p->setSettings(settings);
        return p;
    }
};

using modeltest::nameOf;
using modeltest::names;
using modeltest::sortedNames;

// The live objects of an entity a predicate accepts, by name.
inline QStringList matching(const TDOEditingContext& context, const QString& entity, const TDOPredicatePtr& predicate)
{
    QStringList out;
    for (TDOObject* o : context.registeredObjects(entity))
        if (predicate->evaluateWithObject(o))
            out << nameOf(o);
    out.sort();
    return out;
}

// The actions of the fixture that are not projects' root actions.
inline QStringList allActions()
{
    return names({"Draft", "Review", "Ship", "Build", "Announce", "Email", "Post", "Paint", "Taxes", "Groceries", "Old chore",
                  "Abandoned", "Call plumber", "Buy milk", "Idea"});
}

inline QStringList allActionsBut(std::initializer_list<const char*> excluded)
{
    QStringList out = allActions();
    for (const char* n : excluded)
        out.removeAll(QString::fromUtf8(n));
    return out;
}

} // namespace perspectivetest
