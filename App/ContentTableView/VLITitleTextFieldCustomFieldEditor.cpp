/*
 * Keeps one title editor for each window in a process-wide registry, and passes its spelling and
 * substitution settings on to one shared settings object. fieldEditorForWindow makes an editor on
 * demand; the window's closing or its destruction, whichever comes first, takes it out of the
 * registry and schedules its deletion. A field attaches while it is edited, and a settings change
 * repaints that field, which can then ask misspelledRanges for the words to mark.
 */
#include "App/ContentTableView/VLITitleTextFieldCustomFieldEditor.h"

#include "App/Extensions/VLITextViewSettings.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Window.h"

#include <QHash>
#include <QWidget>

namespace velloc {

namespace {

struct Registry {
    // The window pointers serve only as keys and are not dereferenced through the map, so an entry
    // may briefly outlast its window.
    QHash<const QWidget*, VLITitleTextFieldCustomFieldEditor*> editors;
    platform::ObservationToken windowClosing;
};

Registry& registry()
{
    // Allocated once and not freed, so an editor destroyed late in the process can still reach the
    // registry from its destructor.
    static Registry* made = [] {
        auto* r = new Registry;
        // The editor goes after the closing event is over, so an edit ending
        // because its window closes still finds it.
        r->windowClosing = platform::NotificationCenter::defaultCenter().addObserver(
            platform::WindowWillCloseNotification, nullptr, [](const platform::Notification& notification) {
                auto* window = static_cast<platform::Window*>(notification.object);
                // Converted to QWidget while the window still exists, because the map is keyed by
                // that base pointer. The window may be gone by the next turn, when only the
                // address is used.
                const QWidget* raw = window;
                platform::RunLoop::performOnNextTurn([raw] {
                    // take removes the entry and gives null when there is none, so closing
                    // followed by destruction deletes the editor only once.
                    if (auto* editor = registry().editors.take(raw))
                        editor->deleteLater();
                });
            });
        return r;
    }();
    return *made;
}

} // namespace

VLITitleTextFieldCustomFieldEditor* VLITitleTextFieldCustomFieldEditor::fieldEditorForWindow(QWidget* window)
{
    if (!window)
        return nullptr;
    Registry& r = registry();
    if (auto* existing = r.editors.value(window))
        return existing;
    // The editor has no QObject parent, so the window does not delete it; that is left to the
    // registry's two removal paths.
    auto* editor = new VLITitleTextFieldCustomFieldEditor(window);
    r.editors.insert(window, editor);
    // A window freed without closing takes its editor with it.
    const QWidget* raw = window;
    // With the editor as context, the connection ends when the editor does. Deletion is deferred
    // because the editor is the receiver of the very call that is running.
    QObject::connect(window, &QObject::destroyed, editor, [raw] {
        if (auto* gone = registry().editors.take(raw))
            gone->deleteLater();
    });
    return editor;
}

VLITitleTextFieldCustomFieldEditor* VLITitleTextFieldCustomFieldEditor::existingFieldEditorForWindow(const QWidget* window)
{
    return registry().editors.value(window);
}

int VLITitleTextFieldCustomFieldEditor::numberOfFieldEditors() { return int(registry().editors.size()); }

TSTextViewSettings& VLITitleTextFieldCustomFieldEditor::textViewSettings() { return VLITextViewSettings(); }

VLITitleTextFieldCustomFieldEditor::VLITitleTextFieldCustomFieldEditor(QWidget* window) : window_(window)
{
    // The callback holds a bare this, so the observation must not outlive the editor; its token is
    // a member for that reason.
    settingsObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        TSTextViewSettingsDidChangeNotification, nullptr, [this](const platform::Notification&) { settingsChanged(); });
}

VLITitleTextFieldCustomFieldEditor::~VLITitleTextFieldCustomFieldEditor()
{
    Registry& r = registry();
    // Searches by value, since window_ is already null if the window went first. This matters when
    // an editor is deleted without having been taken from the registry, which would otherwise keep
    // a dangling pointer.
    for (auto it = r.editors.begin(); it != r.editors.end();) {
        if (it.value() == this)
            it = r.editors.erase(it);
        else
            ++it;
    }
}

void VLITitleTextFieldCustomFieldEditor::attachField(QWidget* field)
{
    if (field_ == field)
        return;
    // Set before the repaint is requested, so the field already counts as attached when it paints.
    // A null field leaves nothing attached.
    field_ = field;
    if (field)
        field->update();
}

void VLITitleTextFieldCustomFieldEditor::detachField(QWidget* field)
{
    // Only the attached field can detach itself. If B attaches before A reports its end of
    // editing, A's late call changes nothing and B stays attached.
    if (field_ != field)
        return;
    field_ = nullptr;
    if (field)
        field->update();
}

QList<QPair<int, int>> VLITitleTextFieldCustomFieldEditor::misspelledRanges(const QString& text) const
{
    QList<QPair<int, int>> ranges;
    const TSTextViewSettings& settings = textViewSettings();
    if (text.isEmpty() || !settings.checksSpellingContinuously())
        return ranges;
    // Each range is a start and a length: if the checker flags “teh” in “teh cat”, the pair is (0,
    // 3).
    for (const TSSpellChecker::WordRange& word : settings.spellChecker().misspelledWordRanges(text))
        ranges.append({word.start, word.length});
    return ranges;
}

void VLITitleTextFieldCustomFieldEditor::settingsChanged()
{
    // field_ is a QPointer and turns null when the field is deleted, so a late settings change
    // finds nothing to repaint.
    if (field_)
        field_->update();
}

bool VLITitleTextFieldCustomFieldEditor::valueForSetting(const QString& settingName) const
{
    return textViewSettings().boolForSettingName(settingName);
}

void VLITitleTextFieldCustomFieldEditor::setValueForSetting(bool value, const QString& settingName)
{
    // No copy is kept in the editor and nothing is repainted here; repainting is left to
    // settingsChanged.
    textViewSettings().setBoolForSettingName(value, settingName);
}

void VLITitleTextFieldCustomFieldEditor::toggleValueForSetting(const QString& settingName)
{
    setValueForSetting(!valueForSetting(settingName), settingName);
}

// Each use defines a getter, a setter and a toggle tied to one setting name. A new setting needs
// its three declarations in the class as well as a line below.
#define VLI_TITLE_EDITOR_SETTING(Getter, Setter, Toggle, Name)                                                        \
    bool VLITitleTextFieldCustomFieldEditor::Getter() const { return valueForSetting(Name); }                          \
    void VLITitleTextFieldCustomFieldEditor::Setter(bool enabled) { setValueForSetting(enabled, Name); }               \
    void VLITitleTextFieldCustomFieldEditor::Toggle() { toggleValueForSetting(Name); }

VLI_TITLE_EDITOR_SETTING(isContinuousSpellCheckingEnabled, setContinuousSpellCheckingEnabled, toggleContinuousSpellChecking,
                         TSTextViewContinuousSpellCheckingEnabledSettingName)
VLI_TITLE_EDITOR_SETTING(isGrammarCheckingEnabled, setGrammarCheckingEnabled, toggleGrammarChecking,
                         TSTextViewGrammarCheckingEnabledSettingName)
VLI_TITLE_EDITOR_SETTING(isAutomaticSpellingCorrectionEnabled, setAutomaticSpellingCorrectionEnabled,
                         toggleAutomaticSpellingCorrection, TSTextViewAutomaticSpellingCorrectionEnabledSettingName)
VLI_TITLE_EDITOR_SETTING(smartInsertDeleteEnabled, setSmartInsertDeleteEnabled, toggleSmartInsertDelete,
                         TSTextViewSmartInsertDeleteEnabledSettingName)
VLI_TITLE_EDITOR_SETTING(isAutomaticQuoteSubstitutionEnabled, setAutomaticQuoteSubstitutionEnabled,
                         toggleAutomaticQuoteSubstitution, TSTextViewAutomaticQuoteSubstitutionEnabledSettingName)
VLI_TITLE_EDITOR_SETTING(isAutomaticLinkDetectionEnabled, setAutomaticLinkDetectionEnabled, toggleAutomaticLinkDetection,
                         TSTextViewAutomaticLinkDetectionEnabledSettingName)
VLI_TITLE_EDITOR_SETTING(isAutomaticDataDetectionEnabled, setAutomaticDataDetectionEnabled, toggleAutomaticDataDetection,
                         TSTextViewAutomaticDataDetectionEnabledSettingName)
VLI_TITLE_EDITOR_SETTING(isAutomaticDashSubstitutionEnabled, setAutomaticDashSubstitutionEnabled,
                         toggleAutomaticDashSubstitution, TSTextViewAutomaticDashSubstitutionEnabledSettingName)
VLI_TITLE_EDITOR_SETTING(isAutomaticTextReplacementEnabled, setAutomaticTextReplacementEnabled,
                         toggleAutomaticTextReplacement, TSTextViewAutomaticTextReplacementEnabledSettingName)

#undef VLI_TITLE_EDITOR_SETTING

QString VLITitleTextFieldCustomFieldEditor::checkSpellingMenuItemTitle() { return Tr::tr("Check Spelling Now"); }

} // namespace velloc
