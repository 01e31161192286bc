/*
 * Gives a sidebar tab its settings in one database: fixed defaults, overlaid with the changes
 * stored there and with the parts the application registers for the whole process. Reads go
 * through cachedSettings, which builds the combined value on demand and keeps it. Edits change a
 * copy and pass it to setCachedSettings, which stores the difference from the defaults; the cache
 * itself is dropped by the constructor's observer once the stored setting has changed. Registering
 * parts raises a shared generation count, so tabs in every open database rebuild on their next
 * read.
 */
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"

#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/VLMTr.h"

#include <QHash>

namespace {
// The application's parts, handed over at start (GUI thread); a generation
// count tells the tabs' caches when they changed.
struct Extensions {
    // A tab that was never extended has no entry, and looking it up gives a null pointer. Replaced
    // parts live on while a settings value still shares them.
    QHash<QString, std::shared_ptr<const VLMBuiltinPerspectiveExtension>> byIdentifier;
    quint64 generation = 1;
};
Extensions& extensions()
{
    static Extensions e;
    return e;
}
} // namespace

// The table of defaults decides, so Search counts as built in, while "Changed" and
// "ProcessChanged" do not.
bool VLMBuiltinPerspective::isBuiltInPerspectiveIdentifier(const QString& identifier)
{
    return VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(identifier).has_value();
}

std::optional<VLMBuiltinPerspectiveSettings> VLMBuiltinPerspective::builtinPerspectiveSettingsWithIdentifier(const QString& identifier)
{
    auto settings = VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(identifier);
    if (settings)
        settings->setExtension(extensions().byIdentifier.value(identifier));
    return settings;
}

void VLMBuiltinPerspective::extendBuiltinPerspectiveSettings(const std::map<QString, VLMBuiltinPerspectiveExtension>& given)
{
    for (const auto& [identifier, extension] : given)
        if (isBuiltInPerspectiveIdentifier(identifier))
            extensions().byIdentifier.insert(identifier, std::make_shared<const VLMBuiltinPerspectiveExtension>(extension));
    ++extensions().generation;
}

// A tab added to the table of defaults needs a line here too, or its name() would be empty.
QString VLMBuiltinPerspective::tabTitleForBuiltinIdentifier(const QString& identifier)
{
    if (identifier == VLMSidebarTabIdentifierInbox) return VLMTr::tr("Inbox");
    if (identifier == VLMSidebarTabIdentifierProjects) return VLMTr::tr("Projects");
    if (identifier == VLMSidebarTabIdentifierTags) return VLMTr::tr("Tags");
    if (identifier == VLMSidebarTabIdentifierForecast) return VLMTr::tr("Forecast");
    if (identifier == VLMSidebarTabIdentifierFlaggedItems) return VLMTr::tr("Flagged");
    if (identifier == VLMSidebarTabIdentifierNearbyItems) return VLMTr::tr("Nearby");
    if (identifier == VLMSidebarTabIdentifierReview) return VLMTr::tr("Review");
    if (identifier == VLMSidebarTabIdentifierSearch) return VLMTr::tr("Search");
    return {};
}

VLMBuiltinPerspective::VLMBuiltinPerspective(const QString& identifier, VLMPerspectiveWrapper* wrapper)
    : identifier_(identifier), wrapper_(wrapper),
      defaults_(VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(identifier).value_or(VLMBuiltinPerspectiveSettings()))
{
    VLMSettingWrapper* settings = wrapper_->editingContext()->settingWrapper();
    // Any change of the stored setting (an edit, undo, another client's) is this tab's settings changing.
    settingObservation_ = settings->addObserver(VLMPerspectiveWrapper::settingNameForBuiltinIdentifier(identifier_),
                                                platform::KeyValueObservingOptionPrior, [this](const platform::KeyValueChange& change) {
                                                    if (change.isPrior) {
                                                        willChangeSettings();
                                                    } else {
                                                        // Dropped before the change is announced, so an
                                                        // observer that reads the settings in response gets
                                                        // the new values, not the old cache.
                                                        cache_.reset();
                                                        didChangeSettings();
                                                    }
                                                });
}

VLMBuiltinPerspective::~VLMBuiltinPerspective() = default;

std::optional<VLMAppAreaIdentifier> VLMBuiltinPerspective::appAreaIdentifier() const
{
    return VLMAppAreaIdentifier::fromBuiltInPerspectiveRawValue(identifier_);
}

bool VLMBuiltinPerspective::isReserved() const { return identifier_ == VLMSidebarTabIdentifierSearch; }

VLMEditingContext* VLMBuiltinPerspective::editingContext() const { return wrapper_->editingContext(); }

// The returned reference holds only until the stored setting next changes, because the observer
// then destroys the cached value. Code that keeps or edits the settings must copy them first, as
// the setters below do.
const VLMBuiltinPerspectiveSettings& VLMBuiltinPerspective::cachedSettings() const
{
    if (!cache_ || cacheGeneration_ != extensions().generation) {
        VLMBuiltinPerspectiveSettings withParts = defaults_;
        withParts.setExtension(extensions().byIdentifier.value(identifier_));
        cache_ = VLMBuiltinPerspectiveSettings::settingsApplyingPropertyList(withParts, wrapper_->storedBuiltinSettings(identifier_));
        cacheGeneration_ = extensions().generation;
    }
    return *cache_;
}

void VLMBuiltinPerspective::setCachedSettings(const VLMBuiltinPerspectiveSettings& settings)
{
    if (settings.identifier() != identifier_)
        return;
    // With the Inbox, changing the filter from "remaining" to "all" passes a map with the single
    // key filterIdentifier; changing it back passes an empty map.
    wrapper_->setStoredBuiltinSettings(identifier_, settings.propertyListDifferingFrom(defaults_));
}

// Judged on the settings in effect, not on whether something is stored: a stored value the tab
// refuses has already given way to the default and does not count.
bool VLMBuiltinPerspective::hasChangedSettings() const
{
    return !cachedSettings().propertyListDifferingFrom(defaults_).isEmpty();
}

void VLMBuiltinPerspective::revertToDefault() { wrapper_->setStoredBuiltinSettings(identifier_, {}); }

void VLMBuiltinPerspective::setAlwaysOpenInNewWindow(bool on)
{
    VLMBuiltinPerspectiveSettings s = cachedSettings();
    s.setAlwaysOpenInNewWindow(on);
    setCachedSettings(s);
}

bool VLMBuiltinPerspective::setKeyComboDictionary(const QVariantMap& dictionary)
{
    VLMBuiltinPerspectiveSettings s = cachedSettings();
    if (!s.setKeyComboDictionary(dictionary))
        return false;
    setCachedSettings(s);
    return true;
}

std::shared_ptr<const VLMPerspectiveSettingsProtocol> VLMBuiltinPerspective::perspectiveSettings() const
{
    // A copy, so the holder's settings stay as they are when the tab is edited later.
    return std::make_shared<VLMBuiltinPerspectiveSettings>(cachedSettings());
}
