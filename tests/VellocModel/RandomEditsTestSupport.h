#pragma once
// A database of every kind of container and every edit a person makes, in
// random order with a fixed seed, for the tests that hold something kept up
// change by change (the counts, the flagged actions) to one made afresh
// after every step; objects are chosen from lists in the order they were
// made (hash orders differ from run to run).

#include "ModelTestSupport.h"

#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <random>
#include <string>
#include <vector>

namespace randomedits {

inline QString label(const TDOObject* o)
{
    return modeltest::nameOf(o) + QLatin1Char(' ') + o->persistentIdentifier();
}

struct RandomEdits : modeltest::Fixture {
    std::mt19937 random{20261227};
    std::vector<VLMFolder*> folders;
    std::vector<VLMProjectInfo*> projects;
    std::vector<VLMTask*> tasks; // actions and groups, not projects' root actions
    std::vector<VLMContext*> tags;
    std::vector<std::string> log;

    int below(int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    T* pick(const std::vector<T*>& from, bool (*usable)(const T*) = nullptr)
    {
        std::vector<T*> live;
        for (T* o : from)
            if (!o->hasBeenDeletedOrInvalidated() && (!usable || usable(o)))
                live.push_back(o);
        return live.empty() ? nullptr : live[size_t(below(int(live.size())))];
    }
    static bool isAction(const VLMTask* t) { return !t->isProjectRoot(); }
    QDateTime someDate()
    {
        // Past due, due within hours, tomorrow (due soon), in four days, or none.
        static const qint64 hours[] = {-50, -2, 3, 20, 30, 47, 96, 200};
        return chance(15) ? QDateTime() : clock.now.addSecs(3600 * hours[below(8)]);
    }

    RandomEdits()
    {
        step([&] {
            folders = {folder(QStringLiteral("Work")), folder(QStringLiteral("Home"))};
            folders.push_back(folder(QStringLiteral("Work : Old"), folders[0]));
            tags = {tag(QStringLiteral("Errands")), tag(QStringLiteral("Calls")), tag(QStringLiteral("Waiting"))};
            tags.push_back(tag(QStringLiteral("Errands : Hardware"), tags[0]));
            tags[2]->setStatus(VLMStatusInactive);
            const int types[] = {VLMProjectTypeParallel, VLMProjectTypeSequential, VLMProjectTypeSingleActions};
            for (int i = 0; i < 6; ++i)
                projects.push_back(project(QStringLiteral("Project %1").arg(i), i < 5 ? folders[size_t(i % 3)] : nullptr, types[i % 3]));
            for (int i = 0; i < 30; ++i)
                addAction();
            for (int i = 0; i < 4; ++i)
                tasks.push_back(inbox(QStringLiteral("Inbox %1").arg(i)));
        });
        undo.removeAllActions();
    }

    void addAction()
    {
        VLMTask* parent = chance(30) ? pick(tasks) : nullptr;
        if (!parent)
            if (VLMProjectInfo* p = pick(projects))
                parent = p->task();
        VLMTask* t = parent ? action(QStringLiteral("Action %1").arg(tasks.size()), parent) : inbox(QStringLiteral("Inbox %1").arg(tasks.size()));
        t->setDateDue(chance(40) ? someDate() : QDateTime());
        t->setFlagged(chance(20));
        if (chance(30))
            t->addTags({tags[size_t(below(int(tags.size())))]});
        tasks.push_back(t);
    }

    // One edit a person makes, as one undo step.
    void edit()
    {
        const int kind = below(22);
        VLMTask* t = pick(tasks);
        VLMProjectInfo* p = pick(projects);
        VLMContext* tag = pick(tags);
        VLMFolder* f = pick(folders);
        log.push_back("edit " + std::to_string(kind) + (t ? " of " + label(t).toStdString() : std::string()));
        step([&] {
            switch (kind) {
            case 0: case 1:
                addAction();
                break;
            case 2:
                projects.push_back(project(QStringLiteral("New project %1").arg(projects.size()), f, below(3)));
                break;
            case 3: // an action and everything in it
                if (t && chance(60))
                    context.deleteObject(t);
                else
                    addAction();
                break;
            case 4: // a project with its root action and its actions; a folder with its projects; a tag with its links
                if (p && chance(30))
                    context.deleteObject(p);
                else if (f && chance(10))
                    context.deleteObject(f);
                else if (tag && chance(15))
                    context.deleteObject(tag);
                else
                    addAction();
                break;
            case 5:
                if (t)
                    t->isCompleted() ? t->setDateCompleted(QDateTime()) : (void)t->complete();
                break;
            case 6:
                if (t)
                    t->setDateHidden(t->isDropped() ? QDateTime() : clock.now);
                break;
            case 7:
                if (t)
                    t->setFlagged(!t->isFlagged());
                break;
            case 8:
                if (t)
                    t->setDateDue(someDate());
                break;
            case 9:
                if (t)
                    t->setDateToStart(chance(50) ? QDateTime() : clock.now.addSecs(3600 * (below(72) - 24)));
                break;
            case 10: { // into another project, group or the inbox
                if (!t)
                    break;
                VLMTask* into = chance(25) ? nullptr : (chance(50) ? pick(tasks) : (p ? p->task() : nullptr));
                if (t->canMoveToContainer(into, VLMTaskEntityName))
                    t->moveToContainer(into, VLMTaskEntityName);
                break;
            }
            case 11: // an inbox item given a project: it stays in the inbox
                if (t && p && t->isInInbox() && !t->parent())
                    t->setAssignedProjectTask(p->task());
                break;
            case 12:
                if (t && tag)
                    t->orderedTags().empty() || chance(50) ? t->addTags({tag}) : t->removeTags({t->orderedTags().front()});
                break;
            case 13:
                if (p) {
                    static const QString statuses[] = {VLMStatusActive, VLMStatusInactive, VLMStatusDone, VLMStatusDropped};
                    p->setStatus(statuses[below(4)]);
                }
                break;
            case 14:
                if (p)
                    p->setProjectType(below(3));
                break;
            case 15:
                if (tag) {
                    static const QString statuses[] = {VLMStatusActive, VLMStatusInactive, VLMStatusDropped};
                    tag->setStatus(statuses[below(3)]);
                }
                break;
            case 16:
                if (f)
                    f->setDateHidden(f->dateHidden().isValid() ? QDateTime() : clock.now);
                break;
            case 17:
                if (t)
                    t->setSequential(!t->isSequential());
                break;
            case 18: // a group becomes a project: its actions become the project's
                if (t && !t->isInInbox()) {
                    if (VLMProjectInfo* made = t->becomeProjectInFolder(f, 0, {}))
                        projects.push_back(made);
                }
                break;
            case 19:
                if (p)
                    p->setFolder(chance(30) ? nullptr : f);
                break;
            case 20: // another due-soon interval: every action is looked at again
                context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(86400 * (1 + below(3))), VLMSettingDueSoonInterval);
                break;
            case 21:
                if (tag && chance(50))
                    tag->setParent(chance(50) ? nullptr : pick(tags));
                else if (t && t->isRemaining())
                    t->drop();
                break;
            }
        });
    }

    void passTime()
    {
        clock.now = clock.now.addSecs(3600 * (1 + below(30)));
        log.push_back("time now " + clock.now.toString(Qt::ISODate).toStdString());
        context.noteTimeChanged();
    }
};

} // namespace randomedits
