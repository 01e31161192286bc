#pragma once
// A property-list file in the container the application shares with other
// processes of ours (a desktop widget, a command-line helper), which may
// write it at any time. Every read-modify-write holds an exclusive lock on
// "<file>.lock" beside it (flock; readers take it too, so nobody reads a
// half-applied change) and writes the file atomically (AtomicFile). The file
// is read as outside data: a regular file of at most maximumFileSize bytes,
// a dictionary {"version": 1, "entries": [dictionary, …]} of at most
// maximumEntries entries. A file that is not that is damaged: it is moved
// aside (kept for the person, never deleted), the operation fails with
// VLEErrorSharedFileDamaged naming both paths, and the next write starts a
// new file.
//
// The container is $XDG_DATA_HOME/Velloc/Shared (made 0700 by
// ensureContainerExists); tests point it elsewhere. Observers hear when the
// file may have changed (another process wrote it, or this one); a presenter
// also caches what it last read. Main thread only.

#include "Platform/Error.h"
#include "Platform/ObservationToken.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

enum VLEErrorCode : int {
    VLEErrorSharedFileDamaged = 140,   // the shared file is not one of ours (moved aside)
    VLEErrorSharedFileFull = 141,      // too many pending entries: the new one is refused
    VLEErrorSharedFileUnavailable = 142, // the container or its lock cannot be made or taken
    VLEErrorUnknownTask = 143,         // an external action for an identifier no action can have
};

class VLEPlistPresenter {
public:
    static constexpr qint64 maximumFileSize = 1024 * 1024;
    static constexpr qsizetype maximumEntries = 1000;

    static QString containerDirectory();
    // Empty: the default again.
    static void setContainerDirectory(const QString& path);
    static bool ensureContainerExists(platform::Error* outError = nullptr);
    // Every presenter alive, in the order made.
    static std::vector<VLEPlistPresenter*> presenters();

    explicit VLEPlistPresenter(QString fileName);
    ~VLEPlistPresenter();
    VLEPlistPresenter(const VLEPlistPresenter&) = delete;
    VLEPlistPresenter& operator=(const VLEPlistPresenter&) = delete;

    QString path() const;

    // Reads the file now (none: no entries) and tells the observers when what
    // it holds changed. On failure the cache keeps what it had.
    bool refreshPlistWithNotification(platform::Error* outError = nullptr);
    // What the last read gave.
    const QVariantList& entries() const { return entries_; }

    // Under the lock: reads the file, lets `edit` change its entries (false:
    // nothing is written, and its error is the answer), and writes them back
    // atomically when they changed. A damaged file is moved aside first and
    // fails the call (the entries of a damaged file are not guessed at).
    using Edit = std::function<bool(QVariantList& entries, platform::Error* outError)>;
    bool modify(const Edit& edit, platform::Error* outError = nullptr);

    // Removes the file (under the lock). A missing file is no failure.
    bool removePlist(platform::Error* outError = nullptr);

    // Called (on the main thread) whenever the file may have changed.
    [[nodiscard]] platform::ObservationToken addObserver(std::function<void()> observer);

private:
    struct Impl;
    bool readLocked(QVariantList* out, platform::Error* outError);
    void setEntries(QVariantList entries);
    void watch();

    QString fileName_;
    QVariantList entries_;
    std::unique_ptr<Impl> impl_;
};
