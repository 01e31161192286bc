#pragma once
// The shape every model benchmark's database has: folders of 1,000 actions,
// projects of 20 (every other one sequential), action groups of five, 50 tags,
// due and defer dates, flags; optionally a note on each action and one inbox
// item per 100 actions. One place, so that the figures of the benchmarks
// compare.

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

// The model needs an application object (timers, notifications); one per
// benchmark process.
inline void ensureBenchApplication()
{
    static int argc = 1;
    static char name[] = "velloc-bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

struct BenchDatabaseShape {
    bool notes = false;       // a note of a few hundred characters on every action
    int noteLength = 0;       // with notes: the note cut or repeated to this many characters (0: as written)
    bool inboxItems = false;  // every hundredth action in the inbox instead
    int tagsPerAction = 1;    // consecutive tags of the 50
    bool everyActionDated = false; // a due and a defer date on every action
    // Called after each project and each action is made (index, the action
    // or nullptr for a project, the project).
    std::function<void(int, VLMTask*, VLMProjectInfo*)> made;
};

inline void populateBenchDatabase(VLMEditingContext* c, int actions, const BenchDatabaseShape& shape)
{
    const QString note = QStringLiteral("A note of a few hundred characters, as people write them: what to bring, "
                                        "whom to call, the number of the form and why it matters. ").repeated(3);
    const QString ownNote = shape.noteLength > 0 ? note.repeated(shape.noteLength / int(note.size()) + 1).left(shape.noteLength) : note;
    std::vector<VLMContext*> tags;
    for (int i = 0; i < 50; ++i) {
        auto* t = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        t->setName(QStringLiteral("Tag %1").arg(i));
        t->setRank(i * 100);
        tags.push_back(t);
    }
    const QDateTime base = QDateTime::currentDateTimeUtc();
    VLMFolder* folder = nullptr;
    VLMProjectInfo* project = nullptr;
    VLMTask* group = nullptr;
    for (int i = 0; i < actions; ++i) {
        if (i % 1000 == 0) {
            folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
            folder->setName(QStringLiteral("Folder %1").arg(i / 1000));
            folder->setRank(i);
        }
        if (i % 20 == 0) {
            project = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
            project->task()->setName(QStringLiteral("Project %1").arg(i / 20));
            project->setProjectType(i % 40 == 0 ? VLMProjectTypeSequential : VLMProjectTypeParallel);
            group = nullptr;
            if (shape.made)
                shape.made(i, nullptr, project);
        }
        if (i % 5 == 0)
            group = VLMTask::createActionInParent(project->task(), c);
        VLMTask* t = shape.inboxItems && i % 100 == 99 ? VLMTask::createInboxInEditingContext(c, true)
                                                      : VLMTask::createActionInParent(i % 5 == 0 ? project->task() : group, c);
        t->setName(QStringLiteral("Action number %1").arg(i));
        if (shape.notes)
            t->setNote(ownNote);
        if (shape.everyActionDated || i % 3 == 0)
            t->setDateDue(base.addSecs(3600 * (i % 200 - 50)));
        if (shape.everyActionDated || i % 7 == 0)
            t->setDateToStart(base.addSecs(3600 * (i % 100)));
        if (i % 11 == 0)
            t->setFlagged(true);
        std::vector<VLMContext*> own;
        for (int k = 0; k < std::max(1, shape.tagsPerAction); ++k)
            own.push_back(tags[size_t((i + k) % 50)]);
        t->addTags(own);
        if (shape.made)
            shape.made(i, t, project);
    }
}

// An in-memory database of the shape, with the action in its middle (the same
// one at every size); made once per size and shape in a benchmark process.
// A package at `path` holding `actions` actions of `shape` (its `made` hook
// is taken over), saved in transactions of a thousand actions as years of use
// leave a package, with its cache written. Answers the bytes its actions'
// names and notes hold in memory (UTF-16), which memory figures leave out.
inline qint64 writeBenchPackage(const QString& path, int actions, BenchDatabaseShape shape)
{
    ensureBenchApplication();
    VLMXMLDataStore store;
    store.setCompressesTransactions(true);
    store.attachToNewFileAtAbsoluteURL(path, nullptr);
    VLMEditingContext* c = store.editingContext();
    c->setAutomaticallyProcessesPendingChanges(false);
    qint64 textBytes = 0;
    shape.made = [&](int i, VLMTask* t, VLMProjectInfo*) {
        if (!t)
            return;
        textBytes += (t->name().size() + t->note().size()) * 2;
        if (i % 1000 == 999)
            store.saveTransaction(nullptr);
    };
    populateBenchDatabase(c, actions, shape);
    store.saveTransaction(nullptr);
    store.writeCache(nullptr);
    return textBytes;
}

// Where a package's cache file is.
inline QString benchCachePath(const QString& package)
{
    return VLMPackage::cacheDirectory(package) + QStringLiteral("/snapshot.vlcache");
}

struct BenchMemoryDatabase {
    std::unique_ptr<VLMEditingContext> context;
    VLMTask* middle = nullptr;
};

inline BenchMemoryDatabase& benchMemoryDatabase(int actions, bool notes, bool inboxItems)
{
    static std::map<std::tuple<int, bool, bool>, BenchMemoryDatabase> made;
    const auto key = std::make_tuple(actions, notes, inboxItems);
    if (auto it = made.find(key); it != made.end())
        return it->second;
    ensureBenchApplication();
    BenchMemoryDatabase& d = made[key];
    d.context = std::make_unique<VLMEditingContext>();
    VLMEditingContext* c = d.context.get();
    c->setAutomaticallyProcessesPendingChanges(false);
    c->setSchedulesTimeBoundaries(false);
    BenchDatabaseShape shape;
    shape.notes = notes;
    shape.inboxItems = inboxItems;
    shape.made = [&](int i, VLMTask* t, VLMProjectInfo*) {
        if (t && i == actions / 2 + 1)
            d.middle = t;
    };
    populateBenchDatabase(c, actions, shape);
    c->processPendingChanges();
    return d;
}
