#pragma once
// The icon at the front of a row's metadata item (a due date's clock, the
// repeat arrows): a borderless accessory button showing the item's template
// image in the colour of its display style. The pointer over it feeds the
// row's conditional display of hovered fields; a click sends its action (the
// row opens the date, repeat or notifications editor). It takes the keyboard
// focus only in place of a value field that cannot take it, and it is an
// accessibility element only while it has an action.
//
// GUI thread only.

#include "App/ContentTableView/VLIAccessoryButton.h"

namespace velloc {

// What an icon asks of the item it fronts: which of its views takes the focus.
class VLIMetadataItemFocusChooser {
public:
    virtual ~VLIMetadataItemFocusChooser() = default;
    virtual QWidget* viewAcceptingFirstResponder() const = 0;
};

class VLIMetadataItemIconImageView : public VLIAccessoryButton {
    Q_OBJECT
public:
    explicit VLIMetadataItemIconImageView(QWidget* parent = nullptr);
    // An icon showing `image`, without an action.
    static VLIMetadataItemIconImageView* iconWithImage(const QImage& image, QWidget* parent = nullptr);

    // Only in place of the value field of the item it fronts, when that
    // field cannot be edited; follows from the parent (refreshed by it).
    bool acceptsFirstResponder() const;
    void refreshFocusPolicy();

    void setAction(const QString& action) override;
    bool isAccessibilityElement() const { return !action().isEmpty(); }

protected:
    void performClick() override;
    void changeEvent(QEvent* event) override;
};

} // namespace velloc
