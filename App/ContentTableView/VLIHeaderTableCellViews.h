#pragma once
// The content outline's small rows: a group's header (a collation marker, a
// forecast day, the inbox marker), a folder and a tag (or the marker that
// stands for actions without tags). Each shows its object's hierarchical
// name; an unavailable folder or tag (dropped, or so by inheritance) and an
// inactive tag are greyed. The no-tags marker's name cannot be edited.
//
// Main thread only.

#include "App/ContentTableView/VLIContentTableCellView.h"

namespace velloc {

class VLIMarkerTableCellView : public VLIContentTableCellView {
    Q_OBJECT
public:
    using VLIContentTableCellView::VLIContentTableCellView;
    QFont titleFontForObject(platform::KeyValueObservable* object) const override;
    double bottomPadding() const override { return 2; }
};

class VLIFolderTableCellView : public VLIContentTableCellView {
    Q_OBJECT
public:
    using VLIContentTableCellView::VLIContentTableCellView;
    bool isRepresentedObjectLegal(platform::KeyValueObservable* object) const override;
    QString titleForObject(platform::KeyValueObservable* object) const override;
    QFont titleFontForObject(platform::KeyValueObservable* object) const override;
    QString titlePlaceholderForObject(platform::KeyValueObservable* object) const override;
    QSet<QString> representedObjectKeyPathsObserved() const override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
    void updateCellContents() override;
    double bottomPadding() const override { return 4; }
    // Dropped, or in a dropped folder.
    static bool isUnavailable(platform::KeyValueObservable* object);

protected:
    QString titleKey() const override { return VLMNamedObjectName; }
};

class VLITagTableCellView : public VLIContentTableCellView {
    Q_OBJECT
public:
    using VLIContentTableCellView::VLIContentTableCellView;
    bool isRepresentedObjectLegal(platform::KeyValueObservable* object) const override;
    static bool isNoTagsMarker(const platform::KeyValueObservable* object);
    QString titleForObject(platform::KeyValueObservable* object) const override;
    QFont titleFontForObject(platform::KeyValueObservable* object) const override;
    QString titlePlaceholderForObject(platform::KeyValueObservable* object) const override;
    QSet<QString> representedObjectKeyPathsObserved() const override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
    void updateCellContents() override;
    double bottomPadding() const override { return 2; }
    // Greyed: unavailable or inactive (never the no-tags marker).
    static bool isGreyed(platform::KeyValueObservable* object);
};

} // namespace velloc
