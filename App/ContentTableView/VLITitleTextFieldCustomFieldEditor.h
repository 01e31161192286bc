#pragma once
// The title field editor of a window: what row titles are edited with
// instead of the ordinary field behaviour, so that the spelling and
// substitution choices made while editing titles are remembered across
// launches and shared with the inline note editors. There is one per window,
// made on the first title edit there and dropped shortly after the window
// closes (or at once when it is destroyed).
//
// Our fields are their own field editors, so this object does not own the
// text: the title field that edits attaches to it (VLITextField does so when
// it takes the focus) and it checks that field's spelling through the
// machine's hunspell dictionaries while continuous spell checking is on.
//
// The nine settings are not kept here: every editor reads and writes the one
// shared VLITextViewSettings, under the "VLI…Enabled" preference keys, so a
// change in one window applies to every window and to the note editors.
//
// Main thread only.

#include "App/Extensions/TSSpellChecker.h"
#include "Platform/ObservationToken.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class QWidget;

namespace velloc {

class TSTextViewSettings;

class VLITitleTextFieldCustomFieldEditor : public QObject {
    Q_OBJECT
public:
    // The window's editor, made on first request; none for no window.
    static VLITitleTextFieldCustomFieldEditor* fieldEditorForWindow(QWidget* window);
    // The editor of the window if one was made (tests, diagnostics).
    static VLITitleTextFieldCustomFieldEditor* existingFieldEditorForWindow(const QWidget* window);
    static int numberOfFieldEditors();
    static TSTextViewSettings& textViewSettings();

    ~VLITitleTextFieldCustomFieldEditor() override;
    QWidget* window() const { return window_; }

    // The title field being edited with this editor (a VLITextField).
    QWidget* attachedField() const { return field_; }
    void attachField(QWidget* field);
    void detachField(QWidget* field);
    // The misspelled words of the text (start, length): none while
    // continuous spell checking is off or no dictionary is installed.
    QList<QPair<int, int>> misspelledRanges(const QString& text) const;

    // ---- the settings (one per setting of the shared object) ----
    bool isContinuousSpellCheckingEnabled() const;
    void setContinuousSpellCheckingEnabled(bool enabled);
    void toggleContinuousSpellChecking();
    bool isGrammarCheckingEnabled() const;
    void setGrammarCheckingEnabled(bool enabled);
    void toggleGrammarChecking();
    bool isAutomaticSpellingCorrectionEnabled() const;
    void setAutomaticSpellingCorrectionEnabled(bool enabled);
    void toggleAutomaticSpellingCorrection();
    bool smartInsertDeleteEnabled() const;
    void setSmartInsertDeleteEnabled(bool enabled);
    void toggleSmartInsertDelete();
    bool isAutomaticQuoteSubstitutionEnabled() const;
    void setAutomaticQuoteSubstitutionEnabled(bool enabled);
    void toggleAutomaticQuoteSubstitution();
    bool isAutomaticLinkDetectionEnabled() const;
    void setAutomaticLinkDetectionEnabled(bool enabled);
    void toggleAutomaticLinkDetection();
    bool isAutomaticDataDetectionEnabled() const;
    void setAutomaticDataDetectionEnabled(bool enabled);
    void toggleAutomaticDataDetection();
    bool isAutomaticDashSubstitutionEnabled() const;
    void setAutomaticDashSubstitutionEnabled(bool enabled);
    void toggleAutomaticDashSubstitution();
    bool isAutomaticTextReplacementEnabled() const;
    void setAutomaticTextReplacementEnabled(bool enabled);
    void toggleAutomaticTextReplacement();

    // The settings by name (the TSTextView…SettingName constants).
    bool valueForSetting(const QString& settingName) const;
    void setValueForSetting(bool value, const QString& settingName);
    void toggleValueForSetting(const QString& settingName);

    // The title of the "checkSpelling:" menu item.
    static QString checkSpellingMenuItemTitle();

private:
    explicit VLITitleTextFieldCustomFieldEditor(QWidget* window);
    void settingsChanged();

    QPointer<QWidget> window_;
    QPointer<QWidget> field_;
    platform::ObservationToken settingsObservation_;
};

} // namespace velloc
