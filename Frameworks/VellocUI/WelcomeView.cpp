/*
 * Builds the first-run page and turns a click on one of its three buttons into the matching
 * signal, by way of choose(). Three flags (busy, import possible, sync available) decide how the
 * buttons look; their setters store the flag and leave the rest to updateButtons(). Colours are
 * set by applyTheme(), once at construction and again when the event filter on the application
 * sees a palette change.
 */
#include "VellocUI/WelcomeView.h"

#include "VellocUI/VLUIColor.h"
#include "VellocUI/VLUITr.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WelcomeView::WelcomeView(std::function<void()> setupAction, QWidget* parent)
    : QWidget(parent)
    , setupAction_(std::move(setupAction))
{
    setObjectName(QStringLiteral("WelcomeView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(64, 56, 64, 48);
    layout->setSpacing(14);

    auto* title = titleLabel_ = new QLabel(VLUITr::tr("Welcome to Velloc"), this);
    title->setObjectName(QStringLiteral("WelcomeTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* message = messageLabel_ = new QLabel(VLUITr::tr("Collect what you have to do, organise it into projects and tags, "
                                                          "and work through it in perspectives.\nTo begin, set up your database."),
                                               this);
    message->setObjectName(QStringLiteral("WelcomeMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    layout->addWidget(message);
    layout->addSpacing(24);

    createButton_ = new QPushButton(VLUITr::tr("Create a New Database on This Computer"), this);
    createButton_->setObjectName(QStringLiteral("CreateDatabaseButton"));
    createButton_->setDefault(true);
    importButton_ = new QPushButton(VLUITr::tr("Copy the Database of a Previous Version"), this);
    importButton_->setObjectName(QStringLiteral("ImportPreviousVersionButton"));
    syncButton_ = new QPushButton(VLUITr::tr("Set Up Sync with a Server…"), this);
    syncButton_->setObjectName(QStringLiteral("SyncSetupButton"));
    syncButton_->setToolTip(VLUITr::tr("Sync is not available in this version yet."));
    for (QPushButton* button : {createButton_, importButton_, syncButton_}) {
        button->setMinimumHeight(36);
        layout->addWidget(button);
    }
    // The buttons hand choose() a pointer to their signal, so the busy check and the set-up action
    // are written once for all of them.
    connect(createButton_, &QPushButton::clicked, this, [this] { choose(&WelcomeView::createDatabaseRequested); });
    connect(importButton_, &QPushButton::clicked, this, [this] { choose(&WelcomeView::importPreviousVersionRequested); });
    connect(syncButton_, &QPushButton::clicked, this, [this] { choose(&WelcomeView::syncSetupRequested); });

    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("WelcomeStatus"));
    statusLabel_->setAlignment(Qt::AlignCenter);
    statusLabel_->setWordWrap(true);
    statusLabel_->hide();
    layout->addWidget(statusLabel_);
    layout->addStretch(1);
    // These two use the buttons and labels without null checks, so they come after all of them
    // exist. The filter goes in last because it can call applyTheme().
    updateButtons();
    applyTheme();
    // The filter sits on the application and so sees the events of every object in it; Qt removes
    // it when this view is destroyed.
    qApp->installEventFilter(this);
}

void WelcomeView::applyTheme()
{
    const QPalette palette = VLUIColor::palette();
    setPalette(palette);
    // A child widget does not paint its own background unless told to, and the Window colour set
    // above would not show.
    setAutoFillBackground(true);
    QPalette title = palette;
    // QLabel draws its text in WindowText, so that role alone is changed for the title, and
    // likewise for the message and status labels below.
    title.setColor(QPalette::WindowText, VLUIColor::titleTextPlatformColor());
    titleLabel_->setPalette(title);
    QPalette secondary = palette;
    secondary.setColor(QPalette::WindowText, VLUIColor::metadataTextPlatformColor());
    messageLabel_->setPalette(secondary);
    statusLabel_->setPalette(secondary);
}

// Qt can deliver the palette event to many objects, and the filter sees each delivery; the
// comparison skips the work when the view already has the theme's palette. The event is never
// swallowed here but goes on to its receiver.
bool WelcomeView::eventFilter(QObject* watched, QEvent* event)
{
    // Qt tells the windows of a new application palette, and a widget with a
    // palette of its own (this one) hears nothing more: take it from theirs.
    if (event->type() == QEvent::ApplicationPaletteChange && palette() != VLUIColor::palette())
        applyTheme();
    return QWidget::eventFilter(watched, event);
}

WelcomeView::~WelcomeView() = default;

// The set-up action runs before the signal, so what it prepares is there when the receivers run.
// An empty action is skipped. Nothing here sets busy_: whoever carries out the choice calls
// setBusy().
void WelcomeView::choose(void (WelcomeView::*signal)())
{
    if (busy_)
        return;
    if (setupAction_)
        setupAction_();
    emit(this->*signal)();
}

void WelcomeView::setCanImportPreviousVersion(bool can)
{
    canImportPreviousVersion_ = can;
    updateButtons();
}

void WelcomeView::setSyncSetupAvailable(bool available)
{
    syncAvailable_ = available;
    updateButtons();
}

void WelcomeView::setBusy(bool busy)
{
    busy_ = busy;
    updateButtons();
}

void WelcomeView::setStatusText(const QString& text)
{
    statusLabel_->setText(text);
    statusLabel_->setVisible(!text.isEmpty());
}

QString WelcomeView::statusText() const { return statusLabel_->text(); }

// Import is hidden when there is nothing to copy, while sync stays visible and is only disabled.
// With all three flags false, as at construction, just the create button can be clicked; when
// setBusy(false) ends a choice, import and sync return to what their own flags allow.
void WelcomeView::updateButtons()
{
    createButton_->setEnabled(!busy_);
    importButton_->setVisible(canImportPreviousVersion_);
    importButton_->setEnabled(!busy_ && canImportPreviousVersion_);
    syncButton_->setEnabled(!busy_ && syncAvailable_);
}
