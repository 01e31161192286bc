#pragma once
// The perspective bar of a database window: the first pane of the window's
// split view, hosting VellocUI's PerspectiveNavbarView. It links the bar's
// selection and the window's active perspective both ways: the window pushes
// its perspective in with setActivePerspectiveIdentifier (never taken for a
// click), a click on another perspective switches the window on the next turn
// of the run loop, without changing the window's frame; a click on the active
// one is handed to the split view (its outline back to the top, or, at the
// top, the sidebar shown or hidden). The window's controller installs the
// handlers: the bar knows no window controller.
//
// The perspectives rotor (the list a screen reader jumps through) is, on this
// desktop, the bar's accessible "Perspectives" group together with a
// PerspectiveRotor object kept on the window: installed once per window when
// the bar first shows, removed when the window closes.

#include "Platform/ObservationToken.h"
#include "PlatformUI/ViewController.h"
#include "VellocUI/PerspectiveNavbarView.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class VLMEditingContext;
class VLMPerspectivesController;
class VLMXMLDataStore;

namespace platform {
class Window;
}

namespace velloc {

class PerspectiveBarViewController;

// The perspectives rotor of one window. Its items are the favourite
// perspectives of the list, in the list's order; an item's token is the
// perspective's identifier and its label the perspective's name.
class PerspectiveRotor : public QObject {
    Q_OBJECT
public:
    enum class SearchDirection { Next = 0, Previous = 1 };
    struct Item {
        QString token;
        QString label;
    };

    // Made by PerspectiveBarViewController::setupCustomPerspectiveRotor.
    PerspectiveRotor(platform::Window* window, PerspectiveBarViewController* bar);
    ~PerspectiveRotor() override;

    // The rotor of a window, if it has one.
    static PerspectiveRotor* rotorForWindow(const platform::Window* window);
    // "Perspectives".
    QString label() const;

    QList<Item> items() const;
    // The item after (Next) or before (Previous) the one whose token is
    // `currentToken`, never wrapping; with no current token the first item;
    // with a token no item has, the first (Next) or the last (Previous). None
    // without favourites. `direction` is the raw value (other values: the first item).
    std::optional<Item> resultForSearch(int direction, const QString& currentToken) const;
    // Choosing an item switches the default database's front window to that
    // perspective; there is never an element to move to. An unknown token does nothing.
    void loadItemWithToken(const QString& token) const;

private:
    friend class PerspectiveBarViewController;
    QPointer<platform::Window> window_;
    PerspectiveBarViewController* bar_; // cleared when the bar goes first
    platform::ObservationToken windowClosing_;
};

class PerspectiveBarViewController : public platform::ViewController, public PerspectiveNavbarViewDelegate {
public:
    PerspectiveBarViewController();
    ~PerspectiveBarViewController() override;

    // The perspectives the bar lists: the favourites of `controller` (not
    // owned: clear it before it goes away), or none.
    void setPerspectivesController(VLMPerspectivesController* controller);
    // A list of the bar's own over a database (the store when there is one);
    // none for a null context and store.
    void showPerspectivesOfDatabase(VLMEditingContext* context, VLMXMLDataStore* store);
    VLMPerspectivesController* perspectivesController() const;

    QString activePerspectiveIdentifier() const;
    // The window's active perspective: highlighted in the bar, never taken for
    // a click (a call made while one is being handled does nothing).
    void setActivePerspectiveIdentifier(const QString& identifier);
    bool isHandlingNavigationChange() const { return handlingNavigationChange_; }

    // Who switches the window for a click (the window controller); a bar
    // without one ignores clicks on other perspectives.
    void setPerspectiveSwitchHandler(std::function<void(const QString& identifier)> handler) { switchHandler_ = std::move(handler); }
    // What a click on the active perspective does (the split view controller's).
    void setReenterHandler(std::function<void()> handler) { reenterHandler_ = std::move(handler); }
    // What choosing a rotor item of a known perspective does (the window
    // controller: switch the default database's front window).
    void setRotorItemLoader(std::function<void(const QString& identifier)> loader) { rotorItemLoader_ = std::move(loader); }

    PerspectiveNavbarView* navbarView();

    // Installs the window's perspectives rotor, once per window.
    void setupCustomPerspectiveRotor();

    // PerspectiveNavbarViewDelegate
    void perspectiveNavbarViewDidSelectPerspective(PerspectiveNavbarView* view, const QString& identifier) override;
    void perspectiveNavbarViewDidReenterCurrentPerspective(PerspectiveNavbarView* view) override;

    QString responderName() const override { return QStringLiteral("PerspectiveBarViewController"); }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    friend class PerspectiveRotor;
    void viewDidAppear();
    void updateFonts();

    QPointer<PerspectiveNavbarView> navbar_;
    std::unique_ptr<VLMPerspectivesController> ownedPerspectivesController_;
    VLMPerspectivesController* perspectivesController_ = nullptr;
    QString selectedIdentifier_;
    bool handlingNavigationChange_ = false;
    std::function<void(const QString&)> switchHandler_;
    std::function<void()> reenterHandler_;
    std::function<void(const QString&)> rotorItemLoader_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    platform::ObservationToken fontObservation_;
    QPointer<PerspectiveRotor> rotor_;
};

} // namespace velloc
