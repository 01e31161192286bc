#pragma once
// TesselAppKit's document: the platform document plus a
// long-operation indicator (a titled progress panel shown over the document's
// window after a short delay, so quick operations show nothing) and lookups of
// the document's window controllers by class.

#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/WindowController.h"

#include <QPointer>

class QFrame;
class QLabel;
class QTimer;

enum class TAControlSize { Regular = 0, Small = 1, Mini = 2 };

class TADocument : public platform::Document {
    Q_OBJECT
public:
    explicit TADocument(QObject* parent = nullptr);
    ~TADocument() override;

    // Starts (or retitles) the long operation. With automaticallyEnds, it ends
    // by itself once the current event has been handled.
    void startingLongOperation(const QString& title, TAControlSize size = TAControlSize::Regular);
    void startingLongOperation(const QString& title, bool automaticallyEnds);
    void continuingLongOperation(const QString& title);
    void finishedLongOperation();
    bool isPerformingLongOperation() const { return longOperationActive_; }
    QString longOperationTitle() const { return longOperationTitle_; }
    // The indicator shows after this delay (seconds).
    static void setLongOperationIndicatorDelay(double seconds);
    bool isLongOperationIndicatorVisible() const;

    template <class T> QList<T*> windowControllersOfClass() const
    {
        QList<T*> result;
        for (platform::WindowController* wc : windowControllers())
            if (auto* t = dynamic_cast<T*>(wc))
                result.append(t);
        return result;
    }
    // In window order, front first; controllers whose window is not shown come last.
    template <class T> QList<T*> orderedWindowControllersOfClass() const
    {
        QList<T*> all = windowControllersOfClass<T>();
        QList<T*> ordered;
        for (platform::Window* w : platform::Application::shared()->orderedWindows())
            for (T* t : all)
                if (t->isWindowLoaded() && t->window() == w)
                    ordered.append(t);
        for (T* t : all)
            if (!ordered.contains(t))
                ordered.append(t);
        return ordered;
    }
    template <class T> T* frontWindowControllerOfClass() const
    {
        const QList<T*> ordered = orderedWindowControllersOfClass<T>();
        return ordered.isEmpty() ? nullptr : ordered.first();
    }

private:
    void showIndicator();
    void hideIndicator();

    bool longOperationActive_ = false;
    bool automaticallyEnds_ = false;
    QString longOperationTitle_;
    QPointer<QFrame> indicator_;
    QLabel* indicatorLabel_ = nullptr;
    QTimer* delayTimer_ = nullptr;
};
