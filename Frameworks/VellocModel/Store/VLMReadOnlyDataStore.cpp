/*
 * Keeps a read-only VLMXMLDataStore in step with a package that another thread or process may be
 * writing. Access goes through synchronouslyAccessDataStore, which holds the store's mutex while
 * it compares the transaction file names with those last loaded, reloads if they differ, and runs
 * the caller's block. One shared store for the default path is kept under a separate global mutex
 * and replaced once invalidated. Where both mutexes are needed, the global one is taken first.
 */
#include "VellocModel/Store/VLMReadOnlyDataStore.h"

#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/VLMTr.h"

#include <chrono>
#include <thread>

namespace {
std::mutex defaultMutex;
QString& defaultPath()
{
    static QString path;
    return path;
}
std::shared_ptr<VLMReadOnlyDataStore>& heldDefault()
{
    static std::shared_ptr<VLMReadOnlyDataStore> store;
    return store;
}

QStringList fileNames(const QString& path)
{
    std::vector<VLMPackage::TransactionFile> files;
    QStringList names;
    // A listing that fails gives an empty list, the same as a package without transactions;
    // reloadIfChanged allows for that.
    if (VLMPackage::listTransactionFiles(path, &files, nullptr))
        for (const auto& f : files)
            names << f.fileName;
    return names;
}
} // namespace

void VLMReadOnlyDataStore::setDefaultDatabasePath(const QString& path)
{
    std::lock_guard lock(defaultMutex);
    defaultPath() = path;
    // Only this reference is dropped: callers still holding the old store can go on using it.
    heldDefault().reset();
}

QString VLMReadOnlyDataStore::defaultDatabasePath()
{
    std::lock_guard lock(defaultMutex);
    return defaultPath();
}

std::shared_ptr<VLMReadOnlyDataStore> VLMReadOnlyDataStore::readOnlyDefaultDataStore(platform::Error* outError)
{
    std::lock_guard lock(defaultMutex);
    // isInvalidated takes the store's own mutex, so this waits for a block running on that store.
    if (auto store = heldDefault(); store && !store->isInvalidated())
        return store;
    auto store = open(defaultPath(), outError);
    // After a failed open this holds null, so the next call tries again.
    heldDefault() = store;
    return store;
}

std::shared_ptr<VLMReadOnlyDataStore> VLMReadOnlyDataStore::open(const QString& path, platform::Error* outError)
{
    std::shared_ptr<VLMReadOnlyDataStore> store(new VLMReadOnlyDataStore(path));
    // Declared after the store, so on failure the mutex is unlocked before the store that contains
    // it is destroyed.
    std::lock_guard lock(store->mutex_);
    if (!store->reloadIfChanged(outError))
        return nullptr;
    return store;
}

VLMReadOnlyDataStore::VLMReadOnlyDataStore(QString path) : path_(std::move(path)) {}
VLMReadOnlyDataStore::~VLMReadOnlyDataStore() = default;

bool VLMReadOnlyDataStore::isInvalidated() const
{
    std::lock_guard lock(mutex_);
    return invalidated_;
}

void VLMReadOnlyDataStore::invalidate()
{
    std::lock_guard lock(mutex_);
    invalidated_ = true;
    store_.reset();
}

bool VLMReadOnlyDataStore::reloadIfChanged(platform::Error* outError)
{
    // The writer may remove compacted files between our listing and our
    // reading, and may compact several times in a row: a failed load is tried
    // again on a fresh listing for as long as the listing keeps changing (up to
    // a bound), and counts only when the package stood still while it failed.
    constexpr int maximumAttempts = 100;
    std::chrono::milliseconds pause(1);
    for (int attempt = 0;; ++attempt) {
        const QStringList files = fileNames(path_);
        // An empty listing may be a failed one, so it never counts as unchanged: the load below
        // runs and reports the error.
        if (store_ && files == loadedFiles_ && !files.isEmpty())
            return true;
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setReadOnly(true);
        VLMDataStoreAttachStatus status;
        platform::Error error;
        if (store->attachToExistingFileAtAbsoluteURL(path_, true, &status, &error)) {
            // Replaced only after a complete load. Pointers taken from the previous store's
            // editing context die here.
            store_ = std::move(store);
            loadedFiles_ = files;
            return true;
        }
        if (attempt + 1 >= maximumAttempts || fileNames(path_) == files)
            return platform::setError(outError, error);
        // Give the writer a moment to finish removing what it replaced.
        std::this_thread::sleep_for(pause);
        // Pauses run 1, 2, 4, 8, 16, 32, then 50 ms, so the 99 waits between 100 attempts add up
        // to about 4.7 seconds.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

bool VLMReadOnlyDataStore::synchronouslyAccessDataStore(const std::function<void(VLMReadOnlyDataStore&)>& block,
                                                        platform::Error* outError)
{
    // The mutex is not recursive and stays held during the block, which must not call
    // isInvalidated, invalidate or this method on the same store.
    std::lock_guard lock(mutex_);
    if (invalidated_)
        return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorNotConnected,
                                                                  VLMTr::tr("The read-only database was closed.")));
    if (!reloadIfChanged(outError))
        return false;
    block(*this);
    return true;
}

VLMEditingContext* VLMReadOnlyDataStore::editingContext() const
{
    return store_ ? store_->editingContext() : nullptr;
}

bool VLMReadOnlyDataStore::hasCapabilityNamed(const QString& name) const
{
    return store_ && store_->hasCapabilityNamed(name);
}
