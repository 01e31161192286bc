/*
 * Ties setting names to preferences and turns each preference change into a notification carrying
 * the setting's name. Reads and writes go through the registration list straight to the
 * preference, so no value is cached here. The highlighter listens for that notification, reruns
 * over its document when continuous spell checking is switched, and asks the settings for the
 * checker block by block. Keys have to be registered first: until then a setting reads as off.
 */
#include "App/Extensions/TSTextViewSettings.h"

#include "Platform/NotificationCenter.h"
#include "TesselFoundation/VLPreference.h"

#include <QTextCharFormat>
#include <QTextDocument>

namespace velloc {

TSTextViewSettings::TSTextViewSettings(std::shared_ptr<TSSpellChecker> spellChecker) : spellChecker_(std::move(spellChecker)) {}

TSTextViewSettings::~TSTextViewSettings() = default;

void TSTextViewSettings::registerPreferenceKey(const QString& key, const QString& settingName)
{
    if (key.isEmpty() || settingName.isEmpty())
        return;
    auto registration = std::make_unique<Registration>();
    registration->settingName = settingName;
    registration->preference = VLPreference::preferenceForKey(key);
    // Both a write through setBoolForSettingName and one made directly on the preference are
    // announced from here. The name is captured by value, so the callback does not depend on the
    // registration, which is moved below.
    registration->observation = VLPreference::addObserverForPreference(registration->preference, [this, settingName](VLPreference*) {
        platform::NotificationCenter::defaultCenter().postNotification(TSTextViewSettingsDidChangeNotification, this,
                                                                       {{TSTextViewSettingsSettingNameKey, settingName}});
    });
    // A later registration of the same setting replaces the earlier one.
    for (auto& existing : registrations_)
        if (existing->settingName == settingName) {
            // Replaced in place, so the setting keeps its position: registering A, B, then A again
            // leaves A, B. The old registration and its observation token are destroyed here.
            existing = std::move(registration);
            return;
        }
    registrations_.push_back(std::move(registration));
}

QStringList TSTextViewSettings::settingNames() const
{
    QStringList names;
    for (const auto& registration : registrations_)
        names << registration->settingName;
    return names;
}

// The pointer stays owned by the list and is valid until the same setting is registered again.
const TSTextViewSettings::Registration* TSTextViewSettings::registrationForSettingName(const QString& settingName) const
{
    for (const auto& registration : registrations_)
        if (registration->settingName == settingName)
            return registration.get();
    return nullptr;
}

QString TSTextViewSettings::preferenceKeyForSettingName(const QString& settingName) const
{
    const Registration* registration = registrationForSettingName(settingName);
    return registration ? registration->preference->key() : QString();
}

bool TSTextViewSettings::boolForSettingName(const QString& settingName) const
{
    const Registration* registration = registrationForSettingName(settingName);
    return registration && registration->preference->boolValue();
}

bool TSTextViewSettings::setBoolForSettingName(bool value, const QString& settingName)
{
    const Registration* registration = registrationForSettingName(settingName);
    if (!registration)
        return false;
    // Nothing is posted here; the observer set up at registration does that. True means the
    // setting is registered, not that its value changed.
    registration->preference->setBoolValue(value);
    return true;
}

const TSSpellChecker& TSTextViewSettings::spellChecker() const
{
    // A checker passed to the constructor is kept; otherwise the first call settles on the shared
    // one for this object's lifetime.
    if (!spellChecker_) {
        // Loading a dictionary takes a moment: once per process.
        static const std::shared_ptr<TSSpellChecker> machineChecker = std::make_shared<TSSpellChecker>();
        spellChecker_ = machineChecker;
    }
    return *spellChecker_;
}

bool TSTextViewSettings::checksSpellingContinuously() const
{
    // The setting is asked first, so no dictionary is loaded while spell checking is off.
    return isContinuousSpellCheckingEnabled() && spellChecker().isAvailable();
}

TSSpellCheckingHighlighter::TSSpellCheckingHighlighter(QTextDocument* document, const TSTextViewSettings& settings)
    : QSyntaxHighlighter(document)
    , settings_(settings)
{
    // The settings are held by reference and have to outlive the highlighter.
    settingsObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        TSTextViewSettingsDidChangeNotification, &settings_, [this](const platform::Notification& notification) {
            if (notification.userInfo.value(TSTextViewSettingsSettingNameKey).toString() == TSTextViewContinuousSpellCheckingEnabledSettingName)
                rehighlight();
        });
}

void TSSpellCheckingHighlighter::highlightBlock(const QString& text)
{
    // Each run starts with the block's formats empty, so returning here also removes underlines
    // drawn earlier.
    if (!settings_.checksSpellingContinuously())
        return;
    QTextCharFormat misspelled;
    misspelled.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelled.setUnderlineColor(Qt::red);
    // Ranges count from the start of this block's text, as setFormat expects: start 4, length 3
    // underlines characters 4 to 6.
    for (const TSSpellChecker::WordRange& range : settings_.spellChecker().misspelledWordRanges(text))
        setFormat(range.start, range.length, misspelled);
}

} // namespace velloc
