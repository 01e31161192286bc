/*
 * Keeps a toolbar's button style and icon size in line with the current QStyle. Construction, the
 * two change signals and style change events all lead to followDesktopStyle, which applies only
 * values that differ. The static mappings between display modes and button styles share one lookup
 * of the style's hint and need no toolbar instance.
 */
#include "App/VLIToolbar.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>

namespace velloc {

namespace {

const QStyle* styleOrApplicationStyle(const QStyle* style) { return style ? style : QApplication::style(); }

Qt::ToolButtonStyle desktopToolButtonStyle(const QStyle* style)
{
    const int hint = styleOrApplicationStyle(style)->styleHint(QStyle::SH_ToolButtonStyle);
    switch (hint) {
    case Qt::ToolButtonIconOnly:
    case Qt::ToolButtonTextOnly:
    case Qt::ToolButtonTextBesideIcon:
    case Qt::ToolButtonTextUnderIcon:
        return Qt::ToolButtonStyle(hint);
    // Qt::ToolButtonFollowStyle also lands here, so callers get a concrete layout.
    default:
        return Qt::ToolButtonTextUnderIcon;
    }
}

} // namespace

VLIToolbar::VLIToolbar(const QString& identifier, QWidget* parent) : platform::Toolbar(identifier, parent)
{
    // The platform's toolbar sets fixed styles and sizes for its modes; they
    // are brought to the desktop's right after each change.
    connect(this, &QToolBar::toolButtonStyleChanged, this, &VLIToolbar::followDesktopStyle);
    connect(this, &QToolBar::iconSizeChanged, this, &VLIToolbar::followDesktopStyle);
    // The signals report later changes only, so the initial state needs this direct call.
    followDesktopStyle();
}

platform::ToolbarDisplayMode VLIToolbar::desktopDisplayMode(const QStyle* style)
{
    switch (desktopToolButtonStyle(style)) {
    case Qt::ToolButtonIconOnly:
        return platform::ToolbarDisplayMode::IconOnly;
    case Qt::ToolButtonTextOnly:
        return platform::ToolbarDisplayMode::LabelOnly;
    default:
        return platform::ToolbarDisplayMode::IconAndLabel;
    }
}

Qt::ToolButtonStyle VLIToolbar::toolButtonStyleForDisplayMode(platform::ToolbarDisplayMode mode, const QStyle* style)
{
    // Only the last two modes depend on this: with an icon-only desktop, IconAndLabel still gives
    // text under icons, while Default gives icons only.
    const Qt::ToolButtonStyle desktop = desktopToolButtonStyle(style);
    switch (mode) {
    case platform::ToolbarDisplayMode::IconOnly:
        return Qt::ToolButtonIconOnly;
    case platform::ToolbarDisplayMode::LabelOnly:
        return Qt::ToolButtonTextOnly;
    case platform::ToolbarDisplayMode::IconAndLabel:
        // Text beside or under the icons, as the desktop places it.
        return desktop == Qt::ToolButtonTextBesideIcon ? desktop : Qt::ToolButtonTextUnderIcon;
    case platform::ToolbarDisplayMode::Default:
        break;
    }
    return desktop;
}

void VLIToolbar::changeEvent(QEvent* event)
{
    // The base class goes first, so the desktop's values are applied over whatever it sets.
    platform::Toolbar::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        followDesktopStyle();
}

void VLIToolbar::followDesktopStyle()
{
    // The setters below emit the connected signals synchronously and re-enter here; the flag stops
    // that recursion.
    if (following_)
        return;
    following_ = true;
    const Qt::ToolButtonStyle buttonStyle = toolButtonStyleForDisplayMode(displayMode(), style());
    if (toolButtonStyle() != buttonStyle)
        setToolButtonStyle(buttonStyle);
    if (sizeMode() == platform::ToolbarSizeMode::Default) {
        const int extent = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
        // A metric of 24 turns 32x32 icons into 24x24; zero or less leaves the size alone.
        if (extent > 0 && iconSize() != QSize(extent, extent))
            setIconSize(QSize(extent, extent));
    }
    following_ = false;
}

} // namespace velloc
