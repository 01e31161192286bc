/*
 * Gives typed access to one defaults key and tells observers when its value changes. Getters read
 * through the wrapper's defaults on each call, so nothing is cached here. The first observer
 * starts a single observation of the key, and valueDidChange() passes each notice on to the
 * registered entries. Removing an observer only marks its entry, and the list is pruned after a
 * notification, so callbacks can add and remove observers freely.
 */
#include "TesselFoundation/VLPreference.h"

#include "Platform/UserDefaults.h"
#include "TesselFoundation/VLPreferenceWrapper.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

Q_LOGGING_CATEGORY(lcPreference, "velloc.preference")

// ---- enumeration -------------------------------------------------------------

const VLPreferenceEnumeration::Entry* VLPreferenceEnumeration::entryForValue(int value) const
{
    // The first match wins when two entries share a value.
    for (const Entry& e : entries)
        if (e.value == value)
            return &e;
    return nullptr;
}

const VLPreferenceEnumeration::Entry* VLPreferenceEnumeration::entryForName(const QString& name) const
{
    for (const Entry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// ---- preference --------------------------------------------------------------

struct VLPreference::ObserverEntry {
    Observer callback;
    // Tells an entry that never had an owner from one whose owner is gone, since `owner` is null
    // in both cases.
    bool hasOwner = false;
    QPointer<QObject> owner;
    QMetaObject::Connection ownerConnection;
    bool removed = false;

    void detach()
    {
        removed = true;
        // Releases whatever the callback captured right away, although the entry itself may stay
        // in the list until the next change.
        callback = nullptr;
        if (ownerConnection)
            QObject::disconnect(ownerConnection);
    }
};

VLPreference::VLPreference(VLPreferenceWrapper* wrapper, const QString& key) : wrapper_(wrapper), key_(key) {}

VLPreference::~VLPreference()
{
    // Also drops the connections to the owners' destroyed signals, which would otherwise last as
    // long as those objects.
    for (auto& o : observers_)
        o->detach();
}

VLPreference* VLPreference::preferenceForKey(const QString& key)
{
    return VLPreferenceWrapper::sharedPreferenceWrapper().preferenceForKey(key);
}

VLPreference* VLPreference::preferenceForKey(const QString& key, const QVariant& defaultValue)
{
    return VLPreferenceWrapper::sharedPreferenceWrapper().preferenceForKey(key, defaultValue);
}

VLPreference* VLPreference::preferenceForKey(const QString& key, const VLPreferenceEnumeration& enumeration)
{
    return VLPreferenceWrapper::sharedPreferenceWrapper().preferenceForKey(key, enumeration);
}

void VLPreference::registerDefaults(const QVariantMap& defaults)
{
    VLPreferenceWrapper::sharedPreferenceWrapper().registerDefaults(defaults);
}

QVariant VLPreference::objectValue() const { return wrapper_->userDefaults().objectForKey(key_); }
QVariant VLPreference::defaultObjectValue() const { return wrapper_->userDefaults().registeredValueForKey(key_); }
bool VLPreference::boolValue() const { return wrapper_->userDefaults().boolForKey(key_); }
qint64 VLPreference::integerValue() const { return wrapper_->userDefaults().integerForKey(key_); }
double VLPreference::doubleValue() const { return wrapper_->userDefaults().doubleForKey(key_); }
QString VLPreference::stringValue() const { return wrapper_->userDefaults().stringForKey(key_); }
QByteArray VLPreference::dataValue() const { return wrapper_->userDefaults().dataForKey(key_); }
QVariantList VLPreference::arrayValue() const { return wrapper_->userDefaults().arrayForKey(key_); }
QVariantMap VLPreference::dictionaryValue() const { return wrapper_->userDefaults().dictionaryForKey(key_); }

int VLPreference::enumeratedValue() const
{
    // Without an enumeration the plain integer is returned. Otherwise the current value, the
    // registered default and the enumeration's own default are tried in that order. With List = 0
    // and Icons = 1, a stored "Icons" or 1 gives 1, while a stored "Tiles" or 7 falls through to
    // the registered default.
    if (!enumeration_)
        return int(integerValue());
    auto valueOf = [this](const QVariant& stored) -> const VLPreferenceEnumeration::Entry* {
        // Text is matched by name only, so a stored "1" does not select the entry with value 1
        // unless an entry bears that name.
        if (stored.metaType().id() == QMetaType::QString)
            return enumeration_->entryForName(stored.toString());
        if (auto number = platform::integerFromPropertyListValue(stored))
            if (*number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
                return enumeration_->entryForValue(int(*number));
        return nullptr;
    };
    if (const auto* e = valueOf(objectValue()))
        return e->value;
    if (const auto* e = valueOf(defaultObjectValue()))
        return e->value;
    return enumeration_->defaultValue;
}

bool VLPreference::setObjectValue(const QVariant& value)
{
    // An invalid variant means "no value", so the stored one is removed and the default shows
    // through again.
    if (!value.isValid()) {
        restoreDefaultValue();
        return true;
    }
    return wrapper_->userDefaults().setObjectForKey(value, key_);
}

bool VLPreference::setEnumeratedValue(int value)
{
    if (!enumeration_)
        return setObjectValue(qint64(value));
    const auto* entry = enumeration_->entryForValue(value);
    if (!entry) {
        qCWarning(lcPreference) << "Refusing value" << value << "for" << key_ << ": not in its enumeration";
        return false;
    }
    // The name is stored, not the number, so a saved choice keeps its meaning if the values are
    // renumbered but the names stay.
    return setObjectValue(entry->name);
}

bool VLPreference::hasPersistentValue() const { return wrapper_->userDefaults().hasPersistentValue(key_); }
bool VLPreference::isRegistered() const { return wrapper_->userDefaults().isRegistered(key_); }
void VLPreference::restoreDefaultValue() { wrapper_->userDefaults().removeObjectForKey(key_); }

void VLPreference::ensureWatching()
{
    // Called for each added observer, but one observation of the key serves them all.
    if (defaultsToken_.isActive())
        return;
    defaultsToken_ = wrapper_->userDefaults().addObserver(key_, [this](const QString&) { valueDidChange(); });
}

void VLPreference::valueDidChange()
{
    // A copy: observers may add or remove observers while being called.
    const auto snapshot = observers_;
    for (const auto& o : snapshot) {
        // An earlier callback in this round may have detached this entry. The owner check covers a
        // change made while the owner is being destroyed, when its QPointer is already null but
        // its entry may not be detached yet.
        if (o->removed || (o->hasOwner && !o->owner))
            continue;
        // The copy keeps the function alive while it runs, because a callback that removes itself
        // clears o->callback.
        auto callback = o->callback;
        callback(this);
    }
    // Observers added during the round are in the list but were not in the snapshot, so they first
    // hear of the next change.
    std::erase_if(observers_, [](const auto& o) { return o->removed; });
}

platform::ObservationToken VLPreference::addObserverForPreference(VLPreference* preference, Observer block)
{
    if (!preference || !block)
        return {};
    auto entry = std::make_shared<ObserverEntry>();
    entry->callback = std::move(block);
    preference->observers_.push_back(entry);
    preference->ensureWatching();
    // The token holds the entry weakly, so it does nothing once the entry or the whole preference
    // is gone.
    std::weak_ptr<ObserverEntry> weak = entry;
    return platform::ObservationToken([weak] {
        if (auto e = weak.lock())
            e->detach();
    });
}

void VLPreference::addObserver(QObject* observer, Observer callback, VLPreference* preference)
{
    if (!observer || !preference || !callback)
        return;
    auto entry = std::make_shared<ObserverEntry>();
    entry->callback = std::move(callback);
    entry->hasOwner = true;
    entry->owner = observer;
    std::weak_ptr<ObserverEntry> weak = entry;
    // Detaches the entry when the owner is destroyed, so owners need not remove themselves. The
    // weak pointer keeps the connection from extending the entry's life.
    entry->ownerConnection = QObject::connect(observer, &QObject::destroyed, [weak] {
        if (auto e = weak.lock())
            e->detach();
    });
    preference->observers_.push_back(entry);
    preference->ensureWatching();
}

void VLPreference::removeObserver(QObject* observer, VLPreference* preference)
{
    if (!preference)
        return;
    // One object may have been added several times, so the loop goes on after a match. Entries
    // made with a token have no owner and are left alone.
    for (auto& o : preference->observers_)
        if (o->hasOwner && o->owner == observer)
            o->detach();
}
