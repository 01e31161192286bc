/*
 * Answers sync queries for an application with no server: syncURI() is empty, so
 * isSyncConfigured() is false, and the base syncNowWithType() reports an error. Managers come from
 * an installed factory, while the replacing flag and temporary manager are shared process-wide.
 */
#include "App/Sync/SyncManager.h"

#include "App/ErrorCodes.h"
#include "App/Tr.h"

#include <QPointer>

namespace velloc {

namespace {
bool replacingLocalDatabase = false;
// Turns null when the manager is destroyed, so temporarySyncManager() cannot return a dangling
// pointer.
QPointer<SyncManager> temporaryManager;
SyncManager::Factory& factory()
{
    // Built on first use, so setFactory() works even during another file's static initialization.
    static SyncManager::Factory f;
    return f;
}
} // namespace

SyncManager::SyncManager() = default;
SyncManager::~SyncManager() = default;

bool SyncManager::isSyncConfigured() { return !syncURI().isEmpty(); }
QUrl SyncManager::syncURI() { return {}; }
bool SyncManager::isReplacingLocalDatabaseWithRemoteDatabase() { return replacingLocalDatabase; }
void SyncManager::setIsReplacingLocalDatabaseWithRemoteDatabase(bool replacing) { replacingLocalDatabase = replacing; }
SyncManager* SyncManager::temporarySyncManager() { return temporaryManager; }
void SyncManager::setTemporarySyncManager(SyncManager* manager)
{
    if (temporaryManager != manager)
        temporaryManager = manager;
}
void SyncManager::initializeSharedFileManagerDelegate() {}

void SyncManager::setFactory(Factory f) { factory() = std::move(f); }

std::unique_ptr<SyncManager> SyncManager::makeForDocument(Document* document)
{
    // Calling an empty std::function would throw; without a factory the document gets null.
    if (factory())
        return factory()(document);
    return nullptr;
}

bool SyncManager::syncNowWithType(SyncType, SyncTrigger, platform::Error* outError)
{
    return platform::setError(outError, platform::Error::make(platform::VellocErrorDomain, DocumentErrorSyncNotConfigured,
                                                              Tr::tr("Sync not configured."),
                                                              Tr::tr("No sync server is set up.")));
}

// Repeated edits collapse into one flag; source and priority are not kept.
void SyncManager::editAvailableInSource(EditSource, qint64) { unsyncedEdit_ = true; }

void SyncManager::performDelayedIntegrationImmediatelyIfNecessary() { needsDelayedIntegration_ = false; }

} // namespace velloc
