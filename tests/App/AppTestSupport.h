#pragma once
// Shared fixtures of the application tests: real database packages in the
// test's private home, the application's document controller, and helpers to
// count what was written.

#include "App/Controller.h"
#include "App/DefaultDatabase.h"
#include "App/SeedDatabase.h"
#include "App/Document.h"
#include "App/DocumentController.h"
#include "App/DocumentWindowController.h"
#include "TestEnvironment.h"
#include "Platform/RunLoop.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace apptest {

using namespace velloc;

// Each test case gets its own home and data home, so cases do not see each
// other's files also when the whole suite runs in one process.
class IsolatedHome {
public:
    IsolatedHome()
        : savedHome_(qgetenv("HOME"))
        , savedDataHome_(qgetenv("XDG_DATA_HOME"))
        , home_(velloc::test::homePath() + QStringLiteral("/case-XXXXXX"))
    {
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path() + QStringLiteral("/data")));
        DefaultDatabase::resetForTesting();
    }
    ~IsolatedHome()
    {
        qputenv("HOME", savedHome_);
        qputenv("XDG_DATA_HOME", savedDataHome_);
        DefaultDatabase::resetForTesting();
    }
    QString path() const { return home_.path(); }

private:
    QByteArray savedHome_;
    QByteArray savedDataHome_;
    QTemporaryDir home_;
};

// The home of the running test case.
inline QString scratch() { return QDir::homePath(); }

class IsolatedTest : public ::testing::Test {
    IsolatedHome home_;
};

inline QString defaultPath() { return DefaultDatabase::defaultDocumentURL().toLocalFile(); }

// A new, empty database package (its root transaction only).
inline void makeDatabase(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    VLMXMLDataStore store;
    platform::Error error;
    ASSERT_TRUE(store.attachToNewFileAtAbsoluteURL(path, &error)) << error.debugDescription().toStdString();
    store.documentClosed();
}

inline int transactionFileCount(const QString& package)
{
    std::vector<VLMPackage::TransactionFile> files;
    if (!VLMPackage::listTransactionFiles(package, &files, nullptr))
        return -1;
    return int(files.size());
}

// Names of the inbox actions as a fresh reading of the package has them
// (read-only: the document under test holds the package's lock).
inline QStringList inboxNamesOnDisk(const QString& package)
{
    VLMXMLDataStore store;
    store.setReadOnly(true);
    if (!store.attachToExistingFileAtAbsoluteURL(package, false, nullptr, nullptr))
        return {QStringLiteral("<unreadable>")};
    QStringList names;
    for (VLMTask* task : store.editingContext()->inboxTasks())
        names.append(task->name());
    store.documentClosed();
    return names;
}

// The seed's default database (made first) with, besides its Miscellaneous,
// a folder "Work" holding the project "Launch" with the given actions;
// `before` may change the store before it is saved.
inline bool seedDefaultDatabaseWithLaunchProject(const QStringList& actions,
                                                 const std::function<bool(VLMXMLDataStore&)>& before = {})
{
    if (!SeedDatabase::createDefaultDatabase())
        return false;
    VLMXMLDataStore store;
    if (!store.attachToExistingFileAtAbsoluteURL(defaultPath(), false, nullptr, nullptr))
        return false;
    VLMEditingContext* context = store.editingContext();
    auto* folder = static_cast<VLMFolder*>(context->insertNewObjectForEntityForName(VLMFolderEntityName));
    folder->setName(QStringLiteral("Work"));
    folder->setRank(context->rankAfterLastChild(nullptr, VLMFolderEntityName));
    VLMProjectInfo* launch = VLMProjectInfo::addProjectAtEndOfFolder(folder, context);
    launch->task()->setName(QStringLiteral("Launch"));
    for (const QString& name : actions)
        VLMTask::createActionInParent(launch->task(), context)->setName(name);
    context->processPendingChanges();
    const bool saved = (!before || before(store)) && store.saveTransaction(nullptr);
    store.documentClosed();
    return saved;
}

inline VLMTask* addInboxAction(Document* document, const QString& name)
{
    VLMTask* task = VLMTask::createInboxInEditingContext(document->editingContext(), true);
    task->setName(name);
    return task;
}

// The application's document controller as the shared one, for one test.
class AppFixture : public IsolatedTest {
protected:
    void SetUp() override
    {
        documents_ = std::make_unique<DocumentController>();
        ASSERT_EQ(DocumentController::sharedDocumentController(), documents_.get());
    }
    void TearDown() override
    {
        for (platform::Document* d : documents_->documents())
            d->close();
        platform::UndoManager::endAnyOpenUndoGroups();
        platform::RunLoop::runFor(0);
        documents_.reset();
    }

    Document* open(const QString& path, platform::Error* outError = nullptr)
    {
        Document* opened = nullptr;
        documents_->openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), false,
                                                  [&](platform::Document* d, bool, const platform::Error& e) {
                                                      opened = qobject_cast<Document*>(d);
                                                      if (outError)
                                                          *outError = e;
                                                  });
        return opened;
    }

    std::unique_ptr<DocumentController> documents_;
};

} // namespace apptest
