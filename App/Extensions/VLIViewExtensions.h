#pragma once
// Helpers every view of the application has: finding views in a view tree,
// pinning a subview to its parent, and the defaults of what the outlines'
// hover tracking and the field editors ask of a view. A widget changes a
// default by deriving from the interface below that declares it; every other
// widget answers the default.

#include <QColor>
#include <QList>
#include <functional>
#include <optional>

class QWidget;

namespace velloc {

class VLIBoundsChecker;

// Whether `view` is `ancestor` or lies inside it. The walk up stops at the
// content view of the view's window (which is compared first), so the window
// itself and anything above its content view never count. No ancestor: false.
bool isSubviewOfView(const QWidget* view, const QWidget* ancestor);

// Every descendant widget that matches, depth first: a child, then its own
// matches, then the next child. The view itself is never included.
QList<QWidget*> subviewsMatchingPredicate(const QWidget* view, const std::function<bool(QWidget*)>& predicate);

// Lets `subview` (already a child of `view`) fill `view` on all four edges
// with no spacing. Several hugged subviews lie on top of each other. A view
// laid out by a layout other than the hugging one is left alone (NOTREACHED).
void addHuggingConstraintsForSubview(QWidget* view, QWidget* subview);

// What the outline views' hover tracking asks of every view.
class VLIMouseTrackerClient {
public:
    virtual ~VLIMouseTrackerClient() = default;
    virtual bool wantsMouseTrackerMessages() const { return false; }
    virtual void mouseTrackerDidEnter() {}
    virtual void mouseTrackerDidExit() {}
    // None: the view's frame alone decides.
    virtual const VLIBoundsChecker* mouseTrackerBoundsChecker() const { return nullptr; }
    // None: the view's child widgets, in order.
    virtual std::optional<QList<QWidget*>> subviewsForMouseTracking() const { return std::nullopt; }
};

bool wantsMouseTrackerMessages(const QWidget* view);
void mouseTrackerDidEnter(QWidget* view);
void mouseTrackerDidExit(QWidget* view);
const VLIBoundsChecker* mouseTrackerBoundsChecker(const QWidget* view);
QList<QWidget*> subviewsForMouseTracking(const QWidget* view);

// The colours of a field editor inside a view. An empty answer asks the
// containing view; an invalid colour is an answer: none.
class VLIFieldEditorColorsClient {
public:
    virtual ~VLIFieldEditorColorsClient() = default;
    virtual std::optional<QColor> fieldEditorTextColor() const { return std::nullopt; }
    virtual std::optional<QColor> fieldEditorBackgroundColor() const { return std::nullopt; }
};

// The first answer up the view tree; an invalid colour when nobody answers.
QColor fieldEditorTextColor(const QWidget* view);
QColor fieldEditorBackgroundColor(const QWidget* view);

// Qt tells every widget when its palette or style changes, so no manual
// propagation is ever needed; callers may call the second unconditionally.
inline bool VLI_shouldSendManualViewDidChangeEffectiveAppearance() { return false; }
inline void VLI_sendViewDidChangeEffectiveAppearanceToSubtree(QWidget*) {}

} // namespace velloc
