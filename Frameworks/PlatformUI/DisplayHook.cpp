/*
 * Watches events on their way to their receivers through a filter on the application object and
 * turns them into calls on RunLoop. Update, expose and paint events flush the pending display
 * blocks first, while key, button and wheel events are reported as input. The filter is made once
 * per application object and remembered through a guarded pointer.
 */
#include "PlatformUI/DisplayHook.h"

#include "Platform/RunLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

Q_LOGGING_CATEGORY(lcDisplayHook, "velloc.platformui.displayhook")

namespace platform {

namespace {

class DisplayHookFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::Expose:
        case QEvent::Paint:
            // A block that paints synchronously must not start a second flush
            // in the middle of the first.
            if (RunLoop::hasPendingDisplayBlocks() && !RunLoop::isPerformingDisplayBlocks())
                RunLoop::performDisplayIfNeededBlocks();
            // Noted after the flush but before the receiver paints, since an event filter runs
            // ahead of delivery.
            if (event->type() == QEvent::Paint)
                RunLoop::noteFramePainted();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // Background work waits for the frame that answers the input.
            RunLoop::noteInputEvent();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The application owns the filter as its child, so destroying the application nulls this pointer
// and a later application object can get a filter of its own.
QPointer<DisplayHookFilter>& installedFilter()
{
    static QPointer<DisplayHookFilter> filter;
    return filter;
}

} // namespace

void installDisplayHook()
{
    if (installedFilter())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        qCWarning(lcDisplayHook, "installDisplayHook needs the application object");
        return;
    }
    auto* filter = new DisplayHookFilter(app);
    app->installEventFilter(filter);
    installedFilter() = filter;
}

bool isDisplayHookInstalled()
{
    return !installedFilter().isNull();
}

} // namespace platform
