/*
 * Fills and lays out the rows of the sidebar: a type symbol and the title at the leading side,
 * count badges or a status image at the trailing side. A refill starts in a subclass's
 * updateCellContents, which sets its status or review image and then calls the base for title,
 * style, counters and type symbol. Setters keep the value they are given and end in
 * layoutCellViews, which alone shows or hides the badges. Badges and status image share one place,
 * and the image wins. Counts come from the row's object, or through updateCountersForSidebarCell,
 * which chooses by the class of the tree controller.
 */
#include "App/Tabs/SidebarTableCellView.h"

#include "App/ContentTableView/VLIMetadataItemIcons.h"
#include "App/ContentTableView/VLITextFieldConditionalProperties.h"
#include "App/Tabs/LiveFetch.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "TesselBase/TBAssertions.h"
#include "TesselBase/TBLoadAction.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocUI/VLUIColor.h"

#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velloc {

namespace {

constexpr int EdgeInset = 8;     // from the cell's trailing edge
constexpr int Spacing = 4;       // between neighbours, and after the type image
constexpr int ImageWidth = 24;   // the review-needed image

// Whether resolved items' titles are struck through in the sidebar.
VLPreference* strikeResolvedItemsPreference()
{
    static VLPreference* preference = nullptr;
    if (!preference) {
        // The pointer is kept before the default is registered, so a call that comes back here
        // during the registration finds it set and does not register a second time.
        preference = VLPreference::preferenceForKey(SidebarStrikeResolvedItemsPreferenceKey);
        VLPreference::registerDefaults({{SidebarStrikeResolvedItemsPreferenceKey, true}});
    }
    return preference;
}

// The sidebar's own small symbols, drawn so they follow light and dark.
QIcon drawnSymbol(const QString& name)
{
    // Each name is drawn once. Copies of a cached icon share its cache key, which lets
    // setImageOfView see that nothing changed and skip the work. A name without a branch below
    // still gives an icon that is not null, only fully transparent.
    static QHash<QString, QIcon> cache;
    if (auto found = cache.constFind(name); found != cache.constEnd())
        return *found;
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The black is only a carrier for the alpha channel: setImageOfView replaces the colour when
    // it tints the symbol. All coordinates below are in the 32 by 32 square of the image.
    QPen pen(Qt::black, 2.5);
    painter.setPen(pen);
    if (name == QLatin1String("folder")) {
        QPainterPath path;
        path.moveTo(4, 9);
        path.lineTo(12, 9);
        path.lineTo(15, 12);
        path.lineTo(28, 12);
        path.lineTo(28, 26);
        path.lineTo(4, 26);
        path.closeSubpath();
        painter.drawPath(path);
    } else if (name == QLatin1String("inbox")) {
        painter.drawRoundedRect(QRectF(4, 6, 24, 20), 3, 3);
        painter.drawPolyline(QPolygonF({QPointF(4, 17), QPointF(11, 17), QPointF(13, 21), QPointF(19, 21),
                                        QPointF(21, 17), QPointF(28, 17)}));
    } else if (name == QLatin1String("tag") || name == QLatin1String("tag.slash")) {
        QPainterPath path;
        path.moveTo(5, 5);
        path.lineTo(16, 5);
        path.lineTo(28, 17);
        path.lineTo(17, 28);
        path.lineTo(5, 16);
        path.closeSubpath();
        painter.drawPath(path);
        painter.drawEllipse(QPointF(11, 11), 2, 2);
        if (name == QLatin1String("tag.slash"))
            painter.drawLine(QPointF(3, 3), QPointF(29, 29));
    } else if (name == QLatin1String("pause.circle")) {
        painter.drawEllipse(QRectF(4, 4, 24, 24));
        painter.drawLine(QPointF(13, 11), QPointF(13, 21));
        painter.drawLine(QPointF(19, 11), QPointF(19, 21));
    } else if (name == QLatin1String("minus.circle")) {
        painter.drawEllipse(QRectF(4, 4, 24, 24));
        painter.drawLine(QPointF(10, 16), QPointF(22, 16));
    } else if (name == QLatin1String("checkmark.circle")) {
        painter.drawEllipse(QRectF(4, 4, 24, 24));
        painter.drawPolyline(QPolygonF({QPointF(10, 16), QPointF(14, 20), QPointF(22, 11)}));
    } else if (name == QLatin1String("review")) {
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(10, 10, 12, 12));
    }
    // The painter has to be done with the image before the image is turned into a pixmap.
    painter.end();
    QIcon icon(QPixmap::fromImage(image));
    // Marks the icon as a template, which is what makes setImageOfView tint it. It must happen
    // before the icon goes into the cache, as later callers get the cached copy.
    icon.setIsMask(true);
    cache.insert(name, icon);
    return icon;
}

// Single actions are asked about before the sequential flag, so a project with both shows the
// single-action image; one with neither shows the parallel one. The project must not be null. The
// icon is made anew on each call and has its own cache key, so setImageOfView takes it as a change
// even when the picture is the same.
QIcon projectTypeImage(const VLMProjectInfo* project)
{
    QString name = VLIIconProjectParallel;
    if (project->containsSingletonActions())
        name = VLIIconProjectSingleAction;
    else if (project->isSequential())
        name = VLIIconProjectSequential;
    const QImage image = VLIMetadataItemIcons::imageNamed(name);
    if (image.isNull())
        return {};
    // A template: the row tints it (the text colour in light and dark alike).
    QIcon icon(QPixmap::fromImage(image));
    icon.setIsMask(true);
    return icon;
}

// A date value that is there (an invalid date held in a variant is not).
bool isSet(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    // A variant that holds an invalid QDateTime is itself neither invalid nor null in Qt 6, so the
    // date has to be asked. A value of another type counts as set once it has passed the check
    // above.
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime().isValid();
    return true;
}

// The parent owns the label. It starts hidden and stays so until setImageOfView gets an icon that
// is not null.
QLabel* makeImageView(QWidget* parent, const QString& name)
{
    auto* view = new QLabel(parent);
    view->setObjectName(name);
    view->setAlignment(Qt::AlignCenter);
    view->hide();
    return view;
}

} // namespace

TB_LOAD_ACTION(SidebarCellPreferences)
{
    // The functions that hand out the two preferences register these same defaults on first use,
    // so a changed default has to be changed there as well.
    VLPreference::registerDefaults({{SidebarCountersPreferenceKey, true}, {SidebarStrikeResolvedItemsPreferenceKey, true}});
}

// ---- SidebarTableCellView ----

SidebarTableCellView::SidebarTableCellView(QWidget* parent)
    : TableCellView(parent)
    , title_(new VLITextField(this))
{
    title_->setObjectName(QStringLiteral("title"));
    title_->setFrame(false);
    title_->setIsTitleTextField(true);
    title_->setFocusPolicy(Qt::NoFocus);
    title_->setDisplayFont(VLIFontRegistry::sharedFontRegistry()->sidebarTitleFont());
    setTitleTextField(title_);
    dueSoon_ = makeCounterField(1);
    dueSoon_->setObjectName(QStringLiteral("dueSoonCount"));
    overdue_ = makeCounterField(2);
    overdue_->setObjectName(QStringLiteral("overdueCount"));
    reviewImageView_ = makeImageView(this, QStringLiteral("reviewNeededImage"));
    statusImageView_ = makeImageView(this, QStringLiteral("statusImage"));
    typeImageView_ = makeImageView(this, QStringLiteral("typeImage"));
}

SidebarTableCellView::~SidebarTableCellView() = default;

// A badge begins with display style 0, which this class reads as "no count to show";
// updateCounterField switches it to 4. The parent cell owns the field. Colours follow from the
// date status given here together with the sidebar's colour provider.
VLITextField* SidebarTableCellView::makeCounterField(unsigned dateStatus)
{
    auto* field = new VLITextField(this);
    field->setDisplayFont(VLIFontRegistry::sharedFontRegistry()->sidebarBadgeCountFont());
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setDrawsHighlight(true);
    // The badge is the field's highlight; the style's base would cover it.
    field->setAutoFillBackground(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    field->setConditionalDisplayStyle(0);
    field->setConditionalDisplayDateStatus(dateStatus);
    field->setConditionalDisplayStatusColorProvider(VLITextFieldConditionalPropertiesColorProvider::sidebarColorProvider());
    // Clicks on a badge go to the row beneath it, as if the badge were not there.
    field->setAttribute(Qt::WA_TransparentForMouseEvents);
    field->hide();
    return field;
}

VLPreference* SidebarTableCellView::sidebarCountersPreference()
{
    // Registering the default tells the preference's observers (the sidebar
    // tabs count again), which lands back here: keep the object before that.
    static VLPreference* preference = nullptr;
    if (!preference) {
        preference = VLPreference::preferenceForKey(SidebarCountersPreferenceKey);
        VLPreference::registerDefaults({{SidebarCountersPreferenceKey, true}});
    }
    return preference;
}

// Measures the ten digits as the current locale writes them and rounds the largest width up, so
// that no digit is cut off. With widths between 6.2 and 7.1 the result is 8. The measuring is
// passed in, which keeps this free of any widget.
int SidebarTableCellView::widestDigitWidth(const std::function<double(const QString&)>& fittingWidth)
{
    double widest = 0;
    const QLocale locale;
    for (int digit = 0; digit <= 9; ++digit)
        widest = std::max(widest, fittingWidth(locale.toString(digit)));
    return int(std::ceil(widest));
}

// Gives the least width of a badge, so a narrow digit such as 1 does not make a narrower badge
// than a wide one. A frameless scratch field is measured, like the badges themselves, so the
// field's own margins are counted. The result is kept per family and point size because
// layoutCellViews asks on every pass.
int SidebarTableCellView::digitWidthForFont(const QFont& font)
{
    static QHash<QString, int> widths;
    const QString key = QStringLiteral("%1-%2").arg(font.family()).arg(font.pointSizeF());
    if (auto found = widths.constFind(key); found != widths.constEnd())
        return *found;
    VLITextField scratch;
    scratch.setDisplayFont(font);
    scratch.setFrame(false);
    const int width = widestDigitWidth([&scratch](const QString& text) {
        scratch.setText(text);
        return double(scratch.sizeHint().width());
    });
    widths.insert(key, width);
    return width;
}

// Parts are trimmed and blank ones dropped. "Home" with the parts " inactive " and "" gives "Home,
// inactive". With no part left the answer is empty, not the title; callers then use the title text
// on its own.
QString SidebarTableCellView::accessibilityLabelForParts(const QString& title, const QStringList& parts)
{
    QStringList trimmed;
    for (const QString& part : parts) {
        const QString text = part.trimmed();
        if (!text.isEmpty())
            trimmed.append(text);
    }
    if (trimmed.isEmpty())
        return {};
    return title + QStringLiteral(", ") + trimmed.join(QStringLiteral(", "));
}

void SidebarTableCellView::updateNumberOfDueSoonTasks(int count)
{
    // The count is stored before the field is updated, because updateCounterField may build the
    // accessibility label, which reads the stored count. It is stored even when the badge stays
    // hidden.
    dueSoonCount_ = count;
    updateCounterField(dueSoon_, count);
}

void SidebarTableCellView::updateNumberOfOverdueTasks(int count)
{
    overdueCount_ = count;
    updateCounterField(overdue_, count);
}

// A badge is hidden for a count of 0 or when the counters preference is off. Layout and accessible
// name are renewed only on a real change: going from 3 to 5 keeps style 4 but changes the text, so
// it counts; 5 to 5 does nothing. Going to 0 leaves the old text in the field, which does no harm
// to a later 5, as the style change alone triggers the layout.
void SidebarTableCellView::updateCounterField(VLITextField* field, int count)
{
    const bool hidden = count == 0 || !sidebarCountersPreference()->boolValue();
    bool changed = false;
    if (hidden != (field->conditionalDisplayStyle() == 0)) {
        field->setConditionalDisplayStyle(hidden ? 0 : 4);
        changed = true;
    }
    if (!hidden) {
        const QString text = QLocale().toString(count);
        if (text != field->text()) {
            field->setText(text);
            changed = true;
        }
    }
    if (changed) {
        layoutCellViews();
        setAccessibleName(accessibilityLabel().isEmpty() ? title_->text() : accessibilityLabel());
    }
}

bool SidebarTableCellView::isDueSoonCounterShown() const
{
    // The style alone is not enough: while a status image is set, layoutCellViews hides the badge
    // but leaves its style at 4. Without the second test the accessibility label would speak of a
    // count that is not on screen.
    return dueSoon_->conditionalDisplayStyle() != 0 && statusImage_.isNull();
}

bool SidebarTableCellView::isOverdueCounterShown() const
{
    return overdue_->conditionalDisplayStyle() != 0 && statusImage_.isNull();
}

void SidebarTableCellView::setPerspectiveTintColor(const QColor& color)
{
    if (tintColor_ == color)
        return;
    tintColor_ = color;
    // The type image is drawn again in the new tint.
    const QIcon image = typeImage_;
    // The stored icon is emptied first, since setImageOfView would otherwise find the same cache
    // key and return before it applied the new tint.
    typeImage_ = QIcon();
    setTypeImage(image);
}

void SidebarTableCellView::setImageOfView(QLabel* view, QIcon* stored, const QIcon& image)
{
    // Null icons compare equal as well, so clearing an already empty view costs no layout.
    if (stored->cacheKey() == image.cacheKey() && stored->isNull() == image.isNull())
        return;
    *stored = image;
    if (image.isNull()) {
        view->clear();
        view->hide();
    } else {
        // Images are sized by the height of the sidebar title font, so they grow and shrink with
        // the title.
        const int size = QFontMetrics(VLIFontRegistry::sharedFontRegistry()->sidebarTitleFont()).height();
        QPixmap pixmap = image.pixmap(size, size);
        if (image.isMask()) {
            // Template images take the tint (or the text colour).
            QColor color = tintColor_.isValid() ? tintColor_ : palette().color(QPalette::Text);
            QPainter painter(&pixmap);
            // SourceIn keeps the alpha of the pixmap and takes only the colour from the fill, so
            // the soft edges of the symbol stay soft in the tint.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(pixmap.rect(), color);
        }
        view->setPixmap(pixmap);
        view->show();
    }
    layoutCellViews();
}

void SidebarTableCellView::setTypeImage(const QIcon& image)
{
    setImageOfView(typeImageView_, &typeImage_, image);
}

// Folders and group rows come first and share one symbol; the group test asks the node, so it
// holds even when there is no usable object. A deleted object, or one that matches no branch,
// leaves the icon null, which clears the view and gives its room to the title.
void SidebarTableCellView::chooseTypeImage()
{
    platform::KeyValueObservable* object = representsDeletedObject() ? nullptr : representedObject();
    QIcon image;
    if (dynamic_cast<VLMFolder*>(object) || groupObject()) {
        image = drawnSymbol(QStringLiteral("folder"));
    } else if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
        image = projectTypeImage(project);
    } else if (dynamic_cast<VLMContext*>(object)) {
        image = drawnSymbol(QStringLiteral("tag"));
    } else if (dynamic_cast<VLMInboxMarker*>(object)) {
        // The image of the live fetch goes first; the drawn symbol stands in only when there is
        // none. The untagged row below follows the same rule.
        image = liveFetchImage(liveFetchOfRow());
        if (image.isNull())
            image = drawnSymbol(QStringLiteral("inbox"));
    } else if (dynamic_cast<VLMNoTagsMarker*>(object)) {
        image = liveFetchImage(liveFetchOfRow());
        if (image.isNull())
            image = drawnSymbol(QStringLiteral("tag.slash"));
    }
    setTypeImage(image);
}

void SidebarTableCellView::setStatusImage(const QIcon& image)
{
    setImageOfView(statusImageView_, &statusImage_, image);
}

void SidebarTableCellView::setReviewNeededImage(const QIcon& image)
{
    setImageOfView(reviewImageView_, &reviewNeededImage_, image);
}

// Image and word belong together: the image is what is seen, the word is what accessibilityLabel
// speaks. An empty pair clears the status and lets the badges come back. The accessible name is
// not renewed here; updateCellContents does that at its end.
void SidebarTableCellView::setStatus(const QIcon& image, const QString& word)
{
    itemStatus_ = word;
    setStatusImage(image);
}

QIcon SidebarTableCellView::statusSymbol(const QString& name)
{
    return drawnSymbol(name);
}

// The parts are read out in a fixed order: review, status, due soon, overdue. A row without a
// title uses its placeholder. Counts are named only while their badges are really shown. The
// result is empty when there is nothing to add to the title.
QString SidebarTableCellView::accessibilityLabel() const
{
    QStringList parts;
    if (!reviewNeededImage_.isNull())
        parts.append(Tr::tr("needs review"));
    if (!itemStatus_.isEmpty())
        parts.append(itemStatus_);
    if (isDueSoonCounterShown())
        parts.append(Tr::tr("%n action(s) due soon", "sidebar row", dueSoonCount_));
    if (isOverdueCounterShown())
        parts.append(Tr::tr("%n action(s) overdue", "sidebar row", overdueCount_));
    const QString title = title_->text().isEmpty() ? title_->placeholderDuringEditing() : title_->text();
    return accessibilityLabelForParts(title, parts);
}

// Which fetch belongs to the row depends on the tree it sits in, not on its object. The answer is
// null for a row without a node and for other trees, and the callers here pass that null on to the
// live fetch helpers.
VLMLiveFetch* SidebarTableCellView::liveFetchOfRow() const
{
    BKTreeNode* node = this->node();
    BKTreeController* tree = node ? node->controller() : nullptr;
    if (auto* projects = dynamic_cast<VLMProjectsTabTreeController*>(tree))
        return projects->inboxTasksFetch();
    if (auto* tags = dynamic_cast<VLMTagsTabTreeController*>(tree))
        return tags->untaggedTasksFetch();
    return nullptr;
}

// Null unless the row's node is a group node, so callers can use it both as a test and as the
// object.
platform::KeyValueObservable* SidebarTableCellView::groupObject() const
{
    BKTreeNode* node = this->node();
    return node && node->isGroupNode() ? node->representedObject() : nullptr;
}

QString SidebarTableCellView::titleForRepresentedObject() const
{
    platform::KeyValueObservable* object = representsDeletedObject() ? nullptr : representedObject();
    // This goes before the null check, so a group row gets its name even when it has no
    // represented object.
    if (auto* group = dynamic_cast<VLMCollationMarker*>(groupObject()))
        return group->hierarchicalName();
    if (!object)
        return {};
    // A project takes its name from its task; without a task the title is empty and the field
    // shows its placeholder.
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        return project->task() ? project->task()->name() : QString();
    if (auto* named = dynamic_cast<VLMNamedObject*>(object))
        return named->name();
    if (auto* group = dynamic_cast<VLMCollationMarker*>(groupObject()))
        return group->hierarchicalName();
    if (dynamic_cast<VLMInboxMarker*>(object) || dynamic_cast<VLMNoTagsMarker*>(object)) {
        // A name from the live fetch wins over the fixed "Inbox" and "Untagged".
        const QString name = liveFetchDisplayName(liveFetchOfRow());
        if (!name.isEmpty())
            return name;
        return dynamic_cast<VLMInboxMarker*>(object) ? Tr::tr("Inbox") : Tr::tr("Untagged");
    }
    return {};
}

// Works out colour and strikethrough from the object's state. Objects that are not a TDOObject, or
// are deleted or invalidated, get the plain title colour and are asked nothing more. Inactive rows
// take the placeholder colour; strikethrough also depends on the user's preference.
SidebarTableCellView::TitleStyle SidebarTableCellView::titleStyleForRepresentedObject() const
{
    TitleStyle style;
    style.color = VLUIColor::titleTextPlatformColor();
    platform::KeyValueObservable* object = representedObject();
    auto* tdo = dynamic_cast<TDOObject*>(object);
    if (!tdo || isDeletedOrInvalidatedObject(object))
        return style;
    const bool strike = strikeResolvedItemsPreference()->boolValue();
    const bool isTag = dynamic_cast<VLMContext*>(object);
    const bool isProject = dynamic_cast<VLMProjectInfo*>(object);
    if (isTag || isProject) {
        // Both the item's own status and the effective one count, and either is enough. A project
        // that is active itself but has the effective status dropped turns inactive, and is struck
        // through if the preference is on.
        for (const QString& key : {VLMStatusKey, VLMEffectiveStatusKey}) {
            const QString status = object->valueForKey(key).toString();
            if (status.isEmpty())
                continue;
            if (status != VLMStatusActive)
                style.inactive = true;
            if ((status == VLMStatusDone || status == VLMStatusDropped) && strike)
                style.strikethrough = true;
        }
    }
    if (auto* folder = dynamic_cast<VLMFolder*>(object)) {
        // A folder that is not effectively active is treated as a dropped item: greyed, and struck
        // through if the preference is on. A tag with a hidden date gets the same below.
        if (!folder->isEffectiveActive()) {
            style.inactive = true;
            style.strikethrough = style.strikethrough || strike;
        }
    } else if (isTag && isSet(object->valueForKey(VLMActiveObjectEffectiveDateHidden))) {
        style.inactive = true;
        style.strikethrough = style.strikethrough || strike;
    }
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
        // A project that waits for a future start date is only greyed, never struck through by
        // this rule. The first test saves the lookup when the row is inactive already.
        if (!style.inactive && project->valueForKey(VLMProjectInfoTaskBlockedByFutureStartDate).toBool())
            style.inactive = true;
    }
    if (style.inactive)
        style.color = VLUIColor::placeholderTextPlatformColor();
    return style;
}

// Folders and group rows count as expandable even when empty; a tag only when its node has
// children.
bool SidebarTableCellView::isExpandable() const
{
    platform::KeyValueObservable* object = representedObject();
    if (dynamic_cast<VLMFolder*>(object) || groupObject())
        return true;
    if (dynamic_cast<VLMContext*>(object))
        return node() && node()->hasChildren();
    return false;
}

// Subclasses set their status before they call this. The steps here end with the accessible name
// because it is built from the title, the status and the badges, which must all be up to date by
// then. updateCounters is the subclass's own way to count.
void SidebarTableCellView::updateCellContents()
{
    TableCellView::updateCellContents();
    title_->setReadOnly(!isTitleEditable());
    title_->setPlaceholder(namePlaceholderString());
    if (groupObject() || shouldUpdateContentsOfDetailTextField(title_))
        title_->setStringValue(titleForRepresentedObject());
    const TitleStyle style = titleStyleForRepresentedObject();
    if (style.color.isValid())
        title_->setTextColor(style.color);
    title_->setTextStrikethrough(style.strikethrough);
    updateCounters();
    chooseTypeImage();
    const QString label = accessibilityLabel();
    setAccessibleName(label.isEmpty() ? title_->text() : label);
}

void SidebarTableCellView::setNode(BKTreeNode* node)
{
    // The base has to take the node first, because groupObject reads it through node().
    TableCellView::setNode(node);
    // A group row has no model object to observe (and no coalesced update
    // runs without one): it is filled once, here.
    if (groupObject())
        updateCellContents();
}

void SidebarTableCellView::expansionChanged()
{
    TableCellView::expansionChanged();
    // The counts depend on the expansion: project and folder cells show none while expanded, and a
    // tag switches between its own count and the total.
    updateCounters();
}

void SidebarTableCellView::startObservingRepresentedObject(platform::KeyValueObservable* object)
{
    TableCellView::startObservingRepresentedObject(object);
    chooseTypeImage();
}

void SidebarTableCellView::performOneTimeSetupForDisplayInOutlineView(platform::OutlineView* outlineView)
{
    TableCellView::performOneTimeSetupForDisplayInOutlineView(outlineView);
    // Neither the field nor its palette may paint a background, or it would cover that of the row.
    title_->setAutoFillBackground(false);
    QPalette palette = title_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    title_->setPalette(palette);
    title_->setPlaceholder(namePlaceholderString());
}

void SidebarTableCellView::updateDisplayForCurrentContentSizeCategory()
{
    TableCellView::updateDisplayForCurrentContentSizeCategory();
    VLIFontRegistry* fonts = VLIFontRegistry::sharedFontRegistry();
    title_->setDisplayFont(fonts->sidebarTitleFont());
    dueSoon_->setDisplayFont(fonts->sidebarBadgeCountFont());
    overdue_->setDisplayFont(fonts->sidebarBadgeCountFont());
    // Comes after the new fonts are set, since the heights and the least badge width are measured
    // from them.
    layoutCellViews();
}

void SidebarTableCellView::configureDetailFieldKeys()
{
    TableCellView::configureDetailFieldKeys();
    representedObjectKeyDetailFieldMapping().set(VLMNamedObjectName, title_);
}

// These are the values that the title and its style are made from. Code that reads a further key
// for display has to add it here or in the subclass's set, or a change of that key alone brings no
// update.
QSet<QString> SidebarTableCellView::representedObjectKeyPathsObserved() const
{
    return {VLMNamedObjectName, VLMStatusKey, VLMEffectiveStatusKey, VLMProjectInfoTaskBlockedByFutureStartDate};
}

void SidebarTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    TableCellView::representedObjectChangedValueForKeyPath(keyPath);
    setNeedsUpdateCellContents(true);
}

QSize SidebarTableCellView::sizeHint() const
{
    // Only the title and an inset on both sides are counted: a title 100 wide gives 116. Symbol,
    // badges and status image are not in it; layoutCellViews takes their room from the title.
    return {title_->sizeHint().width() + 2 * EdgeInset, title_->sizeHint().height()};
}

void SidebarTableCellView::resizeEvent(QResizeEvent* event)
{
    TableCellView::resizeEvent(event);
    layoutCellViews();
}

// Trailing views are placed from right to left, each 4 from the one before, and the title gets
// what remains. In a cell 200 wide with no images, an overdue badge 20 wide starts at 200 - 8 - 20
// = 172, a due soon badge 18 wide at 172 - 4 - 18 = 150, and the title may run to 146.
void SidebarTableCellView::layoutCellViews()
{
    const int w = width();
    const int h = height();
    int neighbourLeft = -1; // the leading edge of the last view placed from the right, none yet
    auto trailingEdge = [&] { return neighbourLeft < 0 ? w - EdgeInset : neighbourLeft - Spacing; };
    auto place = [&](QWidget* view, int width) {
        const int viewHeight = std::min(h, std::max(view->sizeHint().height(), 1));
        const int x = trailingEdge() - width;
        view->setGeometry(x, (h - viewHeight) / 2, width, viewHeight);
        neighbourLeft = x;
    };
    // The review image always takes the outermost place, so it is set before the others. In a cell
    // 200 wide it starts at 168, and the next view ends at 164.
    if (!reviewNeededImage_.isNull()) {
        const int viewHeight = std::min(h, ImageWidth);
        reviewImageView_->setGeometry(w - EdgeInset - ImageWidth, (h - viewHeight) / 2, ImageWidth, viewHeight);
        neighbourLeft = w - EdgeInset - ImageWidth;
    }
    // Both badges are given the same font, so measuring one serves for both.
    const int digitWidth = digitWidthForFont(dueSoon_->font());
    if (statusImage_.isNull()) {
        // Overdue is first in the list and so lands nearest the trailing edge, with due soon to
        // its left. Visibility is decided here from the display style, which is why a change of
        // style has to be followed by a layout.
        for (VLITextField* field : {overdue_, dueSoon_}) {
            const bool shown = field->conditionalDisplayStyle() != 0;
            field->setVisible(shown);
            if (shown)
                place(field, std::max(field->sizeHint().width(), digitWidth));
        }
    } else {
        // The badges are only hidden; their style, text and count stay. Once the status image is
        // cleared they come back without being counted again.
        dueSoon_->hide();
        overdue_->hide();
        place(statusImageView_, std::max(statusImageView_->sizeHint().width(), digitWidth));
    }
    int titleLeft = titleLeadingMargin();
    if (!typeImage_.isNull()) {
        const int symbolWidth = std::max(
            1, int(std::ceil(VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize()->sidebarTypeSymbolWidth())));
        typeImageView_->setGeometry(titleLeft, 0, symbolWidth, h);
        titleLeft += symbolWidth + Spacing;
    }
    const int titleHeight = std::min(h, title_->sizeHint().height());
    // The width is held at 0 or more, for cells too narrow for their trailing views. With a
    // leading margin of 10 and a symbol 20 wide the title starts at 34; with a trailing edge of
    // 146 it is 112 wide.
    title_->setGeometry(titleLeft, (h - titleHeight) / 2, std::max(0, trailingEdge() - titleLeft), titleHeight);
}

// ---- SidebarProjectTableCellView ----

SidebarProjectTableCellView::~SidebarProjectTableCellView() = default;

QString SidebarProjectTableCellView::namePlaceholderString() const
{
    return VLMProjectInfo::displayStringForEmptyName();
}

// The same cell class also serves rows without a project, such as the inbox, and their titles must
// stay read-only.
bool SidebarProjectTableCellView::isTitleEditable() const
{
    return dynamic_cast<VLMProjectInfo*>(representedObject()) != nullptr;
}

// An expanded row, or one whose delegate declines, shows no counts; having no delegate counts as
// consent. A project's own task is added to the project's numbers, so 3 due soon inside and a task
// that is itself due soon give 4. A deleted project keeps its last counts. Rows without a project,
// such as the inbox, go through updateCountersForSidebarCell.
void SidebarProjectTableCellView::updateCounters()
{
    if (isExpanded() || (delegate() && !delegate()->cellViewShouldDisplayChildCounts(this))) {
        updateNumberOfDueSoonTasks(0);
        updateNumberOfOverdueTasks(0);
        return;
    }
    platform::KeyValueObservable* object = representedObject();
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
        if (isDeletedOrInvalidatedObject(object))
            return;
        VLMTask* task = project->task();
        updateNumberOfDueSoonTasks(project->numberOfDueSoonTasks() + (task && task->isDueSoon() ? 1 : 0));
        updateNumberOfOverdueTasks(project->numberOfOverdueTasks() + (task && task->isOverdue() ? 1 : 0));
        return;
    }
    BKTreeNode* node = this->node();
    updateCountersForSidebarCell(node ? dynamic_cast<VLMTabTreeController*>(node->controller()) : nullptr, this);
}

// A row without a project has its status cleared, so none is left over from before. A deleted or
// invalidated project is not asked and keeps the status it showed. Any status other than the three
// named here, active among them, shows no image and so leaves room for the badges.
void SidebarProjectTableCellView::updateProjectStatus()
{
    platform::KeyValueObservable* object = representedObject();
    auto* project = dynamic_cast<VLMProjectInfo*>(object);
    if (!project) {
        setStatus({}, {});
        return;
    }
    if (isDeletedOrInvalidatedObject(object))
        return;
    const QString status = project->effectiveStatus();
    if (status == VLMStatusInactive)
        setStatus(statusSymbol(QStringLiteral("pause.circle")), Tr::tr("inactive"));
    else if (status == VLMStatusDone)
        setStatus(statusSymbol(QStringLiteral("checkmark.circle")), Tr::tr("completed"));
    else if (status == VLMStatusDropped)
        setStatus(statusSymbol(QStringLiteral("minus.circle")), Tr::tr("dropped"));
    else
        setStatus({}, {});
}

void SidebarProjectTableCellView::updateCellContents()
{
    // The status goes first because the base ends by building the accessible name, which includes
    // the status word.
    updateProjectStatus();
    SidebarTableCellView::updateCellContents();
}

VLMInboxMarker* SidebarProjectTableCellView::inboxMarkerForRepresentedObject() const
{
    auto* marker = dynamic_cast<VLMInboxMarker*>(representedObject());
    return marker;
}

QSet<QString> SidebarProjectTableCellView::representedObjectKeyPathsObserved() const
{
    QSet<QString> keys = SidebarTableCellView::representedObjectKeyPathsObserved();
    // The project's own counts, and its task's; the inbox marker's counts
    // answer the same keys.
    keys += {VLMTaskDueSoon, VLMTaskOverdue, VLMProjectInfoNumberOfDueSoonTasks, VLMProjectInfoNumberOfOverdueTasks,
             VLMProjectInfoEffectiveStatus, VLMInboxMarkerNumberOfDueSoonTasks, VLMInboxMarkerNumberOfOverdueTasks};
    return keys;
}

QSet<QString> SidebarProjectTableCellView::representedObjectOutlineRowInvalidatingKeyPaths() const
{
    return {VLMEffectiveStatusKey};
}

void SidebarProjectTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    SidebarTableCellView::representedObjectChangedValueForKeyPath(keyPath);
    // The base has already asked for a full refill; the status and type images are renewed at
    // once, ahead of it.
    if (keyPath == VLMProjectInfoEffectiveStatus) {
        updateProjectStatus();
        chooseTypeImage();
    }
}

// ---- SidebarProjectReviewTableCellView ----

bool SidebarProjectReviewTableCellView::projectNeedsReview() const
{
    platform::KeyValueObservable* object = representedObject();
    auto* project = dynamic_cast<VLMProjectInfo*>(object);
    // The order matters: the review question is put only to a project that is there and not
    // deleted or invalidated.
    return project && !isDeletedOrInvalidatedObject(object) && VLMReviewTabTreeController::projectNeedsReview(project);
}

void SidebarProjectReviewTableCellView::updateReviewStatusImage()
{
    // An empty icon clears the image, and the layout then gives its place at the trailing edge to
    // the badges or the status image.
    setReviewNeededImage(projectNeedsReview() ? statusSymbol(QStringLiteral("review")) : QIcon());
}

void SidebarProjectReviewTableCellView::updateCellContents()
{
    updateReviewStatusImage();
    SidebarProjectTableCellView::updateCellContents();
}

SidebarTableCellView::TitleStyle SidebarProjectReviewTableCellView::titleStyleForRepresentedObject() const
{
    TitleStyle style = SidebarProjectTableCellView::titleStyleForRepresentedObject();
    // A project that is not up for review is set back with the metadata colour. This replaces the
    // colour chosen by the base, the inactive one included, but keeps the strikethrough.
    if (dynamic_cast<VLMProjectInfo*>(representedObject()) && !projectNeedsReview())
        style.color = VLUIColor::metadataTextPlatformColor();
    return style;
}

QSet<QString> SidebarProjectReviewTableCellView::representedObjectKeyPathsObserved() const
{
    QSet<QString> keys = SidebarProjectTableCellView::representedObjectKeyPathsObserved();
    keys += {VLMProjectInfoNextReviewDate, VLMProjectInfoFolderEffectiveDateHidden, VLMStatusKey};
    return keys;
}

void SidebarProjectReviewTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    SidebarProjectTableCellView::representedObjectChangedValueForKeyPath(keyPath);
    // These three keys renew the review image at once, without waiting for the refill the base has
    // asked for.
    if (keyPath == VLMProjectInfoNextReviewDate || keyPath == VLMProjectInfoFolderEffectiveDateHidden
        || keyPath == VLMStatusKey)
        updateReviewStatusImage();
}

// ---- SidebarFolderTableCellView ----

QString SidebarFolderTableCellView::namePlaceholderString() const
{
    return VLMFolder::displayStringForEmptyName();
}

bool SidebarFolderTableCellView::isTitleEditable() const
{
    // A group row of the Review sidebar has no name of its own.
    return dynamic_cast<VLMFolder*>(representedObject()) != nullptr;
}

// Only a collapsed folder shows counts; an expanded one and a group row, which has no folder, are
// set to 0. Unlike the project and tag cells, this one does not ask the delegate.
void SidebarFolderTableCellView::updateCounters()
{
    auto* folder = dynamic_cast<VLMFolder*>(representedObject());
    if (!folder || isExpanded()) {
        updateNumberOfDueSoonTasks(0);
        updateNumberOfOverdueTasks(0);
        return;
    }
    updateNumberOfDueSoonTasks(folder->numberOfDueSoonTasks());
    updateNumberOfOverdueTasks(folder->numberOfOverdueTasks());
}

// A folder has just two looks: nothing while it is effectively active, the dropped sign otherwise.
// A group row has no folder and is cleared.
void SidebarFolderTableCellView::updateFolderStatus()
{
    auto* folder = dynamic_cast<VLMFolder*>(representedObject());
    if (!folder || folder->isEffectiveActive())
        setStatus({}, {});
    else
        setStatus(statusSymbol(QStringLiteral("minus.circle")), Tr::tr("dropped"));
}

void SidebarFolderTableCellView::updateCellContents()
{
    updateFolderStatus();
    SidebarTableCellView::updateCellContents();
}

QSet<QString> SidebarFolderTableCellView::representedObjectKeyPathsObserved() const
{
    QSet<QString> keys = SidebarTableCellView::representedObjectKeyPathsObserved();
    keys += {VLMFolderNumberOfDueSoonTasks, VLMFolderNumberOfOverdueTasks, VLMActiveObjectEffectiveActive};
    return keys;
}

QSet<QString> SidebarFolderTableCellView::representedObjectOutlineRowInvalidatingKeyPaths() const
{
    return {VLMStatusKey};
}

void SidebarFolderTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    SidebarTableCellView::representedObjectChangedValueForKeyPath(keyPath);
    // Changed counts are shown at once, as is the status below, on top of the refill the base asks
    // for.
    if (keyPath == VLMFolderNumberOfDueSoonTasks || keyPath == VLMFolderNumberOfOverdueTasks)
        updateCounters();
    else if (keyPath == VLMActiveObjectEffectiveActive)
        updateFolderStatus();
}

// ---- SidebarTagTableCellView ----

QString SidebarTagTableCellView::namePlaceholderString() const
{
    return VLMContext::displayStringForEmptyName();
}

bool SidebarTagTableCellView::isTitleEditable() const
{
    return dynamic_cast<VLMContext*>(representedObject()) != nullptr;
}

// Expansion is not tested here, unlike in the folder cell, because an expanded tag still shows
// counts; updateTagsCounters chooses the right ones.
void SidebarTagTableCellView::updateCounters()
{
    if (delegate() && !delegate()->cellViewShouldDisplayChildCounts(this)) {
        updateNumberOfDueSoonTasks(0);
        updateNumberOfOverdueTasks(0);
        return;
    }
    BKTreeNode* node = this->node();
    updateCountersForSidebarCell(node ? dynamic_cast<VLMTabTreeController*>(node->controller()) : nullptr, this);
}

void SidebarTagTableCellView::updateTagStatus()
{
    platform::KeyValueObservable* object = representedObject();
    auto* tag = dynamic_cast<VLMContext*>(object);
    // The untagged row and deleted tags are left as they are; the status is not cleared for them.
    if (!tag || isDeletedOrInvalidatedObject(object))
        return;
    const QString status = tag->status();
    // A hidden date overrides the status. An active tag with such a date fails the first three
    // tests, each of which asks for "not hidden", and ends up with the dropped sign.
    const bool hidden = isSet(tag->valueForKey(VLMActiveObjectEffectiveDateHidden));
    if (status == VLMStatusActive && !hidden)
        setStatus({}, {});
    else if (status == VLMStatusInactive && !hidden)
        setStatus(statusSymbol(QStringLiteral("pause.circle")), Tr::tr("inactive"));
    else if (status == VLMStatusDone && !hidden)
        setStatus(statusSymbol(QStringLiteral("checkmark.circle")), Tr::tr("completed"));
    else if (status == VLMStatusDropped || hidden)
        setStatus(statusSymbol(QStringLiteral("minus.circle")), Tr::tr("dropped"));
    else
        setStatus({}, {});
}

void SidebarTagTableCellView::updateCellContents()
{
    updateTagStatus();
    SidebarTableCellView::updateCellContents();
}

QSet<QString> SidebarTagTableCellView::representedObjectKeyPathsObserved() const
{
    QSet<QString> keys = SidebarTableCellView::representedObjectKeyPathsObserved();
    // Local and total counts are both observed because the badges show one pair or the other,
    // depending on whether the tag is expanded.
    keys += {VLMContextLocalNumberOfDueSoonTasks, VLMContextLocalNumberOfOverdueTasks, VLMContextTotalNumberOfDueSoonTasks,
             VLMContextTotalNumberOfOverdueTasks, VLMTreeObjectChildrenCount, VLMActiveObjectEffectiveDateHidden};
    return keys;
}

void SidebarTagTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    SidebarTableCellView::representedObjectChangedValueForKeyPath(keyPath);
}

// ---- the rows' counters ----

namespace {

void setCounts(SidebarTableCellView* cell, int dueSoon, int overdue)
{
    cell->updateNumberOfDueSoonTasks(dueSoon);
    cell->updateNumberOfOverdueTasks(overdue);
}

// Answers true when it has set the counts from the inbox marker. SidebarProjectTableCellView
// counts a project by itself and does not come here with one, so both a project and an unknown
// object are reported as unexpected.
bool updateProjectsCounters(VLMProjectsTabTreeController*, SidebarTableCellView* cell)
{
    platform::KeyValueObservable* object = cell->representedObject();
    if (auto* marker = dynamic_cast<VLMInboxMarker*>(object)) {
        setCounts(cell, marker->numberOfDueSoonTasks(), marker->numberOfOverdueTasks());
        return true;
    }
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
        VLMTask* task = project->task();
        setCounts(cell, project->numberOfDueSoonTasks() + (task && task->isDueSoon() ? 1 : 0),
                  project->numberOfOverdueTasks() + (task && task->isOverdue() ? 1 : 0));
        TB_NOTREACHED("project rows count themselves");
        return false;
    }
    TB_NOTREACHED("a Projects sidebar row the counters do not know");
    return false;
}

// First finds the object to ask and the two keys, then reads both in one place. The answer is
// false, with the badges left as they are, for a hidden tag and for an object that is neither a
// tag nor the untagged marker.
bool updateTagsCounters(VLMTagsTabTreeController*, SidebarTableCellView* cell)
{
    platform::KeyValueObservable* object = cell->representedObject();
    platform::KeyValueObservable* source = nullptr;
    QString dueSoonKey;
    QString overdueKey;
    if (auto* marker = dynamic_cast<VLMNoTagsMarker*>(object)) {
        source = marker;
        dueSoonKey = VLMContextTotalNumberOfDueSoonTasks;
        overdueKey = VLMContextTotalNumberOfOverdueTasks;
    } else if (auto* tag = dynamic_cast<VLMContext*>(object)) {
        // Such a tag carries the dropped sign from updateTagStatus, which covers the badges in any
        // case.
        if (tag->valueForKey(VLMActiveObjectEffectiveDateHidden).toDateTime().isValid())
            return false; // a hidden tag keeps what it showed
        source = tag;
        // An expanded tag shows its own actions; a collapsed one those below it too.
        const bool expanded = cell->isExpanded();
        // A tag with 2 due soon actions of its own and 3 below it shows 2 while expanded and 5
        // while collapsed.
        dueSoonKey = expanded ? VLMContextLocalNumberOfDueSoonTasks : VLMContextTotalNumberOfDueSoonTasks;
        overdueKey = expanded ? VLMContextLocalNumberOfOverdueTasks : VLMContextTotalNumberOfOverdueTasks;
    } else {
        return false;
    }
    setCounts(cell, source->valueForKey(dueSoonKey).toInt(), source->valueForKey(overdueKey).toInt());
    return true;
}

} // namespace

// The user's preference is asked first and can switch off the counts of every row; after that the
// delegate can decline for a single one. Without a delegate the counts are shown.
bool sidebarCellShowsCounters(SidebarTableCellView* cell)
{
    if (!SidebarTableCellView::sidebarCountersPreference()->boolValue())
        return false;
    TableCellViewDelegate* delegate = cell->delegate();
    return !delegate || delegate->cellViewShouldDisplayChildCounts(cell);
}

// Chooses the way of counting by the class of the tree. A null tree, or one that is neither the
// Projects nor the Tags tree, falls to the base function, which sets both counts to 0 and answers
// false. Counters that are switched off are also set to 0, but the answer is true, since that is
// the right result for the row.
bool updateCountersForSidebarCell(VLMTabTreeController* tree, SidebarTableCellView* cell)
{
    if (!cell)
        return false;
    auto* projects = dynamic_cast<VLMProjectsTabTreeController*>(tree);
    auto* tags = dynamic_cast<VLMTagsTabTreeController*>(tree);
    if (!projects && !tags)
        return updateCountersForCell(tree, cell);
    if (!sidebarCellShowsCounters(cell)) {
        setCounts(cell, 0, 0);
        return true;
    }
    return projects ? updateProjectsCounters(projects, cell) : updateTagsCounters(tags, cell);
}

} // namespace velloc
