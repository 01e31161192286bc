/*
 * Shows a small progress window for a document's long operation, but only once the operation has
 * lasted longer than a delay. Starting sets the active flag and a single-shot timer, the timer's
 * end shows the window, and finishing stops the timer and hides it. Starts are not counted: one
 * finishedLongOperation() ends the operation however often it was started.
 */
#include "TesselAppKit/TADocument.h"

#include "Platform/RunLoop.h"
#include "PlatformUI/Window.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

double indicatorDelay = 0.5;

} // namespace

TADocument::TADocument(QObject* parent) : platform::Document(parent)
{
    delayTimer_ = new QTimer(this);
    delayTimer_->setSingleShot(true);
    connect(delayTimer_, &QTimer::timeout, this, &TADocument::showIndicator);
}

// The indicator's parent is the document's window or none, not the document, so it is deleted
// here.
TADocument::~TADocument() { delete indicator_.data(); }

void TADocument::setLongOperationIndicatorDelay(double seconds) { indicatorDelay = std::max(0.0, seconds); }

void TADocument::startingLongOperation(const QString& title, TAControlSize)
{
    longOperationTitle_ = title;
    if (indicatorLabel_)
        indicatorLabel_->setText(title);
    // A further start only changes the title; the delay keeps running from the first one, 500 ms
    // at the default 0.5.
    if (longOperationActive_)
        return;
    longOperationActive_ = true;
    delayTimer_->start(int(indicatorDelay * 1000));
}

void TADocument::startingLongOperation(const QString& title, bool automaticallyEnds)
{
    startingLongOperation(title, TAControlSize::Regular);
    if (automaticallyEnds && !automaticallyEnds_) {
        automaticallyEnds_ = true;
        QPointer<TADocument> self(this);
        platform::RunLoop::performOnNextTurn([self] {
            // Finishing by hand in the meantime clears the flag, so this turn then does nothing.
            if (self && self->automaticallyEnds_)
                self->finishedLongOperation();
        }, this);
    }
}

void TADocument::continuingLongOperation(const QString& title)
{
    if (!longOperationActive_) {
        startingLongOperation(title, TAControlSize::Regular);
        return;
    }
    longOperationTitle_ = title;
    if (indicatorLabel_)
        indicatorLabel_->setText(title);
}

void TADocument::finishedLongOperation()
{
    longOperationActive_ = false;
    automaticallyEnds_ = false;
    delayTimer_->stop();
    hideIndicator();
}

bool TADocument::isLongOperationIndicatorVisible() const { return indicator_ && indicator_->isVisible(); }

void TADocument::showIndicator()
{
    if (!longOperationActive_)
        return;
    platform::Window* window = windowForSheet();
    // Built on first showing and kept for later operations, since hideIndicator() only hides it.
    // Until then there is no label, and titles wait in longOperationTitle_.
    if (!indicator_) {
        indicator_ = new QFrame(window, Qt::Tool | Qt::FramelessWindowHint);
        indicator_->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(indicator_);
        indicatorLabel_ = new QLabel(indicator_);
        auto* bar = new QProgressBar(indicator_);
        bar->setRange(0, 0); // indeterminate
        layout->addWidget(indicatorLabel_);
        layout->addWidget(bar);
    }
    indicatorLabel_->setText(longOperationTitle_);
    // The size must fit the new title before the centre is worked out below.
    indicator_->adjustSize();
    if (window && window->isVisible()) {
        QRect r = indicator_->frameGeometry();
        r.moveCenter(window->geometry().center());
        indicator_->move(r.topLeft());
    }
    indicator_->show();
    indicator_->raise();
}

void TADocument::hideIndicator()
{
    if (indicator_)
        indicator_->hide();
}
