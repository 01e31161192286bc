#pragma once
// The copy, paste and drop tests' fixture: panes, each a real outline in a
// shown window (offscreen) over a Projects content tree of one of the
// model tests' small databases, driven through the responder chain (the
// commands a menu item sends) and through real drag events sent to the
// outline's viewport. Alerts are answered by a presenter that keeps their
// texts; the general pasteboard is the real clipboard (Qt's offscreen one
// works within the process).

#include "OutlineControllerTestSupport.h"

#include "App/ContentTableView/TreeControllerPlatformPasting.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Dragging.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Pasteboard.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace velloc::test {

// One outline over `database`: its Launch and Home projects, every row shown.
struct PasteboardPane {
    explicit PasteboardPane(treetest::Database& database, std::unique_ptr<VLMProjectsContentTreeController> tree = {})
        : db(&database)
    {
        window = std::make_unique<platform::Window>();
        window->resize(400, 700);
        auto* central = new QWidget;
        window->setCentralWidget(central);
        auto* layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        outline = new VLIPlainOutlineView;
        outline->setRowHeight(20);
        QHash<QString, VLIOutlineViewViewClass> classes;
        for (const QString& identifier : VLIPlainProjectsOutlineViewController::cellIdentifiers())
            classes.insert(identifier, [] { return new LinesTableCellView; });
        classes.insert(platform::TableViewRowViewKey, [] { return new VLIContentTableRowView; });
        outline->setIdentifierToViewClass(classes);
        layout->addWidget(outline);
        window->show();
        this->tree = tree ? std::move(tree)
                          : std::make_unique<VLMProjectsContentTreeController>(&database.context, nullptr, nullptr);
        this->tree->setActionFilter(VLMActionFilterRemaining);
        this->tree->setSourceObjects({database.launch, database.home});
        controller = std::make_unique<CountingOutlineController>();
        controller->setOutlineView(outline);
        controller->setTreeController(this->tree.get());
        display();
    }
    ~PasteboardPane()
    {
        controller.reset();
        tree.reset();
        window.reset();
    }

    void display()
    {
        for (int turn = 0; turn < 3; ++turn) {
            platform::test::runEventLoop();
            db->context.processPendingChanges();
        }
        platform::RunLoop::performDisplayIfNeededBlocks();
        outline->finishAnimations();
    }
    BKTreeNode* node(TDOObject* object) const { return tree->nodeForObject(object, BKTreeNodeLookupLoadingPath); }
    int row(TDOObject* object) const { return outline->rowForItem(node(object)); }
    BKTreeNode* nodeAtRow(int r) const { return VLIOutlineView::nodeForItem(outline->itemAtRow(r)); }
    void select(std::initializer_list<TDOObject*> objects)
    {
        std::vector<BKTreeNode*> nodes;
        for (TDOObject* object : objects)
            nodes.push_back(node(object));
        tree->setSelectedNodes(nodes);
        display();
    }
    // Makes the window the key window and focuses the outline, as a click on it would.
    void focus()
    {
        platform::test::makeKey(window.get());
        outline->setFocus(Qt::MouseFocusReason);
        platform::test::runEventLoop();
    }
    // A command as its menu item sends it: to whoever answers it first in the
    // responder chain of the focused outline, after validation.
    bool enabled(const char* selector)
    {
        focus();
        platform::MenuItem item(QStringLiteral("Item"), QString::fromLatin1(selector));
        return platform::Application::shared()->validateItem(&item);
    }
    bool command(const char* selector)
    {
        focus();
        const bool sent = platform::test::sendAction(QString::fromLatin1(selector));
        display();
        return sent;
    }
    std::string rows() const
    {
        QStringList lines;
        for (int r = 0; r < outline->numberOfRows(); ++r)
            lines << QString(outline->levelForRow(r) * 2, QLatin1Char(' ')) + treetest::rowName(nodeAtRow(r));
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    // A point of the viewport: `fraction` of the way down the row, `x` from the left.
    QPoint pointInRow(int r, double fraction, int x = 200) const
    {
        const QRect rect = outline->rectOfRow(r);
        return QPoint(x, rect.top() + int(rect.height() * fraction)) - outline->visibleRect().topLeft();
    }

    treetest::Database* db;
    std::unique_ptr<platform::Window> window;
    VLIPlainOutlineView* outline = nullptr;
    std::unique_ptr<VLMProjectsContentTreeController> tree;
    std::unique_ptr<CountingOutlineController> controller;
};

// Keeps the texts of the alerts shown while it lives (and answers them).
struct AlertRecorder {
    AlertRecorder()
    {
        platform::Alert::setPresenter([this](platform::Alert& alert, std::function<void(int)> respond) {
            texts << alert.messageText() + QLatin1Char('\n') + alert.informativeText();
            respond(platform::AlertFirstButtonReturn);
        });
    }
    ~AlertRecorder() { platform::Alert::setPresenter({}); }
    QStringList texts;
};

// Drag events as the platform's drag loop sends them to a viewport: enter,
// a move, then the drop (or leave, when the move was refused). Answers the
// Qt action the drop performed.
inline Qt::DropAction dropOnto(PasteboardPane& pane, const QPoint& point, const QMimeData* mime, Qt::DropActions actions,
                               Qt::KeyboardModifiers modifiers = {})
{
    QWidget* viewport = pane.outline->viewport();
    QDragEnterEvent enter(point, actions, mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, actions, mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(QPointF(point), actions, mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Drags the rows of `from` (as a person starting on the row at `pressRow`)
// and drops them at `point` of `to`, through the outline's own drag (its
// drag performer stands in for the platform's modal drag loop).
inline Qt::DropAction dragRowsAndDrop(PasteboardPane& from, const platform::IndexSet& rows, int pressRow,
                                      PasteboardPane& to, const QPoint& point, Qt::KeyboardModifiers modifiers = {})
{
    Qt::DropAction performed = Qt::IgnoreAction;
    platform::OutlineView::setDragPerformer([&](QDrag* drag, Qt::DropActions supported, Qt::DropAction) {
        performed = dropOnto(to, point, drag->mimeData(), supported, modifiers);
        return performed;
    });
    const QPoint press = from.pointInRow(pressRow, 0.5, 5);
    from.outline->beginDraggingSession(rows, press);
    platform::OutlineView::setDragPerformer({});
    from.display();
    if (&to != &from)
        to.display();
    return performed;
}

// The names of an action's children, in order.
inline QStringList childNames(const VLMTask* task)
{
    QStringList names;
    for (VLMTask* child : task->children())
        names << child->name();
    return names;
}

} // namespace velloc::test
