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
};

// The host interface of a host view, if it offers one.
inline VLIMetadataItemHost* metadataItemHost(QWidget* hostView) { return dynamic_cast<VLIMetadataItemHost*>(hostView); }

} // namespace velloc
