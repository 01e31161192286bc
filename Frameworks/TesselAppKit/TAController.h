#pragma once
// The application controller: the base of the application delegate. It keeps
// the controller's status (initialised, running, terminating …), runs blocks
// once a status is reached, and drives the quit sequence: status observers
// hear controllerRequestsTerminate() first, and any observer may postpone the
// termination until it continues (or cancels) it.

#include "PlatformUI/Application.h"
#include "PlatformUI/Responder.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>

class TAController;

// Compared as ordered values: 3 and above mean the application is terminating.
enum class VLControllerStatus : int {
    None = 0,
    Initialized = 1,
    Running = 2,
    RequestedTerminate = 3,
    PostponingTerminate = 4,
    Terminating = 5,
};

class VLControllerStatusObserver {
public:
    // An observer that goes away stops observing and postponing.
    virtual ~VLControllerStatusObserver();
    // The application was asked to quit; the observer may postpone it here.
    virtual void controllerRequestsTerminate(TAController*) {}
};

class TAController : public QObject, public platform::Responder, public platform::ApplicationDelegate {
    Q_OBJECT
public:
    TAController();
    ~TAController() override;
    // The one controller of the process (the last installed).
    static TAController* sharedController();

    // Becomes the application's delegate, calls didInitialize() and reaches
    // the Initialized status.
    void install();
    virtual void didInitialize() {}

    VLControllerStatus status() const { return status_; }
    bool isTerminating() const { return status_ >= VLControllerStatus::RequestedTerminate; }
    // Runs `block` now when the status has been reached, else once it is.
    void performBlockWhenStatus(std::function<void()> block, VLControllerStatus status);

    void addStatusObserver(VLControllerStatusObserver* observer);
    void removeStatusObserver(VLControllerStatusObserver* observer);
    QList<VLControllerStatusObserver*> statusObservers() const { return observers_; }

    // Holds a quit back until continuePostponedTermination() with the same
    // observer. May be asked at any time: a postponement made before the quit
    // holds the quit when it comes.
    void postponeTermination(VLControllerStatusObserver* observer);
    void continuePostponedTermination(VLControllerStatusObserver* observer);
    bool isPostponingTermination() const { return !postponers_.isEmpty(); }
    // Abandons a quit in progress; the application keeps running.
    void cancelTermination();

    // ApplicationDelegate
    void applicationDidFinishLaunching(const platform::Notification&) override;
    platform::TerminateReply applicationShouldTerminate(platform::Application*) override;
    void applicationWillTerminate(const platform::Notification&) override;
    platform::Responder* delegateResponder() override { return this; }

    QString responderName() const override { return QStringLiteral("TAController"); }

private:
    friend class VLControllerStatusObserver;
    void setStatus(VLControllerStatus status);
    void forgetObserver(VLControllerStatusObserver* observer);

    VLControllerStatus status_ = VLControllerStatus::None;
    QList<VLControllerStatusObserver*> observers_;
    QSet<VLControllerStatusObserver*> postponers_;
    QList<std::pair<VLControllerStatus, std::function<void()>>> pendingBlocks_;
    bool replyPending_ = false;
};

// The UI library's application controller adds nothing the program relies on
// beyond TesselAppKit's; the application delegate derives from it.
using TUIController = TAController;
