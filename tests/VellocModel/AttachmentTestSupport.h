/*
 * Gives tests a new database to fill and ways to record what it announces. The helpers insert
 * objects straight into the store's editing context, where they stay unsaved until saveClean
 * writes them and clears the undo history. The recorders start listening when constructed and
 * gather notifications from then on, so one is created just before the change under test. Their
 * callbacks hold the recorder's address, so a recorder must not be copied or moved while it
 * listens.
 */
#pragma once
// Fixtures for the attachment, import and anonymizer tests: a writable store
// with an undo manager, and recorders of the objects-did-change notification
// and of any named notification.

#include "StoreTestSupport.h"

#include "Platform/ObservationToken.h"

#include <gtest/gtest.h>

namespace attachmenttest {

// A new database with an undo manager on its editing context.
struct StoreFixture {
    // Members are destroyed in reverse order, so the store goes before the undo manager and the
    // package it was created from. The context is a plain pointer obtained from the store and must
    // not be used after it.
    storetest::Package pkg;
    platform::UndoManager undo;
    std::unique_ptr<VLMXMLDataStore> store;
    VLMEditingContext* context = nullptr;

    StoreFixture()
    {
        undo.setGroupsByEvent(false);
        store = pkg.create();
        context = store->editingContext();
        context->setUndoManager(&undo);
    }
    VLMProjectInfo* project(const QString& name, VLMFolder* folder = nullptr)
    {
        VLMProjectInfo* p = VLMProjectInfo::addProjectAtEndOfFolder(folder, context);
        // The name is set on the project's task, so a project is found by name among the tasks.
        p->task()->setName(name);
        return p;
    }
    VLMTask* action(const QString& name, VLMTask* parent)
    {
        VLMTask* t = VLMTask::createActionInParent(parent, context);
        t->setName(name);
        return t;
    }
    VLMFolder* folder(const QString& name, VLMFolder* parent = nullptr)
    {
        auto* f = static_cast<VLMFolder*>(context->insertNewObjectForEntityForName(VLMFolderEntityName));
        f->setName(name);
        // The rank is asked for before the parent is set, so the new folder isn't yet among the
        // children it is to follow. The tag helper keeps the same order.
        f->setRank(context->rankAfterLastChild(parent, VLMFolderEntityName));
        f->setParent(parent);
        return f;
    }
    VLMContext* tag(const QString& name, VLMContext* parent = nullptr)
    {
        auto* c = static_cast<VLMContext*>(context->insertNewObjectForEntityForName(VLMContextEntityName));
        c->setName(name);
        c->setRank(context->rankAfterLastChild(parent, VLMContextEntityName));
        c->setParent(parent);
        return c;
    }
    // Saves and forgets the undo history, as after opening a document.
    void saveClean()
    {
        platform::Error error;
        // A failed assertion leaves just this helper: the undo history then stays and the calling
        // test carries on with a recorded failure. On success, pending changes are processed
        // first, so that undo actions registered by that step are cleared too.
        ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
        context->processPendingChanges();
        undo.removeAllActions();
    }
};

struct DidChange {
    // The sets add up over all notifications received, so an object inserted in one and changed in
    // a later one is in both. The count tells whether changes came together or apart.
    TDOObjectSet inserted, updated, deleted;
    int count = 0;
    // Declared last and so destroyed first, while the sets its callback writes to still exist.
    platform::ObservationToken token;
    explicit DidChange(TDOEditingContext* c)
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            TDOEditingContextObjectsDidChangeNotification, c, [this](const platform::Notification& n) {
                ++count;
                inserted += TDOObjectSetFromUserInfo(n.userInfo, TDOInsertedObjectsKey);
                updated += TDOObjectSetFromUserInfo(n.userInfo, TDOUpdatedObjectsKey);
                deleted += TDOObjectSetFromUserInfo(n.userInfo, TDODeletedObjectsKey);
            });
    }
};

struct Posted {
    std::vector<platform::Notification> notifications;
    platform::ObservationToken token;
    Posted(const QString& name, const void* object)
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            name, object, [this](const platform::Notification& n) { notifications.push_back(n); });
    }
};

// The objects of a to-many key's value (a list of object variants).
inline std::vector<TDOObject*> objectsIn(const QVariant& list)
{
    // Keeps the list's order and its duplicates. A variant that can't be read as a list gives an
    // empty vector.
    std::vector<TDOObject*> out;
    for (const QVariant& v : list.toList())
        out.push_back(TDOObject::objectFromVariant(v));
    return out;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that is missing or can't be opened looks the same as an empty one, so callers must
    // tell these apart themselves.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // The data is flushed when the QFile goes out of scope, so it can be read back once the
    // function has returned.
    f.write(data);
}

inline QStringList entries(const QString& dir)
{
    // On Unix, the System filter is what makes broken symbolic links appear in the list. Sorting
    // by name lets tests compare it with a fixed list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

} // namespace attachmenttest
