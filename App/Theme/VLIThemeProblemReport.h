#pragma once
// What the checks of a theme (a "style" to the person) found: fonts it names
// that are not installed, text styles it defines that cannot be made, keys it
// lacks or has that nothing reads, and any other message; rendered as one
// readable report, and shown in a sheet whose texts and buttons depend on
// why the theme is being looked at.


#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class QDialog;

namespace platform {
class Window;
}

namespace velloc {

class VLIThemeProblemReport {
public:
    VLIThemeProblemReport() = default; // empty, not fatal

    std::optional<QString> otherErrorMessage() const { return otherErrorMessage_; }
    void setOtherErrorMessage(const std::optional<QString>& message) { otherErrorMessage_ = message; }
    QStringList missingFonts() const { return missingFonts_; }
    void setMissingFonts(const QStringList& fonts) { missingFonts_ = fonts; }
    QStringList uninstantiableTextStyles() const { return uninstantiableTextStyles_; }
    void setUninstantiableTextStyles(const QStringList& styles) { uninstantiableTextStyles_ = styles; }
    QStringList missingKeys() const { return missingKeys_; }
    void setMissingKeys(const QStringList& keys) { missingKeys_ = keys; }
    QStringList unknownKeys() const { return unknownKeys_; }
    void setUnknownKeys(const QStringList& keys) { unknownKeys_ = keys; }
    bool isFatal() const { return isFatal_; }
    void setIsFatal(bool fatal) { isFatal_ = fatal; }

    // No entries and no other message; being fatal does not count.
    bool isEmpty() const;
    // The report as text: the other message, each non-empty section under its
    // heading with one bullet a line, then the fatal summary.
    QString details() const;
    QString description() const { return details(); }

    // Replaces an earlier message.
    void addOtherErrorMessage(const QString& message) { otherErrorMessage_ = message; }
    // Append, keeping duplicates and order.
    void addMissingFonts(const QStringList& fonts) { missingFonts_ += fonts; }
    void addUninstantiableTextStyles(const QStringList& styles) { uninstantiableTextStyles_ += styles; }
    // The dictionary of TAAppearancePropertyListCoder::invalidKeysInPropertyList.
    void addInvalidKeys(const QVariantMap& invalidKeys);
    void markAsFatal() { isFatal_ = true; }
    // The other's message replaces this one's when it has one; its entries are
    // appended; fatal when either is.
    void addProblemsFrom(const VLIThemeProblemReport& other);

    // The report on the colour palette of the theme folder `themeURL`: fatal
    // with the reason when its property list is missing or cannot be read;
    // else its missing and unknown keys, and a line for each value of the
    // wrong type (whose default then applies) as the other message.
    static VLIThemeProblemReport reportForThemeURL(const QUrl& themeURL);

private:
    std::optional<QString> otherErrorMessage_;
    QStringList missingFonts_;
    QStringList uninstantiableTextStyles_;
    QStringList missingKeys_;
    QStringList unknownKeys_;
    bool isFatal_ = false;
};

// Why a theme's report is shown; each carries the theme's name.
struct VLIThemeProblemReportContext {
    enum class Kind {
        ImportedSuspectStyle,
        ImportedUnusableStyle,
        SelectedInvalidBuiltInFontCollection,
        SelectedInvalidCustomFontCollection,
    };
    Kind kind;
    QString name;
};

// Shows the report as a sheet on `hostWindow` (which must be given): a
// message and an explanation for the context, the report, and its buttons.
// `completion` gets 1 (the default button: OK or cancel the import or
// selection) or -1000 (the secondary button, shown only for a custom theme:
// delete it). Returns the sheet.
QDialog* VLIBeginThemeProblemReportSheet(const VLIThemeProblemReport& report, const VLIThemeProblemReportContext& context,
                                         platform::Window* hostWindow, std::function<void(int returnCode)> completion = {});

} // namespace velloc
