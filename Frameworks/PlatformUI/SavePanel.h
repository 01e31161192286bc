#pragma once
// The panel that asks where to save something: the desktop's file dialog
// (through Qt, so the portal's dialog where there is one), shown as a sheet
// on a window (window-modal, never a nested event loop) with a completion
// that is called exactly once, with the chosen URL or an empty one when the
// person cancelled. Tests answer panels through a presenter instead of a
// person.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QFileDialog;
class QWidget;

namespace platform {

class SavePanel : public QObject {
    Q_OBJECT
public:
    explicit SavePanel(QObject* parent = nullptr);
    ~SavePanel() override;

    QString message() const { return message_; }
    void setMessage(const QString& message) { message_ = message; }
    // The name proposed in the name field.
    QString nameFieldStringValue() const { return name_; }
    void setNameFieldStringValue(const QString& name) { name_ = name; }
    QUrl directoryURL() const { return directory_; }
    void setDirectoryURL(const QUrl& url) { directory_ = url; }
    // Name filters as the dialog shows them ("Velloc databases (*.vldb)").
    QStringList nameFilters() const { return filters_; }
    void setNameFilters(const QStringList& filters) { filters_ = filters; }
    // Appended to a chosen name that lacks it (".vldb").
    QString requiredExtension() const { return extension_; }
    void setRequiredExtension(const QString& extension) { extension_ = extension; }

    // A sheet on `window` (application-modal without one). The panel stays
    // alive until the completion has run; the completion gets the chosen
    // file URL, or an empty URL when cancelled.
    void beginSheetModalForWindow(QWidget* window, std::function<void(const QUrl& url)> completion);
    bool isShown() const { return dialog_ != nullptr; }

    // The URL with the required extension added when its name lacks it.
    QUrl urlWithRequiredExtension(const QUrl& url) const;

    // Tests: when set, panels are handed to the presenter instead of shown;
    // it answers through `respond` (now or later; an empty URL cancels).
    using Presenter = std::function<void(SavePanel& panel, std::function<void(const QUrl& url)> respond)>;
    static void setPresenter(Presenter presenter);
    static bool hasPresenter();

private:
    void finish(const QUrl& url);

    QString message_;
    QString name_;
    QUrl directory_;
    QStringList filters_;
    QString extension_;
    QPointer<QObject> dialog_; // the file dialog while shown
    std::function<void(const QUrl&)> completion_;
    bool answered_ = false;
};

} // namespace platform
