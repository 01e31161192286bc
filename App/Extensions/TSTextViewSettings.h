#pragma once
// The settings our text views and field editors share (spelling, grammar,
// substitutions, link and data detection), each kept in a preference under a
// key the application registers for the setting's name. A change of any of
// them, made here or by whoever writes the preference, is announced with
// TSTextViewSettingsDidChangeNotification (object: the settings; user info
// "settingName").
//
// Spelling is checked only when continuous spell checking is on and a
// dictionary is installed; the substitution and detection settings are read
// by the text views that offer them.

#include "App/Extensions/TSSpellChecker.h"
#include "Platform/ObservationToken.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QSyntaxHighlighter>
#include <memory>
#include <vector>

class QTextDocument;
class VLPreference;

namespace velloc {

inline const QString TSTextViewContinuousSpellCheckingEnabledSettingName = QStringLiteral("ContinuousSpellCheckingEnabled");
inline const QString TSTextViewGrammarCheckingEnabledSettingName = QStringLiteral("GrammarCheckingEnabled");
inline const QString TSTextViewAutomaticSpellingCorrectionEnabledSettingName = QStringLiteral("AutomaticSpellingCorrectionEnabled");
inline const QString TSTextViewSmartInsertDeleteEnabledSettingName = QStringLiteral("SmartInsertDeleteEnabled");
inline const QString TSTextViewAutomaticQuoteSubstitutionEnabledSettingName = QStringLiteral("AutomaticQuoteSubstitutionEnabled");
inline const QString TSTextViewAutomaticLinkDetectionEnabledSettingName = QStringLiteral("AutomaticLinkDetectionEnabled");
inline const QString TSTextViewAutomaticDataDetectionEnabledSettingName = QStringLiteral("AutomaticDataDetectionEnabled");
inline const QString TSTextViewAutomaticDashSubstitutionEnabledSettingName = QStringLiteral("AutomaticDashSubstitutionEnabled");
inline const QString TSTextViewAutomaticTextReplacementEnabledSettingName = QStringLiteral("AutomaticTextReplacementEnabled");

inline const QString TSTextViewSettingsDidChangeNotification = QStringLiteral("TSTextViewSettingsDidChangeNotification");
inline const QString TSTextViewSettingsSettingNameKey = QStringLiteral("settingName");

class TSTextViewSettings {
public:
    // A null checker: the shared one for the machine's dictionaries, made when
    // spelling is first asked for.
    explicit TSTextViewSettings(std::shared_ptr<TSSpellChecker> spellChecker = nullptr);
    ~TSTextViewSettings();
    TSTextViewSettings(const TSTextViewSettings&) = delete;
    TSTextViewSettings& operator=(const TSTextViewSettings&) = delete;

    // The setting is then read from and written to the preference of `key`.
    void registerPreferenceKey(const QString& key, const QString& settingName);
    // In the order of registration.
    QStringList settingNames() const;
    QString preferenceKeyForSettingName(const QString& settingName) const;

    // An unregistered setting is off and cannot be set.
    bool boolForSettingName(const QString& settingName) const;
    bool setBoolForSettingName(bool value, const QString& settingName);

    bool isContinuousSpellCheckingEnabled() const { return boolForSettingName(TSTextViewContinuousSpellCheckingEnabledSettingName); }
    bool isGrammarCheckingEnabled() const { return boolForSettingName(TSTextViewGrammarCheckingEnabledSettingName); }
    bool isAutomaticSpellingCorrectionEnabled() const { return boolForSettingName(TSTextViewAutomaticSpellingCorrectionEnabledSettingName); }
    bool isSmartInsertDeleteEnabled() const { return boolForSettingName(TSTextViewSmartInsertDeleteEnabledSettingName); }
    bool isAutomaticQuoteSubstitutionEnabled() const { return boolForSettingName(TSTextViewAutomaticQuoteSubstitutionEnabledSettingName); }
    bool isAutomaticLinkDetectionEnabled() const { return boolForSettingName(TSTextViewAutomaticLinkDetectionEnabledSettingName); }
    bool isAutomaticDataDetectionEnabled() const { return boolForSettingName(TSTextViewAutomaticDataDetectionEnabledSettingName); }
    bool isAutomaticDashSubstitutionEnabled() const { return boolForSettingName(TSTextViewAutomaticDashSubstitutionEnabledSettingName); }
    bool isAutomaticTextReplacementEnabled() const { return boolForSettingName(TSTextViewAutomaticTextReplacementEnabledSettingName); }

    const TSSpellChecker& spellChecker() const;
    // Continuous spell checking is on and a dictionary is installed.
    bool checksSpellingContinuously() const;

private:
    struct Registration {
        QString settingName;
        VLPreference* preference = nullptr;
        platform::ObservationToken observation;
    };
    const Registration* registrationForSettingName(const QString& settingName) const;

    std::vector<std::unique_ptr<Registration>> registrations_;
    mutable std::shared_ptr<TSSpellChecker> spellChecker_;
};

// Underlines the misspelled words of a document while the settings check
// spelling continuously, and follows the settings as they change.
class TSSpellCheckingHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    TSSpellCheckingHighlighter(QTextDocument* document, const TSTextViewSettings& settings);

protected:
    void highlightBlock(const QString& text) override;

private:
    const TSTextViewSettings& settings_;
    platform::ObservationToken settingsObservation_;
};

} // namespace velloc
