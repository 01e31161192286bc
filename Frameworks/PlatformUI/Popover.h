#pragma once
// Popovers: a content view controller shown next to a rectangle of a view.
// Transient popovers close when the user clicks elsewhere; application-defined
// ones stay until closed. Edges are in the view's own coordinates (y grows
// downward): MinY is the top edge, MaxY the bottom one. A popover that does
// not fit on the preferred side of the rectangle goes to the opposite side.

#include "PlatformUI/Responder.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>

class QFrame;

namespace platform {

class ViewController;

inline const QString PopoverWillShowNotification = QStringLiteral("NSPopoverWillShowNotification");
inline const QString PopoverDidShowNotification = QStringLiteral("NSPopoverDidShowNotification");
inline const QString PopoverDidCloseNotification = QStringLiteral("NSPopoverDidCloseNotification");

enum class RectEdge { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };
enum class PopoverBehavior { ApplicationDefined = 0, Transient = 1, Semitransient = 2 };

class Popover;

class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    virtual bool popoverShouldClose(Popover*) { return true; }
    virtual void popoverDidShow(Popover*) {}
    virtual void popoverDidClose(Popover*) {}
};

class Popover : public QObject, public Responder {
    Q_OBJECT
public:
    explicit Popover(QObject* parent = nullptr);
    ~Popover() override;

    ViewController* contentViewController() const { return contentViewController_.get(); }
    void setContentViewController(ViewController* controller); // takes it
    QSize contentSize() const { return contentSize_; }
    void setContentSize(const QSize& size) { contentSize_ = size; }
    PopoverBehavior behavior() const { return behavior_; }
    void setBehavior(PopoverBehavior behavior) { behavior_ = behavior; }
    bool animates() const { return animates_; }
    void setAnimates(bool animates) { animates_ = animates; }
    PopoverDelegate* delegate() const { return delegate_; }
    void setDelegate(PopoverDelegate* delegate) { delegate_ = delegate; }

    void showRelativeToRect(const QRect& rect, QWidget* view, RectEdge preferredEdge);
    bool isShown() const;
    QWidget* positioningView() const { return positioningView_; }
    // Closes without asking the delegate.
    void close();
    // Asks the delegate first. An action ("performClose:").
    void performClose(QObject* sender = nullptr);

    // The popover's window (a frame around the content view).
    QFrame* frame() const { return frame_; }
    // The popover whose content holds `widget`, if any.
    static Popover* enclosingPopover(const QWidget* widget);

    QString responderName() const override { return QStringLiteral("Popover"); }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void didClose();

    std::unique_ptr<ViewController> contentViewController_;
    QSize contentSize_;
    PopoverBehavior behavior_ = PopoverBehavior::Transient;
    bool animates_ = true;
    PopoverDelegate* delegate_ = nullptr;
    QPointer<QFrame> frame_;
    QPointer<QWidget> positioningView_;
    bool shown_ = false;
    bool closing_ = false;
};

} // namespace platform
