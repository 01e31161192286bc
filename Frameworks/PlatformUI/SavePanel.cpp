/*
 * Asks for a file to save to, through a QFileDialog or an installed presenter, and hands the
 * answer to a completion. Each call of beginSheetModalForWindow() stores the completion and clears
 * answered_; whichever route answers then ends in finish(), which lets only the first answer
 * through. The call returns without waiting for the answer.
 */
#include "PlatformUI/SavePanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace platform {

namespace {

SavePanel::Presenter& presenter()
{
    static SavePanel::Presenter shared;
    return shared;
}

} // namespace

SavePanel::SavePanel(QObject* parent)
    : QObject(parent)
{
}

SavePanel::~SavePanel()
{
    if (dialog_)
        dialog_->deleteLater();
}

void SavePanel::setPresenter(Presenter value) { presenter() = std::move(value); }

bool SavePanel::hasPresenter() { return bool(presenter()); }

QUrl SavePanel::urlWithRequiredExtension(const QUrl& url) const
{
    if (!url.isLocalFile() || extension_.isEmpty())
        return url;
    const QString path = url.toLocalFile();
    // The extension is compared as a literal ending, dot included: with ".vldb", "notes" becomes
    // "notes.vldb" and "notes.vldb" is left as it is.
    if (path.endsWith(extension_))
        return url;
    return QUrl::fromLocalFile(path + extension_);
}

void SavePanel::beginSheetModalForWindow(QWidget* window, std::function<void(const QUrl& url)> completion)
{
    completion_ = std::move(completion);
    answered_ = false;
    // An answer can arrive after the panel is gone; the guarded pointer turns it into a no-op.
    QPointer<SavePanel> self(this);
    if (presenter()) {
        presenter()(*this, [self](const QUrl& url) {
            if (self)
                self->finish(url);
        });
        return;
    }
    auto* dialog = new QFileDialog(window);
    dialog_ = dialog;
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The file dialog has no message line; its title says what is asked.
    if (!message_.isEmpty())
        dialog->setWindowTitle(message_);
    if (!filters_.isEmpty())
        dialog->setNameFilters(filters_);
    if (directory_.isLocalFile())
        dialog->setDirectory(directory_.toLocalFile());
    if (!name_.isEmpty())
        dialog->selectFile(name_);
    // Qt takes the suffix without its dot and adds it only to names that have none. A name such as
    // "notes.txt" is completed later by urlWithRequiredExtension().
    if (extension_.startsWith(QLatin1Char('.')))
        dialog->setDefaultSuffix(extension_.mid(1));
    connect(dialog, &QFileDialog::finished, this, [self, dialog](int result) {
        if (!self)
            return;
        const QList<QUrl> urls = result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>();
        self->finish(urls.isEmpty() ? QUrl() : self->urlWithRequiredExtension(urls.first()));
    });
    dialog->open();
}

void SavePanel::finish(const QUrl& url)
{
    if (answered_)
        return;
    answered_ = true;
    dialog_ = nullptr;
    // Moved out and cleared before the call, so the completion may start another sheet or delete
    // the panel. Nothing touches the members after it.
    std::function<void(const QUrl&)> completion = std::move(completion_);
    completion_ = {};
    if (completion)
        completion(url);
}

} // namespace platform
