#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"

#include "App/ContentTableView/VLIContentTableRowView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <QFontMetrics>
#include <QLabel>

namespace velloc {

// ---- the cell ----

VLIPlainTitleTableCellView::VLIPlainTitleTableCellView(QWidget* parent)
    : TableCellView(parent)
    , title_(new QLabel(this))
{
    title_->setObjectName(QStringLiteral("title"));
    // Clicks on the name select the row.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setFont(VLIFontRegistry::sharedFontRegistry()->actionTitleFont());
}

QString VLIPlainTitleTableCellView::title() const
{
    return title_->text();
}

QSet<QString> VLIPlainTitleTableCellView::representedObjectKeyPathsObserved() const
{
    return {VLMNamedObjectName};
}

void VLIPlainTitleTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    TableCellView::representedObjectChangedValueForKeyPath(keyPath);
    // A rename shows before the next display, like any cell's title.
    if (keyPath == VLMNamedObjectName)
        setNeedsUpdateCellContents(true);
}

void VLIPlainTitleTableCellView::updateCellContents()
{
    TableCellView::updateCellContents();
    platform::KeyValueObservable* object = representsDeletedObject() ? nullptr : representedObject();
    QString name = object ? object->valueForKey(VLMNamedObjectName).toString() : QString();
    VLIFontRegistry* fonts = VLIFontRegistry::sharedFontRegistry();
    const QFont* font = &fonts->actionTitleFont();
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
        name = project->displayName();
        font = &fonts->projectTitleFont();
    } else if (auto* task = dynamic_cast<VLMTask*>(object); task && task->projectInfo()) {
        font = &fonts->projectTitleFont();
    } else if (dynamic_cast<VLMFolder*>(object)) {
        font = &fonts->folderTitleFont();
    }
    title_->setFont(*font);
    title_->setText(name);
    setAccessibleName(name);
}

QSize VLIPlainTitleTableCellView::sizeHint() const
{
    return title_->sizeHint() + QSize(8, 0);
}

void VLIPlainTitleTableCellView::resizeEvent(QResizeEvent* event)
{
    TableCellView::resizeEvent(event);
    title_->setGeometry(rect().adjusted(4, 0, -4, 0));
}

// ---- the outline ----

VLIPlainOutlineView::VLIPlainOutlineView(QWidget* parent)
    : VLIOutlineView(parent)
{
    setRowHeight(defaultRowHeight());
}

double VLIPlainOutlineView::defaultRowHeight() const
{
    VLIFontRegistry* fonts = VLIFontRegistry::sharedFontRegistry();
    int height = 0;
    for (const QFont* font : {&fonts->actionTitleFont(), &fonts->projectTitleFont(), &fonts->folderTitleFont()})
        height = std::max(height, QFontMetrics(*font).height());
    return height + 10;
}

// ---- the controller ----

QStringList VLIPlainProjectsOutlineViewController::cellIdentifiers()
{
    return {QStringLiteral("VLMTask"), QStringLiteral("VLMProjectInfo"), QStringLiteral("VLMFolder")};
}

VLIPlainProjectsOutlineViewController::VLIPlainProjectsOutlineViewController(VLMEditingContext* editingContext,
                                                                             VLMXMLDataStore* store)
    : context_(editingContext)
    , tree_(std::make_unique<VLMProjectsContentTreeController>(editingContext, store, this))
{
    // Projects and folders that come, go or move to the top change the sources.
    changes_ = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, static_cast<TDOEditingContext*>(editingContext),
        [this](const platform::Notification& notification) {
            for (const QString& key : {TDOInsertedObjectsKey, TDOUpdatedObjectsKey, TDODeletedObjectsKey}) {
                for (TDOObject* object : TDOObjectSetFromUserInfo(notification.userInfo, key)) {
                    if (dynamic_cast<VLMFolder*>(object) || dynamic_cast<VLMProjectInfo*>(object)) {
                        updateSources();
                        return;
                    }
                }
            }
        });
    updateSources();
    setTreeController(tree_.get());
}

VLIPlainProjectsOutlineViewController::~VLIPlainProjectsOutlineViewController()
{
    // Before the tree goes: the base lets go of it here.
    invalidate();
}

unsigned VLIPlainProjectsOutlineViewController::outlineViewDelegateOperations() const
{
    return VLIOutlineViewController::outlineViewDelegateOperations() | VLIOutlineViewDelegateTitleOffsetForItem
           | VLIOutlineViewDelegateFrameOfCell | VLIOutlineViewDelegateFrameOfOutlineCell;
}

QRect VLIPlainProjectsOutlineViewController::outlineViewFrameOfCellAtRow(VLIOutlineView*, int, const QRect& defaultFrame)
{
    return defaultFrame.adjusted(DisclosureSpace, 0, 0, 0);
}

QRect VLIPlainProjectsOutlineViewController::outlineViewFrameOfOutlineCellAtRow(VLIOutlineView* outlineView, int row,
                                                                                 const QRect& defaultFrame)
{
    if (defaultFrame.isEmpty())
        return defaultFrame;
    QRect frame = defaultFrame;
    frame.moveLeft(int(outlineView->indentationForRow(row)) + (DisclosureSpace - frame.width()) / 2);
    return frame;
}

void VLIPlainProjectsOutlineViewController::updateSources()
{
    tree_->setSourceObjects(VLMFolderChildSections(context_, nullptr));
}

VLIOutlineView* VLIPlainProjectsOutlineViewController::makeOutlineView(QWidget* parent)
{
    auto* outline = new VLIPlainOutlineView(parent);
    outline->setObjectName(QStringLiteral("ProjectsOutline"));
    QHash<QString, VLIOutlineViewViewClass> classes;
    for (const QString& identifier : cellIdentifiers())
        classes.insert(identifier, [] { return new VLIPlainTitleTableCellView; });
    classes.insert(platform::TableViewRowViewKey, [] { return new VLIContentTableRowView; });
    outline->setIdentifierToViewClass(classes);
    setOutlineView(outline);
    return outline;
}

} // namespace velloc
