#include "App/ContentTableView/VLIContentOutlineView.h"

#include "App/ContentTableView/VLIActionProxyCellView.h"
#include "App/ContentTableView/VLIBoundsChecker.h"
#include "App/ContentTableView/VLIInlineNote.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/Extensions/VLIViewExtensions.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Tr.h"
#include "Platform/RegularFile.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocUI/VLUIColor.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>

namespace velloc {

namespace {

VLIContentOutlineView::FileChooserPresenter& fileChooserPresenter()
{
    static VLIContentOutlineView::FileChooserPresenter presenter;
    return presenter;
}

VLMTask* attachmentTaskOfCell(const TableCellView* cell)
{
    if (auto* action = dynamic_cast<const VLIActionProxyCellView*>(cell))
        return action->representedTask();
    if (auto* receiving = dynamic_cast<const VLIAttachmentReceivingCell*>(cell))
        return receiving->attachmentReceivingTask();
    return nullptr;
}

bool receivesAttachments(const TableCellView* cell)
{
    return dynamic_cast<const VLIActionProxyCellView*>(cell) || dynamic_cast<const VLIAttachmentReceivingCell*>(cell);
}

// The control under `point` (in `view`'s coordinates) among the view's tracked subviews.
QWidget* hoveredSubviewAtPoint(QWidget* view, const QPoint& point)
{
    for (QWidget* subview : subviewsForMouseTracking(view)) {
        if (!subview || subview->isHidden())
            continue;
        if (!subview->geometry().contains(point))
            continue;
        const QPoint inSubview = point - subview->pos();
        if (wantsMouseTrackerMessages(subview)) {
            const VLIBoundsChecker* checker = mouseTrackerBoundsChecker(subview);
            if (!checker || checker->isPointInVirtualBoundsForView(QPointF(inSubview), subview))
                return subview;
            continue;
        }
        if (QWidget* found = hoveredSubviewAtPoint(subview, inSubview))
            return found;
    }
    return nullptr;
}

} // namespace

// Moves over a row's widgets stop at the first widget that does not track the
// mouse, before the viewport sees them; the application's filters still see them.
class VLIContentOutlineHoverFilter : public QObject {
public:
    explicit VLIContentOutlineHoverFilter(VLIContentOutlineView* outline) : QObject(outline), outline_(outline) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseMove || watched == outline_->viewport())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && outline_->viewport()->isAncestorOf(widget)) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            outline_->noteMouseMovedInside(outline_->viewport()->mapFromGlobal(mouse->globalPosition().toPoint()));
        }
        return false;
    }

private:
    VLIContentOutlineView* outline_;
};

VLIContentOutlineView::VLIContentOutlineView(QWidget* parent)
    : VLIOutlineView(parent)
{
    setRowHeight(defaultRowHeight());
    setAccessibleName(accessibleTitle());
    viewport()->setMouseTracking(true);
    hoverFilter_ = new VLIContentOutlineHoverFilter(this);
    qApp->installEventFilter(hoverFilter_);
    applyContentBackground();
    addActionHandler(QStringLiteral("placeAttachment:"), [this](QObject* sender) { placeAttachment(sender); });
}

VLIContentOutlineView::~VLIContentOutlineView()
{
    qApp->removeEventFilter(hoverFilter_);
}

void VLIContentOutlineView::applyContentBackground()
{
    // The product's content colour of the current appearance, light or dark.
    const QColor background = VLUIColor::contentBackgroundPlatformColor();
    if (!background.isValid())
        return;
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, background);
    viewport()->setPalette(palette);
}

void VLIContentOutlineView::changeEvent(QEvent* event)
{
    VLIOutlineView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyContentBackground();
}

double VLIContentOutlineView::defaultRowHeight() const
{
    VLIFontRegistry* fonts = VLIFontRegistry::sharedFontRegistry();
    int height = 0;
    for (const QFont* font : {&fonts->actionTitleFont(), &fonts->projectTitleFont(), &fonts->folderTitleFont()})
        height = std::max(height, QFontMetrics(*font).height());
    return height + 10;
}

void VLIContentOutlineView::setContentInsets(const TAEdgeInsets& insets)
{
    setViewportMargins(int(insets.left), int(insets.top), int(insets.right), int(insets.bottom));
}

QString VLIContentOutlineView::accessibleTitle() const
{
    return Tr::tr("Content");
}

// ---- hover ----

void VLIContentOutlineView::setHoveredCellView(TableCellView* cell)
{
    if (cell == hoveredCellView_)
        return;
    QPointer<TableCellView> previous = hoveredCellView_;
    hoveredCellView_ = cell;
    if (previous && wantsMouseTrackerMessages(previous))
        mouseTrackerDidExit(previous);
    if (cell && wantsMouseTrackerMessages(cell))
        mouseTrackerDidEnter(cell);
}

void VLIContentOutlineView::setHoveredView(QWidget* view)
{
    if (view == hoveredView_)
        return;
    QPointer<QWidget> previous = hoveredView_;
    hoveredView_ = view;
    if (previous && wantsMouseTrackerMessages(previous))
        mouseTrackerDidExit(previous);
    if (view && wantsMouseTrackerMessages(view))
        mouseTrackerDidEnter(view);
}

void VLIContentOutlineView::resetHover()
{
    setHoveredView(nullptr);
    setHoveredCellView(nullptr);
}

void VLIContentOutlineView::updateHoverAtViewportPoint(const QPoint& point)
{
    if (!mouseInside_ || !viewport()->rect().contains(point)) {
        resetHover();
        return;
    }
    const int row = rowAtPoint(point + QPoint(0, visibleRect().top()));
    TableCellView* cell = row >= 0 && tableRowViewAtRow(row, false) ? tableCellViewAtRow(row, false) : nullptr;
    if (!cell) {
        resetHover();
        return;
    }
    // The control first leaves, then the row changes, then the new control enters.
    QWidget* control = hoveredSubviewAtPoint(cell, cell->mapFrom(viewport(), point));
    if (cell != hoveredCellView_)
        setHoveredView(nullptr);
    setHoveredCellView(cell);
    setHoveredView(control);
}

void VLIContentOutlineView::reloadData()
{
    VLIOutlineView::reloadData();
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    mouseInside_ = viewport()->isVisible() && viewport()->rect().contains(point);
    updateHoverAtViewportPoint(point);
}

bool VLIContentOutlineView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        mouseInside_ = true;
        updateHoverAtViewportPoint(static_cast<QEnterEvent*>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        mouseInside_ = false;
        resetHover();
        break;
    case QEvent::MouseMove:
        mouseInside_ = true;
        updateHoverAtViewportPoint(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    default:
        break;
    }
    return VLIOutlineView::viewportEvent(event);
}

bool VLIContentOutlineView::event(QEvent* event)
{
    return VLIOutlineView::event(event);
}

void VLIContentOutlineView::noteMouseMovedInside(const QPoint& viewportPoint)
{
    mouseInside_ = true;
    updateHoverAtViewportPoint(viewportPoint);
}

// ---- attachments ----

QList<TableCellView*> VLIContentOutlineView::selectedAttachmentReceivingCells() const
{
    QList<TableCellView*> cells;
    for (int row : selectedRowIndexes()) {
        TableCellView* cell = tableCellViewAtRow(row, false);
        if (cell && receivesAttachments(cell))
            cells.append(cell);
    }
    return cells;
}

bool VLIContentOutlineView::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    if (item && item->action() == QLatin1String("placeAttachment:")) {
        const platform::IndexSet rows = selectedRowIndexes();
        if (rows.empty())
            return false;
        for (int row : rows) {
            TableCellView* cell = tableCellViewAtRow(row, false);
            if (!cell || !receivesAttachments(cell))
                return false;
        }
        return true;
    }
    return VLIOutlineView::validateUserInterfaceItem(item);
}

void VLIContentOutlineView::setFileChooserPresenter(FileChooserPresenter presenter)
{
    fileChooserPresenter() = std::move(presenter);
}

void VLIContentOutlineView::placeAttachment(QObject*)
{
    const QList<TableCellView*> cells = selectedAttachmentReceivingCells();
    if (cells.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (cells.size() < 2) {
        askForFileAndAttach(cells);
        return;
    }
    auto* alert = new platform::Alert(this);
    alert->setMessageText(Tr::tr("Attach one file to %n item(s)?", nullptr, int(cells.size())));
    alert->setInformativeText(Tr::tr("The same file will be added to the note of each selected item."));
    alert->addButtonWithTitle(Tr::tr("Attach"));
    alert->addButtonWithTitle(Tr::tr("Cancel"));
    QPointer<VLIContentOutlineView> self(this);
    QList<QPointer<TableCellView>> held(cells.begin(), cells.end());
    alert->beginSheetModalForWindow(window(), [self, alert, held](int response) {
        alert->deleteLater();
        if (!self || response != platform::AlertFirstButtonReturn)
            return;
        QList<TableCellView*> still;
        for (const QPointer<TableCellView>& cell : held)
            if (cell)
                still.append(cell);
        self->askForFileAndAttach(still);
    });
}

void VLIContentOutlineView::askForFileAndAttach(const QList<TableCellView*>&)
{
    QPointer<VLIContentOutlineView> self(this);
    auto attach = [self](const QString& path) {
        if (!self || path.isEmpty())
            return;
        platform::Error error;
        if (!self->attachFileToSelectedRows(path, &error))
            if (platform::Application* application = platform::Application::shared())
                application->presentError(error, self->window(), {});
    };
    if (fileChooserPresenter()) {
        fileChooserPresenter()(window(), attach);
        return;
    }
    const QString path = QFileDialog::getOpenFileName(window(), Tr::tr("Attach File"));
    attach(path);
}

bool VLIContentOutlineView::attachFileToSelectedRows(const QString& path, platform::Error* outError)
{
    return attachFilesToCells(selectedAttachmentReceivingCells(), {path}, outError);
}

bool VLIContentOutlineView::attachFilesToCells(const QList<TableCellView*>& cells, const QStringList& paths,
                                               platform::Error* outError)
{
    if (cells.isEmpty() || paths.isEmpty())
        return true;
    // Every file is read before anything changes: one unreadable file
    // attaches none of them.
    QList<std::pair<QString, QByteArray>> files;
    for (const QString& path : paths) {
        QByteArray data;
        if (!platform::RegularFile::read(path, MaximumAttachmentSize, &data, outError))
            return false;
        files.append({QFileInfo(path).fileName(), std::move(data)});
    }
    auto* controller = dynamic_cast<VLIOutlineViewController*>(cells.first()->delegate());

    VLMTask* first = attachmentTaskOfCell(cells.first());
    platform::UndoManager* undo = first && first->editingContext() ? first->editingContext()->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    bool allSucceeded = true;
    bool anySucceeded = false;
    platform::Error firstError;
    for (TableCellView* cell : cells) {
        VLMTask* task = attachmentTaskOfCell(cell);
        BKTreeNode* node = cell->node();
        // A note opened only for the attachment closes again when it fails.
        const bool openedHere = controller && node && !controller->isNodeNoteExpanded(node);
        if (openedHere)
            controller->setNodeNoteExpandedAnimated(node, true, false);
        platform::Error error;
        bool ok = false;
        // Typed but unsaved note text goes first, so the attachment joins it.
        auto* noteView = qobject_cast<VLINoteStyledTextView*>(cell->noteTextView());
        auto* note = noteView ? dynamic_cast<VLIInlineNote*>(noteView->noteDelegate()) : nullptr;
        const bool pushed = !note || note->pushUnsavedEdits(&error);
        if (task && pushed) {
            VLMNamedObjectNoteTextStorage text = task->noteTextStorageForBaseStyle(nullptr);
            std::vector<VLMAttachment*> made;
            ok = true;
            for (const auto& [name, data] : files) {
                VLMAttachment* attachment = VLMAttachment::createAttachment(task, name, data, &error);
                if (!attachment) {
                    ok = false;
                    break;
                }
                made.push_back(attachment);
                if (!text.isEmpty() && !text.string().endsWith(QLatin1Char('\n')))
                    text.appendText(QStringLiteral("\n"));
                text.appendAttachment(VLMNoteAttachment{attachment->persistentIdentifier(), QString()});
            }
            ok = ok && task->setNoteTextStorage(text, &error);
            if (!ok)
                for (VLMAttachment* attachment : made)
                    attachment->disassociateFromOwnerAndDelete(nullptr);
        }
        if (ok) {
            anySucceeded = true;
            continue;
        }
        if (allSucceeded)
            firstError = error;
        allSucceeded = false;
        if (openedHere)
            controller->setNodeNoteExpandedAnimated(node, false, true);
    }
    if (undo) {
        if (anySucceeded)
            undo->setActionName(files.size() == 1 ? Tr::tr("Attach File") : Tr::tr("Attach Files"));
        undo->endUndoGrouping();
    }
    if (!allSucceeded && outError)
        *outError = firstError;
    return allSucceeded;
}

bool VLIContentOutlineView::acceptsDroppedFilesOnItem(const BKTreeNode* item) const
{
    auto* object = item ? dynamic_cast<VLMObject*>(item->directlyRepresentedObject()) : nullptr;
    return object && object->canAcceptAttachments();
}

bool VLIContentOutlineView::attachDroppedFilesToItem(BKTreeNode* item, const QStringList& paths,
                                                     platform::Error* outError)
{
    TableCellView* cell = acceptsDroppedFilesOnItem(item) ? cellViewForItem(item, true) : nullptr;
    if (!cell || !receivesAttachments(cell))
        return false;
    return attachFilesToCells({cell}, paths, outError);
}

} // namespace velloc
