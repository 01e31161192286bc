#pragma once
// The perspective bar: a vertical strip of perspective buttons at the leading
// edge of a database window, one per favourite perspective, each its icon and,
// while the show-titles preference is on, its name below it. The selected
// perspective is drawn selected; clicking another asks the delegate to switch,
// clicking the selected one again asks it to re-enter the perspective.
//
// Keyboard: the bar is one stop of the focus chain (the selected or last
// focused button takes the focus); Up/Down (and Left/Right) move between the
// buttons without wrapping, Home/End go to the ends, Return, Enter and Space
// activate the focused one. Every button carries the perspective's name as its
// tool tip and accessible name; the bar itself is named "Perspectives".
//
// It draws with the product's colours (VLUIColor) in the current appearance
// and follows each change of the application's palette. Icons are drawn for
// the built-in perspectives' image names; an icon provider may supply others.

#include "Platform/ObservationToken.h"

#include <QAbstractButton>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QVBoxLayout;
class VLMPerspectivesController;
class VLPreference;
class PerspectiveNavbarView;

class PerspectiveNavbarViewDelegate {
public:
    virtual ~PerspectiveNavbarViewDelegate() = default;
    // The user chose a perspective other than the selected one; the bar already
    // shows it selected.
    virtual void perspectiveNavbarViewDidSelectPerspective(PerspectiveNavbarView* view, const QString& identifier) = 0;
    // The user chose the perspective that is already selected.
    virtual void perspectiveNavbarViewDidReenterCurrentPerspective(PerspectiveNavbarView* view) { (void)view; }
};

// One button of the bar.
class PerspectiveNavbarButton : public QAbstractButton {
    Q_OBJECT
public:
    PerspectiveNavbarButton(PerspectiveNavbarView* bar, const QString& identifier);

    QString identifier() const { return identifier_; }
    QString iconName() const { return iconName_; }
    void setIconName(const QString& name);
    bool isCustom() const { return custom_; }
    void setCustom(bool custom);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PerspectiveNavbarView* bar_;
    QString identifier_;
    QString iconName_;
    bool custom_ = false;
    bool hovered_ = false;
};

class PerspectiveNavbarView : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString identifier;
        QString name;
        QString iconName; // the perspective's image name ("inbox", "projects", …; empty: the default of its kind)
        bool isCustom = false;
        bool operator==(const Item&) const = default;
    };

    explicit PerspectiveNavbarView(QWidget* parent = nullptr);
    ~PerspectiveNavbarView() override;

    // Whether the bar shows the perspectives' names under their icons
    // ("PerspectiveBarShowsTitles", default on); one object for the process.
    static VLPreference* showTitleObservablePreference();
    bool showsTitles() const { return showsTitles_; }

    PerspectiveNavbarViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PerspectiveNavbarViewDelegate* delegate) { delegate_ = delegate; }

    // The bar shows the favourite perspectives of this list, in the
    // favourites' order, and follows the list and the favourites. Not owned:
    // the caller clears it (nullptr) before the list goes away.
    void setPerspectivesController(VLMPerspectivesController* controller);
    VLMPerspectivesController* perspectivesController() const { return perspectivesController_; }
    // The items shown; setting them directly shows them without a list.
    QList<Item> items() const { return items_; }
    void setItems(const QList<Item>& items);

    // The highlighted perspective (empty: none); setting it never asks the delegate.
    QString selectedPerspectiveIdentifier() const { return selectedIdentifier_; }
    void setSelectedPerspectiveIdentifier(const QString& identifier);

    // The buttons, in order.
    QList<PerspectiveNavbarButton*> buttons() const;
    PerspectiveNavbarButton* buttonForIdentifier(const QString& identifier) const;

    // The font of the names (the application gives its registry's).
    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    // Icons other than the drawn ones: asked first, by image name; a null icon falls back.
    void setIconProvider(std::function<QIcon(const QString& iconName, bool isCustom)> provider);

    // The side of a button's icon.
    static constexpr int IconSize = 24;

    // The bar never holds its window tall: buttons that do not fit are cut off.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class PerspectiveNavbarButton;
    void reloadFromController();
    void rebuildButtons();
    void updateSelection();
    void updateFocusPolicies();
    void buttonActivated(PerspectiveNavbarButton* button);
    // Moves the focus `step` buttons on (no wrapping) or to an end (`toEnd` ±1).
    void moveFocus(PerspectiveNavbarButton* from, int step, int toEnd = 0);
    void setShowsTitles(bool shows);
    QIcon iconFor(const PerspectiveNavbarButton* button) const;

    PerspectiveNavbarViewDelegate* delegate_ = nullptr;
    VLMPerspectivesController* perspectivesController_ = nullptr;
    QList<Item> items_;
    QString selectedIdentifier_;
    QPointer<PerspectiveNavbarButton> focusButton_; // the button that takes the bar's focus
    QVBoxLayout* layout_ = nullptr;
    QFont titleFont_;
    bool showsTitles_ = true;
    std::function<QIcon(const QString&, bool)> iconProvider_;
    platform::ObservationToken perspectivesObservation_;
    platform::ObservationToken favoritesObservation_;
    platform::ObservationToken showTitlesObservation_;
};
