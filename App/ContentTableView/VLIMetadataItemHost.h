#pragma once
// What a row's metadata line (the fluid layout of its fields) offers the items
// it hosts: an item tells it when it must be shown or hidden whatever the
// space, and when its own size changed so the line lays out again. Items find
// their host through VLIMetadataItem::setMetadataItemHostView; a host widget
// takes part by deriving from this interface.

#include <QString>
#include <QWidget>

namespace velloc {

class VLIMetadataItemHost {
public:
    virtual ~VLIMetadataItemHost() = default;
    // `key` is the item's model key (its view's identifier).
    virtual void updateVisibilityForKey(const QString& key, bool shouldBeVisible) = 0;
    // The item's intrinsic size changed.
    virtual void metadataItemNeedsLayout(QWidget* item) = 0;
    // Whether the host places its items now, before anything paints them
    // (a row filling its fields): an item whose size changes meanwhile may
    // leave the layout of its own parts to that placement.
    virtual bool placesItemsBeforeDisplay() const { return false; }
};

// A widget whose size changed tells its parent's layout, when the parent has
// one. A parent without a layout lays its children out itself when told
// through its own interface; the LayoutRequest event updateGeometry() would
// post to it reaches nobody, and each such post scans the queue of posted
// events, which binding a page of rows fills with hundreds.
inline void updateGeometryForParentLayout(QWidget* widget)
{
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        widget->updateGeometry();
}

// The host interface of a host view, if it offers one.
inline VLIMetadataItemHost* metadataItemHost(QWidget* hostView) { return dynamic_cast<VLIMetadataItemHost*>(hostView); }

} // namespace velloc
