/*
 * Builds and lays out an outline row with a title on top, a flowing line of metadata items under
 * it and an optional note below. Field views are made lazily, and their visibility, style and
 * contents follow reactive sources that the cell owns or gets from its base. A model change, a
 * selection change or a new binding marks the contents as due; updateCellContents() then fills the
 * fields, brings the metadata line in step with the layout manager and places the parts. Row
 * heights are cached outside the cell, so changes that can move the metadata line must also reach
 * that cache. A prototype cell runs the same code to measure rows it does not show.
 */
#include "App/ContentTableView/ActionProxyFluidTableCellView.h"

#include "App/Completion/VLICompletionTextField.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanJunction.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValue.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedExpression.h"
#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
#include "App/ContentTableView/TagEditorView.h"
#include "App/ContentTableView/ConditionalImageView.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLIMetadataTagCollectionView.h"
#include "App/ContentTableView/VLIRowCellAssistants.h"
#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/OutlineView.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "BKDataTypes/BKTreeController.h"
#include "App/ContentTableView/VLIOutlineViewInterfaces.h"

#include <QDebug>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace velloc {

namespace {

// Pixel geometry of the row, read from the left edge to the right. The measuring functions below
// and layoutRow() share these numbers, so a change here moves both the measured height and the
// placed frames.
constexpr int CircleLeft = 2;
constexpr int CircleSide = 18;
constexpr int CircleToTitle = 4;
constexpr int ButtonSide = 18;
constexpr int ButtonGap = 2;
constexpr int PaddingInsideBackground = 4;
constexpr int MetadataIndent = 2;

const VLILayoutConstraintConstants* constants() { return VLILayoutConstraintConstants::constantsForContentBaseFont(); }

// 2 + 18 + 4 = 24: the x at which the title starts, and the base from which the metadata line is
// indented by another 2.
int titleX() { return CircleLeft + CircleSide + CircleToTitle; }
// The cell runs to the outline's edge, while the row's background stops the
// content's edge padding short of it: the trailing buttons and items keep to the background.
int rightPadding()
{
    // Computed on the first call and kept for the life of the process. With an edge padding of 10
    // it is 4 + 10 = 14.
    static const int padding = PaddingInsideBackground + int(std::lround(VLIAppearance::appearance()->ContentEdgePadding()));
    return padding;
}
// The width of the metadata line in a cell of `cellWidth`: what layoutRow
// gives it, so a row is measured as it is laid out.
double metadataWidthInCellWidth(double cellWidth) { return std::max(0.0, cellWidth - titleX() - MetadataIndent - rightPadding()); }

// Two buttons of 18, each with a gap of 2 before it, then the right padding: 40 + 14 = 54 when
// rightPadding() is 14.
int buttonsWidth() { return 2 * ButtonSide + 2 * ButtonGap + rightPadding(); }

bool isAbsent(const QVariant& value) { return isReactiveEmptyValue(value); }

// A frame set again unchanged would still mark the row's opaque areas for
// recounting at the next paint. (A view never sized yet is sized anyway: shown
// unsized, it would take its size hint.)
void setFrameIfChanged(QWidget* view, const QRect& frame)
{
    if (view->geometry() != frame || !view->testAttribute(Qt::WA_Resized))
        view->setGeometry(frame);
}

// Wraps a source so that its changes are delivered in a batch by ReactiveObjectCoalescer. Code
// that needs the result at once has to call performCoalescedReactions(), as
// heightOfMetadataForObject() does.
std::shared_ptr<ReactiveObjectCoalescer> coalesced(ReactiveObjectValueSourcePtr source)
{
    return ReactiveObjectCoalescer::coalescerForObjectValueSource(std::move(source));
}

} // namespace

ActionProxyFluidTableCellView::ActionProxyFluidTableCellView(QWidget* parent)
    : VLIActionProxyCellView(parent)
    , fluidView_(new VLIMetadataFluidLayoutView(this))
{
    // The metadata goes into the fluid view made above, not into the base's simple line.
    setUsesSimpleMetadataLine(false);
    makeAccessoryButtons();
    // The observers start without an object. booleanValueObservers() lists them next to the base's
    // own, which is how the base comes to know them.
    auto observer = [](const QString& key, ReactiveBooleanValuedObserver::Expression expression) {
        return std::make_shared<ReactiveBooleanValuedObserver>(nullptr, key, std::move(expression));
    };
    auto isPresent = [](const QVariant& value) { return !isAbsent(value); };
    isProjectOrHasProjectSet_ = observer(VLMTaskAssignedProjectTask, isPresent);
    // An absent value is ruled out before it is read as a bool, so a row without the key counts as
    // untagged.
    isTagged_ = observer(VLMTaskTagged, [](const QVariant& value) { return !isAbsent(value) && value.toBool(); });
    hasEffectiveDueDate_ = observer(VLMTaskEffectiveDateDue, isPresent);
    hasEffectivePlannedDate_ = observer(VLMTaskEffectiveDatePlanned, isPresent);
    hasEffectiveDateToStart_ = observer(VLMTaskEffectiveDateToStart, isPresent);
    hasEffectiveDateCompleted_ = observer(VLMTaskEffectiveDateCompleted, isPresent);
    // The alarms value may come as a list or as a number. An empty list and 0 both mean no alarms;
    // a list of two and the number 2 both mean there are some.
    hasAlarms_ = observer(VLMTaskAlarms, [](const QVariant& value) {
        if (isAbsent(value))
            return false;
        if (value.canConvert<QVariantList>())
            return !value.toList().isEmpty();
        return value.toInt() > 0;
    });
    hasEstimate_ = observer(VLMTaskEstimatedTimeSpan, isPresent);
    shouldShowProject_ = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("shouldShowProject"));
    // Set last, when the observers and shouldShowProject_ exist, because the fluid view can call
    // back into the cell from here on.
    fluidView_->setDelegate(this);
}

ActionProxyFluidTableCellView::~ActionProxyFluidTableCellView()
{
    // The fluid view is a child widget, so Qt destroys it after this class's members are gone.
    // Without this line a late callback would reach a cell that is already partly destroyed.
    fluidView_->setDelegate(nullptr);
}

// ---- state ----

std::vector<std::shared_ptr<ReactiveBooleanValuedObserver>> ActionProxyFluidTableCellView::booleanValueObservers() const
{
    // Null entries are skipped because the members are filled in the constructor body, after the
    // base constructor and makeAccessoryButtons() have run. An observer added to this class has to
    // be added to this list as well.
    auto observers = VLIActionProxyCellView::booleanValueObservers();
    for (const auto& own : {isProjectOrHasProjectSet_, isTagged_, hasEffectiveDueDate_, hasEffectivePlannedDate_,
                            hasEffectiveDateToStart_, hasEffectiveDateCompleted_, hasAlarms_, hasEstimate_})
        if (own)
            observers.push_back(own);
    return observers;
}

void ActionProxyFluidTableCellView::updateValueObserversWithModelObject(VLMTask* task)
{
    VLIActionProxyCellView::updateValueObserversWithModelObject(task);
    // Null until the end of the constructor, so a call that comes earlier has nothing to set.
    if (!shouldShowProject_)
        return;
    // The deletion test comes first so that the model is not asked about a task that is gone. The
    // value feeds both project conditions in visibilityConditions().
    shouldShowProject_->setValue(task && !task->hasBeenDeletedOrInvalidated()
                                 && VLMTask::shouldShowProjectOutlineMetadataItem(task));
}

QStringList ActionProxyFluidTableCellView::fieldKeyPaths() const
{
    // The singly selected row uses the manager's editing list, which can differ from the visible
    // list that other rows use. Without a manager the result is empty, and
    // heightOfMetadataForObject() then measures the note alone.
    VLIMetadataItemsLayoutManager* manager = metadataItemsLayoutManager();
    if (!manager)
        return {};
    return isRowSinglySelected()->value() ? manager->fluidEditingFieldKeyPaths() : manager->fluidVisibleFieldKeyPaths();
}

bool ActionProxyFluidTableCellView::fluidLayoutIsRowSinglySelected() const { return isRowSinglySelected()->value(); }

std::optional<quint64> ActionProxyFluidTableCellView::heightCacheEnvironmentKey() const
{
    // The key ties a cached height to the outline's controller. Without a delegate there is no
    // controller to tie it to, so no key is given.
    if (!delegate())
        return std::nullopt;
    return VLIMetadataFluidLayoutViewHeightCache::environmentKeyForController(delegate());
}

QStringList ActionProxyFluidTableCellView::attachedFieldKeys() const
{
    // makeFieldView() stores the field key as the view's object name, which is what is read back
    // here. The result covers the views on the line now, not those that were made and later
    // detached.
    QStringList keys;
    for (QWidget* view : fluidView_->attachedSubviews())
        keys << view->objectName();
    return keys;
}

std::vector<VLIMetadataItemIconTextField*> ActionProxyFluidTableCellView::visibleMetadataItems() const
{
    // The tags view is a different class, so the cast leaves it out even when it is on the line.
    std::vector<VLIMetadataItemIconTextField*> items;
    for (QWidget* view : fluidView_->attachedSubviews())
        if (auto* item = qobject_cast<VLIMetadataItemIconTextField*>(view))
            items.push_back(item);
    return items;
}

// ---- field views ----

QWidget* ActionProxyFluidTableCellView::fieldViewForFieldKeyPath(const QString& key)
{
    // A view is made once per key and then reused across rows. A null result is not stored, so a
    // key without a view goes through makeFieldView() and its warning again on the next request.
    if (QWidget* view = fieldViews_.value(key))
        return view;
    QWidget* view = makeFieldView(key);
    if (view)
        fieldViews_.insert(key, view);
    return view;
}

std::pair<ReactiveBooleanValueSourcePtr, ReactiveBooleanValueSourcePtr>
ActionProxyFluidTableCellView::visibilityConditions(const QString& key)
{
    // Gives two conditions for a field, which is shown when either holds: the row has a value for
    // it, or the row is the only selected one. For an untagged row that is alone in the selection,
    // first is false and second is true, so the tags view appears. A key that matches no case
    // gives two nulls, and callers test first to detect that.
    ReactiveBooleanValueSourcePtr first;
    ReactiveBooleanValueSourcePtr second = isRowSinglySelected();
    if (key == VLMTaskDateToStart)
        first = hasEffectiveDateToStart_;
    else if (key == VLMTaskDatePlanned)
        first = hasEffectivePlannedDate_;
    else if (key == VLMTaskDateDue)
        first = hasEffectiveDueDate_;
    else if (key == VLMTaskDateCompleted)
        first = hasEffectiveDateCompleted_;
    else if (key == VLMTaskEstimatedTimeSpan)
        first = hasEstimate_;
    else if (key == VLMTaskOrderedTags)
        first = isTagged_;
    else if (key == VLMTaskAlarms)
        first = hasAlarms_;
    else if (key == VLMTaskRepeats)
        first = repeats();
    else if (key == VLMTaskAssignedProjectTask) {
        // Made once: the same conditions serve the view and, before it is made, the cell.
        if (!projectShownIfSet_) {
            // Both project conditions also require shouldShowProject_. A row whose project item is
            // suppressed therefore does not gain one by being selected.
            projectShownIfSet_ = ReactiveBooleanConjunction::conjunctionWithSources({isProjectOrHasProjectSet_, shouldShowProject_});
            projectShownIfSinglySelected_ = ReactiveBooleanConjunction::conjunctionWithSources({isRowSinglySelected(), shouldShowProject_});
        }
        first = projectShownIfSet_;
        second = projectShownIfSinglySelected_;
    }
    if (!first)
        second = nullptr;
    return {first, second};
}

QWidget* ActionProxyFluidTableCellView::fieldViewForShownFieldKeyPath(const QString& key)
{
    // Delays making a view until the row would show it, which keeps rows with few values cheap. A
    // key without conditions goes straight to the maker.
    if (QWidget* view = fieldViews_.value(key))
        return view;
    const auto [first, second] = visibilityConditions(key);
    if (!first || first->value() || second->value())
        return fieldViewForFieldKeyPath(key);
    // Hidden now: made when a condition turns (heard here), or when the
    // contents update that a change of the row's values brings finds it shown.
    for (const ReactiveBooleanValueSourcePtr& condition : {first, second}) {
        // Conditions are shared between keys, so each is subscribed to once. Hidden due date and
        // tags fields leave three sinks, not four: their two value observers and the common
        // isRowSinglySelected().
        if (std::find(heardConditions_.begin(), heardConditions_.end(), condition.get()) != heardConditions_.end())
            continue;
        heardConditions_.push_back(condition.get());
        condition->addBooleanValueSink(this);
    }
    return nullptr;
}

void ActionProxyFluidTableCellView::booleanValueSourceChangedTo(ReactiveBooleanValueSource*, bool value)
{
    // Only a turn to true matters: a missing view may now be needed. On a turn to false nothing
    // has to be made, and an existing view hides through its own visibility source. The view is
    // not made here but in the contents update that this asks for.
    if (value && node() && !isPrototypic())
        setNeedsUpdateCellContents(true);
}

QWidget* ActionProxyFluidTableCellView::configuredFieldView(const QString& key)
{
    // Finds the view for a keyboard command. One already made is returned as it is; otherwise it
    // is made only when the line's current configuration lists the item, so a command for a field
    // outside the layout creates nothing and gets null.
    if (QWidget* view = fieldViews_.value(key))
        return view;
    const std::optional<OutlineMetadataItem> item = OutlineMetadataItemFromModelKey(key);
    const auto& items = fluidView_->configuration().orderedVisibleMetadataItems;
    if (!item || std::find(items.begin(), items.end(), *item) == items.end())
        return nullptr;
    return fieldViewForFieldKeyPath(key);
}

void ActionProxyFluidTableCellView::addConditionalVisibility(QWidget* view, const QString& key)
{
    // Ties a view to the same pair of conditions that decided whether to make it, so the lazy
    // creation and the later showing and hiding cannot disagree.
    const auto [first, second] = visibilityConditions(key);
    if (!first)
        return;
    // Evaluates to 1000 when either condition holds and to 0 when neither does. The lambda holds
    // bare pointers, so the conditions must live as long as the expression; they are handed to it
    // in the same call.
    auto expression = std::make_shared<ReactiveObjectValuedExpression>(
        std::vector<ReactiveObjectValueSourcePtr>{}, std::vector<ReactiveBooleanValueSourcePtr>{first, second},
        [a = first.get(), b = second.get()] { return QVariant((a->value() || b->value()) ? 1000.0 : 0.0); });
    // The configuration may run after the view has been destroyed, so it holds a guarded pointer
    // and does nothing once that is null. The other configurations in this file do the same.
    QPointer<QWidget> guarded(view);
    addConditionalDisplayConditions([guarded, expression](VLIActionProxyCellView* cell) {
        if (!guarded)
            return;
        auto source = coalesced(expression);
        setConditionalVisibilitySource(guarded, source);
        cell->registerSourceForForcedUpdates(source);
        // The cell keeps a shared reference to the source for as long as it lives. Registering it
        // for forced updates as well lets pushReactiveUpdatesNow() bring it up to date without
        // waiting for the coalescer.
        static_cast<ActionProxyFluidTableCellView*>(cell)->keptSources_.push_back(source);
    });
}

QWidget* ActionProxyFluidTableCellView::makeFieldView(const QString& key)
{
    // Empty for a key that names no outline item. The branches below dereference it only after
    // matching a known key, so a key added to them must also be known to
    // OutlineMetadataItemFromModelKey().
    const std::optional<OutlineMetadataItem> item = OutlineMetadataItemFromModelKey(key);
    VLIMetadataItemIconTextField* field = nullptr;
    if (key == VLMTaskAssignedProjectTask) {
        field = projectCompletionTextField(fluidView_);
        configureProjectItem(field);
    } else if (key == VLMTaskDateDue || key == VLMTaskDateToStart || key == VLMTaskDatePlanned || key == VLMTaskDateCompleted) {
        field = VLIMetadataItemIconTextField::make(*item, fluidView_);
        const QString inherited = key == VLMTaskDateDue         ? VLMTaskEffectiveDateDue
                                  : key == VLMTaskDateToStart   ? VLMTaskEffectiveDateToStart
                                  : key == VLMTaskDatePlanned   ? VLMTaskEffectiveDatePlanned
                                                                : VLMTaskEffectiveDateCompleted;
        configureDateItem(field, key, inherited, key == VLMTaskDateDue);
    } else if (key == VLMTaskEstimatedTimeSpan) {
        field = VLIMetadataItemIconTextField::make(*item, fluidView_);
        // Tells the display style whether the estimate has a value. It is driven by the field's
        // text in the update below, not by the model directly.
        auto isSet = std::make_shared<ReactiveBooleanVariable>(key);
        valueSetVariables_.insert(key, isSet);
        addKeyMappingConfigurationForField(field->valueField(), key);
        addCurrentSizeCategoryConfigurationForMetadataField(field);
        addConditionalDisplayConfigurationForMetadataItemField(field, isSet);
        QPointer<VLIMetadataItemIconTextField> guarded(field);
        addUpdateContentsConfiguration([guarded, isSet](VLIActionProxyCellView* cell) {
            if (!guarded)
                return;
            VLITextField* value = guarded->valueField();
            // The text is replaced only when the base allows it, so that an update does not
            // overwrite what is being typed.
            if (cell->shouldUpdateContentsOfDetailTextField(value)) {
                VLIMetadataItemsLayoutManager* manager = cell->metadataItemsLayoutManager();
                VLMTask* task = cell->representedTask();
                value->setStringValue(manager && task ? manager->textForItem(task, OutlineMetadataItem::EstimatedDuration) : QString());
            }
            // Set outside the test above, so the state also follows the text that stays in the
            // field when the fill is skipped.
            isSet->setValue(!value->text().isEmpty());
        });
    } else if (key == VLMTaskRepeats || key == VLMTaskAlarms) {
        field = VLIMetadataItemIconTextField::make(*item, fluidView_);
        // These two fields only show a summary. They take no keyboard focus, so updateTabLoop()
        // steps over them, and editing goes through the outline's controller.
        field->valueField()->setReadOnly(true);
        field->valueField()->setFocusPolicy(Qt::NoFocus);
        // Repeats use the base's source as it is. Alarms get a variable of their own, filled from
        // the task in the update below.
        ReactiveBooleanValueSourcePtr isSet = repeats();
        if (key == VLMTaskAlarms) {
            auto variable = std::make_shared<ReactiveBooleanVariable>(key);
            valueSetVariables_.insert(key, variable);
            isSet = variable;
        }
        addCurrentSizeCategoryConfigurationForMetadataField(field);
        addConditionalDisplayConfigurationForMetadataItemField(field, isSet);
        QPointer<VLIMetadataItemIconTextField> guarded(field);
        const OutlineMetadataItem metadataItem = *item;
        // Null for repeats, which put no variable in the table. The update tests for that before
        // it sets anything.
        auto variable = valueSetVariables_.value(key);
        addUpdateContentsConfiguration([guarded, metadataItem, variable](VLIActionProxyCellView* cell) {
            if (!guarded)
                return;
            VLMTask* task = cell->representedTask();
            if (variable)
                variable->setValue(task && !task->alarms().empty());
            // The summary is shown while the row is the only selected one.
            QString text;
            // Other rows get an empty text and so show the icon alone. A change of selection has
            // to bring a contents update for this to be right, which
            // updateSelectionStatusForMultiSelection() asks for.
            if (task && cell->isRowSinglySelected()->value()) {
                if (metadataItem == OutlineMetadataItem::Repeat)
                    text = task->repeatSummaryText();
                else if (VLIMetadataItemsLayoutManager* manager = cell->metadataItemsLayoutManager())
                    text = manager->textForItem(task, metadataItem);
            }
            guarded->valueField()->setStringValue(text);
        });
    } else if (key == VLMTaskOrderedTags) {
        // The tags view leaves the function early, because it has neither the value field nor the
        // icon button that the common part below expects. It therefore sets its own name, hides
        // itself and adds its visibility here.
        auto* tags = new VLIMetadataTagCollectionView(fluidView_);
        tags->setObjectName(key);
        // Starts hidden, as the other fields do, until its sources have been evaluated for a row.
        tags->hide();
        tags->setStyle(TagCollectionViewStyle::Fluid);
        tags->setTruncationEnabled(true);
        tags->setTagLimit(tagLimit());
        configureTagsView(tags);
        addConditionalVisibility(tags, key);
        return tags;
    } else {
        // A key the fluid row has no view for: the row goes on without it.
        qWarning().noquote() << QStringLiteral("Missing implementation for field identifier with %1").arg(key);
        return nullptr;
    }
    if (!field)
        return nullptr;
    field->setObjectName(key);
    field->hide();
    // The icon edits the value (the date, estimate and project items) or
    // selects the row first.
    if (VLIMetadataItemIconImageView* icon = field->imageView(); icon && (key == VLMTaskRepeats || key == VLMTaskAlarms)) {
        // These open their editors through the controller (no inline field).
        connect(icon, &VLIAccessoryButton::accessoryButtonClicked, this, [this, key] {
            // When the click was used to select the row, it ends here. A second click, on the row
            // now selected, opens the editor.
            if (performedCellViewSelectionIfPreferredToButtonAction())
                return;
            if (key == VLMTaskRepeats)
                toggleRepeatFieldEditing();
            else
                toggleNotificationsFieldEditing();
        });
    } else if (VLIMetadataItemIconImageView* icon = field->imageView()) {
        icon->setAction(QStringLiteral("handleInlineEditingFieldIconPressed:"));
        QPointer<VLIMetadataItemIconImageView> guardedIcon(icon);
        // The lambda is bound to the cell, while the icon belongs to the field, so the icon is
        // guarded separately.
        connect(icon, &VLIAccessoryButton::accessoryButtonClicked, this, [this, guardedIcon] {
            if (guardedIcon)
                handleInlineEditingFieldIconPressed(guardedIcon);
        });
    }
    // Done for both kinds of icon field, after the branches have set up their contents and style.
    addConditionalVisibility(field, key);
    // A field made after the one-time set-up is set up now (the configurators apply at once).
    return field;
}

void ActionProxyFluidTableCellView::configureDateItem(VLIMetadataItemIconTextField* item, const QString& key,
                                                      const QString& inheritedKey, bool isDue)
{
    // Sets up a date field in four parts: formatter, font, display style and contents. For a date
    // set on the row itself the text comes from key; inheritedKey is the effective date that
    // updateDateField() is given beside it.
    VLITextField* value = item->valueField();
    value->setObjectName(key);
    value->setDelegate(this);
    addKeyMappingConfigurationForField(value, key);
    QPointer<VLITextField> guardedValue(value);
    formattersConfigurator().addConfiguration(this, [guardedValue, key](VLIActionProxyCellView* cell) {
        VLMTask* task = cell->representedTask();
        // A field that has no key in the mapping is not an editable detail field of this row, so
        // it gets no formatter.
        if (!guardedValue || !cell->representedObjectKeyDetailFieldMapping().keyForField(guardedValue).size())
            return;
        // Null when the cell has no task yet or the context is of another type. The formatter is
        // then registered for a null context, and the contents update takes another look once
        // there is an object.
        VLMEditingContext* context = task ? dynamic_cast<VLMEditingContext*>(task->editingContext()) : nullptr;
        // A date formatter replaces what the field had; the one of the
        // same database stays (a bind of another of its rows).
        if (VLIActionProxyCellView::isDateFieldFormatter(cell->formatterForField(guardedValue).get(), context, key))
            return;
        cell->registerFormatter(VLIActionProxyCellView::dateFieldFormatter(context, key), guardedValue);
    });
    // The date's fonts follow the content size in the font the last fill
    // chose (inherited or not): a bind sets them once, not the metadata
    // font first and the inherited one right after.
    auto showsInherited = std::make_shared<bool>(false);
    contentSizeCategoryConfigurator().addConfiguration(this, [guardedValue, showsInherited](VLIActionProxyCellView*) {
        if (guardedValue)
            VLIActionProxyCellView::applyDateFieldFont(guardedValue, *showsInherited);
    });
    ReactiveBooleanValueSourcePtr isSet;
    std::shared_ptr<ReactiveBooleanVariable> variable;
    // The due date shares the observer that also decides the field's visibility. The other dates
    // get a variable that follows their text.
    if (isDue) {
        isSet = hasEffectiveDueDate_;
    } else {
        variable = std::make_shared<ReactiveBooleanVariable>(key);
        valueSetVariables_.insert(key, variable);
        isSet = variable;
    }
    // Styles the item by whether it is set, hovered or edited; the status colours of a due date
    // are added separately below.
    addConditionalDisplayConfigurationForMetadataItemField(item, isSet);
    addUpdateContentsConfiguration([guardedValue, key, inheritedKey, variable, showsInherited](VLIActionProxyCellView* cell) {
        if (!guardedValue)
            return;
        // The database's formatter, now that the row has its object.
        if (cell->representedObjectKeyDetailFieldMapping().keyForField(guardedValue).size()) {
            VLMTask* task = cell->representedTask();
            VLMEditingContext* context = task ? dynamic_cast<VLMEditingContext*>(task->editingContext()) : nullptr;
            // Covers a field whose formatter configuration ran before the row had an object. A
            // formatter already in place is left alone here.
            if (!cell->formatterForField(guardedValue))
                cell->registerFormatter(VLIActionProxyCellView::dateFieldFormatter(context, key), guardedValue);
        }
        // Fills the field and writes through the last argument whether the date shown is
        // inherited. The font configuration above reads that flag the next time the content size
        // changes.
        cell->updateDateField(guardedValue, key, inheritedKey, showsInherited.get());
        if (variable)
            variable->setValue(!guardedValue->text().isEmpty());
    });
    if (isDue) {
        QPointer<VLIMetadataItemIconTextField> guarded(item);
        addConditionalDisplayConditions([guarded](VLIActionProxyCellView* cell) {
            if (!guarded)
                return;
            // The status patterns are tried in order and the first true one wins, so a row that is
            // both overdue and due soon is overdue. Completed and dropped rows match neither: an
            // overdue row that is completed falls through to the default, None. Before the first
            // fill is complete the status is None too, so a reused cell does not flash the
            // previous row's status.
            ReactiveEnvironment environment;
            environment.insert(QStringLiteral("isInitialUpdateCellContentsComplete"), cell->isInitialUpdateCellContentsComplete());
            environment.insert(QStringLiteral("conditionalTableCellView.isDueSoon"), cell->isDueSoon());
            environment.insert(QStringLiteral("conditionalTableCellView.isOverdue"), cell->isOverdue());
            environment.insert(QStringLiteral("conditionalTableCellView.isEffectivelyCompleted"), cell->isEffectivelyCompleted());
            environment.insert(QStringLiteral("conditionalTableCellView.isEffectivelyDropped"), cell->isEffectivelyDropped());
            auto match = ReactivePatternMatch::patternForEnvironment(environment);
            match->addPattern(QStringLiteral("!isInitialUpdateCellContentsComplete"), QVariant(unsigned(VLIConditionalDisplayDateStatusNone)));
            match->addPattern(QStringLiteral("conditionalTableCellView.isOverdue && !conditionalTableCellView.isEffectivelyCompleted && "
                                             "!conditionalTableCellView.isEffectivelyDropped"),
                              QVariant(unsigned(VLIConditionalDisplayDateStatusOverdue)));
            match->addPattern(QStringLiteral("conditionalTableCellView.isDueSoon && !conditionalTableCellView.isEffectivelyCompleted && "
                                             "!conditionalTableCellView.isEffectivelyDropped"),
                              QVariant(unsigned(VLIConditionalDisplayDateStatusDueSoon)));
            match->setDefaultResult(QVariant(unsigned(VLIConditionalDisplayDateStatusNone)));
            auto source = coalesced(match);
            guarded->setConditionalDisplayDateStatusSource(source);
            cell->registerSourceForForcedUpdates(source);
            static_cast<ActionProxyFluidTableCellView*>(cell)->keptSources_.push_back(source);
        });
    }
}

void ActionProxyFluidTableCellView::configureProjectItem(VLIMetadataItemIconTextField* item)
{
    // The completion field is kept apart from its item because updateProjectContents() writes to
    // it directly.
    projectField_ = item->completionField();
    if (!projectField_)
        TB_NOTREACHED(QStringLiteral("The project item has no completion field"));
    QPointer<VLIMetadataItemIconTextField> guarded(item);
    addConditionalDisplayConditions([guarded](VLIActionProxyCellView* base) {
        auto* cell = static_cast<ActionProxyFluidTableCellView*>(base);
        if (!guarded)
            return;
        // The environment gives names to the sources that the patterns below refer to. A name used
        // in a pattern has to be inserted here under the same spelling.
        ReactiveEnvironment environment;
        environment.insert(QStringLiteral("isRowSelected"), cell->isRowSelected());
        environment.insert(QStringLiteral("delayedIsMouseOverRow"), cell->delayedIsMouseOverRow());
        environment.insert(QStringLiteral("isRowEditing"), cell->isRowEditing());
        environment.insert(QStringLiteral("isWindowKey"), cell->isWindowKey());
        environment.insert(QStringLiteral("isInitialUpdateCellContentsComplete"), cell->isInitialUpdateCellContentsComplete());
        environment.insert(QStringLiteral("isMouseOverField"), guarded->isMouseOverView());
        environment.insert(QStringLiteral("isFieldEditing"), guarded->isFieldEditing());
        environment.insert(QStringLiteral("isProjectOrHasProjectSet"), cell->isProjectOrHasProjectSet());
        auto match = ReactivePatternMatch::patternForEnvironment(environment);
        match->addPattern(QStringLiteral("!isInitialUpdateCellContentsComplete"), QVariant(unsigned(VLIConditionalDisplayStyleHidden)));
        // The order decides the style. With a project set the item is Visible even under the
        // pointer, so Hover is reached only by an item without one. On a row without a project,
        // selecting it gives Subdued, pointing at the field in the key window gives Hover, and
        // deselecting it gives Hidden.
        match->addPattern(QStringLiteral("isProjectOrHasProjectSet"), QVariant(unsigned(VLIConditionalDisplayStyleVisible)));
        match->addPattern(QStringLiteral("isFieldEditing"), QVariant(unsigned(VLIConditionalDisplayStyleVisible)));
        match->addPattern(QStringLiteral("isWindowKey && delayedIsMouseOverRow && isRowSelected && isMouseOverField"),
                          QVariant(unsigned(VLIConditionalDisplayStyleHover)));
        match->addPattern(QStringLiteral("isRowEditing || isRowSelected"), QVariant(unsigned(VLIConditionalDisplayStyleSubdued)));
        match->setDefaultResult(QVariant(unsigned(VLIConditionalDisplayStyleHidden)));
        auto source = coalesced(match);
        guarded->setConditionalDisplayStyleConditionSource(source);
        cell->registerSourceForForcedUpdates(source);
        cell->keptSources_.push_back(source);
    });
    // Contents are filled through a member function, because the text depends on the delegate as
    // well as on the task.
    addUpdateContentsConfiguration([](VLIActionProxyCellView* base) { static_cast<ActionProxyFluidTableCellView*>(base)->updateProjectContents(); });
}

void ActionProxyFluidTableCellView::updateProjectContents()
{
    VLMTask* task = representedTask();
    if (!task) {
        // Without a task the condition is cleared, so the project item of the previous row is not
        // kept on show.
        shouldShowProject_->clear();
        return;
    }
    // Updated before the field is tested, so the item's visibility is right even when the text is
    // left alone during an edit.
    shouldShowProject_->setValue(VLMTask::shouldShowProjectOutlineMetadataItem(task));
    VLITextField* field = projectField_;
    if (!field || !shouldUpdateContentsOfDetailTextField(field))
        return;
    QString text;
    // A project's own row gets an empty text, since it has no project above it to name; so does an
    // action with no assigned project.
    if (VLMTask* projectTask = task->isProjectRoot() ? nullptr : task->assignedProjectTask()) {
        // The outline decides between the full path and the plain name. Without a delegate the
        // plain name is used.
        const bool full = delegate() && delegate()->shouldShowFullProjectPathForCellView(this);
        text = (full ? projectTask->valueForKey(VLMNamedObjectHierarchicalName) : projectTask->valueForKey(VLMNamedObjectName)).toString();
    }
    field->setStringValue(text);
}

void ActionProxyFluidTableCellView::configureTagsView(VLIMetadataTagCollectionView* tags)
{
    tagsView_ = tags;
    tags->setSelectionDelegate(this);
    // A command from a chip is offered to the cell together with the tag editor. If the view is
    // gone, the handler answers false, meaning not handled.
    tags->setChipCommandHandler([this, guarded = QPointer<VLIMetadataTagCollectionView>(tags)](QWidget* chip, const QString& command) {
        return guarded && tagViewDoCommandBySelector(chip, command, guarded->tagEditorView());
    });
    // The collection adds and removes tags itself (one undo step each): the
    // editor is the cell's field for focus and movement only, never in its
    // key mapping, so ending an edit writes no tag a second time.
    if (TagEditorView* editor = tags->tagEditorView()) {
        editor->setDelegate(this);
        if (VLIFontRegistry* registry = VLIFontRegistry::sharedFontRegistry())
            editor->setFont(registry->metadataFont());
    }
    QPointer<VLIMetadataTagCollectionView> guarded(tags);
    addConditionalDisplayConditions([guarded](VLIActionProxyCellView* base) {
        auto* cell = static_cast<ActionProxyFluidTableCellView*>(base);
        if (!guarded)
            return;
        TagEditorView* editor = guarded->tagEditorView();
        ReactiveEnvironment environment;
        environment.insert(QStringLiteral("isRowSelected"), cell->isRowSelected());
        environment.insert(QStringLiteral("isRowSinglySelected"), cell->isRowSinglySelected());
        environment.insert(QStringLiteral("isRowEditing"), cell->isRowEditing());
        environment.insert(QStringLiteral("isWindowKey"), cell->isWindowKey());
        environment.insert(QStringLiteral("isInitialUpdateCellContentsComplete"), cell->isInitialUpdateCellContentsComplete());
        environment.insert(QStringLiteral("delayedIsMouseOverRow"), cell->delayedIsMouseOverRow());
        environment.insert(QStringLiteral("isMouseOverField"), editor->isMouseOverView());
        environment.insert(QStringLiteral("isFieldEditing"), editor->isFieldEditing());
        environment.insert(QStringLiteral("isTagged"), cell->isTagged_);
        // Differs from isTagged: this one follows what the view currently displays, the other what
        // the model says.
        environment.insert(QStringLiteral("isDisplayingTags"), guarded->hasTags());
        // Shared by the editor and the icon so that both react to the pointer in the same way.
        const QString hover = QStringLiteral("isWindowKey && delayedIsMouseOverRow && isRowSelected && isMouseOverField");
        // Does the three steps a pattern needs to work in this cell: coalesce it, register it for
        // forced updates and hold on to it. Its result is what the view takes as its source.
        auto keep = [cell](const std::shared_ptr<ReactivePatternMatch>& match) {
            auto source = coalesced(match);
            cell->registerSourceForForcedUpdates(source);
            cell->keptSources_.push_back(source);
            return source;
        };

        auto viewStyle = ReactivePatternMatch::patternForEnvironment(environment);
        viewStyle->addPattern(QStringLiteral("!isInitialUpdateCellContentsComplete"), QVariant(unsigned(VLIConditionalDisplayStyleHidden)));
        // A tagged row shows the view in full whether selected or not. An untagged one shows it
        // subdued while selected or edited, which leaves room for the editor and the icon.
        viewStyle->addPattern(QStringLiteral("isTagged"), QVariant(unsigned(VLIConditionalDisplayStyleVisible)));
        viewStyle->addPattern(QStringLiteral("isRowEditing || isRowSelected"), QVariant(unsigned(VLIConditionalDisplayStyleSubdued)));
        viewStyle->setDefaultResult(QVariant(unsigned(VLIConditionalDisplayStyleHidden)));
        guarded->setConditionalDisplayStyleConditionSource(keep(viewStyle));

        // No limit while the row is the only selected one, else the outline's.
        auto limit = std::make_shared<ReactiveObjectValuedExpression>(
            std::vector<ReactiveObjectValueSourcePtr>{}, std::vector<ReactiveBooleanValueSourcePtr>{cell->isRowSinglySelected()},
            [cell, singly = cell->isRowSinglySelected().get()] {
                // Evaluated when the selection changes. An empty variant stands for no limit, and
                // the same answer results when there is no delegate to ask. tagLimit() follows the
                // same rule for the direct call in updateTagsContents().
                const std::optional<int> outline = singly->value() || !cell->delegate() ? std::nullopt
                                                                                          : cell->delegate()->tagLimitForCellView(cell);
                return outline ? QVariant(*outline) : QVariant();
            });
        auto limitSource = coalesced(limit);
        cell->registerSourceForForcedUpdates(limitSource);
        cell->keptSources_.push_back(limitSource);
        guarded->setConditionalDisplayTagLimitSource(limitSource);

        auto editorStyle = ReactivePatternMatch::patternForEnvironment(environment);
        // Editing is tested first, so moving the pointer away or changing the selection does not
        // hide an editor in use. Otherwise the editor shows on hover, or subdued on a row that is
        // alone in the selection; with several rows selected it stays hidden until hovered.
        editorStyle->addPattern(QStringLiteral("isFieldEditing"), QVariant(unsigned(VLIConditionalDisplayStyleTagEditing)));
        editorStyle->addPattern(hover, QVariant(unsigned(VLIConditionalDisplayStyleHover)));
        editorStyle->addPattern(QStringLiteral("isRowSelected && isRowSinglySelected"), QVariant(unsigned(VLIConditionalDisplayStyleSubdued)));
        editorStyle->setDefaultResult(QVariant(unsigned(VLIConditionalDisplayStyleHidden)));
        setConditionalDisplayStyleConditionSource(editor, keep(editorStyle));

        auto iconStyle = ReactivePatternMatch::patternForEnvironment(environment);
        // The icon stands in for missing tags, so the first pattern hides it as soon as there are
        // chips, even during editing. An untagged selected row shows it subdued.
        iconStyle->addPattern(QStringLiteral("isDisplayingTags"), QVariant(unsigned(VLIConditionalDisplayStyleHidden)));
        iconStyle->addPattern(QStringLiteral("isFieldEditing"), QVariant(unsigned(VLIConditionalDisplayStyleTagEditing)));
        iconStyle->addPattern(hover, QVariant(unsigned(VLIConditionalDisplayStyleHover)));
        iconStyle->addPattern(QStringLiteral("isRowSelected"), QVariant(unsigned(VLIConditionalDisplayStyleSubdued)));
        iconStyle->setDefaultResult(QVariant(unsigned(VLIConditionalDisplayStyleHidden)));
        if (QWidget* icon = guarded->tagIconView())
            setConditionalDisplayStyleConditionSource(icon, keep(iconStyle));
    });
    addUpdateContentsConfiguration([](VLIActionProxyCellView* base) { static_cast<ActionProxyFluidTableCellView*>(base)->updateTagsContents(); });
}

void ActionProxyFluidTableCellView::updateTagsContents()
{
    if (!tagsView_)
        return;
    // A deleted object or a missing task empties the view, so chips of an earlier row do not stay
    // behind.
    if (representsDeletedObject() || !representedTask()) {
        tagsView_->setRepresentedObject(nullptr);
        return;
    }
    // The limit goes in before the task, so the view already has this row's limit when it takes
    // the new object.
    tagsView_->setTagLimit(tagLimit());
    tagsView_->setRepresentedObject(representedTask());
}

void ActionProxyFluidTableCellView::tagCollectionViewDidSelectTagView(TagCollectionView*, TagView* chip)
{
    // The outline keeps track of the selection, so it is told which chip of which cell took the
    // keyboard.
    if (delegate())
        delegate()->cellViewDidMakeTagViewFirstResponder(this, chip);
}

void ActionProxyFluidTableCellView::tagCollectionViewDidDeselectTagView(TagCollectionView*, TagView* chip)
{
    if (delegate())
        delegate()->cellViewTagViewDidResignFirstResponder(this, chip);
}

bool ActionProxyFluidTableCellView::textFieldShouldEndEditing(VLITextField* field)
{
    // The tag editor commits through its collection; whatever is left typed is dropped.
    if (tagsView_ && field == tagsView_->tagEditorView())
        return true;
    return VLIActionProxyCellView::textFieldShouldEndEditing(field);
}

QWidget* ActionProxyFluidTableCellView::editingViewForUnmappedKey(const QString& key) const
{
    // The tag editor is kept out of the field mapping, so a lookup by key cannot find it there. It
    // is offered only while the tags view is attached to the line; a view that was made but is now
    // detached gives null.
    if (key != VLMTaskOrderedTags || !tagsView_ || !fluidView_->attachedSubviews().size())
        return nullptr;
    const std::vector<QWidget*> attached = fluidView_->attachedSubviews();
    if (std::find(attached.begin(), attached.end(), tagsView_.data()) == attached.end())
        return nullptr;
    return tagsView_->tagEditorView();
}

QList<QWidget*> ActionProxyFluidTableCellView::editingViewsInTabOrder() const
{
    // The fluid line's order, the tag editor in its place.
    QList<QWidget*> views;
    const QList<QWidget*> mapped = VLIActionProxyCellView::editingViewsInTabOrder();
    // Takes a view once and only if the base lists it as an editing view. A null or a repeated
    // view is passed over, which lets the last loop run over the whole list again.
    auto take = [&](QWidget* view) {
        if (view && !views.contains(view) && mapped.contains(view))
            views.append(view);
    };
    take(titleTextField());
    for (QWidget* view : fluidView_->attachedSubviews()) {
        if (tagsView_ && view == tagsView_.data()) {
            TagEditorView* editor = tagsView_->tagEditorView();
            // Appended directly, because take() would refuse it: the tag editor is not in the
            // base's mapping. The const_cast is there because isVisibleTo() wants a pointer to
            // non-const.
            if (editor && editor->isVisibleTo(const_cast<ActionProxyFluidTableCellView*>(this)))
                views.append(editor);
        } else if (auto* item = qobject_cast<VLIMetadataItemIconTextField*>(view)) {
            take(item->valueField());
        }
    }
    // Adds what is left in the base's order. If the base lists title, due, note and project, and
    // the line shows project, tags, due, the result is title, project, tag editor, due, note.
    for (QWidget* view : mapped)
        take(view);
    return views;
}

std::optional<int> ActionProxyFluidTableCellView::tagLimit()
{
    // An empty optional means no limit: the row alone in the selection shows its tags in full.
    if (isRowSinglySelected()->value() || !delegate())
        return std::nullopt;
    return delegate()->tagLimitForCellView(this);
}

// ---- relayout and the tab loop ----

bool ActionProxyFluidTableCellView::updateFieldViews()
{
    // Returns whether the line's views changed. Without a manager there is no list of fields to
    // follow, so the line stays as it is.
    VLIMetadataItemsLayoutManager* manager = metadataItemsLayoutManager();
    if (!manager)
        return false;
    // Items the row hid when the line was configured come as the row shows them.
    const bool changed = fluidView_->relayoutWithLayoutManager(manager) || fluidView_->attachItemsShownSinceRelayout();
    if (changed) {
        // Views made now catch up with the configurators that already ran.
        pushReactiveUpdatesNow();
        layoutRow();
    }
    // Done even when the line did not change, since a field's willingness to take focus can change
    // without one.
    updateTabLoop();
    return changed;
}

void ActionProxyFluidTableCellView::updateTabLoop()
{
    if (isPrototypic())
        return;
    // The title is exempt: editing it does not stop the loop from being rebuilt, while focus in
    // another field of this cell does.
    QWidget* focus = focusWidget();
    if (focus && isAncestorOf(focus) && focus != titleField())
        return; // never rebuilt under an editing field
    QWidget* previous = titleField();
    for (QWidget* view : fluidView_->attachedSubviews()) {
        QWidget* next = view;
        // An item may hand the focus to a view inside it, so the loop links that inner view rather
        // than the container.
        if (auto* chooser = dynamic_cast<VLIMetadataItemFocusChooser*>(view))
            next = chooser->viewAcceptingFirstResponder();
        else if (tagsView_ && view == tagsView_.data())
            next = tagsView_->tagEditorView();
        if (!next || next->focusPolicy() == Qt::NoFocus)
            continue;
        // Chains the views pairwise. With a due date and tags on the line the calls are title to
        // date, date to tag editor, and finally tag editor to note.
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    if (QWidget* note = noteTextView())
        QWidget::setTabOrder(previous, note);
}

void ActionProxyFluidTableCellView::fluidLayoutViewDidAttachView(VLIMetadataFluidLayoutView*, QWidget*)
{
    metadataLineDidChange();
}

void ActionProxyFluidTableCellView::fluidLayoutViewDidDetachView(VLIMetadataFluidLayoutView*, QWidget*)
{
    metadataLineDidChange();
}

// Items come and go whenever a cell is bound to a row, and the row was
// measured with the items it now shows: only a line whose height moved makes
// the row measure again (checked once the contents are up to date), or every
// row that scrolls in would be measured twice.
void ActionProxyFluidTableCellView::metadataLineDidChange()
{
    // Neither an unbound cell nor a prototype stands for a row on screen, so there is no height to
    // refresh.
    if (!node() || isPrototypic())
        return;
    // Read at the end of updateCellContents(), where the fields have their new contents and the
    // height can be compared once.
    metadataLineChanged_ = true;
    setNeedsUpdateCellContents(true);
}

void ActionProxyFluidTableCellView::invalidateHeightIfMetadataLineMoved()
{
    metadataLineChanged_ = false;
    const double metadataWidth = metadataWidthInCellWidth(width());
    // A cell without a width cannot be compared with a measurement, so it is treated as moved.
    if (width() > 0) {
        const std::optional<VLIHeightInWidthRange> measured = VLIMetadataFluidLayoutViewHeightCache::lookup(
            cacheKeyForObject(representedObject()), heightCacheEnvironmentKey(), metadataWidth);
        // The cached height for this width is the one the row was laid out with. If the line still
        // has that height, for instance 22 before and 22 after a chip was replaced, nothing is
        // dropped and the outline is not asked to measure again.
        if (measured && measured->height == metadataHeightForWidth(metadataWidth))
            return;
        
    }
    // Drops the cached height before asking for a refresh, or the new measurement would find the
    // old value.
    VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForDelegate(this);
    if (delegate())
        delegate()->cellViewWantsHeightRefresh(this, false);
}

// ---- hooks ----

void ActionProxyFluidTableCellView::setMetadataItemsLayoutManager(VLIMetadataItemsLayoutManager* manager)
{
    // Setting the same manager again is a no-op, so callers may hand it over at each bind without
    // causing a relayout.
    if (manager == metadataItemsLayoutManager())
        return;
    // A manager rebuilt with the same lists (a switch of perspective, a
    // restored state) keeps the heights measured; other lists drop them.
    QStringList layout;
    // The separator keeps the two lists apart when they are joined. Visible a, b with editing c
    // would otherwise equal visible a with editing b, c, and a real change of layout would go
    // unnoticed.
    if (manager)
        layout = manager->fluidVisibleFieldKeyPaths() + QStringList{QStringLiteral("|")} + manager->fluidEditingFieldKeyPaths();
    // The first manager a cell gets drops nothing, as there is no earlier layout to compare with.
    // Later, differing lists drop the heights of the whole outline, not just those of this row.
    if (manager && !measuredLayout_.isEmpty() && layout != measuredLayout_ && delegate())
        VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(delegate());
    VLIActionProxyCellView::setMetadataItemsLayoutManager(manager);
    // Not cleared when the manager becomes null, so going through null and back to the same lists
    // keeps the measured heights.
    if (manager)
        measuredLayout_ = layout;
    // Without a manager the line is emptied. With one, a bound cell relays out now, while an
    // unbound cell waits for the contents update that setNode() asks for.
    if (!manager)
        fluidView_->reset();
    else if (node())
        updateFieldViews();
}

void ActionProxyFluidTableCellView::performOneTimeSetupForDisplayInOutlineView(platform::OutlineView* outlineView)
{
    VLIActionProxyCellView::performOneTimeSetupForDisplayInOutlineView(outlineView);
    // invalidate() clears the delegate, so a cell that is set up for display gets it back here.
    fluidView_->setDelegate(this);
}

void ActionProxyFluidTableCellView::configureConditionalDisplayConditions()
{
    VLIActionProxyCellView::configureConditionalDisplayConditions();
}

void ActionProxyFluidTableCellView::setNode(BKTreeNode* node)
{
    // No relayout here: a reused cell may still hold the manager of an
    // earlier layout until its controller hands it the current one; the
    // contents update that follows relays out.
    VLIActionProxyCellView::setNode(node);
    if (node)
        setNeedsUpdateCellContents(true);
}

void ActionProxyFluidTableCellView::updateCellContents()
{
    // The fields' new sizes are weighed once, after every field is filled.
    fluidView_->beginDeferringHeightChecks();
    // Ends the deferral on the early return as well, when there is no task. Each begin must be
    // matched by one end.
    struct End {
        VLIMetadataFluidLayoutView* view;
        ~End()
        {
            if (view)
                view->endDeferringHeightChecks();
        }
    } end{fluidView_};
    VLIActionProxyCellView::updateCellContents();
    // Without a task the base has already emptied the fields it fills, and there is no line to lay
    // out.
    if (!representedTask())
        return;
    // The stale height is dropped before the line is rebuilt, so the comparison at the end does
    // not accept a height measured with the old values.
    if (needsInvalidateCachedHeight_) {
        VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForDelegate(this);
        needsInvalidateCachedHeight_ = false;
    }
    // Views are brought up to date before layoutRow(), which measures the ones attached at that
    // moment. updateFieldViews() lays out only when the line changed; the call below covers
    // changed texts on an unchanged line.
    updateFieldViews();
    layoutRow();
    // Ends the deferral now, since the check below needs the final sizes. Taking the pointer out
    // of the guard keeps its destructor from ending it a second time.
    std::exchange(end.view, nullptr)->endDeferringHeightChecks();
    if (metadataLineChanged_)
        invalidateHeightIfMetadataLineMoved();
}

void ActionProxyFluidTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    VLIActionProxyCellView::representedObjectChangedValueForKeyPath(keyPath);
    // Replays of setNode come before the controller hands a reused cell its
    // current manager (the old one may be gone): the update setNode asks for covers them.
    if (isSendingRepresentedObjectChangeNotificationsForSetNode())
        return;
    // The keys the outline's items need (what the content controller answers
    // for its rows, read from the manager so every outline's rows follow them).
    VLIMetadataItemsLayoutManager* manager = metadataItemsLayoutManager();
    // Project and action rows can observe different keys, and the manager holds a list for each.
    // Without a manager the static list of action keys is used for both kinds of row.
    const bool observed = manager ? (isProjectRow() ? manager->projectRequiredObserverKeyPaths()
                                                    : manager->actionRequiredObserverKeyPaths())
                                        .contains(keyPath)
                                  : VLIMetadataItemsLayoutManager::actionObserverKeyPaths().contains(keyPath);
    if (!observed)
        return;
    // Only marks the height; updateCellContents() drops it. Several keys changed by one edit thus
    // cost one invalidation and one refill. A prototype leaves the cached height alone.
    needsInvalidateCachedHeight_ = !isPrototypic();
    setNeedsUpdateCellContents(true);
}

void ActionProxyFluidTableCellView::updateSelectionStatusForMultiSelection(bool multiSelection)
{
    VLIActionProxyCellView::updateSelectionStatusForMultiSelection(multiSelection);
    // The selection switches between the visible and the editing list, so fields may have to be
    // made, attached or detached right away.
    updateFieldViews();
    if (tagsView_)
        tagsView_->tableRowSelectionStatusDidChange();
    // Refills the texts that depend on being the only selected row: the repeat and alarm summaries
    // and the tag limit.
    if (node())
        setNeedsUpdateCellContents(true);
}

void ActionProxyFluidTableCellView::representedObjectWillBeDeleted()
{
    VLIActionProxyCellView::representedObjectWillBeDeleted();
    if (!tagsView_)
        return;
    // A cell being reset for reuse soon gets another object, so the tags view just lets go of the
    // old one. When the object itself is going away, the view is emptied.
    if (isResettingForReuse())
        tagsView_->letGoOfRepresentedObjectsForReuse();
    else
        tagsView_->setRepresentedObject(nullptr);
}

void ActionProxyFluidTableCellView::prepareForReuse()
{
    VLIActionProxyCellView::prepareForReuse();
    if (tagsView_)
        tagsView_->letGoOfRepresentedObjectsForReuse();
}

void ActionProxyFluidTableCellView::invalidate()
{
    // Cleared before the base and the line are torn down, so that the views detached by reset() do
    // not call back and ask for an update of a cell that is being retired.
    fluidView_->setDelegate(nullptr);
    VLIActionProxyCellView::invalidate();
    fluidView_->reset();
}

bool ActionProxyFluidTableCellView::validateStringInField(const QString& string, const QWidget* field) const
{
    // A completion field that can create items accepts any text, because a name that matches
    // nothing becomes a new item. When it cannot create, the base's validation applies, as for the
    // other fields.
    if (auto* completion = qobject_cast<const VLICompletionTextField*>(field))
        return completion->canCreateItemInEntities() || VLIActionProxyCellView::validateStringInField(string, field);
    return VLIActionProxyCellView::validateStringInField(string, field);
}

// ---- toggles ----

namespace {

void startEditingItem(ActionProxyFluidTableCellView* cell, const QString& key)
{
    // Starts an edit the way a click on the item's icon does, so both follow the same rules about
    // selecting the row first. If the layout does not list the field, the view is null and the
    // command does nothing.
    auto* item = qobject_cast<VLIMetadataItemIconTextField*>(cell->configuredFieldView(key));
    if (item && item->imageView())
        cell->handleInlineEditingFieldIconPressed(item->imageView());
}

} // namespace

void ActionProxyFluidTableCellView::toggleProjectFieldEditing() { startEditingItem(this, VLMTaskAssignedProjectTask); }
void ActionProxyFluidTableCellView::toggleTagsFieldEditing()
{
    // Unlike the other commands this makes the tags view if needed, then checks whether it is on
    // the line before editing.
    auto* tags = qobject_cast<VLIMetadataTagCollectionView*>(fieldViewForFieldKeyPath(VLMTaskOrderedTags));
    if (!tags || !attachedFieldKeys().contains(VLMTaskOrderedTags)) {
        // Not on the row's line (an unselected row without tags): the row is selected first.
        performedCellViewSelectionIfPreferredToButtonAction();
        return;
    }
    // The attached view may still hide its editor until it is used; starting the edit sets off the
    // TagEditing style from configureTagsView().
    if (TagEditorView* editor = tags->tagEditorView())
        editor->startTextEditingIfNeeded();
}
void ActionProxyFluidTableCellView::toggleDeferFieldEditing() { startEditingItem(this, VLMTaskDateToStart); }
void ActionProxyFluidTableCellView::togglePlannedFieldEditing() { startEditingItem(this, VLMTaskDatePlanned); }
void ActionProxyFluidTableCellView::toggleDueFieldEditing() { startEditingItem(this, VLMTaskDateDue); }
void ActionProxyFluidTableCellView::toggleRepeatFieldEditing()
{
    auto* item = qobject_cast<VLIMetadataItemIconTextField*>(configuredFieldView(VLMTaskRepeats));
    // The delegate is asked even if the row has no such item. The button is then null, and the
    // outline has to do without an anchor for its editor.
    if (TableCellViewDelegate* actions = delegate())
        actions->cellViewClickedRepeatButton(this, item ? item->imageView() : nullptr);
}
void ActionProxyFluidTableCellView::toggleTimeEstimateFieldEditing() { startEditingItem(this, VLMTaskEstimatedTimeSpan); }
void ActionProxyFluidTableCellView::toggleNotificationsFieldEditing()
{
    auto* item = qobject_cast<VLIMetadataItemIconTextField*>(configuredFieldView(VLMTaskAlarms));
    // Works as the repeat command does, with a null button when the item is not in the layout.
    if (TableCellViewDelegate* actions = delegate())
        actions->cellViewClickedAlarmsButton(this, item ? item->imageView() : nullptr);
}
void ActionProxyFluidTableCellView::toggleCompletionFieldEditing() { startEditingItem(this, VLMTaskDateCompleted); }

// ---- geometry ----

double ActionProxyFluidTableCellView::verticalSpaceAboveTitle() const
{
    const VLILayoutConstraintConstants* c = constants();
    // Spacing falls back to 0 while the constants are not available. The row classes below treat
    // their own values the same way.
    return c ? c->verticalSpaceAboveTitleFieldForFluidActionCells() : 0;
}

double ActionProxyFluidTableCellView::verticalSpaceBetweenTitleAndMetadataRow() const
{
    const VLILayoutConstraintConstants* c = constants();
    return c ? c->verticalSpaceBetweenTitleAndMetadataRowForActionCells() : 0;
}

double ActionProxyFluidTableCellView::titleInsetForCellWidth(double, double) const
{
    // Neither the cell width nor the indent matters in this layout. With a right padding of 14 the
    // inset is 24 + 54 + 6 = 84, so a title is measured 6 narrower than the frame layoutRow()
    // gives it.
    return titleX() + buttonsWidth() + 6;
}

double ActionProxyFluidTableCellView::metadataHeightForWidth(double width) const
{
    // Uses the items attached now and their present sizes, so the fields must be filled before
    // this is called.
    return fluidView_->derivedHeightInWidthRange(width).height;
}

double ActionProxyFluidTableCellView::heightOfMetadataForObject(platform::KeyValueObservable* object,
                                                               const VLIOutlineLayoutContext& context)
{
    if (isDeletedOrInvalidatedObject(object))
        return 0;
    // The selection is set from the context before anything else is read: it decides which field
    // list applies, which items show and what the summaries say. A row measured as selected can
    // therefore come out taller than the same row unselected.
    isRowSelected()->setValue(context.isRowSelected);
    isRowSinglySelected()->setValue(context.isRowSinglySelected);
    if (fieldKeyPaths().isEmpty())
        return heightOfNoteForObject(object, context);
    // The width layoutRow gives the fluid view in a cell of this width.
    const double width = metadataWidthInCellWidth(context.availableWidth);
    // Puts the object's values into this cell so that it can be measured. Returns false when it
    // cannot, and heightForObject() is then told that the cell does not show the object.
    auto configure = [this, object]() -> bool {
        if (!isPrototypic()) {
            // The cell showing the row: a fill still due is done now, not before the paint.
            if (!node() || node()->representedObject() != object)
                return false;
            // The fields already hold this row's values, so they can be measured as they are.
            if (!needsUpdateCellContents())
                return true;
            // The order matters: pending reactions first, then the fill, then a forced push and
            // the reactions it caused. Measured earlier, items would still have the visibility or
            // text of the previous state.
            ReactiveObjectCoalescer::performCoalescedReactions();
            updateCellContents();
            // The fill was called directly, so the request for it is cleared by hand; otherwise
            // the same work would be repeated at the next paint.
            setNeedsUpdateCellContents(false);
            pushReactiveUpdatesNow();
            ReactiveObjectCoalescer::performCoalescedReactions();
            return true;
        }
        BKTreeNode* found = nullptr;
        // A prototype already bound to the object keeps its node and saves the search through the
        // tree.
        if (node() && node()->representedObject() == object)
            found = node();
        if (!found)
            if (auto* controller = dynamic_cast<VLIOutlineViewControllerInterface*>(delegate()))
                if (BKTreeController* tree = controller->treeController()) {
                    // An object can stand in the tree more than once. The first node is used,
                    // since the measurement needs the object's values and not its place.
                    const auto nodes = tree->nodesForObject(object);
                    if (!nodes.empty())
                        found = nodes.front();
                }
        if (!found)
            return false;
        // Remembered so that the prototype is left bound as it was found. When old and found are
        // the same there is nothing to restore.
        BKTreeNode* old = node();
        setNode(found);
        ReactiveObjectCoalescer::performCoalescedReactions();
        updateCellContents();
        pushReactiveUpdatesNow();
        ReactiveObjectCoalescer::performCoalescedReactions();
        if (old == found)
            return true;
        // Back to no row without pushing empty values: the next row measured
        // pushes only what differs from this one.
        if (old) {
            setNode(old);
        } else {
            unbindNodeKeepingValues();
            // The chips hold their actions and follow the database: let go of this one.
            if (tagsView_)
                tagsView_->setRepresentedObject(nullptr);
        }
        return true;
    };
    const double metadata = fluidView_->heightForObject(object, width, configure);
    // The spacing counts only when there is a line to separate. A line of 20 with a spacing of 3
    // and a note of 15 gives 38; without a line the note alone gives 15.
    return (metadata > 0 ? metadata + verticalSpaceBetweenTitleAndMetadataRow() : 0) + heightOfNoteForObject(object, context);
}

QSize ActionProxyFluidTableCellView::sizeHint() const
{
    const QSize title = VLIContentTableCellView::sizeHint();
    // The row is at least 18 + 4 = 22 high before the space above it is added, so the status
    // circle fits beside a small title. A title 17 high with 3 above gives 25, one 30 high gives
    // 33.
    return {title.width() + titleX() + buttonsWidth(), std::max(title.height(), CircleSide + 4) + int(std::lround(verticalSpaceAboveTitle()))};
}

void ActionProxyFluidTableCellView::resizeEvent(QResizeEvent* event)
{
    TableCellView::resizeEvent(event);
    // The width decides how the metadata line wraps, so a resize lays out the whole row and does
    // not just stretch the title.
    layoutRow();
}

void ActionProxyFluidTableCellView::layoutRow()
{
    // Places title, buttons, metadata line and note from top to bottom. The line, note and bottom
    // space are sized first, and the title gets the height that remains.
    const int top = int(std::lround(verticalSpaceAboveTitle()));
    const int titleLine = VLIContentTableCellView::sizeHint().height();
    const int x = titleX();
    const int metadataWidth = int(metadataWidthInCellWidth(width()));
    // Each item is measured once: the same widths give the height and the places.
    const std::vector<double> itemWidths = fluidView_->attachedItemWidths();
    const int metadata = int(std::ceil(
        VLIMetadataFluidLayoutView::lineLayout(itemWidths, metadataWidth, fluidView_->metrics()).range.height));
    const int spacing = metadata > 0 ? int(std::lround(verticalSpaceBetweenTitleAndMetadataRow())) : 0;
    const double noteContent = inlineNote() && inlineNote()->noteTextView() ? inlineNote()->heightOfContent() : 0;
    // The space above the note counts only when the note has content; an empty note adds nothing
    // to the row.
    const int note = noteContent > 0 ? int(std::ceil(noteContent)) + int(std::lround(verticalSpaceAboveNote())) : 0;
    const int below = int(bottomPadding()) + int(std::lround(groupSpacingBelowContent()));
    // With a height of 60, a top of 4, a line of 18, a spacing of 2, no note and 4 below, the
    // title gets 32 and the metadata starts at 4 + 32 + 2 = 38. In a row that is too low the title
    // keeps one line, and what follows is pushed down.
    const int titleHeight = std::max(titleLine, height() - top - metadata - spacing - note - below);
    setFrameIfChanged(statusCircle(), QRect(CircleLeft, top + (titleLine - CircleSide) / 2, CircleSide, CircleSide));
    // In a cell 400 wide with a right padding of 14 the buttons' area starts at 346. The title
    // spans 24 to 346, the flag starts at 348 and the note button at 368, ending at 386.
    const int buttonsLeft = width() - buttonsWidth();
    layoutTitle(QRect(x, top, std::max(0, buttonsLeft - x), titleHeight));
    // Centred on the title's first line, like the circle, so both stay at the top when the title
    // wraps.
    const int buttonY = top + (titleLine - ButtonSide) / 2;
    if (VLIAccessoryButton* flag = flagAccessoryButton())
        setFrameIfChanged(flag, QRect(buttonsLeft + ButtonGap, buttonY, ButtonSide, ButtonSide));
    if (VLIAccessoryButton* note = noteAccessoryButton())
        setFrameIfChanged(note, QRect(buttonsLeft + 2 * ButtonGap + ButtonSide, buttonY, ButtonSide, ButtonSide));
    // For the same 400 the line starts at 26 and is 360 wide. It ends at 386, level with the right
    // edge of the note button.
    fluidView_->setFrameAndLayoutItems(QRect(x + MetadataIndent, top + titleHeight + spacing, metadataWidth, metadata),
                                       itemWidths);
    // The note under the title and the metadata line.
    layoutNoteHost(top + titleHeight + spacing + metadata);
}

// ---- the two rows ----

VLMTask* ActionFluidTableCellView::taskForRepresentedObject(platform::KeyValueObservable* object) const
{
    return VLIActionTableCellViewAssistant::taskForRepresentedObject(object);
}

bool ActionFluidTableCellView::isRepresentedObjectLegal(platform::KeyValueObservable* object) const
{
    // A null object is legal: it is what an unbound cell has.
    return !object || dynamic_cast<VLMTask*>(object);
}

QFont ActionFluidTableCellView::titleFontForObject(platform::KeyValueObservable* object) const
{
    // The font depends on the task, so the object is resolved first; in a project row the font is
    // the same for whatever object is shown.
    return VLIActionTableCellViewAssistant::titleFontForTask(taskForRepresentedObject(object));
}

QString ActionFluidTableCellView::titlePlaceholderForObject(platform::KeyValueObservable* object) const
{
    return VLIActionTableCellViewAssistant::titlePlaceholderForTask(taskForRepresentedObject(object));
}

double ActionFluidTableCellView::bottomPadding() const
{
    const VLILayoutConstraintConstants* c = constants();
    // Space below the content of an action row. layoutRow() takes it from the title's share, so
    // the measured row height has to include it.
    return c ? c->bottomPaddingForActionCells() : 0;
}

VLMTask* ProjectFluidTableCellView::taskForRepresentedObject(platform::KeyValueObservable* object) const
{
    // A project row may be bound to a project info or directly to a task, and the assistant finds
    // the task for either.
    return VLIProjectTableCellViewAssistant::taskForRepresentedObject(object);
}

bool ProjectFluidTableCellView::isRepresentedObjectLegal(platform::KeyValueObservable* object) const
{
    // Wider than the action row's test, which takes tasks alone. An object of another type is
    // refused.
    return !object || dynamic_cast<VLMProjectInfo*>(object) || dynamic_cast<VLMTask*>(object);
}

QFont ProjectFluidTableCellView::titleFontForObject(platform::KeyValueObservable*) const
{
    return VLIProjectTableCellViewAssistant::titleFont();
}

QString ProjectFluidTableCellView::titlePlaceholderForObject(platform::KeyValueObservable*) const
{
    return VLIProjectTableCellViewAssistant::titlePlaceholder();
}

double ProjectFluidTableCellView::verticalSpaceAboveTitle() const
{
    const VLILayoutConstraintConstants* c = constants();
    // Replaces the action row's value for project rows. The measuring and layoutRow() both go
    // through this virtual method, so they stay in agreement.
    return c ? c->verticalSpaceAboveTitleFieldForFluidProjectCells() : 0;
}

double ProjectFluidTableCellView::verticalSpaceBetweenTitleAndMetadataRow() const
{
    const VLILayoutConstraintConstants* c = constants();
    // Used for the measured height and for the placing of the line, and like the space above it
    // differs from the value for action rows.
    return c ? c->verticalSpaceBetweenTitleAndMetadataRowForProjectCells() : 0;
}

} // namespace velloc
