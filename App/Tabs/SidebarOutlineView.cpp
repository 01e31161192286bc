/*
 * Draws and drives the sidebar's tree of rows: the outline supplies the geometry and the handling
 * of clicks in empty space, the controller supplies cells, indentation, tint and action checks,
 * and the row view paints the selection and the disclosure chevron. makeOutlineView joins outline
 * and controller, after which the outline asks the controller for heights, frames and views. All
 * outlines share one cached row height, which a font change discards. The perspective's tint is
 * kept in the controller and handed to cells and row views as they are requested or added, so a
 * new tint reaches existing rows through a reload.
 */
#include "App/Tabs/SidebarOutlineView.h"

#include "App/DocumentWindowController.h"
#include "App/Tabs/SidebarChrome.h"
#include "App/Tabs/SidebarTableCellView.h"
#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"
#include "VellocModel/Trees/VLMTabTreeController.h"
#include "VellocUI/VLUIColor.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velloc {

namespace {

// Shared by all sidebar outlines in the process; any value of 0 or less means it has to be
// measured.
double sidebarRowHeight = -1; // not computed yet

// A theme value of 0 or less counts as missing: a left margin of 0 with the fallback 8 gives 8.
double themeValue(const QString& keyPath, double fallback)
{
    const double value = VLIAppearance::appearance()->CGFloatForKeyPath(keyPath);
    return value > 0 ? value : fallback;
}

// If either side is not positive, the whole size falls back to 12 x 12, so callers can divide up a
// row without checking for an empty button. Fractions are rounded, not cut off.
QSize disclosureButtonSize()
{
    const QSizeF size = VLIAppearance::appearance()->SidebarDisclosureButtonSize();
    if (size.width() <= 0 || size.height() <= 0)
        return {12, 12};
    return size.toSize();
}

// Draws at double resolution while the coordinates stay in logical units: size 12 gives a 24 x 24
// pixel image, and the expanded chevron runs through (3, 4.8), (6, 7.8) and (9, 4.8). The black
// stroke only supplies the shape, since the caller tints the result.
QImage chevron(bool expanded, int size)
{
    QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double s = size;
    QPainterPath path;
    if (expanded) {
        path.moveTo(s * 0.25, s * 0.4);
        path.lineTo(s * 0.5, s * 0.65);
        path.lineTo(s * 0.75, s * 0.4);
    } else {
        path.moveTo(s * 0.4, s * 0.25);
        path.lineTo(s * 0.65, s * 0.5);
        path.lineTo(s * 0.4, s * 0.75);
    }
    painter.drawPath(path);
    return image;
}

} // namespace

// ---- VLISidebarOutlineView ----

VLISidebarOutlineView::VLISidebarOutlineView(QWidget* parent)
    : VLIOutlineView(parent)
{
    setObjectName(QStringLiteral("SidebarOutline"));
    setRowHeight(sidebarDefaultRowHeight());
    setAccessibleName(accessibilityTitle());
    // Both roles are set on the viewport, the widget the rows are painted in. An invalid colour
    // leaves the inherited palette alone.
    const QColor background = VLUIColor::sidebarBackgroundPlatformColor();
    if (background.isValid()) {
        QPalette palette = viewport()->palette();
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Window, background);
        viewport()->setPalette(palette);
    }
    setViewportMargins(0, int(topMargin()), 0, int(bottomMargin()));
}

VLISidebarOutlineView::~VLISidebarOutlineView() = default;

double VLISidebarOutlineView::sidebarDefaultRowHeight()
{
    // Measures the ink box of "Ay", a capital and a descender, rounds it up and adds the padding
    // above and below. With a box of 13 and a padding of 4 the row is 21 high. With a padding of 1
    // the sum would be 15, and a font height of 17 would win, so a row is never lower than a line
    // of its font.
    if (sidebarRowHeight <= 0) {
        const QFontMetrics metrics(VLIFontRegistry::sharedFontRegistry()->sidebarTitleFont());
        const double padding =
            VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize()->sidebarRowVerticalPadding();
        sidebarRowHeight = std::ceil(double(metrics.boundingRect(QStringLiteral("Ay")).height())) + 2 * padding;
        sidebarRowHeight = std::max(sidebarRowHeight, double(metrics.height()));
    }
    return sidebarRowHeight;
}

// Only drops the cached number; the next call of sidebarDefaultRowHeight measures with the title
// font and padding in force at that moment.
void VLISidebarOutlineView::invalidateDefaultRowHeight()
{
    sidebarRowHeight = -1;
}

double VLISidebarOutlineView::dropGutterHeight() const
{
    return VLIAppearance::appearance()->SidebarDropGutterHeight();
}

double VLISidebarOutlineView::topMargin()
{
    // A negative theme margin is treated as 0, as is the bottom one.
    return std::max(0.0, VLIAppearance::appearance()->SidebarTableViewTopMargin());
}

double VLISidebarOutlineView::bottomMargin()
{
    return std::max(0.0, VLIAppearance::appearance()->SidebarTableViewBottomMargin());
}

QString VLISidebarOutlineView::accessibilityTitle() const
{
    return Tr::tr("Sidebar");
}

void VLISidebarOutlineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The event's position is relative to the visible part, so the scroll offset is added
        // before looking up the row.
        const QPoint point = event->position().toPoint() + visibleRect().topLeft();
        if (rowAtPoint(point) < 0) {
            // Empty space: deselects only where the outline allows no row
            // selected, and only once the edit in a row is written.
            setFocus(Qt::MouseFocusReason);
            event->accept();
            if (!allowsEmptySelection())
                return;
            // If the commit is refused, the press stops here and does not reach the base class, so
            // the selection stays. Without a controller there is no edit to write and the press
            // goes on.
            if (VLIOutlineViewControllerInterface* controller = this->controller(); controller && !controller->commitEditing())
                return;
        }
    }
    VLIOutlineView::mousePressEvent(event);
}

// ---- VLISidebarTableRowView ----

VLISidebarTableRowView::VLISidebarTableRowView(QWidget* parent)
    : VLITableRowView(parent)
{
}

void VLISidebarTableRowView::setPerspectiveTintColor(const QColor& color)
{
    if (tintColor_ == color)
        return;
    tintColor_ = color;
    update();
}

QColor VLISidebarTableRowView::primarySelectionColor() const
{
    // Until a perspective sets a valid tint, the base class's colour applies.
    if (tintColor_.isValid())
        return tintColor_;
    return VLITableRowView::primarySelectionColor();
}

QString VLISidebarTableRowView::selectionBackgroundThemeKey() const { return SidebarBackgroundColorThemeKey; }

// Any nonzero expansion state draws the open chevron. The image is square and takes its side from
// the button's height, so a 14 x 12 button gets a 12 x 12 chevron.
QImage VLISidebarTableRowView::disclosureImageForModelObject(platform::KeyValueObservable*, int expansionState, bool)
{
    const int size = disclosureButtonSize().height();
    return imageByTintingImage(chevron(expansionState != 0, size), VLUIColor::metadataTextPlatformColor());
}

// ---- VLISidebarOutlineViewController ----

VLISidebarOutlineViewController::VLISidebarOutlineViewController()
{
    setSupportsDynamicType(true);
}

VLISidebarOutlineViewController::~VLISidebarOutlineViewController()
{
    // Called here while this class's members and overrides still exist; from the base destructor,
    // virtual calls would no longer reach them.
    invalidate();
}

QHash<QString, VLIOutlineViewViewClass> VLISidebarOutlineViewController::sidebarCellClasses()
{
    // Each entry is a factory that makes a new view per call, so a view class can serve several
    // identifiers: the Inbox row uses the project cell and the untagged row the tag cell. The row
    // view has its own key in the same table.
    QHash<QString, VLIOutlineViewViewClass> classes;
    classes.insert(QStringLiteral("VLMProjectInfo"), [] { return new SidebarProjectTableCellView; });
    classes.insert(QStringLiteral("VLMFolder"), [] { return new SidebarFolderTableCellView; });
    classes.insert(QStringLiteral("VLMContext"), [] { return new SidebarTagTableCellView; });
    classes.insert(SidebarProjectReviewTableCellIdentifier, [] { return new SidebarProjectReviewTableCellView; });
    // The Inbox and untagged rows by their own class names too, for an
    // outline whose tab maps no identifiers.
    classes.insert(QStringLiteral("VLMInboxMarker"), [] { return new SidebarProjectTableCellView; });
    classes.insert(QStringLiteral("VLMNoTagsMarker"), [] { return new SidebarTagTableCellView; });
    classes.insert(platform::TableViewRowViewKey, [] { return new VLISidebarTableRowView; });
    return classes;
}

VLISidebarOutlineView* VLISidebarOutlineViewController::makeOutlineView(QWidget* parent)
{
    auto* outline = new VLISidebarOutlineView(parent);
    // The factories are registered before the controller takes the outline, so rows made from then
    // on find their view classes.
    outline->setIdentifierToViewClass(sidebarCellClasses());
    setOutlineView(outline);
    return outline;
}

void VLISidebarOutlineViewController::setPerspectiveTintColor(const QColor& color)
{
    if (tintColor_ == color)
        return;
    tintColor_ = color;
    // Every cell takes the new tint; during batch updates the batch's reload does it.
    if (outlineView() && !effectivePerformingBatchUpdates())
        reloadData();
}

// The fixed variant returns 6 for every level. The others return the margin plus one step per
// level: with the fallback values, level 2 gives 8 + 2 * 16 = 40 by default and 8 + 2 * 14 = 36
// for tags. Level 0 gets the margin alone.
double VLISidebarOutlineViewController::indentationForLevel(int level) const
{
    if (sidebarAppearanceVariant_ == VLISidebarAppearanceVariantFixedIndentation)
        return 6;
    const bool tags = usesTagsAppearanceVariant();
    // Read once per process: the theme's sidebar metrics.
    static const double defaultMargin = themeValue(QStringLiteral("SidebarOutline.default.LeftMargin"), 8);
    static const double defaultStep = themeValue(QStringLiteral("SidebarOutline.default.IndentationPerLevel"), 16);
    static const double tagsMargin = themeValue(QStringLiteral("SidebarOutline.Tags.LeftMargin"), 8);
    static const double tagsStep = themeValue(QStringLiteral("SidebarOutline.Tags.IndentationPerLevel"), 14);
    const double margin = tags ? tagsMargin : defaultMargin;
    const double step = tags ? tagsStep : defaultStep;
    return level > 0 ? margin + level * step : margin;
}

// Yields a band slightly below the middle third's start: a row 20 high gives about 7 to 13. The
// returned pair is start and end, not start and length.
std::pair<double, double> VLISidebarOutlineViewController::dropExtentForRowHeight(double height)
{
    const double start = double(0.35f) * height;
    return {start, start + 0.3 * height};
}

void VLISidebarOutlineViewController::fontRegistryWillChange(VLIFontRegistry* registry)
{
    VLISidebarOutlineView::invalidateDefaultRowHeight();
    VLIOutlineViewController::fontRegistryWillChange(registry);
}

bool VLISidebarOutlineViewController::isForCustomPerspective() const
{
    // The cast also yields null when there is no tree controller, so the answer is then false.
    auto* tree = dynamic_cast<VLMTabTreeController*>(treeController());
    return tree && tree->isCustomPerspective();
}

bool VLISidebarOutlineViewController::shouldAddInspectedObjects() const
{
    // The preference object is looked up once, but its value is read on each call, so a change
    // takes effect without a restart.
    static VLPreference* preference = VLPreference::preferenceForKey(QStringLiteral("AllowInspectionOfSidebarObjects"), false);
    return preference->boolValue();
}

bool VLISidebarOutlineViewController::cellViewShouldDisplayChildCounts(TableCellView* cell)
{
    // Only the Flagged tree is decided here; for other trees the base class answers.
    if (dynamic_cast<VLMFlaggedItemsTabTreeController*>(treeController()))
        return false;
    return VLIOutlineViewController::cellViewShouldDisplayChildCounts(cell);
}

bool VLISidebarOutlineViewController::cellViewCancelOperationShouldSaveEdits(TableCellView*)
{
    return outliningShouldToggleEditingWithEscapeKey();
}

bool VLISidebarOutlineViewController::isResponsibleForReviewSessionSelectedProject() const
{
    return dynamic_cast<VLMReviewTabTreeController*>(treeController()) != nullptr;
}

unsigned VLISidebarOutlineViewController::outlineViewDelegateOperations() const
{
    // The base class's bits are kept, and the two added ones stand for the indentation and the
    // disclosure frame answered below.
    return VLIOutlineViewController::outlineViewDelegateOperations() | VLIOutlineViewDelegateIndentationForItem
           | VLIOutlineViewDelegateFrameOfOutlineCell;
}

double VLISidebarOutlineViewController::outlineViewIndentationForItem(VLIOutlineView* outlineView, BKTreeNode* item)
{
    // A null item counts as level 0, and a negative level from the outline is raised to 0 below.
    // With the fallback metrics and a button 12 wide, a level 1 row starts its cell at 8 + 16 + 12
    // = 36.
    const int level = item ? int(outlineView->levelForItem(VLIOutlineView::itemForNode(item))) : 0;
    // The cell starts after the room of the disclosure button.
    return indentationForLevel(std::max(0, level)) + disclosureButtonSize().width();
}

QSize VLISidebarOutlineViewController::outlineViewSizeForOutlineCellAtRow(VLIOutlineView*, int)
{
    return disclosureButtonSize();
}

QRect VLISidebarOutlineViewController::outlineViewFrameOfOutlineCellAtRow(VLIOutlineView* outlineView, int row,
                                                                           const QRect& defaultFrame)
{
    // A null default frame means no disclosure button, and an empty rectangle keeps it that way.
    if (row < 0 || defaultFrame.isNull())
        return {};
    const QSize size = disclosureButtonSize();
    // Steps back over the button's room that the indentation includes, then 5 to the right: an
    // indentation of 36 and a width of 12 give x = 29.
    const double x = outlineView->indentationForRow(row) - size.width() + 5;
    // Centres the button using only the row's height, so y counts from the row's top: a height of
    // 25 and a button 12 high give floor(12.5 - 6) = 6.
    const double y = std::floor(outlineView->rectOfRow(row).height() / 2.0 - size.height() / 2.0);
    return QRect(int(std::floor(x)), int(y), size.width(), size.height());
}

QRect VLISidebarOutlineViewController::outlineViewFrameOfCellAtRow(VLIOutlineView*, int, const QRect& defaultFrame)
{
    return defaultFrame;
}

double VLISidebarOutlineViewController::outlineViewHeightOfRowByItem(platform::OutlineView*, platform::OutlineItem)
{
    return VLISidebarOutlineView::sidebarDefaultRowHeight();
}

platform::TableCellView* VLISidebarOutlineViewController::outlineViewViewForItem(platform::OutlineView* view,
                                                                                  platform::OutlineItem item)
{
    // The tint is set on each request, also on a cell the base class hands out again, so no cell
    // keeps the colour of an earlier perspective. Cells of other classes pass through unchanged.
    platform::TableCellView* cell = VLIOutlineViewController::outlineViewViewForItem(view, item);
    if (auto* sidebarCell = qobject_cast<SidebarTableCellView*>(cell))
        sidebarCell->setPerspectiveTintColor(tintColor_);
    return cell;
}

void VLISidebarOutlineViewController::outlineViewDidAddRowView(platform::OutlineView* view,
                                                               platform::TableRowView* rowView, int row)
{
    // The base class sets up the row first; the tint then also covers rows added after the last
    // colour change.
    VLIOutlineViewController::outlineViewDidAddRowView(view, rowView, row);
    if (auto* sidebarRow = qobject_cast<VLISidebarTableRowView*>(rowView))
        sidebarRow->setPerspectiveTintColor(tintColor_);
}

void VLISidebarOutlineViewController::outlineViewSelectionDidChange(platform::OutlineView* view)
{
    // The order matters to the handler: when it runs, the base class has processed the new
    // selection and the window has recorded the navigation step. Both the window and the handler
    // are optional.
    VLIOutlineViewController::outlineViewSelectionDidChange(view);
    if (windowController_)
        windowController_->recordNavigation();
    if (selectionDidChange_)
        selectionDidChange_();
}

bool VLISidebarOutlineViewController::defaultValidateAction(const QString& action, const QSet<BKTreeNode*>& nodes)
{
    // One row that may not move refuses the action for the whole set. Under a parent with the
    // children folder, project, the project has index 1 and the folder at index 0 blocks it; the
    // folder itself has nothing above it and passes this check.
    if (action == QLatin1String("reorganizeRight:") || action == QLatin1String("indent:")) {
        // A row does not go below a folder right above it from the sidebar.
        for (BKTreeNode* node : nodes) {
            BKTreeNode* parent = node ? node->parentNode() : nullptr;
            if (!parent)
                continue;
            // An index of 0 or less means no sibling above. The upper bound keeps index - 1 inside
            // the list.
            const qsizetype index = node->indexInParent();
            const std::vector<BKTreeNode*>& siblings = parent->childNodes();
            if (index > 0 && index <= qsizetype(siblings.size())
                && dynamic_cast<VLMFolder*>(siblings[size_t(index - 1)]->transitivelyRepresentedObject()))
                return false;
        }
    }
    // Passing the folder check does not yet allow the move; the base class still decides.
    return VLIOutlineViewController::defaultValidateAction(action, nodes);
}

std::vector<TableCellView*> VLISidebarOutlineViewController::madeCells() const
{
    // The list is empty without an outline and skips rows whose cell is of another class. It holds
    // plain pointers and owns none of the cells.
    std::vector<TableCellView*> cells;
    if (VLIOutlineView* outline = outlineView()) {
        outline->enumerateAvailableRowViews([&](platform::TableRowView* rowView, int) {
            if (auto* cell = qobject_cast<TableCellView*>(rowView->cellView()))
                cells.push_back(cell);
        });
    }
    return cells;
}

} // namespace velloc
