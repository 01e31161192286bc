/*
 * Forwards each database question to a function in one process-wide PlatformAPI. Until
 * installPlatformAPI has run, or where a function was left empty, the answer is null or false. A
 * second installation replaces the whole set.
 */
#include "VellocUI/VLUIDatabaseManager.h"

namespace {
VLUIDatabaseManager::PlatformAPI& api()
{
    static VLUIDatabaseManager::PlatformAPI installed;
    return installed;
}
} // namespace

void VLUIDatabaseManager::installPlatformAPI(PlatformAPI platformAPI) { api() = std::move(platformAPI); }

VLMXMLDataStore* VLUIDatabaseManager::primaryDataStore() { return api().primaryDataStore ? api().primaryDataStore() : nullptr; }

bool VLUIDatabaseManager::attemptMainThreadDatabaseAccess()
{
    return api().attemptMainThreadDatabaseAccess && api().attemptMainThreadDatabaseAccess();
}

void VLUIDatabaseManager::withMainThreadDatabaseAccessAvailablePerformOperation(const std::function<void()>& operation)
{
    if (operation)
        operation();
}

QObject* VLUIDatabaseManager::stateProviderForContext(QObject* context)
{
    // A null context gets null at once, without the program being asked.
    return api().stateProviderForContext && context ? api().stateProviderForContext(context) : nullptr;
}
