#pragma once
// The completion tests' database: the fetching tests' small database in a
// real store (completion reads its projects and tags from the store's
// caches), plus a second "Home" project inside Work, so a bare "Home" names
// two projects. Settled, nothing to undo.
//
//   Work: Launch ("Work : Launch"), Home ("Work : Home")
//   Home (top level), Inbox: Buy milk, Idea

#include "../../VellocModel/FetchingTestSupport.h"
#include "../../VellocModel/StoreTestSupport.h"

#include "App/Completion/VLICompletionController.h"
#include "App/Completion/VLICompletionTextField.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Objects/VLMProjectInfo.h"

#include <memory>

namespace velloc::test {

struct StoreDatabase : fetchtest::Objects {
    storetest::Package package;
    platform::UndoManager undo;
    std::unique_ptr<VLMXMLDataStore> store;
    VLMEditingContext* context = nullptr;
    VLMProjectInfo* workHome = nullptr;

    StoreDatabase()
    {
        store = package.create();
        context = store->editingContext();
        undo.setGroupsByEvent(false);
        context->setUndoManager(&undo);
        undo.beginUndoGrouping();
        static_cast<fetchtest::Objects&>(*this) = fetchtest::buildDatabase(*context, package.clock.now);
        workHome = VLMProjectInfo::addProjectAtEndOfFolder(work, context);
        workHome->task()->setName(QStringLiteral("Home"));
        undo.endUndoGrouping();
        context->processPendingChanges();
        undo.removeAllActions();
    }
    ~StoreDatabase()
    {
        context->setUndoManager(nullptr);
    }
};

// Counts a notification and keeps the last one's object and user info.
struct PostedNotifications {
    explicit PostedNotifications(const QString& name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(name, nullptr,
                                                                          [this](const platform::Notification& n) {
                                                                              ++count;
                                                                              object = n.object;
                                                                              userInfo = n.userInfo;
                                                                          }))
    {
    }
    int count = 0;
    const void* object = nullptr;
    QVariantMap userInfo;
    platform::ObservationToken token;
};

inline VLICompletionController* completion() { return VLICompletionController::sharedController(); }

inline std::string str(const QString& s) { return s.toStdString(); }

inline std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

} // namespace velloc::test
