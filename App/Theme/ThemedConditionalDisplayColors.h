#pragma once
// Conditional display in the theme's colours: the style and badge colours and
// the opacities of VLUIColor (the current colour theme, in the drawing
// appearance of the moment), the animation duration of the themed appearance
// and the highlight metrics of the layout constants. The composition root
// installs it as the shared provider once the theme coordinator is set up.
//
// It passes the themed appearance's will-change and did-change on as
// appearance changes of conditional display, so that the colours cached for
// the old style go before it changes and the views draw anew after.

#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "Platform/ObservationToken.h"

namespace velloc {

class ThemedConditionalDisplayColors : public ConditionalDisplayColors {
public:
    ThemedConditionalDisplayColors();

    QColor platformColorWithConditionalDisplayStyle(unsigned style, bool highlight, unsigned dateStatus) const override;
    QColor sidebarBadgePlatformColorWithDateStatus(unsigned dateStatus, bool highlight) const override;
    double opacityForConditionalDisplayStyle(unsigned style) const override;
    double conditionalAccessoryViewAnimationDuration() const override;
    double textFieldHighlightCornerRadius() const override;
    double textFieldHighlightPadding() const override;

private:
    platform::ObservationToken themedAppearanceObservation_;
};

} // namespace velloc
