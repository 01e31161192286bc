#pragma once
// What the product's shared views ask about the database. They do not know
// which program they run in; the program answers through a PlatformAPI it
// installs at start-up.

#include <QString>
#include <functional>

class VLMXMLDataStore;
class QObject;

inline const QString VLUIDatabaseManagerDidRemoveLocalDataStoreNotification =
    QStringLiteral("VLUIDatabaseManagerDidRemoveLocalDataStoreNotification");

class VLUIDatabaseManager {
public:
    struct PlatformAPI {
        std::function<VLMXMLDataStore*()> primaryDataStore;
        std::function<bool()> attemptMainThreadDatabaseAccess;
        // The state provider of a view's window (its window controller), or none.
        std::function<QObject*(QObject* context)> stateProviderForContext;
    };
    static void installPlatformAPI(PlatformAPI api);

    // None until the program's database is open and connected.
    static VLMXMLDataStore* primaryDataStore();
    static bool attemptMainThreadDatabaseAccess();
    // Runs the operation at once, on the calling thread.
    static void withMainThreadDatabaseAccessAvailablePerformOperation(const std::function<void()>& operation);
    static QObject* stateProviderForContext(QObject* context);
};
