// Writes a database of the benchmarks' shape (folders of projects, every
// action with three tags and a due and a defer date) to look at and try in
// the application at the sizes the benchmarks measure:
//
//   make_bench_database [--columnar] [--notes] <package path> <actions>
//   make_bench_database --set-layout columns|fluid <existing package path>
//   make_bench_database --demo [--columnar] <package path>
//
// --demo writes a small database such as a person keeps (a few projects in
// folders, tags, dates around today, estimates, flags and notes) to look at
// the rows with.
//
// --columnar (or --set-layout on a database made any other way) sets the
// database's row layout the way a person's choice of layout is stored, so
// both row layouts can be seen. The application must not have it open.
#include "BenchDatabaseShape.h"

#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace {

// A few weeks of a person's lists, dated around now.
void populateDemoDatabase(VLMEditingContext* c)
{
    // One clock reading serves every date below, so all offsets count from the same moment even if
    // the run crosses midnight.
    const QDateTime now = QDateTime::currentDateTime();
    std::map<QString, VLMContext*> tags;
    int rank = 0;
    for (const char* name : {"Home", "Office", "Errands", "Calls", "Waiting", "Computer"}) {
        auto* tag = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        tag->setName(QString::fromUtf8(name));
        // Ranks go up in steps of 100 in the order of the list: Home gets 100, Office 200, and
        // Computer, the last, 600.
        tag->setRank(rank += 100);
        tags[tag->name()] = tag;
    }
    // The rows below fill these members by position, so their order here must match the table. The
    // day counts are offsets from now, and 0 means that no date is set, so a row cannot ask for a
    // date of exactly today. For example, 0, -1, 0, 20, true gives no defer date, a due date of
    // yesterday, no planned date, 20 minutes and a flag.
    struct Action {
        const char* name;
        std::vector<const char*> tags;
        int deferDays = 0, dueDays = 0, plannedDays = 0, minutes = 0;
        bool flagged = false;
        const char* note = nullptr;
    };
    struct Project {
        const char* folder;
        const char* name;
        std::vector<Action> actions;
    };
    const std::vector<Project> projects{
        {"Work", "Quarterly report",
         {{"Collect the sales figures from the regional offices", {"Office", "Computer"}, -3, 2, 0, 45, true,
           "North and South sent theirs; East promised Friday."},
          {"Draft the summary for the board", {"Computer"}, 0, 4, 1, 90},
          {"Ask Dana for the charts", {"Calls", "Waiting"}, 0, 0, 0, 10},
          {"Print and bind ten copies", {"Office", "Errands"}, 3, 6}}},
        {"Work", "Website refresh",
         {{"Choose the new photographs", {"Computer"}, 0, 9, 0, 30},
          {"Review the contact form with the designer", {"Calls"}, 0, -1, 0, 20, true},
          {"Publish the new pages", {"Computer"}, 7, 14}}},
        {"Personal", "Move to the new flat",
         {{"Book the removal van", {"Calls"}, 0, 1, 0, 15, true, "Two quotes so far: 380 and 420."},
          {"Buy packing boxes and tape", {"Errands"}, 0, 3},
          {"Tell the bank the new address", {"Computer"}, 5, 20, 0, 10},
          {"Clean the old flat", {"Home"}, 12, 21, 0, 240}}},
        {"Personal", "Garden",
         {{"Cut back the roses", {"Home"}, 0, 0, 2, 60},
          {"Order bulbs for the spring", {"Computer", "Errands"}, 0, 10}}},
    };
    std::map<QString, VLMFolder*> folders;
    for (const Project& p : projects) {
        // A reference to the map's slot: a folder name seen for the first time yields a null
        // pointer, which the block below fills in place. The second "Work" project then finds the
        // folder the first one made.
        VLMFolder*& folder = folders[QString::fromUtf8(p.folder)];
        if (!folder) {
            folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
            folder->setName(QString::fromUtf8(p.folder));
            // The lookup above has already added the new entry, so size() counts it: Work gets
            // rank 100 and Personal 200.
            folder->setRank(int(folders.size()) * 100);
        }
        VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
        project->task()->setName(QString::fromUtf8(p.name));
        for (const Action& a : p.actions) {
            // The project's name and its actions belong to its task, so the actions are made under
            // project->task() and not under the project object.
            VLMTask* t = VLMTask::createActionInParent(project->task(), c);
            t->setName(QString::fromUtf8(a.name));
            if (a.deferDays)
                t->setDateToStart(now.addDays(a.deferDays));
            if (a.dueDays)
                t->setDateDue(now.addDays(a.dueDays));
            if (a.plannedDays)
                t->setDatePlanned(now.addDays(a.plannedDays));
            if (a.minutes)
                t->setEstimatedMinutes(a.minutes);
            t->setFlagged(a.flagged);
            if (a.note)
                t->setNote(QString::fromUtf8(a.note));
            std::vector<VLMContext*> own;
            // Each name here must be in the list of tags at the top. The map's operator[] does not
            // fail on an unknown name but adds a null pointer, which would be handed to addTags.
            for (const char* tag : a.tags)
                own.push_back(tags[QString::fromUtf8(tag)]);
            t->addTags(own);
        }
    }
    for (const char* name : {"Call the dentist about the appointment", "Read the article Sam sent"}) {
        VLMTask* t = VLMTask::createInboxInEditingContext(c, true);
        t->setName(QString::fromUtf8(name));
    }
}

} // namespace

int main(int argc, char** argv)
{
    ensureBenchApplication();
    bool columnar = false;
    bool notes = false;
    bool demo = false;
    QString setLayout;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // The option takes the next argument as its value, and ++i keeps that value out of the
        // positional arguments. As the last argument it has no value and is itself taken as
        // positional, as is any unknown option.
        if (argument == QLatin1String("--set-layout") && i + 1 < argc)
            setLayout = QString::fromLocal8Bit(argv[++i]);
        else if (argument == QLatin1String("--demo"))
            demo = true;
        else if (argument == QLatin1String("--columnar"))
            columnar = true;
        else if (argument == QLatin1String("--notes"))
            notes = true;
        else
            positional << argument;
    }
    // This mode changes an existing package and returns before the code that creates one. The
    // other flags have no effect on it.
    if (!setLayout.isEmpty()) {
        if (positional.size() != 1 || (setLayout != QLatin1String("columns") && setLayout != QLatin1String("fluid"))) {
            std::fprintf(stderr, "usage: %s --set-layout columns|fluid <existing package path>\n", argv[0]);
            return 2;
        }
        VLMXMLDataStore store;
        platform::Error error;
        if (!store.attachToExistingFileAtAbsoluteURL(positional[0], true, nullptr, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(positional[0]), qPrintable(error.debugDescription()));
            return 1;
        }
        VLMSettingWrapper* settings = store.editingContext()->settingWrapper();
        // The whole state is read, one key is changed and the map is written back, so that the
        // other keys stay. A state that is not a map converts to an empty one, which then holds
        // this key alone.
        QVariantMap state = settings->globalMetadataItemState().toMap();
        state.insert(QStringLiteral("usesColumnarLayout"), setLayout == QLatin1String("columns"));
        settings->setGlobalMetadataItemState(state);
        if (!store.saveTransaction(&error)) {
            std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(positional[0]), qPrintable(error.debugDescription()));
            return 1;
        }
        return 0;
    }
    bool ok = positional.size() == (demo ? 1 : 2);
    // toInt writes its result into ok, so one test below covers both a wrong number of arguments
    // and a bad number: "5000" passes, while "5k" clears ok. Zero and negative counts parse, and
    // are refused by the actions <= 0 test.
    const int actions = demo ? 0 : ok ? positional[1].toInt(&ok) : 0;
    if (!ok || (!demo && actions <= 0)) {
        std::fprintf(stderr, "usage: %s [--columnar] [--notes] <package path> <actions> | --demo [--columnar] <package path>\n", argv[0]);
        return 2;
    }
    const QString path = positional[0];
    // Tested before the store is made, so a path already in use ends the run with its contents
    // untouched.
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s already exists\n", qPrintable(path));
        return 1;
    }

    VLMXMLDataStore store;
    store.setCompressesTransactions(true);
    platform::Error error;
    if (!store.attachToNewFileAtAbsoluteURL(path, &error)) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error.debugDescription()));
        return 1;
    }
    VLMEditingContext* context = store.editingContext();
    context->setAutomaticallyProcessesPendingChanges(false);
    BenchDatabaseShape shape;
    shape.tagsPerAction = 3;
    shape.everyActionDated = true;
    shape.notes = notes;
    // The callback below holds this flag and error by reference. Once a save fails, the && skips
    // the later ones, so error still describes the first failure when it is printed.
    bool saved = true;
    shape.made = [&](int i, VLMTask* task, VLMProjectInfo*) {
        // Saves in batches, when i is 999, 1999, 2999 and so on. Calls without a task do not save.
        if (task && i % 1000 == 999)
            saved = saved && store.saveTransaction(&error);
    };
    if (demo)
        populateDemoDatabase(context);
    else
        populateBenchDatabase(context, actions, shape);
    // The database is new, so the state is set outright instead of being read and merged as for
    // --set-layout. It must come before the last save to be part of it.
    if (columnar)
        context->settingWrapper()->setGlobalMetadataItemState(QVariantMap{{QStringLiteral("usesColumnarLayout"), true}});
    // Writes what came after the last full batch. With --demo, which does not use the callback,
    // this is the only save after the package is created.
    saved = saved && store.saveTransaction(&error);
    if (!saved) {
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(path), qPrintable(error.debugDescription()));
        return 1;
    }
    std::printf("%s: %s%s\n", qPrintable(path), demo ? "demo" : qPrintable(QString::number(actions) + QStringLiteral(" actions")),
                columnar ? ", columnar rows" : "");
    return 0;
}
