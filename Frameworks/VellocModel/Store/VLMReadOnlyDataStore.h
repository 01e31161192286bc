#pragma once
// A read-only view of a database package, for use away from the GUI thread or
// from another process while the application writes to the same package.
// Transaction files appear whole (they are renamed into place), so each load
// sees a set of complete saves: a consistent state.

#include "Platform/Error.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class VLMEditingContext;
class VLMXMLDataStore;

class VLMReadOnlyDataStore {
public:
    // Where readOnlyDefaultDataStore() looks (set by the application at start).
    static void setDefaultDatabasePath(const QString& path);
    static QString defaultDatabasePath();
    // The shared store of the default database while it is usable, else a fresh
    // one; none when the database cannot be opened.
    static std::shared_ptr<VLMReadOnlyDataStore> readOnlyDefaultDataStore(platform::Error* outError = nullptr);
    static std::shared_ptr<VLMReadOnlyDataStore> open(const QString& path, platform::Error* outError = nullptr);

    ~VLMReadOnlyDataStore();

    bool isInvalidated() const;
    // Gives the store up; readOnlyDefaultDataStore() then answers a fresh one.
    void invalidate();

    // Brings the store up to date with the package, then runs `block` with the
    // store locked; returns once the block ran. False (and no call) when the
    // store is invalidated or the package can no longer be read.
    bool synchronouslyAccessDataStore(const std::function<void(VLMReadOnlyDataStore&)>& block,
                                      platform::Error* outError = nullptr);

    // Valid inside synchronouslyAccessDataStore.
    VLMEditingContext* editingContext() const;
    bool hasCapabilityNamed(const QString& name) const;
    const QString& path() const { return path_; }

private:
    explicit VLMReadOnlyDataStore(QString path);
    bool reloadIfChanged(platform::Error* outError);

    QString path_;
    mutable std::mutex mutex_;
    std::unique_ptr<VLMXMLDataStore> store_;
    QStringList loadedFiles_;
    bool invalidated_ = false;
};
