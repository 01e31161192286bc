#pragma once
// The scroll view the application's panes use. Its scrollers follow the
// desktop's kind: where the style's scroll bars are transient (they show
// while scrolling and fade, as overlay scrollers do) they appear only when
// needed; with classic scroll bars the scrollers it has are always shown, so
// the content never shifts when one appears. Re-decided whenever the style
// changes. Its background is the product's content background colour,
// followed whenever the palette (the appearance) changes.

#include "PlatformUI/ScrollView.h"

namespace velloc {

class VLIScrollView : public platform::ScrollView {
    Q_OBJECT
public:
    explicit VLIScrollView(QWidget* parent = nullptr);

    // Whether the style's scroll bars are transient (overlay scrollers).
    bool usesOverlayScrollers() const;
    // The scrollers it has (by default the vertical one).
    void setHasVerticalScroller(bool has);
    void setHasHorizontalScroller(bool has);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateScrollers();
    void updateBackgroundColor();

    bool hasVertical_ = true;
    bool hasHorizontal_ = false;
    bool updatingBackground_ = false;
};

} // namespace velloc
