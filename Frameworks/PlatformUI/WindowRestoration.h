#pragma once
// Window restoration between launches: the restorable windows' frames,
// restorable state (what their controllers encode), documents and tab groups
// are written to a property-list file whenever a window's state is marked
// stale (coalesced) and when the application terminates; at the next launch
// they are restored, back to front, before the application announces that
// restoring windows has finished.
//
// A window of a document comes back by reopening the document and asking it
// for the window (Document::restoreDocumentWindow); other windows come back
// through the restorer registered for their restoration identifier.

#include "Platform/Error.h"
#include "PlatformUI/RestorationCoder.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

namespace platform {

class Window;

class WindowRestoration : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(Window* window, const Error& error)>;
    using Restorer = std::function<void(const QString& identifier, const RestorationCoder& state, Completion completion)>;

    explicit WindowRestoration(const QString& filePath = defaultFilePath(), QObject* parent = nullptr);
    ~WindowRestoration() override;
    // "<application data>/Saved Window State.plist".
    static QString defaultFilePath();
    QString filePath() const { return filePath_; }

    void registerRestorer(const QString& identifier, Restorer restorer);

    // Hooks into the application: restoration at launch, saving when a window's
    // state goes stale and at termination.
    void install();

    // The state of every restorable window now, front to back.
    QVariantList encodedWindows() const;
    bool save(Error* outError = nullptr);
    void saveSoon();
    // Restores what the file holds; `done` runs once every window has answered.
    // A file that cannot be read (damaged, not a regular file, too large) is
    // moved aside (PropertyList::moveFileAside) and nothing is restored; if it
    // cannot be moved, it is not overwritten: save() fails this session.
    void restore(std::function<void()> done);
    // Saved state is dropped (for a launch that should start afresh).
    void discardSavedState();

private:
    // The saved windows; none when there is no file or it is damaged (then moved aside).
    QVariantList readSavedWindows();

    QString filePath_;
    QHash<QString, Restorer> restorers_;
    QTimer saveTimer_;
    bool damagedFileKept_ = false; // a damaged file stands at filePath_ and must not be overwritten
};

} // namespace platform
