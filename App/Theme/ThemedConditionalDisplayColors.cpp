/*
 * Answers conditional-display queries by forwarding each to the theme layer: colours and opacities
 * to VLUIColor, the animation duration to the themed appearance, highlight metrics to the layout
 * constants. Nothing is cached here, so each answer is whatever those sources give at the time of
 * the call. Theme changes travel the other way: the constructor subscribes to the themed
 * appearance, and its blocks call the base class's static will-change and did-change.
 */
#include "App/Theme/ThemedConditionalDisplayColors.h"

#include "App/Theme/VLILayoutConstraintConstants.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "VellocUI/VLUIColor.h"

namespace velloc {

// VLUIColor takes the styles and statuses as numbers; they must mean the same there.
static_assert(VLIConditionalDisplayStyleHidden == 0 && VLIConditionalDisplayStyleSubdued == 1 && VLIConditionalDisplayStyleHover == 2
              && VLIConditionalDisplayStylePressed == 3 && VLIConditionalDisplayStyleVisible == 4
              && VLIConditionalDisplayStyleTagEditing == 5);
// Overdue, for example, is handed on as a bare 2; renumbering it on this side alone stops the
// build here instead of picking another colour at run time.
static_assert(VLIConditionalDisplayDateStatusNone == 0 && VLIConditionalDisplayDateStatusDueSoon == 1
              && VLIConditionalDisplayDateStatusOverdue == 2);

ThemedConditionalDisplayColors::ThemedConditionalDisplayColors()
{
    // Makes the themed appearance the coordinator's palette delegate, so it hears the changes it passes on.
    VLIThemedAppearance::appearance();
    // The blocks capture nothing, so they hold no pointer to this object; the returned token is
    // kept in a member for the object's lifetime.
    themedAppearanceObservation_ = VLIThemedAppearance::addThemedAppearanceWillChangeBlock(
        [](VLIThemedAppearance*) { ConditionalDisplayColors::appearanceWillChange(); },
        [](VLIThemedAppearance*) { ConditionalDisplayColors::appearanceDidChange(); });
}

QColor ThemedConditionalDisplayColors::platformColorWithConditionalDisplayStyle(unsigned style, bool highlight, unsigned dateStatus) const
{
    return VLUIColor::platformColorWithConditionalDisplayStyle(style, highlight, dateStatus);
}

QColor ThemedConditionalDisplayColors::sidebarBadgePlatformColorWithDateStatus(unsigned dateStatus, bool highlight) const
{
    return VLUIColor::sidebarBadgePlatformColorWithDateStatus(dateStatus, highlight);
}

double ThemedConditionalDisplayColors::opacityForConditionalDisplayStyle(unsigned style) const
{
    return VLUIColor::opacityForConditionalDisplayStyle(style);
}

double ThemedConditionalDisplayColors::conditionalAccessoryViewAnimationDuration() const
{
    return VLIThemedAppearance::appearance()->VLIContentConditionalAccessoryViewAnimationDuration();
}

double ThemedConditionalDisplayColors::textFieldHighlightCornerRadius() const
{
    return VLILayoutConstraintConstants::textFieldHighlightCornerRadius();
}

double ThemedConditionalDisplayColors::textFieldHighlightPadding() const { return VLILayoutConstraintConstants::textFieldHighlightPadding(); }

} // namespace velloc
