/*
 * Helpers that walk the widget tree, down to collect subviews and up to find an ancestor or a
 * field editor colour. Optional behaviour comes from client interfaces a widget may also inherit,
 * found by dynamic_cast; a widget without the interface gets a neutral answer or the default.
 * Nothing is stored between calls, apart from the layout that addHuggingConstraintsForSubview
 * installs on the view.
 */
#include "App/Extensions/VLIViewExtensions.h"

#include "PlatformUI/Window.h"
#include "TesselBase/TBAssertions.h"

#include <QGridLayout>
#include <QWidget>

namespace velloc {

namespace {

// A null view has no children, so callers need no check of their own.
QList<QWidget*> childWidgets(const QWidget* view)
{
    return view ? view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>();
}

void collectMatching(const QWidget* view, const std::function<bool(QWidget*)>& predicate, QList<QWidget*>& result)
{
    // A parent comes before its descendants, and a child that does not match is still searched:
    // with B inside A and C beside A, the order tested is A, B, C.
    for (QWidget* child : childWidgets(view)) {
        if (predicate(child))
            result.append(child);
        collectMatching(child, predicate, result);
    }
}

template <typename Answer>
QColor firstFieldEditorAnswer(const QWidget* view, Answer answer)
{
    // The nearest widget with an answer wins, starting at the view itself; an empty optional
    // passes the question on to the parent.
    for (const QWidget* current = view; current; current = current->parentWidget())
        if (auto* client = dynamic_cast<const VLIFieldEditorColorsClient*>(current))
            if (std::optional<QColor> color = answer(client))
                return *color;
    return QColor();
}

} // namespace

bool isSubviewOfView(const QWidget* view, const QWidget* ancestor)
{
    if (!view || !ancestor)
        return false;
    if (view == ancestor)
        return true;
    const platform::Window* window = platform::Window::windowForWidget(view);
    const QWidget* contentView = window ? window->contentView() : nullptr;
    // The walk ends at the window's content view without looking at its parent. For a button in a
    // panel in the content view, the panel and the content view count as ancestors, but the window
    // around them does not. Without a content view it runs to the topmost widget.
    for (const QWidget* current = view; current && current != contentView; current = current->parentWidget())
        if (current->parentWidget() == ancestor)
            return true;
    return false;
}

QList<QWidget*> subviewsMatchingPredicate(const QWidget* view, const std::function<bool(QWidget*)>& predicate)
{
    QList<QWidget*> result;
    // Calling an empty function would throw, so no predicate gives an empty list. The view itself
    // is never tested, only what lies below it.
    if (predicate)
        collectMatching(view, predicate, result);
    return result;
}

void addHuggingConstraintsForSubview(QWidget* view, QWidget* subview)
{
    if (!view || !subview)
        return;
    auto* grid = qobject_cast<QGridLayout*>(view->layout());
    // The cast gives null both for no layout and for one of another kind; only the second is
    // refused, since a widget holds one layout at a time.
    if (!grid && view->layout()) {
        TB_NOTREACHED(QStringLiteral("the view is laid out by a %1").arg(QString::fromLatin1(view->layout()->metaObject()->className())));
        return;
    }
    if (!grid) {
        // Passing the view as parent installs the grid as its layout.
        grid = new QGridLayout(view);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }
    // Reparents the subview to the view if needed. Further subviews share the same cell and so
    // overlap.
    grid->addWidget(subview, 0, 0);
}

bool wantsMouseTrackerMessages(const QWidget* view)
{
    // The cast of a null view gives null, so it answers false like any widget that is not a
    // client.
    auto* client = dynamic_cast<const VLIMouseTrackerClient*>(view);
    return client && client->wantsMouseTrackerMessages();
}

void mouseTrackerDidEnter(QWidget* view)
{
    if (auto* client = dynamic_cast<VLIMouseTrackerClient*>(view))
        client->mouseTrackerDidEnter();
}

void mouseTrackerDidExit(QWidget* view)
{
    if (auto* client = dynamic_cast<VLIMouseTrackerClient*>(view))
        client->mouseTrackerDidExit();
}

const VLIBoundsChecker* mouseTrackerBoundsChecker(const QWidget* view)
{
    auto* client = dynamic_cast<const VLIMouseTrackerClient*>(view);
    return client ? client->mouseTrackerBoundsChecker() : nullptr;
}

QList<QWidget*> subviewsForMouseTracking(const QWidget* view)
{
    // A list from the client replaces the children even when it is empty; only an empty optional
    // falls back to the direct children.
    if (auto* client = dynamic_cast<const VLIMouseTrackerClient*>(view))
        if (std::optional<QList<QWidget*>> subviews = client->subviewsForMouseTracking())
            return *subviews;
    return childWidgets(view);
}

QColor fieldEditorTextColor(const QWidget* view)
{
    // The colour is invalid when no widget up the chain answers, so test isValid() before using
    // it.
    return firstFieldEditorAnswer(view, [](const VLIFieldEditorColorsClient* client) { return client->fieldEditorTextColor(); });
}

QColor fieldEditorBackgroundColor(const QWidget* view)
{
    return firstFieldEditorAnswer(view, [](const VLIFieldEditorColorsClient* client) { return client->fieldEditorBackgroundColor(); });
}

} // namespace velloc
