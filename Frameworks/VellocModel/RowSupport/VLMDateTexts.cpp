/*
 * Maps date keys to date kinds and back, and turns dates, counts and field names into localized
 * texts. A key-based label passes the isDateKey check, then becomes a kind, then a word from
 * primaryLabel; the date items of the row fields end in the same function, so both paths show the
 * same words. Export headers are built from those labels, and the dated strings from a header plus
 * the relative formatter. The only state is the pair of formatters created on first use.
 */
#include "VellocModel/RowSupport/VLMDateTexts.h"

#include "TesselBase/TBAssertions.h"
#include "TesselFoundation/VLRelativeDateFormatter.h"
#include "TesselFoundation/VLXMLDate.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/VLMTr.h"

#include <climits>

// Stored and effective keys collapse into one kind, so a round trip through VLMDateKeyForDateKind
// turns an effective key into its stored one: VLMTaskEffectiveDatePlanned gives Planned, which
// gives VLMTaskDatePlanned.
VLMDateKind VLMDateKindForDateKey(const QString& key)
{
    if (key == VLMTaskDatePlanned || key == VLMTaskEffectiveDatePlanned)
        return VLMDateKind::Planned;
    if (key == VLMTaskDateToStart || key == VLMTaskEffectiveDateToStart)
        return VLMDateKind::Defer;
    if (key == VLMTaskDateCompleted || key == VLMTaskEffectiveDateCompleted)
        return VLMDateKind::Completed;
    if (key == VLMActiveObjectDateHidden || key == VLMActiveObjectEffectiveDateHidden)
        return VLMDateKind::Dropped;
    // The due keys are not tested above; they arrive here together with unrelated keys. A caller
    // that must tell the two apart has to check first, as primaryLabelForDateKey does.
    return VLMDateKind::Due;
}

QString VLMDateKeyForDateKind(VLMDateKind kind)
{
    switch (kind) {
    case VLMDateKind::Due: return VLMTaskDateDue;
    case VLMDateKind::Planned: return VLMTaskDatePlanned;
    case VLMDateKind::Defer: return VLMTaskDateToStart;
    case VLMDateKind::Completed: return VLMTaskDateCompleted;
    case VLMDateKind::Dropped: return VLMActiveObjectDateHidden;
    }
    // Reached only by a value cast from outside the enum. The switch has no default, so a compiler
    // that warns about unhandled enum values can point to a newly added kind.
    return VLMTaskDateDue;
}

// ---- labels ----

namespace {

// Has to list the keys VLMDateKindForDateKey tests plus the two due keys, which that function
// accepts only by falling through. A date key added there but not here would get no label.
bool isDateKey(const QString& key)
{
    for (const QString& k : {VLMTaskDateDue, VLMTaskEffectiveDateDue, VLMTaskDatePlanned, VLMTaskEffectiveDatePlanned,
                             VLMTaskDateToStart, VLMTaskEffectiveDateToStart, VLMTaskDateCompleted,
                             VLMTaskEffectiveDateCompleted, VLMActiveObjectDateHidden, VLMActiveObjectEffectiveDateHidden})
        if (key == k)
            return true;
    return false;
}

// Shared by primaryLabelForDateKey and label(), so a changed word here also changes the export
// headers.
QString primaryLabel(VLMDateKind kind)
{
    switch (kind) {
    case VLMDateKind::Due: return VLMTr::tr("Due", "The label of an action's due date");
    case VLMDateKind::Planned: return VLMTr::tr("Planned", "The label of an action's planned date");
    case VLMDateKind::Defer: return VLMTr::tr("Defer", "The label of an action's defer date");
    case VLMDateKind::Completed: return VLMTr::tr("Completed", "The label of an action's completion date");
    case VLMDateKind::Dropped: return VLMTr::tr("Dropped", "The label of an action's drop date");
    }
    return {};
}

} // namespace

QString VLMFieldLabelProvider::primaryLabelForDateKey(const QString& key)
{
    // Must come before the kind lookup, which would otherwise label an unknown key "Due".
    if (!isDateKey(key)) {
        TB_NOTREACHED(QStringLiteral("no date label for the key %1").arg(key));
        return {};
    }
    return primaryLabel(VLMDateKindForDateKey(key));
}

QString VLMFieldLabelProvider::label(OutlineMetadataItem item, int usage)
{
    const bool placeholder = usage == Placeholder;
    switch (item) {
    case OutlineMetadataItem::Project:
        return placeholder ? VLMTr::tr("No Project", "An empty project field")
            : VLMTr::tr("Project", "The label of an action's project field");
    case OutlineMetadataItem::Flagged:
        return placeholder ? VLMTr::tr("Not Flagged", "An empty flag field") : VLMTr::tr("Flagged", "The label of an action's flag");
    case OutlineMetadataItem::Tags:
        return placeholder ? VLMTr::tr("No Tags", "An empty tags field") : VLMTr::tr("Tags", "The label of an action's tags field");
    case OutlineMetadataItem::EstimatedDuration:
        return placeholder ? VLMTr::tr("No Estimate", "An empty estimate field")
            : VLMTr::tr("Estimate", "The label of an action's estimate field");
    // Date items borrow only their label from primaryLabel; the placeholder is a sentence of its
    // own because it can't be assembled from the label in every language.
    case OutlineMetadataItem::Defer:
        return placeholder ? VLMTr::tr("No Defer Date", "An empty defer date field") : primaryLabel(VLMDateKind::Defer);
    case OutlineMetadataItem::Due:
        return placeholder ? VLMTr::tr("No Due Date", "An empty due date field") : primaryLabel(VLMDateKind::Due);
    case OutlineMetadataItem::Completed:
        return placeholder ? VLMTr::tr("Not Completed", "An empty completion date field") : primaryLabel(VLMDateKind::Completed);
    case OutlineMetadataItem::Repeat:
        return placeholder ? VLMTr::tr("Does Not Repeat", "An empty repetition field")
            : VLMTr::tr("Repeat", "The label of an action's repetition field");
    case OutlineMetadataItem::Note:
        return placeholder ? VLMTr::tr("No Note", "An empty note field") : VLMTr::tr("Note", "The label of an action's note field");
    case OutlineMetadataItem::Notifications:
        return placeholder ? VLMTr::tr("No Notifications", "An empty notifications field")
            : VLMTr::tr("Notifications", "The label of an action's notifications field");
    case OutlineMetadataItem::Planned:
        return placeholder ? VLMTr::tr("No Planned Date", "An empty planned date field") : primaryLabel(VLMDateKind::Planned);
    }
    return {};
}

// These are whole phrases, not primaryLabel plus a suffix: Completed becomes "Completion Dates"
// and Dropped becomes "Drop Dates". A renamed kind therefore has to be changed in both functions.
QString VLMFieldLabelProvider::multiplesLabel(VLMDateKind kind)
{
    switch (kind) {
    case VLMDateKind::Due: return VLMTr::tr("Due Dates");
    case VLMDateKind::Planned: return VLMTr::tr("Planned Dates");
    case VLMDateKind::Defer: return VLMTr::tr("Defer Dates");
    case VLMDateKind::Completed: return VLMTr::tr("Completion Dates");
    case VLMDateKind::Dropped: return VLMTr::tr("Drop Dates");
    }
    return {};
}

// ---- task date texts ----

QString VLMTaskDateTexts::stringForDate(const QDateTime& date)
{
    return VLXMLDateString(date);
}

QString VLMTaskDateTexts::deferredUntilDateHeader()
{
    // The trailing space belongs to the header, so the date can be appended directly, as headed()
    // does.
    return VLMFieldLabelProvider::primaryLabelForDateKey(VLMTaskDateToStart) + QLatin1Char(' ');
}

QString VLMTaskDateTexts::plannedDateHeader()
{
    return VLMFieldLabelProvider::primaryLabelForDateKey(VLMTaskDatePlanned) + QLatin1Char(' ');
}

QString VLMTaskDateTexts::dueDateHeader()
{
    return VLMFieldLabelProvider::primaryLabelForDateKey(VLMTaskDateDue) + QLatin1Char(' ');
}

namespace {

QString headed(const QString& header, const QDateTime& date)
{
    // The header is dropped together with the missing date; otherwise an invalid date would leave
    // a lone "Due " in the text.
    return date.isValid() ? header + VLRelativeDateFormatter::humanReadableDateAndTimeString(date) : QString();
}

} // namespace

QString VLMTaskDateTexts::deferredUntilDateStringForDate(const QDateTime& date)
{
    return headed(deferredUntilDateHeader(), date);
}

QString VLMTaskDateTexts::plannedDateStringForDate(const QDateTime& date)
{
    return headed(plannedDateHeader(), date);
}

QString VLMTaskDateTexts::dueDateStringForDate(const QDateTime& date)
{
    return headed(dueDateHeader(), date);
}

QString VLMTaskDateTexts::stringForAvailableActionCount(qint64 count)
{
    // The plural argument is an int, so the 64-bit count is capped before the cast: 3,000,000,000
    // is shown as 2,147,483,647 instead of wrapping to a negative number. Zero and negative counts
    // give an empty string.
    return count > 0 ? VLMTr::tr("%n available", "A count of available actions", int(qMin<qint64>(count, INT_MAX))) : QString();
}

QString VLMTaskDateTexts::stringForDueSoonActionCount(qint64 count)
{
    return count > 0 ? VLMTr::tr("%n due soon", "A count of actions due soon", int(qMin<qint64>(count, INT_MAX))) : QString();
}

QString VLMTaskDateTexts::stringForOverdueActionCount(qint64 count)
{
    return count > 0 ? VLMTr::tr("%n overdue", "A count of overdue actions", int(qMin<qint64>(count, INT_MAX))) : QString();
}

const VLTimeSpanFormatter& VLMTaskDateTexts::briefTimeSpanFormatter()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const VLTimeSpanFormatter brief;
    return brief;
}

const VLTimeSpanFormatter& VLMTaskDateTexts::verboseTimeSpanFormatter()
{
    // The verbose flag is set through a setter, so the lambda prepares a mutable formatter and the
    // static that receives it can still be const.
    static const VLTimeSpanFormatter verbose = [] {
        VLTimeSpanFormatter f;
        f.setUsesVerboseFormat(true);
        return f;
    }();
    return verbose;
}
