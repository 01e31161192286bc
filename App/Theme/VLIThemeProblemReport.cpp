/*
 * Gathers what is wrong with a theme into a report, renders that report as text and shows it in a
 * sheet on a host window. Checks either fill a report directly or merge several into one, and the
 * text is built from the gathered lists only when asked for. The sheet's controller takes that
 * text once, when it is made, so later changes to the report do not reach an open sheet. A button
 * click ends the sheet on its host with a return code, which goes to the caller's completion
 * before the sheet and its controller are deleted.
 */
#include "App/Theme/VLIThemeProblemReport.h"

#include "App/Theme/VLIThemedAppearance.h"
#include "App/Tr.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"
#include "TesselAppKit/TAAppearance.h"
#include "TesselBase/TBAssertions.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velloc {

// Tests whether a message is present, not whether it has text: a message set to an empty string
// still makes the report non-empty. A report that is only marked fatal counts as empty here,
// although details() returns its summary line.
bool VLIThemeProblemReport::isEmpty() const
{
    return !otherErrorMessage_ && missingFonts_.isEmpty() && uninstantiableTextStyles_.isEmpty() && missingKeys_.isEmpty()
        && unknownKeys_.isEmpty();
}

// Builds the text from top to bottom and leaves out whatever has no content, so an empty report
// that is not fatal gives an empty string. With missing fonts A and B alone, the result is the
// heading, "• A", "• B" and a blank line.
QString VLIThemeProblemReport::details() const
{
    QString text;
    if (otherErrorMessage_)
        text += *otherErrorMessage_ + QStringLiteral("\n\n");
    // The entries are references to the report's own lists, so nothing is copied; the table must
    // not outlive this call. Its order is the order of the sections in the text.
    const struct {
        const QStringList& entries;
        QString heading;
    } sections[] = {
        {missingFonts_, Tr::tr("The following fonts used by the style are not available:", "style problem report section heading")},
        {uninstantiableTextStyles_,
         Tr::tr("The following text styles defined by the style can't be instantiated:", "style problem report section heading")},
        {missingKeys_,
         Tr::tr("No values are defined for the following keys. The default values will be used:", "style problem report section heading")},
        {unknownKeys_, Tr::tr("The following keys are defined in the style but unused by Velloc. Their values will be ignored:",
                              "style problem report section heading")},
    };
    for (const auto& section : sections) {
        if (section.entries.isEmpty())
            continue;
        text += section.heading + QLatin1Char('\n');
        for (const QString& entry : section.entries)
            text += QStringLiteral("• ") + entry + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    if (isFatal_)
        text += Tr::tr("This is an unrecoverable problem. This style cannot be used.", "style problem report summary") + QLatin1Char('\n');
    return text;
}

// A key absent from the map yields an empty list, so a map with only one of the two kinds adds
// nothing to the other. Entries are added to those already held.
void VLIThemeProblemReport::addInvalidKeys(const QVariantMap& invalidKeys)
{
    missingKeys_ += invalidKeys.value(TAAppearanceMissingKeyKey).toStringList();
    unknownKeys_ += invalidKeys.value(TAAppearanceUnknownKeyKey).toStringList();
}

// The order of merging matters for the message alone: merging a report with message "x", then one
// with "y", then one without a message leaves "y". The fatal mark can be gained here but not lost.
void VLIThemeProblemReport::addProblemsFrom(const VLIThemeProblemReport& other)
{
    if (other.otherErrorMessage_)
        otherErrorMessage_ = other.otherErrorMessage_;
    missingFonts_ += other.missingFonts_;
    uninstantiableTextStyles_ += other.uninstantiableTextStyles_;
    missingKeys_ += other.missingKeys_;
    unknownKeys_ += other.unknownKeys_;
    isFatal_ = isFatal_ || other.isFatal_;
}

// Separates two outcomes: a property list that cannot be read ends the check at once as fatal,
// while one that can be read gives a report that is not fatal, however many keys or values are
// wrong.
VLIThemeProblemReport VLIThemeProblemReport::reportForThemeURL(const QUrl& themeURL)
{
    VLIThemeProblemReport report;
    const QString directory = themeURL.isLocalFile() ? themeURL.toLocalFile() : themeURL.toString();
    platform::Error readError;
    const auto list = TAAppearanceReadPropertyListFile(directory + QStringLiteral("/VLIThemedAppearance.plist"), &readError);
    if (!list) {
        // The message comes from the validator's error, not from the read above. With no list
        // there are no keys to compare, hence the early return.
        platform::Error error;
        VLIThemedAppearance::validatePropertyListValuesForThemeURL(themeURL, &error);
        report.addOtherErrorMessage(error.localizedDescription());
        report.markAsFatal();
        return report;
    }
    report.addInvalidKeys(VLIThemedAppearance::invalidKeysInPropertyList(*list));
    platform::Error error;
    if (!VLIThemedAppearance::validatePropertyListValuesForThemeURL(themeURL, &error)) {
        // Each line names a value whose default applies instead.
        report.addOtherErrorMessage(error.localizedDescription());
    }
    return report;
}

// ---- the sheet ------------------------------------------------------------

namespace {

// Filled by position in textsFor(). All four fields are strings, so changing their order here
// without changing it there would swap texts without a compile error.
struct ContextTexts {
    QString message;
    QString information; // "%1": the theme's name
    QString defaultButton;
    QString secondaryButton; // empty: hidden
};

// Only a custom font collection gets a secondary button, because only there is deletion offered. A
// kind outside the four cases gives empty texts, which also hides the secondary button.
ContextTexts textsFor(VLIThemeProblemReportContext::Kind kind)
{
    using Kind = VLIThemeProblemReportContext::Kind;
    switch (kind) {
    case Kind::ImportedSuspectStyle:
        return {Tr::tr("The imported style has some problems. It may still be usable, but you may notice that some parts of the "
                       "interface use unexpected fonts or colors.",
                       "style import problem report message text"),
                Tr::tr("Please see the detailed report below for a description of the problems found in the style “%1”.",
                       "style import problem report information text for style {name}"),
                Tr::tr("OK", "button title"), QString()};
    case Kind::ImportedUnusableStyle:
        return {Tr::tr("The imported style has serious problems that prevent it from being used.", "style import problem report message text"),
                Tr::tr("The style “%1” cannot be imported. Please see the detailed report below for a description of the problems found. "
                       "To use this style you can either correct the problems or ask the author of the style for an updated version.",
                       "style import problem report information text for style {name}"),
                Tr::tr("Cancel Import", "button title"), QString()};
    case Kind::SelectedInvalidBuiltInFontCollection:
        return {Tr::tr("The built-in style has problems that prevent it from being used.", "style import problem report message text"),
                Tr::tr("The built-in style “%1” has problems that prevent it from being used. Typically this is because a font that came "
                       "with your system is disabled or not installed. Please see the detailed report below for a description of the "
                       "problems found in the style.",
                       "style import problem report information text for style {name}"),
                Tr::tr("OK", "button title"), QString()};
    case Kind::SelectedInvalidCustomFontCollection:
        return {Tr::tr("The custom style has problems that prevent it from being used. You can choose to permanently delete this custom "
                       "style. Do you want to delete this style?",
                       "style import problem report message text"),
                Tr::tr("The custom style “%1” has problems that prevent it from being used. You may be able to fix these by installing or "
                       "enabling additional fonts on your computer. Please see the detailed report below for a description of the "
                       "problems found in the style.",
                       "style import problem report information text for style {name}"),
                Tr::tr("Cancel Selection", "button title"), Tr::tr("Delete Custom Style", "button title")};
    }
    return {};
}

// The sheet's controller: fills the sheet and ends it on its host window.
class VLIThemeProblemReportWindowController : public QObject {
public:
    VLIThemeProblemReportWindowController(const VLIThemeProblemReport& report, const VLIThemeProblemReportContext& context,
                                          platform::Window* hostWindow)
        : problemDetails_(report.details())
        , context_(context)
        , hostWindow_(hostWindow)
    {
        // The host is needed twice: as the dialog's parent and as the window on which the sheet is
        // later ended.
        if (!hostWindow)
            TBRejectInvalidCall("VLIThemeProblemReportWindowController", Q_FUNC_INFO,
                                QStringLiteral("How is hostWindow nil when presented as a sheet?"));
        window_ = new QDialog(hostWindow);
        window_->setObjectName(QStringLiteral("VLIThemeProblemReportWindow"));
        // Makes the dialog own its controller, so deleting the sheet deletes both and window_
        // stays valid for as long as the controller lives. Nothing else deletes the controller.
        setParent(window_);
        // The widgets must exist before awakeFromNib() writes the texts into them.
        loadWindow();
        awakeFromNib();
    }

    QDialog* window() const { return window_; }

private:
    void loadWindow()
    {
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(20, 20, 20, 16);
        layout->setSpacing(10);
        messageTextField_ = new QLabel(window_);
        messageTextField_->setObjectName(QStringLiteral("messageTextField"));
        messageTextField_->setWordWrap(true);
        QFont bold = messageTextField_->font();
        bold.setBold(true);
        messageTextField_->setFont(bold);
        informationTextField_ = new QLabel(window_);
        informationTextField_->setObjectName(QStringLiteral("informationTextField"));
        informationTextField_->setWordWrap(true);
        problemDetailsTextView_ = new QPlainTextEdit(window_);
        problemDetailsTextView_->setObjectName(QStringLiteral("problemDetailsTextView"));
        problemDetailsTextView_->setReadOnly(true);
        problemDetailsTextView_->setMinimumSize(460, 180);
        defaultButton_ = new QPushButton(window_);
        defaultButton_->setObjectName(QStringLiteral("defaultButton"));
        // Return triggers this button. For a custom style that is "Cancel Selection", so deleting
        // the style takes a deliberate choice of the other button.
        defaultButton_->setDefault(true);
        secondaryButton_ = new QPushButton(window_);
        secondaryButton_->setObjectName(QStringLiteral("secondaryButton"));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(secondaryButton_);
        // The stretch pushes the secondary button to the left edge and the default button to the
        // right, keeping deletion apart from the usual answer.
        buttons->addStretch(1);
        buttons->addWidget(defaultButton_);
        layout->addWidget(messageTextField_);
        layout->addWidget(informationTextField_);
        // The stretch factor gives extra height to the report rather than to the labels.
        layout->addWidget(problemDetailsTextView_, 1);
        layout->addLayout(buttons);
        // The code tells which button was clicked, not that the person agreed: "Cancel Import" and
        // "Cancel Selection" also end with ModalResponseOK. A completion has to read it together
        // with the context's kind.
        connect(defaultButton_, &QPushButton::clicked, this, [this] { end(platform::ModalResponseOK); });
        connect(secondaryButton_, &QPushButton::clicked, this, [this] { end(platform::ModalResponseStop); });
    }

    void awakeFromNib()
    {
        const ContextTexts texts = textsFor(context_.kind);
        messageTextField_->setText(texts.message);
        // Only the information text has a place for the name; the message is set as it stands.
        informationTextField_->setText(texts.information.arg(context_.name));
        problemDetailsTextView_->setPlainText(problemDetails_);
        defaultButton_->setText(texts.defaultButton);
        if (texts.secondaryButton.isEmpty())
            secondaryButton_->hide();
        else
            secondaryButton_->setText(texts.secondaryButton);
    }

    // Both buttons end here. The return after the assertion keeps a null host from being
    // dereferenced should execution go on past it.
    void end(int returnCode)
    {
        if (!hostWindow_) {
            TB_NOTREACHED("How is hostWindow nil when presented as a sheet?");
            return;
        }
        hostWindow_->endSheet(window_, returnCode);
    }

    QString problemDetails_;
    VLIThemeProblemReportContext context_;
    // Becomes null when the host is destroyed, which end() checks for; a raw pointer would be left
    // dangling.
    QPointer<platform::Window> hostWindow_;
    QDialog* window_ = nullptr;
    QLabel* messageTextField_ = nullptr;
    QLabel* informationTextField_ = nullptr;
    QPlainTextEdit* problemDetailsTextView_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* secondaryButton_ = nullptr;
};

} // namespace

// The caller gets the sheet but does not own it: it is deleted after the completion has run, so
// the pointer must not be kept beyond that.
QDialog* VLIBeginThemeProblemReportSheet(const VLIThemeProblemReport& report, const VLIThemeProblemReportContext& context,
                                         platform::Window* hostWindow, std::function<void(int returnCode)> completion)
{
    auto* controller = new VLIThemeProblemReportWindowController(report, context, hostWindow);
    QDialog* sheet = controller->window();
    hostWindow->beginSheet(sheet, [sheet, completion = std::move(completion)](int returnCode) {
        // An empty std::function throws when called, and the completion is optional.
        if (completion)
            completion(returnCode);
        // Comes after the completion, so the sheet still exists while that runs. Deletion is
        // deferred because this can be reached from the click of a button that is itself a child
        // of the sheet.
        sheet->deleteLater();
    });
    return sheet;
}

} // namespace velloc
