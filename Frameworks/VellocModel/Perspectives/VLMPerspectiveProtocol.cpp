/*
 * Answers reads by key through the virtual getters, and announces a settings change for the keys
 * that follow from the settings. willChangeSettings() and didChangeSettings() work as a pair, one
 * before and one after the change.
 */
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"

namespace {
// The name is not among these keys, so a change of name needs its own announcement.
const QString* const settingsKeys[] = {&VLMPerspectiveProtocolSettingsKey, &VLMPerspectiveProtocolKeyComboDictionaryKey,
                                       &VLMPerspectiveProtocolAlwaysOpenInNewWindowKey};
}

QVariant VLMPerspectiveProtocol::valueForKey(const QString& key) const
{
    if (key == VLMPerspectiveProtocolIdentifierKey) return identifier();
    if (key == VLMPerspectiveProtocolNameKey) return name();
    if (key == VLMPerspectiveProtocolIsCustomKey) return isCustom();
    if (key == VLMPerspectiveProtocolKeyComboDictionaryKey) return keyComboDictionary();
    if (key == VLMPerspectiveProtocolAlwaysOpenInNewWindowKey) return alwaysOpenInNewWindow();
    // The settings object is not a property-list value: observers re-read perspectiveSettings().
    return {};
}

void VLMPerspectiveProtocol::willChangeSettings()
{
    for (const QString* key : settingsKeys)
        willChangeValueForKey(*key);
}

void VLMPerspectiveProtocol::didChangeSettings()
{
    // Runs backwards so that the announcements nest: the key opened first is closed last.
    for (auto it = std::rbegin(settingsKeys); it != std::rend(settingsKeys); ++it)
        didChangeValueForKey(**it);
}
