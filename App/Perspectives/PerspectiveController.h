#pragma once
// The perspective list of the process: the built-in perspectives and the
// custom perspectives of the default database, in list order, with the
// favourites (a sidebar tab each in every window of the default database).
// The list belongs to the model's VLMPerspectivesController, one per open
// default database; this controller owns it between
// initializePerspectivesWithDataStore and willCloseDefaultDataStore, mirrors
// its list for observers and forwards lookups, favourites and moves to it.
// Without an open default database the list is empty, lookups answer none and
// the favourites are empty; builtInPerspectiveIdentifiers still answers.
//
// Observable: PerspectiveArrayBinding ("perspectiveArray") is announced
// whenever the mirrored list is replaced (a perspective added, removed,
// renamed or moved; the database opening or closing);
// "favoritePerspectiveIdentifiers" and "perspectiveToolbarIdentifiers" follow
// it, and the favourites are announced too when the favourites preference
// changes.

#include "Platform/Error.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class VLMPerspective;
class VLMPerspectiveProtocol;
class VLMPerspectivesController;
class VLMXMLDataStore;
class VLPreference;

namespace velloc {

inline const QString PerspectiveArrayBinding = QStringLiteral("perspectiveArray");
inline const QString PerspectiveControllerFavoritePerspectiveIdentifiersKey = QStringLiteral("favoritePerspectiveIdentifiers");
inline const QString PerspectiveControllerPerspectiveToolbarIdentifiersKey = QStringLiteral("perspectiveToolbarIdentifiers");
// The suffix of a perspective's toolbar item identifier.
inline const QString PerspectiveToolbarIdentifierSuffix = QStringLiteral(".PerspectiveTemplate");

class PerspectiveController : public platform::KeyValueObservable {
public:
    PerspectiveController();
    ~PerspectiveController() override;
    PerspectiveController(const PerspectiveController&) = delete;
    PerspectiveController& operator=(const PerspectiveController&) = delete;

    // Made on first use; tests may install their own.
    static PerspectiveController* sharedPerspectiveController();
    static void setSharedPerspectiveController(PerspectiveController* controller);

    // Ends editing in the perspectives window; always succeeds.
    virtual bool commitEditing() { return true; }
    // The default database's store connected: the list is loaded from it.
    virtual void initializePerspectivesWithDataStore(VLMXMLDataStore* store);
    // The default database's store is about to close: the list goes.
    virtual void willCloseDefaultDataStore(VLMXMLDataStore* store);
    VLMXMLDataStore* dataStore() const { return dataStore_; }

    // The model's list controller; none without an open default database.
    VLMPerspectivesController* perspectivesController() const { return list_.get(); }
    // Asks the list controller, when there is one, to read its list again.
    void updatePerspectives();

    // ---- the list ----
    // The mirrored list, in list order (PerspectiveArrayBinding).
    const std::vector<VLMPerspectiveProtocol*>& perspectives() const { return perspectives_; }
    const std::vector<VLMPerspectiveProtocol*>& perspectiveArray() const { return perspectives_; }
    QStringList perspectiveIdentifiers() const;
    VLMPerspectiveProtocol* perspectiveForIdentifier(const QString& identifier) const;
    // The first perspective whose name equals `name`, ignoring case.
    VLMPerspectiveProtocol* perspectiveForName(const QString& name) const;
    // Moves the perspective before the `index`-th of the list (past the end:
    // to the end); false without a list or for a perspective not in it.
    bool movePerspective(VLMPerspectiveProtocol* perspective, size_t index);

    // ---- built-in and favourite perspectives ----
    // The model's built-in identifiers, whether or not a database is open.
    static QStringList builtInPerspectiveIdentifiers();
    // The favourites in list order; empty without a list.
    QStringList favoritePerspectiveIdentifiers() const;
    bool isFavoriteForPerspective(VLMPerspectiveProtocol* perspective) const;
    // Nothing without a list.
    void setIsFavoriteForPerspective(bool favorite, VLMPerspectiveProtocol* perspective);
    // The preference the favourites are stored in (sidebars observe it).
    static VLPreference* favoritesPreference();

    // ---- toolbar identifiers ----
    // `identifier` followed by ".PerspectiveTemplate".
    static QString perspectiveToolbarIdentifierForPerspectiveIdentifier(const QString& identifier);
    // The identifier again; empty for a string without the suffix.
    static QString perspectiveIdentifierForPerspectiveToolbarIdentifier(const QString& toolbarIdentifier);
    QStringList perspectiveToolbarIdentifiers() const;

    // ---- import ----
    // A perspective package made into a new custom perspective of the default
    // database; none with the error filled (no open default database: the
    // user-cancelled error, as the opening of the file was not the user's
    // mistake to report).
    VLMPerspective* loadPerspectiveFromFileAtPath(const QString& path, platform::Error* outError = nullptr);

    QVariant valueForKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

private:
    void mirrorList();

    VLMXMLDataStore* dataStore_ = nullptr;
    std::unique_ptr<VLMPerspectivesController> list_;
    std::vector<VLMPerspectiveProtocol*> perspectives_;
    platform::ObservationToken listObservation_;
    platform::ObservationToken favoritesObservation_;
};

} // namespace velloc
