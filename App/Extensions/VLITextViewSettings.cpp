/*
 * One table links each preference key with a setting name and a default. It feeds the defaults
 * registered by the load action and the shared settings object built on first use, so a new row
 * reaches both.
 */
#include "App/Extensions/VLITextViewSettings.h"

#include "TesselBase/TBLoadAction.h"
#include "TesselFoundation/VLPreference.h"

namespace velloc {

namespace {

// The name is a reference to a constant from the settings header; a temporary string here would be
// left dangling.
struct SettingRegistration {
    QString preferenceKey;
    const QString& settingName;
    bool defaultValue;
};

// In the order they are registered. Spelling is checked as one types; the
// substitutions a person may not expect start off.
const std::vector<SettingRegistration>& settingRegistrations()
{
    // Built by whichever caller comes first. The row order becomes the order of settingNames(),
    // and a setting name listed twice would keep only the later key.
    static const std::vector<SettingRegistration> registrations{
        {QStringLiteral("VLIContinuousSpellCheckingEnabled"), TSTextViewContinuousSpellCheckingEnabledSettingName, true},
        {QStringLiteral("VLIGrammarCheckingEnabled"), TSTextViewGrammarCheckingEnabledSettingName, false},
        {QStringLiteral("VLIAutomaticSpellingCorrectionEnabled"), TSTextViewAutomaticSpellingCorrectionEnabledSettingName, false},
        {QStringLiteral("VLISmartInsertDeleteEnabled"), TSTextViewSmartInsertDeleteEnabledSettingName, true},
        {QStringLiteral("VLIAutomaticQuoteSubstitutionEnabled"), TSTextViewAutomaticQuoteSubstitutionEnabledSettingName, false},
        {QStringLiteral("VLIAutomaticLinkDetectionEnabled"), TSTextViewAutomaticLinkDetectionEnabledSettingName, true},
        {QStringLiteral("VLIAutomaticDataDetectionEnabled"), TSTextViewAutomaticDataDetectionEnabledSettingName, false},
        {QStringLiteral("VLIAutomaticDashSubstitutionEnabled"), TSTextViewAutomaticDashSubstitutionEnabledSettingName, false},
        {QStringLiteral("VLIAutomaticTextReplacementEnabled"), TSTextViewAutomaticTextReplacementEnabledSettingName, false},
    };
    return registrations;
}

QVariantMap settingDefaults()
{
    QVariantMap defaults;
    // Keyed by preference key, not by setting name: VLISmartInsertDeleteEnabled is true here,
    // while text views ask for SmartInsertDeleteEnabled.
    for (const SettingRegistration& registration : settingRegistrations())
        defaults.insert(registration.preferenceKey, registration.defaultValue);
    return defaults;
}

} // namespace

TB_LOAD_ACTION(TextViewSettingsDefaults) { VLPreference::registerDefaults(settingDefaults()); }

TSTextViewSettings& VLITextViewSettings()
{
    // Never deleted, so references handed out stay valid even while other statics are destroyed at
    // exit. No checker is passed, so spelling uses the one shared by the process.
    static TSTextViewSettings* settings = [] {
        auto* made = new TSTextViewSettings;
        for (const SettingRegistration& registration : settingRegistrations()) {
            // Registers the default too when the load actions have not run (a test program).
            VLPreference::preferenceForKey(registration.preferenceKey, registration.defaultValue);
            // Comes after the call with the default, because registerPreferenceKey looks the
            // preference up by key alone.
            made->registerPreferenceKey(registration.preferenceKey, registration.settingName);
        }
        return made;
    }();
    return *settings;
}

} // namespace velloc
