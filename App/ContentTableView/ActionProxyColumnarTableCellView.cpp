/*
 * Lays out an outline row with its metadata in columns beside the title, for actions and projects.
 * The layout manager names the columns and their widths; the cell makes a view for each key on
 * demand and gives it to the columns view, whose delegate it is. Each column gets two kinds of
 * closure: display conditions, which build reactive patterns that choose a style, and contents
 * updates, which move the task's values into fields and variables those patterns read. Views must
 * exist before widths are asked for, because columns without a view are dropped from the width
 * lists. Layout ends by setting the tab order.
 */
#include "App/ContentTableView/ActionProxyColumnarTableCellView.h"

#include "App/ContentTableView/ConditionalImageView.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedExpression.h"
#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
#include "App/ContentTableView/TagEditorView.h"
#include "App/ContentTableView/VLIAccessoryButton.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "App/ContentTableView/VLIFieldFormatters.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLIRowCellAssistants.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "TesselBase/TBAssertions.h"
#include "TesselFoundation/VLPreference.h"
#include "TesselFoundation/VLTimeSpanFormatter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/RowSupport/VLMDateTexts.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QResizeEvent>
#include <cmath>

namespace velloc {

namespace {

using Style = VLIConditionalDisplayStyle;

// Can be null. Callers in this file then use fixed numbers, such as 18 for the circle and 16 for a
// metadata line.
const VLILayoutConstraintConstants* layoutConstants()
{
    return VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize();
}

QFont metadataFont()
{
    if (VLIFontRegistry* registry = VLIFontRegistry::sharedFontRegistry())
        return registry->metadataFont();
    return QFont();
}

// Where a column has no editability source.
const std::shared_ptr<ReactiveBooleanVariable>& alwaysTrue()
{
    // Built once and shared by all cells, so nothing may set it to another value.
    static const auto variable = [] {
        auto v = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("Always True"));
        v->setValue(true);
        return v;
    }();
    return variable;
}

// Where a column has no editing state of its own (the buttons).
ReactiveBooleanValueSourcePtr alwaysFalse()
{
    // Shared by all cells like the variable above, and set by nobody here.
    static const auto variable = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("Always False"));
    return variable;
}

// Trailing margin right of the last column.
constexpr double TrailingColumnsMargin = 16.0;
// Gap between the status circle and the title.
constexpr double CircleToTitle = 5.0;
// Stands left of the status circle, so both the circle's x and the title's x include it.
constexpr double TitleLeadingMargin = 3.0;
// The title field's own margins inside its column (VLIContentTableCellView::layoutTitle).
constexpr double TitleFieldMargins = 6.0;

// Shows and parses with the same brief formatter, so the field reads typed text by the rules it is
// displayed with.
class TimeSpanFieldFormatter : public VLIFieldFormatter {
public:
    QString stringForObjectValue(const QVariant& value) const override
    {
        return VLMTaskDateTexts::briefTimeSpanFormatter().stringForObjectValue(value);
    }
    bool getObjectValue(QVariant* outValue, const QString& string, QString* outErrorDescription) const override
    {
        // Blank text is valid and means no estimate: three spaces give an invalid QVariant and
        // success, not a parse error. The caller may pass a null outValue when it wants only the
        // verdict.
        if (string.trimmed().isEmpty()) {
            if (outValue)
                *outValue = QVariant();
            return true;
        }
        return VLMTaskDateTexts::briefTimeSpanFormatter().getObjectValue(outValue, string, outErrorDescription);
    }
};

// Null for no task, and also for a task whose editing context is of another class.
VLMEditingContext* contextOfTask(const VLMTask* task)
{
    return task ? dynamic_cast<VLMEditingContext*>(task->editingContext()) : nullptr;
}

// The process-wide state of the column field patterns.
struct ColumnPatternState {
    // Plain pointers without ownership. The pattern's constructor adds itself and its destructor
    // removes itself, so the set holds live patterns only.
    QSet<ColumnFieldReactivePatternMatch*> instances;
    VLPreference* preference = nullptr;
    // Kept in the static state, so the observation lasts as long as the state does.
    platform::ObservationToken observation;
    std::shared_ptr<ReactiveBooleanVariable> alwaysShowPlaceholders;
};

ColumnPatternState& columnPatternState()
{
    // Two statics, in this order: the state is finished before the observer is added, because the
    // token is stored in it and the callback reads it back through this function.
    static ColumnPatternState state = [] {
        ColumnPatternState s;
        s.preference = VLPreference::preferenceForKey(VLIColumnsViewAlwaysShowPlaceholdersKey, false);
        s.alwaysShowPlaceholders = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("alwaysShowPlacholdersReactiveBoolean"));
        s.alwaysShowPlaceholders->setValue(s.preference->boolValue());
        return s;
    }();
    static const bool observing = [] {
        state.observation = VLPreference::addObserverForPreference(state.preference, [](VLPreference* preference) {
            ColumnPatternState& s = columnPatternState();
            // The variable is set first, since classDefaultResult reads it to choose between
            // Subdued and Hidden.
            s.alwaysShowPlaceholders->setValue(preference->boolValue());
            const QVariant result = ColumnFieldReactivePatternMatch::classDefaultResult();
            // Goes over a copy of the set: a pushed result can reach display code, and a pattern
            // made or destroyed there would change the set during the loop.
            for (ColumnFieldReactivePatternMatch* pattern : QSet<ColumnFieldReactivePatternMatch*>(s.instances))
                pattern->setDefaultResult(result);
        });
        return true;
    }();
    (void)observing;
    return state;
}

} // namespace

// ---- the column field pattern ----

ColumnFieldReactivePatternMatch::ColumnFieldReactivePatternMatch(const ReactiveEnvironment& environment)
    : ReactivePatternMatch(environment)
{
    // From here on a change of the placeholder preference reaches this pattern too.
    columnPatternState().instances.insert(this);
    setDefaultResult(classDefaultResult());
}

ColumnFieldReactivePatternMatch::~ColumnFieldReactivePatternMatch() { columnPatternState().instances.remove(this); }

const std::shared_ptr<ReactiveBooleanVariable>& ColumnFieldReactivePatternMatch::alwaysShowPlaceholders()
{
    return columnPatternState().alwaysShowPlaceholders;
}

// What an empty column shows when no condition holds, for example in an unselected row without the
// mouse: a subdued placeholder if the preference is on, else nothing.
unsigned ColumnFieldReactivePatternMatch::classDefaultResult()
{
    return columnPatternState().alwaysShowPlaceholders->value() ? VLIConditionalDisplayStyleSubdued
                                                                 : VLIConditionalDisplayStyleHidden;
}

int ColumnFieldReactivePatternMatch::liveInstanceCount() { return int(columnPatternState().instances.size()); }

// Chooses the style of one column from the environment. The names in the strings must be the keys
// that addColumnDisplayConfigurationForField inserts. The conditions overlap, so their order
// counts: an empty field under the mouse in a selected row meets both the Hover and the Subdued
// condition, and Hover is listed ahead.
std::shared_ptr<ColumnFieldReactivePatternMatch> ColumnFieldReactivePatternMatch::columnFieldPattern(const ReactiveEnvironment& environment)
{
    auto pattern = std::make_shared<ColumnFieldReactivePatternMatch>(environment);
    // Keeps a column hidden until the cell's first contents update is complete, so that a reused
    // or new row does not flash styles for values it has not read yet.
    pattern->addPattern(QStringLiteral("!isInitialUpdateCellContentsComplete || !isEditable"), VLIConditionalDisplayStyleHidden);
    pattern->addPattern(QStringLiteral("isFieldEditing"), VLIConditionalDisplayStyleVisible);
    pattern->addPattern(QStringLiteral("isWindowKey && delayedIsMouseOverRow && isRowSelected && isMouseOverField && isEditable "
                                       "&& !isMetadataItemElided"),
                        VLIConditionalDisplayStyleHover);
    // A set value needs neither mouse nor selection to be shown; the conditions after this one
    // concern empty columns.
    pattern->addPattern(QStringLiteral("isValueSet"), VLIConditionalDisplayStyleVisible);
    pattern->addPattern(QStringLiteral("((isWindowKey && delayedIsMouseOverRow) || isRowSelected) && !isMetadataItemElided"),
                        VLIConditionalDisplayStyleSubdued);
    pattern->setDefaultResult(classDefaultResult());
    return pattern;
}

// ---- the cell ----

// A value the cell sets; pushed when it changes.
class ActionProxyColumnarTableCellView::OutlineTagLimit : public ReactiveObjectSourceImplementation {
public:
    QVariant value() override { return value_; }
    void setValue(const QVariant& value)
    {
        // The same limit is set again at each contents update; without this test every update
        // would push a value that has not changed.
        if (reactiveObjectsEqual(value, value_))
            return;
        value_ = value;
        pushNewValue(value);
    }
    QString description() override { return QStringLiteral("outline tag limit"); }

private:
    // An invalid QVariant stands for no limit.
    QVariant value_;
};

ActionProxyColumnarTableCellView::ActionProxyColumnarTableCellView(QWidget* parent)
    : VLIActionProxyCellView(parent)
    , columnsView_(new VLIMetadataColumnsView(this))
{
    // Made before any column, because the tags column's conditions and updateTagsColumn use it
    // without a null check.
    outlineTagLimit_ = std::make_shared<OutlineTagLimit>();
    // The columns take the place of the simple metadata line.
    setUsesSimpleMetadataLine(false);
    columnsView_->setDelegate(this);
}

ActionProxyColumnarTableCellView::~ActionProxyColumnarTableCellView()
{
    // The columns view is a child widget and outlives this part of the object: QWidget's
    // destructor deletes it later. Without a delegate it cannot call into a cell that is half
    // gone.
    columnsView_->setDelegate(nullptr);
}

void ActionProxyColumnarTableCellView::setMetadataItemsLayoutManager(VLIMetadataItemsLayoutManager* manager)
{
    // Compared before the base call, which puts the new manager in place of the old one. Setting
    // the same manager again costs no new layout.
    const bool changed = manager != metadataItemsLayoutManager();
    VLIActionProxyCellView::setMetadataItemsLayoutManager(manager);
    if (changed) {
        columnsView_->updateSubviews();
        layoutColumnarRow();
    }
}

// Looks up without making anything, so widths and toggles can ask for a column that is not there.
// A view destroyed elsewhere reads as null through its guarded pointer.
QWidget* ActionProxyColumnarTableCellView::existingColumnCellViewForKeyPath(const QString& keyPath) const
{
    return columnCellViewsByKeyPath_.value(keyPath).data();
}

// Makes a column's view the first time its key is asked for and returns the same view after that.
// Null means the column is left out.
QWidget* ActionProxyColumnarTableCellView::columnCellViewForKeyPath(const QString& keyPath)
{
    if (QWidget* existing = columnCellViewsByKeyPath_.value(keyPath).data())
        return existing;
    // A key that failed once is not tried again, so the warning below is not repeated at each
    // layout.
    if (loggedUnknownKeys_.contains(keyPath))
        return nullptr;
    QWidget* view = makeColumnView(keyPath);
    if (!view) {
        // The column set comes from stored, synced or imported perspective
        // options: a key this version has no column for is left out.
        loggedUnknownKeys_.insert(keyPath);
        qWarning().noquote() << QStringLiteral("Missing implementation for field identifier with %1; the column is left out").arg(keyPath);
        return nullptr;
    }
    columnCellViewsByKeyPath_.insert(keyPath, view);
    return view;
}

// Maps a key path to its maker. Start, planned, due and completion dates share one maker; a key
// that matches nothing gives null, which the caller logs.
QWidget* ActionProxyColumnarTableCellView::makeColumnView(const QString& keyPath)
{
    if (keyPath == VLMTaskAssignedProjectTask)
        return makeProjectColumn();
    if (keyPath == VLMTaskOrderedTags)
        return makeTagsColumn();
    if (keyPath == VLMTaskEstimatedTimeSpan)
        return makeEstimateColumn();
    if (keyPath == VLMTaskDateToStart || keyPath == VLMTaskDatePlanned || keyPath == VLMTaskDateDue || keyPath == VLMTaskDateCompleted)
        return makeDateColumn(keyPath);
    if (keyPath == VLMNamedObjectNoteXMLElement)
        return makeNoteColumn();
    if (keyPath == VLMTaskFlagged)
        return makeFlagColumn();
    if (keyPath == VLMTaskRepeats)
        return makeRepeatColumn();
    if (keyPath == VLMTaskAlarms)
        return makeAlarmsColumn();
    return nullptr;
}

void ActionProxyColumnarTableCellView::addColumnDisplayConfigurationForField(QWidget* field,
                                                                             ReactiveBooleanValueSourcePtr mouseOver,
                                                                             ReactiveBooleanValueSourcePtr fieldEditing,
                                                                             ReactiveBooleanValueSourcePtr isValueSet,
                                                                             ReactiveBooleanValueSourcePtr isEditable)
{
    // The closure is stored with the cell and may run after the field is gone, so it holds the
    // field by a guarded pointer.
    QPointer<QWidget> guarded(field);
    addConditionalDisplayConditions([this, guarded, mouseOver, fieldEditing, isValueSet, isEditable](VLIActionProxyCellView*) {
        if (!guarded)
            return;
        // These keys are the vocabulary of columnFieldPattern's conditions; a renamed key has to
        // be changed in both places.
        ReactiveEnvironment environment;
        environment.insert(QStringLiteral("isRowSelected"), isRowSelected());
        environment.insert(QStringLiteral("isRowEditing"), isRowEditing());
        environment.insert(QStringLiteral("isInitialUpdateCellContentsComplete"), isInitialUpdateCellContentsComplete());
        environment.insert(QStringLiteral("isWindowKey"), isWindowKey());
        environment.insert(QStringLiteral("delayedIsMouseOverRow"), delayedIsMouseOverRow());
        environment.insert(QStringLiteral("isFieldEditing"), fieldEditing ? fieldEditing : alwaysFalse());
        environment.insert(QStringLiteral("isMouseOverField"), mouseOver ? mouseOver : alwaysFalse());
        environment.insert(QStringLiteral("isEditable"), isEditable ? isEditable : ReactiveBooleanValueSourcePtr(alwaysTrue()));
        environment.insert(QStringLiteral("isValueSet"), isValueSet);
        // Set when the column has been squeezed out for lack of room; hover and nearby styles are
        // then held back. The tags column answers with a variable of its own.
        auto elided = elidedVariableForColumnView(guarded);
        environment.insert(QStringLiteral("isMetadataItemElided"), elided ? ReactiveBooleanValueSourcePtr(elided) : alwaysFalse());
        auto pattern = ColumnFieldReactivePatternMatch::columnFieldPattern(environment);
        auto coalescer = ReactiveObjectCoalescer::coalescerForObjectValueSource(pattern);
        // The cell holds both objects, so the pattern and its coalescer live on after this closure
        // returns.
        holds_.push_back(pattern);
        holds_.push_back(coalescer);
        registerSourceForForcedUpdates(coalescer);
        setConditionalDisplayStyleConditionSource(guarded, coalescer);
    });
}

// ---- the columns ----

QWidget* ActionProxyColumnarTableCellView::makeDateColumn(const QString& dateKey)
{
    // Chooses the item and the effective key for one date, then wires the field. The key names the
    // stored date; the effective key names the date that counts for the task, and both go to
    // updateDateField on each contents update.
    VLIMetadataItemIconTextField* item = nullptr;
    // Stays empty for the completion date, which is shown without an effective counterpart.
    QString effectiveKey;
    if (dateKey == VLMTaskDateToStart) {
        item = VLIMetadataItemIconTextField::makeDeferMetadataIconTextField(columnsView_);
        effectiveKey = VLMTaskEffectiveDateToStart;
    } else if (dateKey == VLMTaskDatePlanned) {
        item = VLIMetadataItemIconTextField::makePlannedMetadataIconTextField(columnsView_);
        effectiveKey = VLMTaskEffectiveDatePlanned;
    } else if (dateKey == VLMTaskDateDue) {
        item = VLIMetadataItemIconTextField::makeDueMetadataIconTextField(columnsView_);
        effectiveKey = VLMTaskEffectiveDateDue;
    } else if (dateKey == VLMTaskDateCompleted) {
        item = VLIMetadataItemIconTextField::makeCompletionDateMetadataIconTextField(columnsView_);
    }
    // makeColumnView passes four keys and all four are handled above, so this is reached only if
    // the two lists drift apart or a factory gives null.
    if (!item) {
        TB_NOTREACHED(QStringLiteral("No date column for %1").arg(dateKey));
        return nullptr;
    }
    VLITextField* field = item->valueField();
    field->setDelegate(this);
    field->setDrawsHighlight(true);
    VLITextField::applyStandardMetadataFormattingToTextField(field, metadataFont());
    addKeyMappingConfigurationForField(field, dateKey);
    addFormatterConfigurationForField(field, dateFieldFormatter(contextOfTask(representedTask()), dateKey));
    addCurrentSizeCategoryConfigurationForMetadataField(item);
    // dateKey is captured by value, since the lambda is called long after this function returns.
    // With the cell as context object, the connection ends when the cell does.
    connect(item->imageView(), &VLIAccessoryButton::accessoryButtonClicked, this,
            [this, dateKey] { pressIconOfColumn(dateKey); });

    // Links the two closures of the column: the contents update sets it from the field's text, and
    // the display pattern reads it to tell a set date from an empty one.
    auto isValueSet = std::make_shared<ReactiveBooleanVariable>(dateKey);
    holds_.push_back(isValueSet);
    addColumnDisplayConfigurationForField(item, item->isMouseOverView(), item->isFieldEditing(), isValueSet, nullptr);

    QPointer<VLIMetadataItemIconTextField> guarded(item);
    // Only the due date has a second pattern, for its overdue and due-soon look. It is separate
    // from the display style, so a date can be Visible and Overdue at once.
    if (dateKey == VLMTaskDateDue) {
        addConditionalDisplayConditions([this, guarded](VLIActionProxyCellView*) {
            if (!guarded)
                return;
            ReactiveEnvironment environment;
            environment.insert(QStringLiteral("isInitialUpdateCellContentsComplete"), isInitialUpdateCellContentsComplete());
            environment.insert(QStringLiteral("isEffectivelyCompleted"), isEffectivelyCompleted());
            environment.insert(QStringLiteral("isEffectivelyDropped"), isEffectivelyDropped());
            environment.insert(QStringLiteral("isOverdue"), isOverdue());
            environment.insert(QStringLiteral("isDueSoon"), isDueSoon());
            auto status = ReactivePatternMatch::patternForEnvironment(environment);
            status->addPattern(QStringLiteral("!isInitialUpdateCellContentsComplete"), VLIConditionalDisplayDateStatusNone);
            // A completed or dropped task is not marked late: with isOverdue and
            // isEffectivelyCompleted both true, neither condition holds and the default, None,
            // applies.
            status->addPattern(QStringLiteral("isOverdue && !isEffectivelyCompleted && !isEffectivelyDropped"),
                               VLIConditionalDisplayDateStatusOverdue);
            status->addPattern(QStringLiteral("isDueSoon && !isEffectivelyCompleted && !isEffectivelyDropped"),
                               VLIConditionalDisplayDateStatusDueSoon);
            status->setDefaultResult(VLIConditionalDisplayDateStatusNone);
            auto coalescer = ReactiveObjectCoalescer::coalescerForObjectValueSource(status);
            holds_.push_back(status);
            holds_.push_back(coalescer);
            registerSourceForForcedUpdates(coalescer);
            guarded->setConditionalDisplayDateStatusSource(coalescer);
        });
    }
    addUpdateContentsConfiguration([this, guarded, dateKey, effectiveKey, isValueSet](VLIActionProxyCellView*) {
        // A deleted object is not read; the field and isValueSet keep what they had.
        if (!guarded || representsDeletedObject())
            return;
        VLITextField* field = guarded->valueField();
        if (shouldUpdateContentsOfDetailTextField(field))
            updateDateField(field, dateKey, effectiveKey);
        // Read from the field, not from the task. When the update is refused, for instance to
        // protect text being typed, the style still follows what the field really shows.
        isValueSet->setValue(!field->text().isEmpty());
    });
    return item;
}

QWidget* ActionProxyColumnarTableCellView::makeProjectColumn()
{
    // The base supplies this item, which completes project names. Without one the column is left
    // out.
    VLIMetadataItemIconTextField* item = projectCompletionTextField(columnsView_);
    if (!item)
        return nullptr;
    VLITextField* field = item->valueField();
    field->setDrawsHighlight(true);
    field->setPlaceholder(VLIMetadataItemsLayoutManager::projectPlaceholderString());
    VLITextField::applyStandardMetadataFormattingToTextField(field, metadataFont());
    // Remembered for validateStringInField, which must recognise this field and accept whatever is
    // typed in it.
    projectField_ = field;
    connect(item->imageView(), &VLIAccessoryButton::accessoryButtonClicked, this,
            [this] { pressIconOfColumn(VLMTaskAssignedProjectTask); });

    auto isValueSet = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isProjectColumnValueSet"));
    // Unlike the other columns, this one may not apply to a row at all, so editability is a
    // variable and not the constant true. False hides the whole column through the pattern's first
    // condition.
    auto isEditable = std::make_shared<ReactiveBooleanVariable>(VLMTaskAssignedProjectTask);
    holds_.push_back(isValueSet);
    holds_.push_back(isEditable);
    addColumnDisplayConfigurationForField(item, item->isMouseOverView(), item->isFieldEditing(), isValueSet, isEditable);

    QPointer<VLIMetadataItemIconTextField> guarded(item);
    addUpdateContentsConfiguration([this, guarded, isValueSet, isEditable](VLIActionProxyCellView*) {
        if (!guarded)
            return;
        VLMTask* task = representedTask();
        if (!task || representsDeletedObject()) {
            isEditable->setValue(false);
            return;
        }
        // Asked of the represented object itself, not of the task derived from it, since a project
        // row may stand for a project info object.
        const bool editable = VLMTask::shouldShowProjectOutlineMetadataItem(dynamic_cast<TDOObject*>(representedObject()));
        isEditable->setValue(editable);
        VLITextField* field = guarded->valueField();
        if (shouldUpdateContentsOfDetailTextField(field)) {
            guarded->setValueFieldEditable(editable);
            QString text;
            if (editable) {
                // A project's root task shows no project of its own, and neither does a task
                // without one. The delegate decides between the full path and the plain name;
                // without a delegate it is the plain name.
                if (VLMTask* project = task->isProjectRoot() ? nullptr : task->containingProject()) {
                    const bool fullPath = delegate() && delegate()->shouldShowFullProjectPathForCellView(this);
                    text = fullPath ? project->hierarchicalName() : project->name();
                }
            }
            // For a row that may not have a project this clears the field, so no name from an
            // earlier object stays behind.
            field->setStringValue(text);
        }
        isValueSet->setValue(!field->text().isEmpty());
    });
    return item;
}

// Works like a date column, but with a formatter that turns seconds into a brief time span and
// back.
QWidget* ActionProxyColumnarTableCellView::makeEstimateColumn()
{
    VLIMetadataItemIconTextField* item = VLIMetadataItemIconTextField::makeEstimatedDurationMetadataIconTextField(columnsView_);
    if (!item)
        return nullptr;
    VLITextField* field = item->valueField();
    field->setDelegate(this);
    field->setDrawsHighlight(true);
    VLITextField::applyStandardMetadataFormattingToTextField(field, metadataFont());
    addKeyMappingConfigurationForField(field, VLMTaskEstimatedTimeSpan);
    addFormatterConfigurationForField(field, std::make_shared<TimeSpanFieldFormatter>());
    addCurrentSizeCategoryConfigurationForMetadataField(item);
    connect(item->imageView(), &VLIAccessoryButton::accessoryButtonClicked, this,
            [this] { pressIconOfColumn(VLMTaskEstimatedTimeSpan); });
    auto isValueSet = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isEstimatedTimeColumnValueSet"));
    holds_.push_back(isValueSet);
    addColumnDisplayConfigurationForField(item, item->isMouseOverView(), item->isFieldEditing(), isValueSet, nullptr);
    QPointer<VLIMetadataItemIconTextField> guarded(item);
    addUpdateContentsConfiguration([this, guarded, isValueSet](VLIActionProxyCellView*) {
        if (!guarded)
            return;
        VLMTask* task = representedTask();
        if (!task || representsDeletedObject())
            return;
        VLITextField* field = guarded->valueField();
        if (shouldUpdateContentsOfDetailTextField(field)) {
            const std::optional<double> seconds = task->estimatedTimeSpan();
            // Only a missing estimate gives empty text. An estimate of 0 seconds is still a value
            // and goes through the field's formatter.
            field->setStringValue(seconds ? displayStringForObject(*seconds, field) : QString());
            // Assistive tools get the verbose wording, where the narrow column shows the brief
            // one.
            field->setAccessibleDescription(seconds ? VLMTaskDateTexts::verboseTimeSpanFormatter().stringForTimeSpan(*seconds)
                                                    : QString());
        }
        isValueSet->setValue(!field->text().isEmpty());
    });
    return item;
}

namespace {

// The repeat and notifications columns show their icon only.
void makeIconOnly(VLIMetadataItemIconTextField* item, const QString& identifier, TableCellView* cell)
{
    item->setObjectName(identifier);
    VLITextField* field = item->valueField();
    field->setObjectName(identifier);
    field->setStringValue(QString());
    field->setPlaceholder(QString());
    // Read-only and without a focus policy, so neither a click nor Tab can put a text cursor into
    // the empty field.
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setDrawsHighlight(false);
    field->setDelegate(cell);
}

} // namespace

// Has no contents update and no variable of its own: the cell's repeats() source already says
// whether the value is set. A click goes to the delegate, as there is no text field to edit.
QWidget* ActionProxyColumnarTableCellView::makeRepeatColumn()
{
    VLIMetadataItemIconTextField* item = VLIMetadataItemIconTextField::makeRepeatMetadataIconTextField(columnsView_);
    if (!item)
        return nullptr;
    makeIconOnly(item, VLMTaskRepeats, this);
    connect(item->imageView(), &VLIAccessoryButton::accessoryButtonClicked, this, [this] { toggleRepeatFieldEditing(); });
    addColumnDisplayConfigurationForField(item, item->isMouseOverView(), item->isFieldEditing(), repeats(), nullptr);
    return item;
}

QWidget* ActionProxyColumnarTableCellView::makeAlarmsColumn()
{
    VLIMetadataItemIconTextField* item = VLIMetadataItemIconTextField::makeAlarmsMetadataIconTextField(columnsView_);
    if (!item)
        return nullptr;
    makeIconOnly(item, VLMTaskAlarms, this);
    connect(item->imageView(), &VLIAccessoryButton::accessoryButtonClicked, this,
            [this] { toggleNotificationsFieldEditing(); });
    // The field stays empty in this column, so the value cannot be read from its text as
    // elsewhere; the update below looks at the task's alarms instead.
    auto isValueSet = std::make_shared<ReactiveBooleanVariable>(VLMTaskAlarms);
    holds_.push_back(isValueSet);
    addColumnDisplayConfigurationForField(item, item->isMouseOverView(), item->isFieldEditing(), isValueSet, nullptr);
    addUpdateContentsConfiguration([this, isValueSet](VLIActionProxyCellView*) {
        VLMTask* task = representedTask();
        // No task, a deleted object and an empty alarm list all count as not set.
        isValueSet->setValue(task && !representsDeletedObject() && !task->alarms().empty());
    });
    return item;
}

QWidget* ActionProxyColumnarTableCellView::makeNoteColumn()
{
    // The base's button (its image, style and click), placed in a column.
    makeAccessoryButtons();
    VLIAccessoryButton* button = noteAccessoryButton();
    // Reparenting takes the button out of the cell's own area, so the columns view can place it
    // and will own it as a child.
    if (button)
        button->setParent(columnsView_);
    return button;
}

QWidget* ActionProxyColumnarTableCellView::makeFlagColumn()
{
    // The note and flag columns both ask for the buttons, whichever column is made first.
    makeAccessoryButtons();
    VLIAccessoryButton* button = flagAccessoryButton();
    if (button)
        button->setParent(columnsView_);
    return button;
}

void ActionProxyColumnarTableCellView::tagCollectionViewDidSelectTagView(TagCollectionView*, TagView* chip)
{
    // Tells the row's delegate that the keyboard focus is now in one of its chips; the counterpart
    // below reports the end of it.
    if (delegate())
        delegate()->cellViewDidMakeTagViewFirstResponder(this, chip);
}

void ActionProxyColumnarTableCellView::tagCollectionViewDidDeselectTagView(TagCollectionView*, TagView* chip)
{
    if (delegate())
        delegate()->cellViewTagViewDidResignFirstResponder(this, chip);
}

// Builds the tags column and its three reactive results: the style of the tag editor, the style of
// the icon and the tag limit. The tags themselves are not set here but in updateTagsColumn, at
// each contents update.
QWidget* ActionProxyColumnarTableCellView::makeTagsColumn()
{
    auto* tags = new VLIMetadataTagCollectionView(columnsView_);
    tags->setStyle(TagCollectionViewStyle::Columnar);
    tags->setTruncationEnabled(true);
    // One line, the rest behind the truncation chip: a column never grows the row.
    tags->setUsesSingleLineMode(true);
    tags->setSelectionDelegate(this);
    // Sets a first limit straight away; the limit source installed below takes over once the
    // display conditions are built.
    tags->setTagLimit(delegate() ? delegate()->tagLimitForCellView(this) : std::nullopt);
    // Other methods recognise the tags column by this pointer: it has no field in the key mapping
    // and is treated apart in focus, tab order, elision and reuse.
    tagsView_ = tags;
    // A chip's Return, Up and Down are the row's.
    tags->setChipCommandHandler([this, guardedTags = QPointer<VLIMetadataTagCollectionView>(tags)](QWidget* chip, const QString& command) {
        return guardedTags && tagViewDoCommandBySelector(chip, command, guardedTags->tagEditorView());
    });
    // The tag editor adds what it completes through the tags column itself
    // (one undo step there); the cell only gives it its font and its place
    // in the tab loop.
    // The editor is the cell's field for focus and Tab only, never in its key
    // mapping: ending an edit writes no tag a second time.
    if (TagEditorView* editor = tags->tagEditorView()) {
        editor->setFont(metadataFont());
        editor->setDelegate(this);
    }
    // The tags patterns are built once per cell; the contents updates only
    // move values through them.
    QPointer<VLIMetadataTagCollectionView> guarded(tags);
    addConditionalDisplayConditions([this, guarded](VLIActionProxyCellView*) {
        if (!guarded)
            return;
        TagEditorView* editor = guarded->tagEditorView();
        ReactiveEnvironment environment;
        environment.insert(QStringLiteral("delayedIsMouseOverRow"), delayedIsMouseOverRow());
        environment.insert(QStringLiteral("isWindowKey"), isWindowKey());
        // A column without an editor still needs these two names in the environment, because the
        // conditions mention them.
        environment.insert(QStringLiteral("isMouseOverTagEditorView"), editor ? ReactiveBooleanValueSourcePtr(editor->isMouseOverView()) : alwaysFalse());
        environment.insert(QStringLiteral("isTagFieldEditing"), editor ? ReactiveBooleanValueSourcePtr(editor->isFieldEditing()) : alwaysFalse());
        environment.insert(QStringLiteral("isMetadataItemElided"), guarded->isMetadataItemElided());
        environment.insert(QStringLiteral("isRowSelected"), isRowSelected());
        environment.insert(QStringLiteral("isRowEditing"), isRowEditing());
        environment.insert(QStringLiteral("isAlwaysShowingPlaceholders"), ColumnFieldReactivePatternMatch::alwaysShowPlaceholders());
        environment.insert(QStringLiteral("isDisplayingTags"), guarded->hasTags());
        // Shared by the editor's and the icon's patterns, so the two react to the same mouse and
        // selection states.
        const QString hover = QStringLiteral("isWindowKey && delayedIsMouseOverRow && isRowSelected && isMouseOverTagEditorView && !isMetadataItemElided");
        const QString nearby = QStringLiteral("((isWindowKey && delayedIsMouseOverRow) || isRowSelected) && !isMetadataItemElided");

        // Style of the tag editor. In an idle row it is hidden when the preference is off, when
        // tags are shown or when the column is elided. With the preference on, no tags and enough
        // room, no condition holds and the Subdued default shows the placeholder.
        auto editorStyle = ReactivePatternMatch::patternForEnvironment(environment);
        editorStyle->addPattern(QStringLiteral("isTagFieldEditing"), VLIConditionalDisplayStyleTagEditing);
        editorStyle->addPattern(hover, VLIConditionalDisplayStyleHover);
        editorStyle->addPattern(nearby, VLIConditionalDisplayStyleVisible);
        editorStyle->addPattern(QStringLiteral("isAlwaysShowingPlaceholders && isDisplayingTags"), VLIConditionalDisplayStyleHidden);
        editorStyle->addPattern(QStringLiteral("!isAlwaysShowingPlaceholders"), VLIConditionalDisplayStyleHidden);
        editorStyle->addPattern(QStringLiteral("isMetadataItemElided"), VLIConditionalDisplayStyleHidden);
        editorStyle->setDefaultResult(VLIConditionalDisplayStyleSubdued);
        auto editorCoalescer = ReactiveObjectCoalescer::coalescerForObjectValueSource(editorStyle);
        holds_.push_back(editorStyle);
        holds_.push_back(editorCoalescer);
        registerSourceForForcedUpdates(editorCoalescer);
        if (editor)
            setConditionalDisplayStyleConditionSource(editor, editorCoalescer);

        // Style of the tag icon, which stands for an empty column: tags on display hide it, so
        // that condition heads the list. A nearby mouse or a selection makes it Subdued, where the
        // editor becomes Visible.
        auto iconStyle = ReactivePatternMatch::patternForEnvironment(environment);
        iconStyle->addPattern(QStringLiteral("isDisplayingTags"), VLIConditionalDisplayStyleHidden);
        iconStyle->addPattern(QStringLiteral("isTagFieldEditing"), VLIConditionalDisplayStyleTagEditing);
        iconStyle->addPattern(hover, VLIConditionalDisplayStyleHover);
        iconStyle->addPattern(nearby, VLIConditionalDisplayStyleSubdued);
        iconStyle->addPattern(QStringLiteral("isAlwaysShowingPlaceholders && isDisplayingTags"), VLIConditionalDisplayStyleHidden);
        iconStyle->addPattern(QStringLiteral("!isAlwaysShowingPlaceholders"), VLIConditionalDisplayStyleHidden);
        iconStyle->addPattern(QStringLiteral("isMetadataItemElided"), VLIConditionalDisplayStyleHidden);
        iconStyle->setDefaultResult(VLIConditionalDisplayStyleSubdued);
        auto iconCoalescer = ReactiveObjectCoalescer::coalescerForObjectValueSource(iconStyle);
        holds_.push_back(iconStyle);
        holds_.push_back(iconCoalescer);
        registerSourceForForcedUpdates(iconCoalescer);
        if (QWidget* icon = guarded->tagIconView())
            setConditionalDisplayStyleConditionSource(icon, iconCoalescer);

        // No limit while the row is selected, else the outline's.
        outlineTagLimit_->setValue(outlineTagLimitValue());
        // The two lists name the sources the result depends on, and the lambda reads the same two.
        // With an outline limit of 3, a selected row gives no limit and shows all its tags, and a
        // deselected one gives 3 again.
        auto limit = std::make_shared<ReactiveObjectValuedExpression>(
            std::vector<ReactiveObjectValueSourcePtr>{outlineTagLimit_}, std::vector<ReactiveBooleanValueSourcePtr>{isRowSelected()},
            [selected = isRowSelected().get(), outline = outlineTagLimit_.get()] {
                return selected->value() ? QVariant() : outline->value();
            });
        auto limitCoalescer = ReactiveObjectCoalescer::coalescerForObjectValueSource(limit);
        holds_.push_back(limit);
        holds_.push_back(limitCoalescer);
        registerSourceForForcedUpdates(limitCoalescer);
        guarded->setConditionalDisplayTagLimitSource(limitCoalescer);
    });
    return tags;
}

// Turns the delegate's optional into a QVariant for the reactive source. No delegate and no limit
// both give an invalid one.
QVariant ActionProxyColumnarTableCellView::outlineTagLimitValue()
{
    const std::optional<int> limit = delegate() ? delegate()->tagLimitForCellView(this) : std::nullopt;
    return limit ? QVariant(*limit) : QVariant();
}

void ActionProxyColumnarTableCellView::updateTagsColumn()
{
    if (!tagsView_ || representsDeletedObject())
        return;
    // Applied to the view directly, so the limit is right for this update without waiting for the
    // coalesced source.
    const QVariant limit = isRowSelected()->value() ? QVariant() : outlineTagLimitValue();
    // Gets the outline's limit even while the row is selected; deselecting then brings back the
    // proper value.
    outlineTagLimit_->setValue(outlineTagLimitValue());
    tagsView_->setTagLimit(limit.isValid() ? std::optional<int>(limit.toInt()) : std::nullopt);
    // Comes after the limit, so the chips of a new task are met by the limit that belongs to it.
    tagsView_->setRepresentedObject(representedTask());
}

// The tag editor is kept out of the key mapping, so a request to edit the tags by key ends up
// here. A hidden column gives null, as focus could not go there.
QWidget* ActionProxyColumnarTableCellView::editingViewForUnmappedKey(const QString& key) const
{
    if (key != VLMTaskOrderedTags || !tagsView_ || tagsView_->isHidden())
        return nullptr;
    return tagEditorFocusView();
}

bool ActionProxyColumnarTableCellView::textFieldShouldEndEditing(VLITextField* field)
{
    // The tag editor commits through its column; whatever is left typed is dropped.
    if (tagsView_ && field == tagEditorFocusView())
        return true;
    return VLIActionProxyCellView::textFieldShouldEndEditing(field);
}

// Reorders the base's editing views to match the screen: title, columns from left to right, then
// whatever is left. With title, due, defer from the base and columns defer, due, the result is
// title, defer, due.
QList<QWidget*> ActionProxyColumnarTableCellView::editingViewsInTabOrder() const
{
    const QList<QWidget*> mapped = VLIActionProxyCellView::editingViewsInTabOrder();
    QList<QWidget*> views;
    // Accepts a view only if the base lists it and it has not been taken yet, so the calls below
    // may overlap without duplicates.
    auto take = [&](QWidget* view) {
        if (view && !views.contains(view) && mapped.contains(view))
            views.append(view);
    };
    take(titleTextField());
    // The first entry is skipped because the title has just been taken by itself.
    for (QWidget* column : columnsView_->orderedSubviews().mid(1)) {
        if (!column)
            continue;
        if (column == tagsView_.data()) {
            QWidget* editor = tagEditorFocusView();
            // The editor is absent from the base's list, so it bypasses take and is checked for
            // visibility here. isVisibleTo asks whether it would show if the cell did, which also
            // works before the window is on screen.
            if (editor && editor->isVisibleTo(const_cast<ActionProxyColumnarTableCellView*>(this)))
                views.append(editor);
        } else if (auto* item = dynamic_cast<VLIMetadataItemIconTextField*>(column)) {
            take(item->valueField());
        }
    }
    // Adds views without a column in the base's order; those already taken are ignored.
    for (QWidget* view : mapped)
        take(view);
    return views;
}

// Null when there is no tags column or it has no editor. Callers compare against it only after
// ruling out a null field or a missing column.
QWidget* ActionProxyColumnarTableCellView::tagEditorFocusView() const
{
    return tagsView_ ? static_cast<QWidget*>(tagsView_->tagEditorView()) : nullptr;
}

// ---- the metadata columns view's delegate ----

QList<QWidget*> ActionProxyColumnarTableCellView::columnViews()
{
    // Follows the manager's key order and makes missing views on the way. It holds no entry for
    // the title, while the width lists start with the title's width, so column i belongs to width
    // i + 1 there.
    QList<QWidget*> views;
    VLIMetadataItemsLayoutManager* manager = layoutManager();
    if (!manager)
        return views;
    for (const QString& keyPath : manager->columnFieldKeyPaths())
        if (QWidget* view = columnCellViewForKeyPath(keyPath))
            views.append(view);
    return views;
}

QVariantList ActionProxyColumnarTableCellView::columnWidths()
{
    VLIMetadataItemsLayoutManager* manager = layoutManager();
    if (!manager)
        return {};
    // The indent is added back to the cell's width, so that rows at different depths line up: a
    // row 760 wide indented by 40 asks for the same 800 as a row at the base indent.
    const double indent = relativeIndent();
    QVariantList widths = manager->columnsWidthsForAvailableWidth(widthAvailableToColumnsForCellWidth(width() + indent), indent);
    // Columns the cell could not make take no width.
    const QStringList keys = manager->columnFieldKeyPaths();
    QVariantList shown;
    if (!widths.isEmpty())
        shown.append(widths.first());
    // Drops the widths of keys without a view. Keys A, B, C with widths 300, 80, 60, 90 and no
    // view for B give 300, 80, 90: the title's width first, then A and C.
    for (int i = 0; i < keys.size() && i + 1 < widths.size(); ++i)
        if (existingColumnCellViewForKeyPath(keys.at(i)))
            shown.append(widths.at(i + 1));
    return shown;
}

// Filters exactly as columnWidths does, so that an index means the same column in both lists.
QVariantList ActionProxyColumnarTableCellView::minimumColumnWidths()
{
    VLIMetadataItemsLayoutManager* manager = layoutManager();
    if (!manager)
        return {};
    const QVariantList minimums = manager->minimumColumnWidths();
    const QStringList keys = manager->columnFieldKeyPaths();
    QVariantList shown;
    if (!minimums.isEmpty())
        shown.append(minimums.first());
    for (int i = 0; i < keys.size() && i + 1 < minimums.size(); ++i)
        if (existingColumnCellViewForKeyPath(keys.at(i)))
            shown.append(minimums.at(i + 1));
    return shown;
}

bool ActionProxyColumnarTableCellView::highlightUsingTextSizeForColumnAtIndex(int index)
{
    return delegate() ? delegate()->highlightUsingTextSizeForCellView(this, index) : false;
}

std::shared_ptr<ReactiveBooleanVariable> ActionProxyColumnarTableCellView::elidedVariableForColumnView(QWidget* view)
{
    // The tags view carries its own elided variable, which its patterns already use; handing out a
    // second one would split the state.
    if (view && view == tagsView_.data())
        return tagsView_->isMetadataItemElided();
    return VLIMetadataColumnsViewDelegate::elidedVariableForColumnView(view);
}

// ---- widths ----

double ActionProxyColumnarTableCellView::relativeIndent() const
{
    // A prototypic cell has no meaningful position in an outline, so its x is not used.
    if (isPrototypic() || !delegate())
        return 0;
    // How far the cell sits right of the base indent: x = 60 with a base of 20 gives 40.
    return x() - delegate()->baseIndentForCellView(const_cast<ActionProxyColumnarTableCellView*>(this));
}

// The fixed parts of the row that no column may use. With a circle of 18 they come to 18 + 5 + 3 +
// 16 = 42, plus the space between title and metadata.
double ActionProxyColumnarTableCellView::totalWidthInsetExcludingMetadataColumns() const
{
    const VLILayoutConstraintConstants* c = layoutConstants();
    const double circle = c ? c->statusCircleHeight() : 18;
    const double space = layoutManager() ? layoutManager()->spaceBetweenTitleAndMetadata() : 0;
    return circle + CircleToTitle + TitleLeadingMargin + space + TrailingColumnsMargin;
}

double ActionProxyColumnarTableCellView::widthAvailableToColumnsForCellWidth(double cellWidth) const
{
    return cellWidth - totalWidthInsetExcludingMetadataColumns();
}

// The part of the cell's width that the title's text cannot use, for measuring its height. It
// rounds down as layoutColumnarRow does, so text wraps in measuring as it does on screen: a cell
// 500 wide with a title width of 300.7 gives 500 - 300 + 6 = 206.
double ActionProxyColumnarTableCellView::titleInsetForCellWidth(double cellWidth, double indent) const
{
    VLIMetadataItemsLayoutManager* manager = layoutManager();
    if (!manager)
        return VLIActionProxyCellView::titleInsetForCellWidth(cellWidth, indent);
    const QVariantList widths = manager->columnsWidthsForAvailableWidth(widthAvailableToColumnsForCellWidth(cellWidth + indent), indent);
    // Without a manager or any widths there are no columns to allow for, so the base's inset
    // applies.
    if (widths.isEmpty())
        return VLIActionProxyCellView::titleInsetForCellWidth(cellWidth, indent);
    return std::max(0.0, cellWidth - std::floor(widths.first().toDouble()) + TitleFieldMargins);
}

double ActionProxyColumnarTableCellView::verticalSpaceAboveColumns() const
{
    const VLILayoutConstraintConstants* c = layoutConstants();
    return c ? c->verticalSpaceAboveMetadataColumnsViewForActionCells() : 2;
}

// ---- layout ----

QSize ActionProxyColumnarTableCellView::sizeHint() const
{
    QSize size = VLIActionProxyCellView::sizeHint();
    const VLILayoutConstraintConstants* c = layoutConstants();
    // A one-line title must not make the row lower than its columns. With the fallback numbers the
    // least height is 2 + 16 = 18.
    const int columns = int(std::ceil(verticalSpaceAboveColumns() + (c ? c->heightForMetadata() : 16)));
    size.setHeight(std::max(size.height(), columns));
    return size;
}

void ActionProxyColumnarTableCellView::resizeEvent(QResizeEvent* event)
{
    // The base's fluid line is not used: the row is laid out here alone.
    VLIContentTableCellView::resizeEvent(event);
    layoutColumnarRow();
}

void ActionProxyColumnarTableCellView::layoutMetadataLine(const QRect&)
{
    // The columns replace the fluid line.
}

// Places the title, circle, columns and note for the cell's present size. It runs on resize, on a
// change of manager and after each contents update, so it must give the same result when repeated.
// The title's height is worked out first, since the circle and the note take their positions from
// it.
void ActionProxyColumnarTableCellView::layoutColumnarRow()
{
    const VLILayoutConstraintConstants* c = layoutConstants();
    const double circle = c ? c->statusCircleHeight() : 18;
    const double circleLeft = c ? c->columnStatusCircleLeadingInset() : 0;
    const double circleTop = c ? c->columnsStatusCircleTopPadding() : 0;
    const double titleTop = c ? c->verticalSpaceAboveTitleFieldForColumnsActionCells() : 2;
    const double space = layoutManager() ? layoutManager()->spaceBetweenTitleAndMetadata() : 0;

    // Has to come before columnWidths, which leaves out columns that have no view yet.
    columnsView_->updateSubviews();
    const QVariantList widths = columnWidths();
    if (!widths.isEmpty())
        titleWidth_ = std::max(0.0, std::floor(widths.first().toDouble()));
    // With the fallback numbers this is 3 + 0 + 18 + 5 = 26.
    const double titleX = TitleLeadingMargin + circleLeft + circle + CircleToTitle;
    // Without widths the title takes all the room up to the trailing margin: 400 - 26 - 16 = 358
    // in a cell 400 wide.
    const double titleW = widths.isEmpty() ? std::max(0.0, width() - titleX - TrailingColumnsMargin) : titleWidth_;
    // An open note takes the bottom of the row, under the title and the columns.
    const double noteContent = inlineNote() && inlineNote()->noteTextView() ? inlineNote()->heightOfContent() : 0;
    // The gap and the padding count only with an open note. A content height of 40.2 with a gap of
    // 6 and no padding reserves 41 + 6 = 47.
    const int note = noteContent > 0 ? int(std::ceil(noteContent)) + int(std::lround(verticalSpaceAboveNote())) + int(bottomPadding()) : 0;
    // In a row 80 high with titleTop 2, a note of 47 and no group spacing, the title gets 78 - 47
    // = 31. A row that is too low gives 0, not a negative height.
    const int titleH = std::max(0, int(height() - titleTop) - note - int(std::lround(groupSpacingBelowContent())));
    layoutTitle(QRect(int(titleX), int(titleTop), int(titleW), titleH));
    // The circle beside the title's line, which the title field centres in its area.
    const double circleY = titleH >= circle ? titleTop + std::floor((titleH - circle) / 2) : circleTop;
    // For a title 31 high and a circle of 18, the y is 2 + floor(13 / 2) = 8. A title area lower
    // than the circle uses the fixed top padding instead.
    statusCircle()->setGeometry(int(TitleLeadingMargin + circleLeft), int(circleY), int(circle), int(circle));
    const double columnsX = titleX + titleW + space;
    const double columnsTop = verticalSpaceAboveColumns();
    // The right edge stays at the trailing margin. In a cell too narrow for its title the width
    // would turn negative, so it stops at 0.
    columnsView_->setGeometry(int(columnsX), int(columnsTop), std::max(0, int(width() - TrailingColumnsMargin - columnsX)),
                              std::max(0, int(height() - columnsTop) - note - int(std::lround(groupSpacingBelowContent()))));
    // Follows setGeometry, because the columns are spread over the view's new size.
    columnsView_->layoutColumns();
    // The note begins where the title's area ends, in the height reserved for it above.
    layoutNoteHost(int(titleTop) + titleH);
    // Last, as it skips hidden columns and should see them as this layout left them.
    updateTabLoop();
}

double ActionProxyColumnarTableCellView::heightOfMetadataForObject(platform::KeyValueObservable* object,
                                                                   const VLIOutlineLayoutContext& context)
{
    // The columns sit beside the title: they add no height of their own; an open note does.
    return heightOfNoteForObject(object, context);
}

double ActionProxyColumnarTableCellView::verticalSpaceAboveNote() const
{
    // Used both for reserving the note's height in layoutColumnarRow and for placing the note, so
    // the two agree.
    const VLILayoutConstraintConstants* c = layoutConstants();
    return c ? c->verticalSpaceBetweenTitleFieldAndNoteViewForColumnarActionCells() : 6;
}

double ActionProxyColumnarTableCellView::noteLeadingInset() const
{
    // Comes to 30 with the fallback numbers, four to the right of the title's x of 26.
    const VLILayoutConstraintConstants* c = layoutConstants();
    // Where the title's text starts (the note view insets its text like the title).
    return TitleLeadingMargin + (c ? c->columnStatusCircleLeadingInset() : 0) + (c ? c->statusCircleHeight() : 18) + CircleToTitle + 4;
}

// Ends the note at the same right edge as the last column.
double ActionProxyColumnarTableCellView::noteTrailingInset() const { return TrailingColumnsMargin; }

// ---- keyboard and hit testing ----

void ActionProxyColumnarTableCellView::updateTabLoop()
{
    if (isPrototypic())
        return;
    QWidget* focus = QApplication::focusWidget();
    // While a column or the note has the focus, an edit may be under way, so both orders stay as
    // they are until a later layout. Focus in the title does not hold the update back.
    if (focus && focus != titleField() && isAncestorOf(focus))
        return;
    QList<QPointer<QWidget>> loop;
    loop.append(titleField());
    // The edit machinery's Tab follows the key mapping's order: keep it the columns'.
    QList<std::pair<QString, QWidget*>> mapped;
    for (QWidget* column : columnsView_->orderedSubviews().mid(1)) {
        if (!column)
            continue;
        // Two separate roles: target is what Tab moves to, field is what the key mapping holds. A
        // button column or the tag editor has a target but no field.
        QWidget* target = nullptr;
        QWidget* field = nullptr;
        if (auto* item = dynamic_cast<VLIMetadataItemIconTextField*>(column)) {
            // The item chooses between its parts, so a column showing just an icon can offer
            // something other than its field.
            target = item->viewAcceptingFirstResponder();
            field = item->valueField();
        } else if (column == tagsView_.data()) {
            target = tagEditorFocusView();
        } else if (column->focusPolicy() != Qt::NoFocus) {
            target = column;
        }
        // Every column keeps its place in the mapping, shown or not.
        if (const QString key = representedObjectKeyForDetailTextField(field); field && !key.isEmpty())
            mapped.append({key, field});
        // Hidden columns and ones not yet in a window are passed over, since Tab could not stop
        // there.
        if (target && column->window() && !column->isHidden())
            loop.append(target);
    }
    if (QWidget* note = noteTextView())
        loop.append(note);
    // Removing a key before setting it again moves it to the end, so after the loop these keys
    // stand in column order. Keys without a column, such as the title's, keep their place ahead of
    // them.
    for (const auto& [key, field] : mapped) {
        representedObjectKeyDetailFieldMapping().removeKey(key);
        representedObjectKeyDetailFieldMapping().set(key, field);
    }
    // setTabOrder links two widgets at a time, so neighbours are chained from first to last.
    for (int i = 0; i + 1 < loop.size(); ++i)
        if (loop.at(i) && loop.at(i + 1))
            QWidget::setTabOrder(loop.at(i), loop.at(i + 1));
    tabLoop_ = loop;
}

// ---- toggles ----

void ActionProxyColumnarTableCellView::pressIconOfColumn(const QString& keyPath)
{
    // The cast also gives null for a column of another kind, such as tags or a button, which is
    // then treated like a missing one.
    auto* item = dynamic_cast<VLIMetadataItemIconTextField*>(existingColumnCellViewForKeyPath(keyPath));
    if (!item) {
        // No such column: the row may still be selected, nothing is edited.
        performedCellViewSelectionIfPreferredToButtonAction();
        return;
    }
    // A click on the icon and the toggle methods below both arrive here, so they act alike.
    handleInlineEditingFieldIconPressed(item->imageView());
}

void ActionProxyColumnarTableCellView::toggleProjectFieldEditing() { pressIconOfColumn(VLMTaskAssignedProjectTask); }
void ActionProxyColumnarTableCellView::toggleDeferFieldEditing() { pressIconOfColumn(VLMTaskDateToStart); }
void ActionProxyColumnarTableCellView::togglePlannedFieldEditing() { pressIconOfColumn(VLMTaskDatePlanned); }
void ActionProxyColumnarTableCellView::toggleDueFieldEditing() { pressIconOfColumn(VLMTaskDateDue); }
void ActionProxyColumnarTableCellView::toggleTimeEstimateFieldEditing() { pressIconOfColumn(VLMTaskEstimatedTimeSpan); }
void ActionProxyColumnarTableCellView::toggleCompletionFieldEditing() { pressIconOfColumn(VLMTaskDateCompleted); }

void ActionProxyColumnarTableCellView::toggleTagsFieldEditing()
{
    // The tags column is not an icon text field, so pressIconOfColumn cannot serve it; its editor
    // is started directly. Nothing happens while the column is hidden.
    if (tagsView_ && !tagsView_->isHidden())
        if (TagEditorView* editor = tagsView_->tagEditorView())
            editor->startTextEditingIfNeeded();
}

void ActionProxyColumnarTableCellView::toggleRepeatFieldEditing()
{
    // The icon tells the delegate where the click was. Without a repeat column the delegate is
    // still told, with a null view.
    auto* item = dynamic_cast<VLIMetadataItemIconTextField*>(existingColumnCellViewForKeyPath(VLMTaskRepeats));
    // The delegate may not care (its calls have no-op defaults).
    if (TableCellViewDelegate* actions = delegate())
        actions->cellViewClickedRepeatButton(this, item ? item->imageView() : nullptr);
}

void ActionProxyColumnarTableCellView::toggleNotificationsFieldEditing()
{
    auto* item = dynamic_cast<VLIMetadataItemIconTextField*>(existingColumnCellViewForKeyPath(VLMTaskAlarms));
    if (TableCellViewDelegate* actions = delegate())
        actions->cellViewClickedAlarmsButton(this, item ? item->imageView() : nullptr);
}

// ---- hooks ----

bool ActionProxyColumnarTableCellView::validateStringInField(const QString& string, const QWidget* field) const
{
    // The completion fields choose objects; they validate nothing typed.
    if (field && (field == projectField_.data() || field == tagEditorFocusView()))
        return true;
    return VLIActionProxyCellView::validateStringInField(string, field);
}

void ActionProxyColumnarTableCellView::updateCellContents()
{
    // The base goes first; the tags column has no contents update registered and is filled by hand
    // below. Layout comes last, when the views and their contents are in place.
    VLIActionProxyCellView::updateCellContents();
    if (representsDeletedObject())
        return;
    updateTagsColumn();
    columnsView_->updateSubviews();
    layoutColumnarRow();
}

void ActionProxyColumnarTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    VLIActionProxyCellView::representedObjectChangedValueForKeyPath(keyPath);
    // Binding a node reports every key and updates the contents anyway.
    if (isSendingRepresentedObjectChangeNotificationsForSetNode() || needsUpdateCellContents())
        return;
    // Reacts only to keys the delegate observes for this cell. It marks the contents as stale
    // instead of updating at once, so several changes in a row can share one update.
    if (delegate() && delegate()->currentObserverPathsForTableViewCell(this).contains(keyPath))
        setNeedsUpdateCellContents(true);
}

void ActionProxyColumnarTableCellView::prepareForReuse()
{
    VLIActionProxyCellView::prepareForReuse();
    // The tags column stops observing the old action.
    if (tagsView_)
        tagsView_->letGoOfRepresentedObjectsForReuse();
}

void ActionProxyColumnarTableCellView::representedObjectWillBeDeleted()
{
    VLIActionProxyCellView::representedObjectWillBeDeleted();
    if (!tagsView_)
        return;
    // A cell on its way to reuse lets go of the task in the same way as prepareForReuse; otherwise
    // the column is given a null object.
    if (isResettingForReuse())
        tagsView_->letGoOfRepresentedObjectsForReuse();
    else
        tagsView_->setRepresentedObject(nullptr);
}

void ActionProxyColumnarTableCellView::updateSelectionStatusForMultiSelection(bool multiSelection)
{
    // The base goes first, so the tags column is told when the cell's own selection status is up
    // to date.
    VLIActionProxyCellView::updateSelectionStatusForMultiSelection(multiSelection);
    if (tagsView_)
        tagsView_->tableRowSelectionStatusDidChange();
}

// ---- action and project rows ----

VLMTask* ActionColumnarTableCellView::taskForRepresentedObject(platform::KeyValueObservable* object) const
{
    return VLIActionTableCellViewAssistant::taskForRepresentedObject(object);
}

bool ActionColumnarTableCellView::isRepresentedObjectLegal(platform::KeyValueObservable* object) const
{
    // Null is legal, as a cell can be without an object. Anything else has to be a task.
    return !object || dynamic_cast<VLMTask*>(object);
}

QFont ActionColumnarTableCellView::titleFontForObject(platform::KeyValueObservable* object) const
{
    return VLIActionTableCellViewAssistant::titleFontForTask(taskForRepresentedObject(object));
}

QString ActionColumnarTableCellView::titlePlaceholderForObject(platform::KeyValueObservable* object) const
{
    return VLIActionTableCellViewAssistant::titlePlaceholderForTask(taskForRepresentedObject(object));
}

double ActionColumnarTableCellView::bottomPadding() const
{
    const VLILayoutConstraintConstants* c = layoutConstants();
    // layoutColumnarRow adds this only under an open note.
    return c ? c->bottomPaddingForColumnarActionCells() : 0;
}

VLMTask* ProjectColumnarTableCellView::taskForRepresentedObject(platform::KeyValueObservable* object) const
{
    return VLIProjectTableCellViewAssistant::taskForRepresentedObject(object);
}

bool ProjectColumnarTableCellView::isRepresentedObjectLegal(platform::KeyValueObservable* object) const
{
    // A project row may be bound to the project info or to the project's task, so both are
    // accepted; taskForRepresentedObject turns either into the task the columns read.
    return !object || dynamic_cast<VLMProjectInfo*>(object) || dynamic_cast<VLMTask*>(object);
}

QFont ProjectColumnarTableCellView::titleFontForObject(platform::KeyValueObservable*) const
{
    // The same font for each project row, whatever the object, unlike action rows, where it
    // depends on the task.
    return VLIProjectTableCellViewAssistant::titleFont();
}

QString ProjectColumnarTableCellView::titlePlaceholderForObject(platform::KeyValueObservable*) const
{
    return VLIProjectTableCellViewAssistant::titlePlaceholder();
}

} // namespace velloc
