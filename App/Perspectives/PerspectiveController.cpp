/*
 * Owns the model's perspective list while the default data store is open and keeps a copy of its
 * pointers for observers. Opening a store builds the list, observes it and refreshes it; each
 * change the list announces reaches mirrorList, which replaces the copy and announces it under
 * this controller's own key. Identifier lists are built from that copy, while lookups, moves and
 * favourite changes go to the list itself. Closing a store undoes this: editing ends first, then
 * the observations, the list and the copy go.
 */
#include "App/Perspectives/PerspectiveController.h"

#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

namespace velloc {

namespace {
// Not owned. While set, it takes the place of the shared controller.
PerspectiveController* installed = nullptr;
}

PerspectiveController* PerspectiveController::sharedPerspectiveController()
{
    if (installed)
        return installed;
    static PerspectiveController shared;
    return &shared;
}

// Null brings the shared controller back. The caller keeps ownership and must uninstall the
// controller before destroying it, or the pointer kept here dangles.
void PerspectiveController::setSharedPerspectiveController(PerspectiveController* controller) { installed = controller; }

PerspectiveController::PerspectiveController() = default;

PerspectiveController::~PerspectiveController()
{
    // Both callbacks capture this, so the observations end while the other members are still
    // whole.
    favoritesObservation_.reset();
    listObservation_.reset();
}

void PerspectiveController::initializePerspectivesWithDataStore(VLMXMLDataStore* store)
{
    // Closes whatever is open before the new store is taken, even when it is the same store again.
    // Passing dataStore_ satisfies the check in willCloseDefaultDataStore. With a null store the
    // method ends after this, leaving no list.
    if (list_)
        willCloseDefaultDataStore(dataStore_);
    dataStore_ = store;
    if (!store)
        return;
    list_ = std::make_unique<VLMPerspectivesController>(store);
    // The list must already be in list_, because the Initial option asks for a first notification
    // at once and mirrorList reads that member.
    listObservation_ = list_->addObserver(VLMPerspectivesControllerPerspectivesKey, platform::KeyValueObservingOptionInitial,
                                          [this](const platform::KeyValueChange&) { mirrorList(); });
    // Refreshes after the observer is in place, so that what the refresh announces is mirrored
    // too.
    updatePerspectives();
    // The favourites live in a preference, not in the list: a sidebar that
    // follows favoritePerspectiveIdentifiers hears its changes too.
    favoritesObservation_ = VLPreference::addObserverForPreference(favoritesPreference(), [this](VLPreference*) {
        // Nothing is assigned between the two calls: favoritePerspectiveIdentifiers() is worked
        // out at each read, so the pair merely tells observers to read it again.
        willChangeValueForKey(PerspectiveControllerFavoritePerspectiveIdentifiersKey);
        didChangeValueForKey(PerspectiveControllerFavoritePerspectiveIdentifiersKey);
    });
}

void PerspectiveController::willCloseDefaultDataStore(VLMXMLDataStore* store)
{
    // A close for a store other than the current one is ignored, so the list of a newer store
    // survives it. Null while nothing is open passes the check and just announces an array that
    // stays empty.
    if (dataStore_ != store)
        return;
    // Editing ends while list and store are still there, as an override of commitEditing may need
    // them.
    commitEditing();
    favoritesObservation_.reset();
    // The observation goes before the list it watches, so no callback runs while the list is torn
    // down.
    listObservation_.reset();
    list_.reset();
    dataStore_ = nullptr;
    // With the observation gone mirrorList no longer runs, so the emptied array is announced here
    // by hand.
    willChangeValueForKey(PerspectiveArrayBinding);
    perspectives_.clear();
    didChangeValueForKey(PerspectiveArrayBinding);
}

// Returns nothing and does not touch the mirror: a changed list comes back through the observation
// and mirrorList.
void PerspectiveController::updatePerspectives()
{
    if (list_)
        list_->refresh();
}

void PerspectiveController::mirrorList()
{
    // Fetched before willChangeValueForKey, so that nothing but the replacement lies between the
    // two announcements. The pointers are borrowed from list_ and must not be deleted here.
    std::vector<VLMPerspectiveProtocol*> now = list_ ? list_->perspectives() : std::vector<VLMPerspectiveProtocol*>();
    willChangeValueForKey(PerspectiveArrayBinding);
    perspectives_ = std::move(now);
    didChangeValueForKey(PerspectiveArrayBinding);
}

QStringList PerspectiveController::perspectiveIdentifiers() const
{
    QStringList ids;
    for (VLMPerspectiveProtocol* p : perspectives_)
        ids << p->identifier();
    return ids;
}

VLMPerspectiveProtocol* PerspectiveController::perspectiveForIdentifier(const QString& identifier) const
{
    return list_ ? list_->perspectiveForIdentifier(identifier) : nullptr;
}

VLMPerspectiveProtocol* PerspectiveController::perspectiveForName(const QString& name) const
{
    return list_ ? list_->perspectiveForName(name) : nullptr;
}

bool PerspectiveController::movePerspective(VLMPerspectiveProtocol* perspective, size_t index)
{
    return list_ && perspective && list_->movePerspective(perspective->identifier(), index);
}

QStringList PerspectiveController::builtInPerspectiveIdentifiers() { return VLMPerspectivesController::builtInPerspectiveIdentifiers(); }

QStringList PerspectiveController::favoritePerspectiveIdentifiers() const
{
    if (!list_)
        return {};
    // In list order, as the sidebar shows its tabs.
    const QStringList favorites = list_->orderedFavoritePerspectiveIdentifiers();
    QStringList ordered;
    // Walking the mirror gives the order, and the favourites act as a filter. With a mirror of A,
    // B, C and favourites C, A the result is A, C; a favourite that is not in the mirror is left
    // out.
    for (VLMPerspectiveProtocol* p : perspectives_)
        if (favorites.contains(p->identifier()))
            ordered << p->identifier();
    return ordered;
}

bool PerspectiveController::isFavoriteForPerspective(VLMPerspectiveProtocol* perspective) const
{
    return list_ && perspective && list_->isFavoritePerspective(perspective->identifier());
}

// Announces nothing itself: observers hear of the change through the observed favourites
// preference.
void PerspectiveController::setIsFavoriteForPerspective(bool favorite, VLMPerspectiveProtocol* perspective)
{
    if (list_ && perspective)
        list_->setFavoritePerspective(perspective->identifier(), favorite);
}

VLPreference* PerspectiveController::favoritesPreference() { return VLMPerspectivesController::favoritesPreference(); }

QString PerspectiveController::perspectiveToolbarIdentifierForPerspectiveIdentifier(const QString& identifier)
{
    return identifier + PerspectiveToolbarIdentifierSuffix;
}

QString PerspectiveController::perspectiveIdentifierForPerspectiveToolbarIdentifier(const QString& toolbarIdentifier)
{
    if (!toolbarIdentifier.endsWith(PerspectiveToolbarIdentifierSuffix))
        return {};
    // The suffix has 20 characters, so "abc.PerspectiveTemplate" with 23 keeps the left 3, "abc".
    // The suffix alone gives an empty string, just like a string without it.
    return toolbarIdentifier.left(toolbarIdentifier.size() - PerspectiveToolbarIdentifierSuffix.size());
}

QStringList PerspectiveController::perspectiveToolbarIdentifiers() const
{
    QStringList ids;
    for (VLMPerspectiveProtocol* p : perspectives_)
        ids << perspectiveToolbarIdentifierForPerspectiveIdentifier(p->identifier());
    return ids;
}

VLMPerspective* PerspectiveController::loadPerspectiveFromFileAtPath(const QString& path, platform::Error* outError)
{
    if (!list_) {
        platform::setError(outError, platform::Error::userCancelled());
        return nullptr;
    }
    // The package's own icon comes with it: the import reads it (a regular
    // file inside the package, an image within the size limit).
    return list_->importPerspectiveAtURL(path, outError);
}

QVariant PerspectiveController::valueForKey(const QString& key) const
{
    if (key == PerspectiveArrayBinding) {
        QVariantList list;
        // Each pointer is wrapped in a variant, so whoever reads the array holds borrowed objects
        // that last no longer than the list.
        for (VLMPerspectiveProtocol* p : perspectives_)
            list.append(platform::keyValueObjectVariant(p));
        return list;
    }
    if (key == PerspectiveControllerFavoritePerspectiveIdentifiersKey)
        return favoritePerspectiveIdentifiers();
    if (key == PerspectiveControllerPerspectiveToolbarIdentifiersKey)
        return perspectiveToolbarIdentifiers();
    return KeyValueObservable::valueForKey(key);
}

QStringList PerspectiveController::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    // Both values are built from the mirrored list, so naming the array here lets the one
    // announcement in mirrorList cover them as well. A change in the favourites preference alone
    // leaves the array as it is, which is why it has its own observer.
    if (key == PerspectiveControllerFavoritePerspectiveIdentifiersKey || key == PerspectiveControllerPerspectiveToolbarIdentifiersKey)
        return {PerspectiveArrayBinding};
    return KeyValueObservable::keyPathsForValuesAffectingValueForKey(key);
}

} // namespace velloc
