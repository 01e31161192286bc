#pragma once
// The colours, opacities and metrics that conditional display asks of the
// appearance: what a display style and a date status look like. One shared
// provider answers them; the default one derives everything from the
// application's QPalette, and the themed appearance installs its own with
// setShared() once it is set up.
//
// Whoever provides the values tells the views when they are about to change
// and when they have changed (appearanceWillChange(), appearanceDidChange()):
// the shared colours and tinted images made for the old values are dropped
// before, and the views that show them draw anew after.

#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
#include "Platform/ObservationToken.h"

#include <QColor>
#include <functional>
#include <memory>

class QObject;

namespace velloc {

class ConditionalDisplayColors {
public:
    virtual ~ConditionalDisplayColors() = default;

    // The colour of a field in a style and date status; with `highlight`, the
    // colour of the highlight behind it (an invalid colour: none).
    virtual QColor platformColorWithConditionalDisplayStyle(unsigned style, bool highlight, unsigned dateStatus) const = 0;
    // The colour of a sidebar badge of a date status.
    virtual QColor sidebarBadgePlatformColorWithDateStatus(unsigned dateStatus, bool highlight) const = 0;
    // The opacity (0 to 1) of a view shown in a style.
    virtual double opacityForConditionalDisplayStyle(unsigned style) const = 0;
    // Seconds a change of display style takes when it is animated.
    virtual double conditionalAccessoryViewAnimationDuration() const = 0;
    // The rounded highlight behind a field: its corner radius and the padding
    // on each side, in points.
    virtual double textFieldHighlightCornerRadius() const = 0;
    virtual double textFieldHighlightPadding() const = 0;

    // The provider in use; the palette one until another is installed.
    static ConditionalDisplayColors& shared();
    // Installs a provider (none: back to the palette one). Counts as an
    // appearance change: observers hear will-change before and did-change after.
    static void setShared(std::unique_ptr<ConditionalDisplayColors> provider);

    // Told by the provider just before and just after the values it answers change.
    static void appearanceWillChange();
    static void appearanceDidChange();
    // Either block may be empty.
    [[nodiscard]] static platform::ObservationToken addAppearanceChangeObserver(std::function<void()> willChange,
                                                                                std::function<void()> didChange);
};

// The default provider: colours from the application's palette, fixed
// opacities and metrics. A change of the application's palette is reported
// as an appearance change (will and did at once: Qt tells it afterwards).
class PaletteConditionalDisplayColors : public ConditionalDisplayColors {
public:
    PaletteConditionalDisplayColors();
    ~PaletteConditionalDisplayColors() override;

    QColor platformColorWithConditionalDisplayStyle(unsigned style, bool highlight, unsigned dateStatus) const override;
    QColor sidebarBadgePlatformColorWithDateStatus(unsigned dateStatus, bool highlight) const override;
    double opacityForConditionalDisplayStyle(unsigned style) const override;
    double conditionalAccessoryViewAnimationDuration() const override { return 0.15; }
    double textFieldHighlightCornerRadius() const override { return 4.0; }
    double textFieldHighlightPadding() const override { return 2.0; }

private:
    std::unique_ptr<QObject> paletteWatcher_;
};

} // namespace velloc
