#pragma once
// The toolbar's images: the desktop icon theme's icon where the theme has
// one, else our own drawing. The drawings are line art in the palette's
// button text colour, read each time they paint, so they follow the light and
// dark appearances (and are dimmed when disabled) like the theme's symbolic
// icons do.
//
// Drawings by name: "view-refresh" (sync), "go-previous", "go-next",
// "edit-find", "emblem-shared", "velloc-flag", "velloc-flag-slashed",
// "view-more", "go-jump", "list-add", "velloc-inspector", "velloc-focus",
// "velloc-perspective".

#include <QIcon>
#include <QStringList>

namespace velloc {

// The theme's icon for `name`, with our drawing for it as the fallback. An
// unknown name without a theme icon gives a null icon.
QIcon VLIToolbarImage(const QString& name);
// Our drawing alone (the fallback), for tests and for images no theme has.
QIcon VLIToolbarDrawnImage(const QString& name);
QStringList VLIToolbarDrawnImageNames();

// The flag images of the Flag toolbar item (flag, and the slashed flag shown
// when every selected action is flagged).
QIcon VLIFlagToolbarImage();
QIcon VLISlashedFlagToolbarImage();

} // namespace velloc
