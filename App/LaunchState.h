#pragma once
// The user's document windows, held in memory while the database document is
// closed only to be opened again at once (rebuilding the database or its
// cache, saving and closing it around an outside change): how many there
// were, their frames and restorable state, which were minimised, which were
// tabs of one window and which tab was shown. It is never written to disk.
//
// Made right before the document closes (Document::launchState) and used once
// on the reopened document (Document::restoreLaunchState).

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace platform {
class Window;
class WindowController;
} // namespace platform

namespace velloc {

// The keys every window archive holds besides its controller's restorable state.
inline const QString LaunchStateWindowFrameKey = QStringLiteral("LaunchStateWindowFrame");
inline const QString LaunchStateWindowIdKey = QStringLiteral("LaunchStateWindowId");
inline const QString LaunchStateWindowMiniaturizedKey = QStringLiteral("LaunchStateWindowMiniaturized");

class LaunchState {
public:
    // One archive per window, front window first: a map of the window's saved
    // frame string, its identifier and (only when it was minimised) true,
    // plus what its controller encodes as restorable state, in the form window
    // restoration reads it back.
    QVariantList windowArchives;
    // Tab group identifier → identifiers of its windows, in tab order.
    QHash<QString, QStringList> windowGroups;
    // Tab group identifier → identifier of the tab the group shows.
    QHash<QString, QString> selectedWindows;
    // Window identifier → the window that came back for it, filled by each
    // restore (which leaves its record in the state it was given).
    mutable QHash<QString, QPointer<platform::Window>> registeredWindows;
    // The identifiers given out while capturing, by the identity of the window
    // or tab group they were given to (compared, never followed).
    QHash<const void*, QString> registeredObjectIdentifiers;
    // The number of the last identifier given out.
    int nextIdIndex = 0;

    // The picture of the windows of `controllers`, given in window order,
    // front first; a controller whose window was never made is left out.
    static LaunchState capture(const QList<platform::WindowController*>& controllers);

    // Brings the windows back, back window first, so the front window is made
    // and shown last. `addWindowController` adds a new controller to the
    // document without showing its window (one that gives none restores
    // nothing for that archive). An archive that is not a map with a window
    // identifier is skipped; the others still come back. Windows that were
    // minimised are minimised once every window has been shown.
    void restore(const std::function<platform::WindowController*()>& addWindowController) const;

    // The identifier of `object`: "1", "2", … in the order objects are first
    // met; an object met again gets its earlier identifier.
    QString identifierForObject(const void* object);

private:
    void rebuildTabGroups() const;
};

} // namespace velloc
