#pragma once
// The model's texts about an action's dates and estimates: the labels of the
// row fields (defer, planned, due…), the date texts exports and scripts
// write, the count texts of a row, and the estimate formatters.

#include "VellocModel/RowSupport/VLMOutlineMetadataItem.h"
#include "TesselFoundation/VLTimeSpanFormatter.h"

#include <QDateTime>
#include <QString>

// The kinds of date an inspector and the notification settings name (raw values fixed).
enum class VLMDateKind : int {
    Due = 0,
    Planned = 1,
    Defer = 2,
    Completed = 3,
    Dropped = 4, // only the inspector's last date field
};
using DateKind = VLMDateKind;

// The kind of a date key: defer, planned, due, completed and dropped keys
// (stored or effective); any other key is the due kind.
VLMDateKind VLMDateKindForDateKey(const QString& key);
// The stored key of a kind (VLMTaskDateDue…, VLMActiveObjectDateHidden for dropped).
QString VLMDateKeyForDateKind(VLMDateKind kind);

class VLMFieldLabelProvider {
public:
    enum Usage : int {
        Label = 0,       // the field's name ("Due")
        Placeholder = 1, // what an empty field shows ("No Due Date")
    };

    // The short label of a date key ("Defer", "Planned", "Due", "Completed",
    // "Dropped"; stored or effective key). Any other key is a programming
    // error: logged, and the text is empty.
    static QString primaryLabelForDateKey(const QString& key);
    // The label of a row's metadata item in a usage (any usage but 1 is 0).
    static QString label(OutlineMetadataItem item, int usage);
    // The plural name of a kind of date ("Due Dates"), as notification settings name them.
    static QString multiplesLabel(VLMDateKind kind);
};
using FieldLabelProvider = VLMFieldLabelProvider;

// Texts about actions' dates and counts (class functions of the action).
class VLMTaskDateTexts {
public:
    // The text form of a date scripts and callbacks receive: the XML form,
    // ISO 8601 in UTC ("2026-12-25T16:00:00.000Z"), which reads back through
    // the date parser and VLXMLDateFromString; empty for no date.
    static QString stringForDate(const QDateTime& date);

    // Headers before a date in exports: the field's primary label and a space ("Due ").
    static QString deferredUntilDateHeader();
    static QString plannedDateHeader();
    static QString dueDateHeader();
    // The header followed by the date and time as a person reads them
    // ("Due Mon, Dec 14, 2026, 5:00 PM"); empty for no date.
    static QString deferredUntilDateStringForDate(const QDateTime& date);
    static QString plannedDateStringForDate(const QDateTime& date);
    static QString dueDateStringForDate(const QDateTime& date);

    // Counts of a row ("3 available", "1 due soon", "2 overdue"); empty for none.
    static QString stringForAvailableActionCount(qint64 count);
    static QString stringForDueSoonActionCount(qint64 count);
    static QString stringForOverdueActionCount(qint64 count);

    // The estimate's formatters (VLMTaskEstimatedTimeSpan, seconds): the brief
    // one of the estimate field ("1h 30m") and the verbose one read out for
    // accessibility ("1 hour, 30 minutes"). Calendar days; the current locale.
    static const VLTimeSpanFormatter& briefTimeSpanFormatter();
    static const VLTimeSpanFormatter& verboseTimeSpanFormatter();
};
