// The day index kept up edit by edit holds exactly what one built afresh
// holds, through every kind of change (dates, containers whose dates are
// taken, completion, deletion, undo and redo); and the forecast coordinator
// of a store.
#include "ForecastTestSupport.h"

#include "../StoreTestSupport.h"
#include "VellocModel/Forecast/VLMForecastCoordinator.h"
#include "VellocModel/Forecast/VLMForecastDayIndex.h"

#include <random>

using namespace forecasttest;

namespace {

// Every (kind, day, action) the index holds, as sorted text.
QStringList contentsOf(const VLMForecastDayIndex& index)
{
    QStringList out;
    // Two invalid dates leave the range open at both ends. The kind goes into each line, so an
    // action with both a due and a planned date gives two separate entries.
    for (int k = 0; k < VLMForecastDayIndex::DateKindCount; ++k)
        index.forEachDay(VLMForecastDayIndex::DateKind(k), QDate(), QDate(), [&](const QDate& day, const QSet<VLMTask*>& tasks) {
            for (VLMTask* task : tasks)
                out << QStringLiteral("%1 %2 %3").arg(k).arg(day.toString(Qt::ISODate), task->persistentIdentifier());
        });
    // A QSet has no dependable order, so two equal indexes could list their actions differently
    // without this sort.
    out.sort();
    return out;
}

} // namespace

TEST(ForecastDayIndex, KeptUpEqualsRebuilt)
{
    ForecastDatabase db;
    // Obtained before the first edit, so everything below reaches this index as a change to
    // follow.
    VLMForecastDayIndex* index = VLMForecastDayIndex::forEditingContext(&db.context);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(VLMForecastDayIndex::forEditingContext(&db.context), index) << "one a context";
    int told = 0;
    const platform::ObservationToken token = index->addChangeHandler([&](const VLMForecastDayIndex::Change&) { ++told; });

    // The fixed seed draws the same numbers in every run. pick(n) gives 0 to n - 1 and needs n
    // above 0, which holds for the tasks because project roots are never deleted here.
    std::mt19937 random(20260615);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<VLMTask*> projects;
    for (VLMProjectInfo* p : {db.launch, db.home, db.trip})
        projects.push_back(p->task());
    // Read again for each step, since deleting, undoing and redoing change which tasks are alive.
    // Sorting by identifier makes a drawn number independent of the order in which the context
    // lists its objects.
    auto liveTasks = [&] {
        std::vector<VLMTask*> tasks;
        for (TDOObject* o : db.context.registeredObjects(VLMTaskEntityName))
            if (!o->hasBeenDeletedOrInvalidated())
                tasks.push_back(static_cast<VLMTask*>(o));
        std::sort(tasks.begin(), tasks.end(), [](VLMTask* a, VLMTask* b) { return a->persistentIdentifier() < b->persistentIdentifier(); });
        return tasks;
    };
    // A draw of 0 gives a null date, so steps also take dates away.
    auto someDate = [&] { return pick(5) == 0 ? QDateTime() : local(2026, 6, 10 + pick(30), pick(24), 0); };

    for (int step = 0; step < 300; ++step) {
        // Undo and redo fall through to the ordinary edits when there is nothing to undo or redo;
        // 8 and 9 then reach the default case like 6 and 7.
        const int op = pick(10);
        if (op == 8 && db.undo.canUndo()) {
            db.undo.undo();
            db.settle();
        } else if (op == 9 && db.undo.canRedo()) {
            db.undo.redo();
            db.settle();
        } else {
            std::vector<VLMTask*> tasks = liveTasks();
            VLMTask* task = tasks[size_t(pick(int(tasks.size())))];
            db.step([&] {
                switch (op) {
                case 0: task->setDateDue(someDate()); break;
                case 1: task->setDateToStart(someDate()); break;
                case 2: task->setDatePlanned(someDate()); break;
                // Completes an open task and reopens a completed one. The cast gives both branches
                // type void, as the conditional operator needs.
                case 3: task->isCompleted() ? task->setDateCompleted(QDateTime()) : (void)task->complete(); break;
                case 4: {
                    // Into another project: it may now take that project's dates.
                    VLMTask* project = projects[size_t(pick(int(projects.size())))];
                    if (!task->isProjectRoot() && task != project)
                        task->setParent(project);
                    break;
                }
                // Roots are spared because `projects` keeps plain pointers to them for the whole
                // loop. The extra draw lets only one in four of the other attempts delete, so the
                // tasks last longer.
                case 5:
                    if (!task->isProjectRoot() && pick(4) == 0)
                        db.context.deleteObjects({task});
                    break;
                // A flag is not a date, so the index must come through this edit unchanged.
                default: task->setFlagged(!task->isFlagged()); break;
                }
            });
        }
        // Constructed directly, because forEditingContext() would hand back the very index being
        // checked. Comparing after each step pins a difference to the edit that caused it.
        const VLMForecastDayIndex rebuilt(&db.context);
        ASSERT_EQ(contentsOf(*index), contentsOf(rebuilt)) << "after step " << step << " (op " << op << ")";
    }
    // Together with the next check this keeps the comparison from passing idly, with an index that
    // never reports a change or with two empty ones.
    EXPECT_GT(told, 100);
    EXPECT_GT(index->indexedTaskCount(), 0);
}

TEST(ForecastCoordinator, OfAStore)
{
    // Set before the store exists, so that every local day below is worked out in this zone.
    LocalZone zone("Europe/Berlin");
    storetest::Package package;
    EXPECT_EQ(VLMForecastCoordinator::forecastCoordinatorForDataStore(nullptr), nullptr);
    VLMXMLDataStore unconnected;
    EXPECT_EQ(VLMForecastCoordinator::forecastCoordinatorForDataStore(&unconnected), nullptr);

    std::unique_ptr<VLMXMLDataStore> store = package.create();
    VLMEditingContext* context = store->editingContext();
    // Declared after the store, so it is destroyed first, while the editing context it uses still
    // exists.
    std::unique_ptr<VLMForecastCoordinator> coordinator = VLMForecastCoordinator::forecastCoordinatorForDataStore(store.get());
    ASSERT_NE(coordinator, nullptr);
    EXPECT_EQ(coordinator->editingContext(), context);
    VLMTask* call = VLMTask::createInboxInEditingContext(context, true);
    call->setName(QStringLiteral("Call"));
    call->setDateDue(package.clock.now.addSecs(3600));
    // The coordinator's sets follow processed changes, so the new action is pushed through before
    // they are read.
    context->processPendingChanges();
    EXPECT_EQ(fetchtest::sortedNames(coordinator->dueSoonItems()), QStringList({QStringLiteral("Call")}));
    // Due an hour from the package's clock, the action counts as due today only while that hour
    // does not cross midnight.
    EXPECT_EQ(coordinator->todayDueItems().size(), size_t(1));
}
