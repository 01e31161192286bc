#pragma once
// The welcome view of the first run: what Velloc is, and the ways to set up a
// database — a new one on this computer, a copy of the database of a previous
// version (when there is one), or one downloaded from a sync server.
//
// It draws with the product's palette (VLUIColor) in the current appearance,
// set on the view itself so that it looks as every other window does whatever
// its window was given, and follows each change of the application's palette.

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

class WelcomeView : public QWidget {
    Q_OBJECT
public:
    // `setupAction` runs when the user starts setting up a database.
    explicit WelcomeView(std::function<void()> setupAction = {}, QWidget* parent = nullptr);
    ~WelcomeView() override;

    void setCanImportPreviousVersion(bool can);
    bool canImportPreviousVersion() const { return canImportPreviousVersion_; }
    // Sync set-up is offered, disabled, until sync can be configured.
    void setSyncSetupAvailable(bool available);
    // While a choice is being carried out the buttons are disabled.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // A short note under the buttons (the last problem, say); empty hides it.
    void setStatusText(const QString& text);
    QString statusText() const;

    QPushButton* createDatabaseButton() const { return createButton_; }
    QPushButton* importPreviousVersionButton() const { return importButton_; }
    QPushButton* syncSetupButton() const { return syncButton_; }

signals:
    void createDatabaseRequested();
    void importPreviousVersionRequested();
    void syncSetupRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(void (WelcomeView::*signal)());
    void updateButtons();
    void applyTheme();

    std::function<void()> setupAction_;
    QPushButton* createButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* syncButton_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    bool canImportPreviousVersion_ = false;
    bool syncAvailable_ = false;
    bool busy_ = false;
};
