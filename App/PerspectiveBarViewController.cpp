/*
 * Runs the perspective bar and the rotor that lists its favourites. The bar keeps the selection
 * and the list of perspectives, and passes both to the navbar view once that is loaded. A click
 * comes back through the delegate methods and leaves through the installed handlers, while a rotor
 * choice goes through the bar's own loader. Bar and rotor point at each other and can go in either
 * order, so whichever goes first clears the other's pointer.
 */
#include "App/PerspectiveBarViewController.h"

#include "App/Theme/VLIFontRegistry.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

#include <QEvent>

namespace velloc {

namespace {

const QString RotorObjectName = QStringLiteral("PerspectivesRotor");

// Calls back each time the watched view appears.
class AppearanceWatcher : public QObject {
public:
    // The view is the parent, so the watcher is deleted with it and parent() is the object to
    // compare events against.
    AppearanceWatcher(QWidget* view, std::function<void()> didAppear) : QObject(view), didAppear_(std::move(didAppear))
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show)
            didAppear_();
        // The event is passed on, so watching doesn't change how the view shows.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> didAppear_;
};

} // namespace

// ---- the rotor ----

PerspectiveRotor::PerspectiveRotor(platform::Window* window, PerspectiveBarViewController* bar) : QObject(window), window_(window), bar_(bar)
{
    setObjectName(RotorObjectName);
    // The rotor goes with its window.
    windowClosing_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::WindowWillCloseNotification, static_cast<void*>(window), [this](const platform::Notification&) {
            windowClosing_ = {};
            // Deletion waits for the event loop because this runs inside the rotor's own observer
            // callback. Until then the rotor still exists, so its name and both links are cleared
            // here.
            deleteLater();
            setObjectName(QString()); // a new bar of a window reopened finds none
            if (bar_)
                bar_->rotor_ = nullptr;
            bar_ = nullptr;
        });
}

PerspectiveRotor::~PerspectiveRotor()
{
    // The bar may already be linked to another rotor; only a link to this one is cleared.
    if (bar_ && bar_->rotor_ == this)
        bar_->rotor_ = nullptr;
}

PerspectiveRotor* PerspectiveRotor::rotorForWindow(const platform::Window* window)
{
    return window ? window->findChild<PerspectiveRotor*>(RotorObjectName, Qt::FindDirectChildrenOnly) : nullptr;
}

QString PerspectiveRotor::label() const { return Tr::tr("Perspectives"); }

QList<PerspectiveRotor::Item> PerspectiveRotor::items() const
{
    QList<Item> items;
    VLMPerspectivesController* list = bar_ ? bar_->perspectivesController() : nullptr;
    if (!list)
        return items;
    // Computed afresh on each call, so a changed list or favourite shows up without any
    // notification.
    for (VLMPerspectiveProtocol* perspective : list->perspectives())
        if (perspective && list->isFavoritePerspective(perspective->identifier()))
            items.append({perspective->identifier(), perspective->name()});
    return items;
}

// With favourites A, B, C: Next from B gives C, Next from C gives nothing, and Previous from B
// gives A. For an unknown token X, Next gives A and Previous gives C. An empty token gives A
// whatever the direction.
std::optional<PerspectiveRotor::Item> PerspectiveRotor::resultForSearch(int direction, const QString& currentToken) const
{
    const QList<Item> favorites = items();
    if (favorites.isEmpty())
        return std::nullopt;
    if (currentToken.isEmpty())
        return favorites.first();
    int index = -1;
    for (int i = 0; i < favorites.size(); ++i)
        if (favorites.at(i).token == currentToken)
            index = i;
    switch (direction) {
    case int(SearchDirection::Next):
        if (index < 0)
            return favorites.first();
        if (index + 1 < favorites.size())
            return favorites.at(index + 1);
        return std::nullopt;
    case int(SearchDirection::Previous):
        if (index < 0)
            return favorites.last();
        if (index > 0)
            return favorites.at(index - 1);
        return std::nullopt;
    default:
        return favorites.first();
    }
}

void PerspectiveRotor::loadItemWithToken(const QString& token) const
{
    // A non-null list implies a non-null bar_, which the later uses of bar_ rely on. The token
    // needs to be known to the list, but not to be a favourite.
    VLMPerspectivesController* list = bar_ ? bar_->perspectivesController() : nullptr;
    if (token.isEmpty() || !list || !list->perspectiveForIdentifier(token) || !bar_->rotorItemLoader_)
        return;
    bar_->rotorItemLoader_(token);
}

// ---- the bar ----

PerspectiveBarViewController::PerspectiveBarViewController() { setIdentifier(QStringLiteral("PerspectiveBar")); }

PerspectiveBarViewController::~PerspectiveBarViewController()
{
    *alive_ = false;
    // The rotor holds the bar as a plain pointer, which does not clear itself.
    if (rotor_)
        rotor_->bar_ = nullptr;
    // The view may outlive the bar. It lets go of the delegate and the list here, before the owned
    // list is destroyed with the members.
    if (navbar_) {
        navbar_->setDelegate(nullptr);
        navbar_->setPerspectivesController(nullptr);
    }
}

QWidget* PerspectiveBarViewController::loadView()
{
    // The list and selection may have been set before the view existed; the setters only stored
    // them then, so they are applied now.
    auto* navbar = new PerspectiveNavbarView;
    navbar->setDelegate(this);
    navbar->setPerspectivesController(perspectivesController_);
    navbar->setSelectedPerspectiveIdentifier(selectedIdentifier_);
    navbar_ = navbar;
    return navbar;
}

void PerspectiveBarViewController::viewDidLoad()
{
    updateFonts();
    fontObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        VLIFontRegistryConfigurationDidChangeNotification, nullptr, [this](const platform::Notification&) { updateFonts(); });
    std::weak_ptr<bool> alive = alive_;
    // Runs at every show event, which is harmless because setting up the rotor again reuses the
    // window's existing one.
    new AppearanceWatcher(view(), [this, alive] {
        if (!alive.expired())
            viewDidAppear();
    });
}

void PerspectiveBarViewController::updateFonts()
{
    if (navbar_)
        navbar_->setTitleFont(VLIFontRegistry::sharedFontRegistry()->activeSet().perspectiveBarSubtitleFont);
}

PerspectiveNavbarView* PerspectiveBarViewController::navbarView()
{
    // Asking for the view loads it, which fills navbar_.
    view();
    return navbar_;
}

void PerspectiveBarViewController::setPerspectivesController(VLMPerspectivesController* controller)
{
    // Passing the bar's own list back in keeps its ownership. With any other pointer, null
    // included, the view drops the old list before it is freed.
    if (controller != ownedPerspectivesController_.get()) {
        if (navbar_)
            navbar_->setPerspectivesController(nullptr);
        ownedPerspectivesController_.reset();
    }
    perspectivesController_ = controller;
    if (navbar_)
        navbar_->setPerspectivesController(controller);
}

void PerspectiveBarViewController::showPerspectivesOfDatabase(VLMEditingContext* context, VLMXMLDataStore* store)
{
    std::unique_ptr<VLMPerspectivesController> list;
    if (store)
        list = std::make_unique<VLMPerspectivesController>(store);
    else if (context)
        list = std::make_unique<VLMPerspectivesController>(context);
    // The view must release the old list first, since the move assignment below destroys it.
    if (navbar_)
        navbar_->setPerspectivesController(nullptr);
    // Taken before the move, which leaves the local pointer null.
    perspectivesController_ = list.get();
    ownedPerspectivesController_ = std::move(list);
    if (navbar_)
        navbar_->setPerspectivesController(perspectivesController_);
}

VLMPerspectivesController* PerspectiveBarViewController::perspectivesController() const { return perspectivesController_; }

QString PerspectiveBarViewController::activePerspectiveIdentifier() const { return selectedIdentifier_; }

void PerspectiveBarViewController::setActivePerspectiveIdentifier(const QString& identifier)
{
    if (handlingNavigationChange_)
        return;
    // While the flag is set, a selection callback from the view only stores the identifier and
    // never reaches the switch handler.
    handlingNavigationChange_ = true;
    selectedIdentifier_ = identifier;
    if (navbar_)
        navbar_->setSelectedPerspectiveIdentifier(identifier);
    handlingNavigationChange_ = false;
}

void PerspectiveBarViewController::perspectiveNavbarViewDidSelectPerspective(PerspectiveNavbarView*, const QString& identifier)
{
    selectedIdentifier_ = identifier;
    if (handlingNavigationChange_)
        return;
    // After the click's own event: the switch may rebuild the bar.
    std::weak_ptr<bool> alive = alive_;
    // The handler is looked up when the turn comes, so one replaced or removed meanwhile is
    // respected; the identifier is a copy. If the bar has gone by then, nothing happens.
    platform::RunLoop::performOnNextTurn([this, alive, identifier] {
        if (!alive.expired() && switchHandler_)
            switchHandler_(identifier);
    });
}

void PerspectiveBarViewController::perspectiveNavbarViewDidReenterCurrentPerspective(PerspectiveNavbarView*)
{
    // Called at once, unlike a switch to another perspective.
    if (reenterHandler_)
        reenterHandler_();
}

void PerspectiveBarViewController::viewDidAppear() { setupCustomPerspectiveRotor(); }

void PerspectiveBarViewController::setupCustomPerspectiveRotor()
{
    platform::Window* window = this->window();
    if (!window)
        return;
    // Once per window: a bar that shows again keeps the window's rotor.
    if (PerspectiveRotor* existing = PerspectiveRotor::rotorForWindow(window)) {
        // The rotor now reads its items and loader from this bar, even if another bar made it.
        existing->bar_ = this;
        rotor_ = existing;
        return;
    }
    rotor_ = new PerspectiveRotor(window, this);
}

} // namespace velloc
