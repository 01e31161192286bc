#pragma once
// The small database the predicate, live-fetch and cache tests share, and
// helpers that turn object sets into sorted names.
//
//   Work (folder)
//     Launch (sequential project): Draft [Phone], Review, Ship (group: Build ⚑,
//       Announce (sequential group: Email due tomorrow, Post))
//   Home (parallel project, top level): Paint (deferred three days), Taxes
//     (due tomorrow, a note), Groceries ⚑ [Errands], Old chore (completed),
//     Abandoned (dropped), Call plumber [Waiting]
//   Inbox: Buy milk [Errands], Idea ⚑
//   Tags: Errands, Errands : Phone, Waiting (on hold)

#include "ModelTestSupport.h"

#include "Platform/KeyValueObserving.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace fetchtest {

struct Objects {
    VLMFolder* work = nullptr;
    VLMProjectInfo* launch = nullptr;
    VLMProjectInfo* home = nullptr;
    VLMTask *draft = nullptr, *review = nullptr, *ship = nullptr, *build = nullptr, *announce = nullptr,
            *email = nullptr, *post = nullptr;
    VLMTask *paint = nullptr, *taxes = nullptr, *groceries = nullptr, *oldChore = nullptr, *abandoned = nullptr,
            *plumber = nullptr;
    VLMTask *milk = nullptr, *idea = nullptr;
    VLMContext *errands = nullptr, *phone = nullptr, *waiting = nullptr;
};

// Builds the database into `context`, whose clock reads `now`.
inline Objects buildDatabase(VLMEditingContext& context, const QDateTime& now)
{
    Objects o;
    auto tag = [&](const QString& name, VLMContext* parent) {
        auto* c = static_cast<VLMContext*>(context.insertNewObjectForEntityForName(VLMContextEntityName));
        c->setName(name);
        c->setRank(context.rankAfterLastChild(parent, VLMContextEntityName));
        c->setParent(parent);
        return c;
    };
    auto project = [&](const QString& name, VLMFolder* folder, int type) {
        VLMProjectInfo* p = VLMProjectInfo::addProjectAtEndOfFolder(folder, &context);
        p->task()->setName(name);
        p->setProjectType(type);
        return p;
    };
    auto action = [&](const QString& name, VLMTask* parent) {
        VLMTask* t = VLMTask::createActionInParent(parent, &context);
        t->setName(name);
        return t;
    };
    o.errands = tag(QStringLiteral("Errands"), nullptr);
    o.phone = tag(QStringLiteral("Phone"), o.errands);
    o.waiting = tag(QStringLiteral("Waiting"), nullptr);
    o.waiting->setStatus(VLMStatusInactive);

    o.work = static_cast<VLMFolder*>(context.insertNewObjectForEntityForName(VLMFolderEntityName));
    o.work->setName(QStringLiteral("Work"));
    o.launch = project(QStringLiteral("Launch"), o.work, VLMProjectTypeSequential);
    o.draft = action(QStringLiteral("Draft"), o.launch->task());
    o.review = action(QStringLiteral("Review"), o.launch->task());
    o.ship = action(QStringLiteral("Ship"), o.launch->task());
    o.build = action(QStringLiteral("Build"), o.ship);
    o.announce = action(QStringLiteral("Announce"), o.ship);
    o.announce->setSequential(true);
    o.email = action(QStringLiteral("Email"), o.announce);
    o.post = action(QStringLiteral("Post"), o.announce);
    o.build->setFlagged(true);
    o.email->setDateDue(now.addDays(1));
    o.draft->addTags({o.phone});

    o.home = project(QStringLiteral("Home"), nullptr, VLMProjectTypeParallel);
    o.paint = action(QStringLiteral("Paint"), o.home->task());
    o.taxes = action(QStringLiteral("Taxes"), o.home->task());
    o.groceries = action(QStringLiteral("Groceries"), o.home->task());
    o.oldChore = action(QStringLiteral("Old chore"), o.home->task());
    o.abandoned = action(QStringLiteral("Abandoned"), o.home->task());
    o.plumber = action(QStringLiteral("Call plumber"), o.home->task());
    o.paint->setDateToStart(now.addDays(3));
    o.taxes->setDateDue(now.addDays(1));
    o.taxes->setNote(QStringLiteral("Receipts from the Café"));
    o.groceries->setFlagged(true);
    o.groceries->addTags({o.errands});
    o.oldChore->complete();
    o.abandoned->drop();
    o.plumber->addTags({o.waiting});

    o.milk = VLMTask::createInboxInEditingContext(&context, true);
    o.milk->setName(QStringLiteral("Buy milk"));
    o.milk->addTags({o.errands});
    o.idea = VLMTask::createInboxInEditingContext(&context, true);
    o.idea->setName(QStringLiteral("Idea"));
    o.idea->setFlagged(true);
    return o;
}

// The database in a plain editing context (no store), settled, with nothing to undo.
struct Database : modeltest::Fixture, Objects {
    Database()
    {
        undo.beginUndoGrouping();
        static_cast<Objects&>(*this) = buildDatabase(context, clock.now);
        undo.endUndoGrouping();
        settle();
        undo.removeAllActions();
    }
};

using modeltest::nameOf;
using modeltest::names;
using modeltest::sortedNames;

} // namespace fetchtest
