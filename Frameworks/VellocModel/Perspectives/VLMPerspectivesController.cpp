/*
 * Keeps an ordered list of one database's perspectives in step with the database and tells
 * observers when it really changed. Binding to a context sets up observers for object changes,
 * context resets and the stored order, and all of them lead to refresh(), which computes the list
 * anew and compares it with the last announced one. Moves and order resets write the database
 * setting, favourites write a preference shared between databases. The wrapper is held weakly,
 * because the context owns it and with it the perspectives in the list. With a store, the
 * controller switches to the store's new context on refresh and lets go when the store closes.
 */
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>

namespace {
// Names as a person sorts them: case ignored, runs of digits by their value ("Plan 9" before "Plan 10").
int compareNames(const QString& a, const QString& b)
{
    // Returns a negative, zero or positive number. Both names are cut into runs of digits and of
    // other characters, and the runs are compared pair by pair. For "Plan 9" and "Plan 10" the
    // runs "Plan " are equal, then "9" meets "10" and the shorter number is the smaller, giving
    // -1.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i].isDigit(), db = b[j].isDigit();
        qsizetype ei = i, ej = j;
        while (ei < a.size() && a[ei].isDigit() == da)
            ++ei;
        while (ej < b.size() && b[ej].isDigit() == db)
            ++ej;
        int c = 0;
        if (da && db) {
            QStringView x = QStringView(a).mid(i, ei - i), y = QStringView(b).mid(j, ej - j);
            // Leading zeros are dropped so that length can stand for magnitude: "007" compares as
            // "7". The last digit stays, so "00" becomes "0" and not an empty run.
            while (x.size() > 1 && x.front() == QLatin1Char('0'))
                x = x.mid(1);
            while (y.size() > 1 && y.front() == QLatin1Char('0'))
                y = y.mid(1);
            // The numbers are compared as text, by length and then digit by digit, so a run of any
            // length works without overflowing an integer.
            c = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : x.compare(y);
        } else {
            // Also used when a digit run meets a text run.
            c = QString::localeAwareCompare(a.mid(i, ei - i).toCaseFolded(), b.mid(j, ej - j).toCaseFolded());
        }
        if (c != 0)
            return c;
        i = ei;
        j = ej;
    }
    // All shared runs were equal, so the name with something left sorts last: "Plan" against "Plan
    // 2" gives 0 - 1 = -1.
    return (i < a.size()) - (j < b.size());
}

// Reads a stored list defensively: entries that are not strings, empty ones and repeats are
// dropped, and the first occurrence keeps its place.
QStringList identifiersOf(const QVariant& value)
{
    QStringList out;
    for (const QVariant& v : value.toList())
        if (v.metaType().id() == QMetaType::QString && !v.toString().isEmpty() && !out.contains(v.toString()))
            out << v.toString();
    return out;
}
} // namespace

const QStringList& VLMPerspectivesController::builtInPerspectiveIdentifiers()
{
    static const QStringList ids{VLMSidebarTabIdentifierInbox,        VLMSidebarTabIdentifierProjects,
                                 VLMSidebarTabIdentifierTags,         VLMSidebarTabIdentifierForecast,
                                 VLMSidebarTabIdentifierFlaggedItems, VLMSidebarTabIdentifierNearbyItems,
                                 VLMSidebarTabIdentifierReview,       VLMSidebarTabIdentifierSearch};
    return ids;
}

VLMPerspectivesController::VLMPerspectivesController(VLMXMLDataStore* dataStore, VLMPerspectivesControllerDelegate* delegate)
    : store_(dataStore), delegate_(delegate)
{
    // Without a store the controller stays unbound and its list empty.
    if (!store_)
        return;
    storeClosing_ = platform::NotificationCenter::defaultCenter().addObserver(
        VLMXMLDataStoreWillCloseNotification, store_, [this](const platform::Notification&) {
            // Cleared before unbind(), whose refresh() would otherwise find the store's context
            // different from the null one and bind to it again.
            store_ = nullptr;
            unbind();
        });
    // Binding refreshes at once, so a delegate can be called from inside this constructor when the
    // first list is not empty.
    bind(store_->editingContext());
}

VLMPerspectivesController::VLMPerspectivesController(VLMEditingContext* context, VLMPerspectivesControllerDelegate* delegate)
    : delegate_(delegate)
{
    bind(context);
}

VLMPerspectivesController::~VLMPerspectivesController() = default;

void VLMPerspectivesController::bind(VLMEditingContext* context)
{
    // The observers of the previous context go first, so none of them can call back while the
    // members below are being switched.
    changes_.reset();
    didReset_.reset();
    orderObservation_.reset();
    context_ = context;
    wrapper_ = VLMPerspectiveWrapper::sharedPerspectiveWrapperForEditingContext(context);
    if (context_) {
        auto& center = platform::NotificationCenter::defaultCenter();
        // Converted to the base class before it becomes a void pointer, because a base part can
        // have a different address from the whole object and a void pointer cannot be adjusted
        // later.
        const void* sender = static_cast<TDOEditingContext*>(context_);
        changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                      [this](const platform::Notification& n) { objectsDidChange(n); });
        didReset_ = center.addObserver(TDOEditingContextDidResetNotification, sender, [this](const platform::Notification&) { refresh(); });
        // Covers changes to the order that do not come from movePerspective, such as an undo or
        // resetPerspectiveOrder.
        orderObservation_ = context_->settingWrapper()->addObserver(VLMCustomPerspectiveOrderSettingName, 0,
                                                                    [this](const platform::KeyValueChange&) { refresh(); });
    }
    refresh();
}

void VLMPerspectivesController::unbind()
{
    changes_.reset();
    didReset_.reset();
    orderObservation_.reset();
    context_ = nullptr;
    wrapper_.reset();
    // With the wrapper gone the computed list is empty, so this announces the loss of the
    // perspectives to observers and delegate.
    refresh();
}

// The lock is released on return, so the pointer is good only while the context keeps its wrapper;
// do not store it.
VLMPerspectiveWrapper* VLMPerspectivesController::perspectiveWrapper() const { return wrapper_.lock().get(); }

void VLMPerspectivesController::objectsDidChange(const platform::Notification& notification)
{
    // Updated objects count too, since a rename can change the order. One hit is enough, because
    // refresh() reads the whole list again.
    for (const QString& key : {TDOInsertedObjectsKey, TDOUpdatedObjectsKey, TDODeletedObjectsKey})
        for (TDOObject* o : TDOObjectSetFromUserInfo(notification.userInfo, key))
            if (o->entityName() == VLMPerspectiveEntityName) {
                refresh();
                return;
            }
}

QStringList VLMPerspectivesController::storedOrder() const
{
    if (!context_)
        return {};
    QStringList ids;
    // Translation comes after identifiersOf removed the repeats, so a legacy identifier and its
    // current one can both end up here as the same string. computePerspectives copes with that.
    for (const QString& id : identifiersOf(context_->settingWrapper()->objectForKey(VLMCustomPerspectiveOrderSettingName)))
        ids << VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(id);
    return ids;
}

std::vector<VLMPerspectiveProtocol*> VLMPerspectivesController::computePerspectives() const
{
    // Held to the end of the method so the perspectives collected below cannot disappear during
    // the computation.
    const std::shared_ptr<VLMPerspectiveWrapper> wrapper = wrapper_.lock();
    if (!wrapper)
        return {};
    // The default order: the tabs, then the custom perspectives by name.
    std::vector<VLMPerspectiveProtocol*> defaults;
    for (VLMBuiltinPerspective* b : wrapper->builtinPerspectives())
        if (!b->isReserved())
            defaults.push_back(b);
    std::vector<VLMCustomPerspective*> customs = wrapper->customPerspectives();
    customs.erase(std::remove_if(customs.begin(), customs.end(), [](const VLMCustomPerspective* c) { return c->isReserved(); }), customs.end());
    // The wrapper returns custom perspectives in no fixed order, and names such as "Plan 1" and
    // "plan 01" compare equal. The identifier breaks the tie, so the same data gives the same list
    // and refresh() sees no false change.
    std::sort(customs.begin(), customs.end(), [&](const VLMCustomPerspective* a, const VLMCustomPerspective* b) {
        const int c = compareNames(a->name(), b->name());
        return c != 0 ? c < 0 : a->identifier() < b->identifier();
    });
    defaults.insert(defaults.end(), customs.begin(), customs.end());

    std::vector<VLMPerspectiveProtocol*> ordered;
    QHash<QString, VLMPerspectiveProtocol*> byIdentifier;
    for (VLMPerspectiveProtocol* p : defaults)
        byIdentifier.insert(p->identifier(), p);
    // take() removes what it finds, so a repeated identifier adds its perspective once and an
    // unknown one adds nothing. With defaults A, B, C, D and a stored order C, X, A, this loop
    // gives C, A and leaves B and D in the hash.
    for (const QString& id : storedOrder())
        if (VLMPerspectiveProtocol* p = byIdentifier.take(id))
            ordered.push_back(p);
    // Appends what the stored order did not name. It walks defaults rather than the hash, whose
    // order is arbitrary: the example ends as C, A, B, D.
    for (VLMPerspectiveProtocol* p : defaults)
        if (byIdentifier.contains(p->identifier()))
            ordered.push_back(p);
    return ordered;
}

void VLMPerspectivesController::refresh()
{
    // bind() calls refresh() again with the contexts now equal, so the recursion ends after one
    // step and the inner call has done the work.
    if (store_ && store_->editingContext() != context_) {
        bind(store_->editingContext()); // a reconnected store: its new context
        return;
    }
    std::vector<VLMPerspectiveProtocol*> now = computePerspectives();
    // Names are part of the signature because a rename keeps the same pointer. The pointers are
    // compared as well, because a new context can bring different objects with the same
    // identifiers and names.
    QStringList signature;
    for (const VLMPerspectiveProtocol* p : now)
        signature << p->identifier() << p->name();
    if (signature == signature_ && now == perspectives_)
        return;
    // Observers must hear of the change before the list is replaced. The delegate comes last and
    // already finds the new list in perspectives().
    willChangeValueForKey(VLMPerspectivesControllerPerspectivesKey);
    perspectives_ = std::move(now);
    signature_ = signature;
    didChangeValueForKey(VLMPerspectivesControllerPerspectivesKey);
    if (delegate_)
        delegate_->perspectivesControllerDidChangePerspectives(this);
}

// The list is mutable so that this const getter can drop pointers whose owner is gone. The
// signature is left alone, so the next refresh() still notices the difference and announces it.
// The returned reference shows later refreshes; copy it before calling something that may change
// the list.
const std::vector<VLMPerspectiveProtocol*>& VLMPerspectivesController::perspectives() const
{
    // The perspectives belong to the database's wrapper: when the database
    // went without announcing it (a context without a store), none is left.
    if (wrapper_.expired())
        perspectives_.clear();
    return perspectives_;
}

QStringList VLMPerspectivesController::perspectiveIdentifiers() const
{
    QStringList ids;
    for (const VLMPerspectiveProtocol* p : perspectives())
        ids << p->identifier();
    return ids;
}

bool VLMPerspectivesController::movePerspective(const QString& identifier, size_t toIndex)
{
    if (!context_)
        return false;
    // Works on the visible list, so identifiers in the stored setting that this database does not
    // list are gone from the order after a move.
    QStringList ids = perspectiveIdentifiers();
    const qsizetype from = ids.indexOf(VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(identifier));
    if (from < 0)
        return false;
    const QString moving = ids.takeAt(from);
    // Clamped to the original length while still unsigned, so a huge index cannot turn negative.
    // In A, B, C, D, moving A to 3 leaves B, C, D; 3 lies past its old place 0 and becomes 2,
    // giving B, C, A, D, with A before D as asked. Moving D to 1 needs no correction and gives A,
    // D, B, C.
    qsizetype to = qsizetype(std::min<size_t>(toIndex, size_t(ids.size() + 1)));
    if (to > from)
        --to; // the index counted the perspective's own place
    ids.insert(std::min(to, ids.size()), moving);
    QVariantList order;
    for (const QString& id : std::as_const(ids))
        order.append(id);
    context_->settingWrapper()->setObjectForKey(order, VLMCustomPerspectiveOrderSettingName);
    // Makes the new order visible when the call returns. If the setting's observer already
    // refreshed, this finds nothing new and announces nothing.
    refresh();
    return true;
}

VLMPerspectiveProtocol* VLMPerspectivesController::perspectiveForIdentifier(const QString& identifier) const
{
    const std::shared_ptr<VLMPerspectiveWrapper> wrapper = wrapper_.lock();
    return wrapper ? wrapper->perspectiveForKey(identifier) : nullptr;
}

VLMPerspectiveProtocol* VLMPerspectivesController::perspectiveForName(const QString& name) const
{
    for (VLMPerspectiveProtocol* p : perspectives())
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

bool VLMPerspectivesController::userHasCustomizedPerspectiveOrder() const
{
    return context_ && context_->settingWrapper()->hasPersistentObjectForKey(VLMCustomPerspectiveOrderSettingName);
}

void VLMPerspectivesController::resetPerspectiveOrder()
{
    // There is no refresh() here: the observer on the order setting brings the list up to date.
    // Testing first avoids an edit when no order is stored.
    if (context_ && userHasCustomizedPerspectiveOrder())
        context_->settingWrapper()->removeObjectForKey(VLMCustomPerspectiveOrderSettingName);
}

VLPreference* VLMPerspectivesController::favoritesPreference()
{
    // Created on the first call and shared by all controllers. The default leaves out the Nearby
    // and Search tabs.
    static VLPreference* const preference = VLPreference::preferenceForKey(
        VLMFavoritePerspectivesPreferenceKey,
        QVariantList{VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags,
                     VLMSidebarTabIdentifierForecast, VLMSidebarTabIdentifierFlaggedItems, VLMSidebarTabIdentifierReview});
    return preference;
}

QStringList VLMPerspectivesController::orderedFavoritePerspectiveIdentifiers() const
{
    QStringList out;
    // Starts from the preference rather than from perspectives(), so favourites keep their own
    // order whatever the list's order is. The repeat check is needed again because translation can
    // make two stored entries equal.
    for (const QString& stored : identifiersOf(favoritesPreference()->arrayValue())) {
        const QString id = VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(stored);
        const VLMPerspectiveProtocol* p = perspectiveForIdentifier(id);
        if (p && !p->isReserved() && !out.contains(id))
            out << id;
    }
    return out;
}

bool VLMPerspectivesController::isFavoritePerspective(const QString& identifier) const
{
    return orderedFavoritePerspectiveIdentifiers().contains(VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(identifier));
}

bool VLMPerspectivesController::setFavoritePerspective(const QString& identifier, bool favorite)
{
    const QString id = VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(identifier);
    // The tests come before the preference is read, so an unknown or reserved perspective cannot
    // be added, nor removed, through this database.
    const VLMPerspectiveProtocol* p = perspectiveForIdentifier(id);
    if (!p || p->isReserved())
        return false;
    // Other databases' favourites stay as they are.
    QStringList stored;
    for (const QString& s : identifiersOf(favoritesPreference()->arrayValue()))
        stored << VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(s);
    stored.removeDuplicates();
    // Already in the wanted state: this counts as success and the preference is not written, so
    // its observers are not disturbed.
    if (favorite == stored.contains(id))
        return true;
    if (favorite)
        stored << id;
    else
        stored.removeAll(id);
    QVariantList value;
    for (const QString& s : std::as_const(stored))
        value.append(s);
    favoritesPreference()->setArrayValue(value);
    return true;
}

VLMPerspective* VLMPerspectivesController::importPerspectiveAtURL(const QString& path, platform::Error* outError)
{
    VLMPerspectiveWrapper* wrapper = perspectiveWrapper();
    // The wrapper would have filled in outError itself, but without a database there is none to
    // ask, so the error is made here.
    if (!wrapper) {
        platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorNotConnected,
                                                           VLMTr::tr("The perspective cannot be imported because no database is open.")));
        return nullptr;
    }
    VLMPerspective* p = wrapper->importPerspectivePackage(path, outError);
    // Puts the imported perspective in the list before the caller gets it. After a failed import
    // the list is unchanged and nothing is announced.
    refresh();
    return p;
}

QVariant VLMPerspectivesController::valueForKey(const QString& key) const
{
    // Goes through perspectives(), so observers reading by key also get an empty list once the
    // database is gone. Other keys give an invalid value.
    if (key == VLMPerspectivesControllerPerspectivesKey) {
        QVariantList list;
        for (VLMPerspectiveProtocol* p : perspectives())
            list.append(platform::keyValueObjectVariant(p));
        return list;
    }
    return {};
}
