#pragma once
// The perspectives of the open default database as the application lists
// them: the built-in tabs and the custom perspectives in one ordered list,
// lookups, moves, favourites and the import of perspective packages. One per
// open default database.
//
// The order is the database setting VLMCustomPerspectiveOrderSettingName (a
// list of identifiers), written by the first move; until then the tabs come
// first, in tab order, then the custom perspectives by name. Perspectives the
// setting does not name (new ones, another client's) follow the named ones in
// that default order. Reserved perspectives (the Search tab) are not listed.
//
// Favourites are a user preference (favoritesPreference, observed by the
// sidebars), shared by every database: an identifier this database does not
// know is kept in it, but not answered.
//
// Observable: VLMPerspectivesControllerPerspectivesKey is announced (and the
// delegate told) whenever the list's members, order or names change, by any
// path: an edit, undo, another client's change arriving.

#include "Platform/Error.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"

#include <QStringList>
#include <memory>
#include <vector>

class VLMEditingContext;
class VLMPerspective;
class VLMPerspectiveProtocol;
class VLMPerspectiveWrapper;
class VLMXMLDataStore;
class VLPreference;

inline const QString VLMPerspectivesControllerPerspectivesKey = QStringLiteral("perspectives");
inline const QString VLMFavoritePerspectivesPreferenceKey = QStringLiteral("FavoritePerspectiveIdentifiers");

class VLMPerspectivesController;

class VLMPerspectivesControllerDelegate {
public:
    virtual ~VLMPerspectivesControllerDelegate() = default;
    // After the list changed.
    virtual void perspectivesControllerDidChangePerspectives(VLMPerspectivesController* controller) { (void)controller; }
};

class VLMPerspectivesController : public platform::KeyValueObservable {
public:
    // The tabs, in tab order.
    static const QStringList& builtInPerspectiveIdentifiers();

    // Follows the store's editing context (a reconnected store's new one at
    // the next refresh) until the store announces that it closes.
    explicit VLMPerspectivesController(VLMXMLDataStore* dataStore, VLMPerspectivesControllerDelegate* delegate = nullptr);
    // The same over an editing context without a store.
    explicit VLMPerspectivesController(VLMEditingContext* context, VLMPerspectivesControllerDelegate* delegate = nullptr);
    ~VLMPerspectivesController() override;
    VLMPerspectivesController(const VLMPerspectivesController&) = delete;
    VLMPerspectivesController& operator=(const VLMPerspectivesController&) = delete;

    // None once the database is gone.
    VLMPerspectiveWrapper* perspectiveWrapper() const;

    // ---- the list ----
    // Empty once the database is gone.
    const std::vector<VLMPerspectiveProtocol*>& perspectives() const;
    QStringList perspectiveIdentifiers() const;
    // Reads the list again (it follows the database by itself; this is for callers that cannot wait).
    void refresh();
    // Moves the perspective before the `toIndex`-th of the list as it is (an
    // index past the end: to the end) and stores the whole order; one undoable
    // change of the order setting. False for a perspective not in the list.
    bool movePerspective(const QString& identifier, size_t toIndex);
    // Any perspective of the database (reserved ones too), by identifier.
    VLMPerspectiveProtocol* perspectiveForIdentifier(const QString& identifier) const;
    // The first perspective of the list whose name equals `name`, ignoring case.
    VLMPerspectiveProtocol* perspectiveForName(const QString& name) const;
    // The person has arranged the list (the order setting is stored).
    bool userHasCustomizedPerspectiveOrder() const;
    // Back to the default order (the setting removed; undoable).
    void resetPerspectiveOrder();

    // ---- favourites ----
    // A list of identifiers; by default the tabs Inbox, Projects, Tags, Forecast, Flagged, Review.
    static VLPreference* favoritesPreference();
    // The favourites this database has, in the preference's order, each once.
    QStringList orderedFavoritePerspectiveIdentifiers() const;
    bool isFavoritePerspective(const QString& identifier) const;
    // Adds the perspective at the end of the favourites, or removes it. False
    // for a perspective this database does not have or a reserved one.
    bool setFavoritePerspective(const QString& identifier, bool favorite);

    // ---- import ----
    // A perspective package made into a new custom perspective (see VLMPerspectiveWrapper::importPerspectivePackage).
    VLMPerspective* importPerspectiveAtURL(const QString& path, platform::Error* outError = nullptr);

    QVariant valueForKey(const QString& key) const override;

private:
    void bind(VLMEditingContext* context);
    void unbind();
    std::vector<VLMPerspectiveProtocol*> computePerspectives() const;
    QStringList storedOrder() const;
    void objectsDidChange(const platform::Notification& notification);

    VLMXMLDataStore* store_ = nullptr;
    VLMEditingContext* context_ = nullptr;
    std::weak_ptr<VLMPerspectiveWrapper> wrapper_;
    VLMPerspectivesControllerDelegate* delegate_;
    mutable std::vector<VLMPerspectiveProtocol*> perspectives_;
    QStringList signature_; // identifiers and names of the list as announced
    platform::ObservationToken changes_;
    platform::ObservationToken didReset_;
    platform::ObservationToken storeClosing_;
    platform::ObservationToken orderObservation_;
};
