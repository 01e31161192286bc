#pragma once
// Repetition rules of actions. The rule string is an iCalendar recurrence rule
// (RFC 5545 RRULE: "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH"), expanded by libical;
// the schedule type says whether occurrences follow the rule's own dates
// (regularly) or are counted from each completion, the anchor date key which
// of the action's dates is the occurrence (the others keep their distance to
// it). See docs/repetition-rules.md.
//
// Repetitions ("@1w", "~2d") are the older, simpler form: a unit, a count and
// whether the dates are fixed; they convert to and from rule strings.

#include "Platform/Error.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// VLMErrorDomain codes of repetition rules.
enum VLMRepetitionErrorCode : int {
    VLMErrorInvalidRepetitionRule = 120,        // the rule string is not a rule this model can expand
    VLMErrorRepetitionNotSupported = 121,       // the database cannot hold this kind of repetition
    VLMErrorRepetitionNotExpressible = 122,     // a rule that no simple repetition (unit, count, fixed) describes
};

enum VLMRepetitionScheduleType : int {
    VLMRepetitionScheduleTypeNone = 0,
    VLMRepetitionScheduleTypeRegularly = 1,      // the rule's own dates, whenever the action is completed
    VLMRepetitionScheduleTypeFromCompletion = 2, // counted from the day (or moment) of completion
};

// The older description of schedule type and anchor as one value.
enum VLMRepetitionMethod : int {
    VLMRepetitionMethodNone = 0,
    VLMRepetitionMethodFixed = 1,      // regularly, on the due date
    VLMRepetitionMethodDeferAgain = 2, // from completion, on the defer date
    VLMRepetitionMethodDueAgain = 3,   // from completion, on the due date
};

// How the method is stored (VLMTaskRepetitionMethod).
inline const QString VLMRepetitionMethodStringFixed = QStringLiteral("fixed");
inline const QString VLMRepetitionMethodStringDeferAgain = QStringLiteral("start-after-completion");
inline const QString VLMRepetitionMethodStringDueAgain = QStringLiteral("due-after-completion");
QString VLMRepetitionMethodToString(int method);   // empty for none
int VLMRepetitionMethodFromString(const QString& string); // none for anything else

enum VLMRepetitionUnit : qint64 {
    VLMRepetitionUnitNone = 0,
    VLMRepetitionUnitMinute = 1,
    VLMRepetitionUnitHour = 2,
    VLMRepetitionUnitDay = 3,
    VLMRepetitionUnitWeek = 4,
    VLMRepetitionUnitMonth = 5,
    VLMRepetitionUnitYear = 6,
};

// A simple repetition: every `count` units; fixed keeps to the schedule,
// otherwise it counts from completion. `reserved` is carried as found.
struct VLMRepetition {
    qint64 unit = VLMRepetitionUnitNone;
    qint64 count = 0;
    quint8 fixed = 0;
    quint8 reserved = 0;
    bool operator==(const VLMRepetition&) const = default;
};

inline constexpr int VLMRepetitionDefaultScheduleType = VLMRepetitionScheduleTypeRegularly;
inline const QString VLMRepetitionRuleDefaultRuleString = QStringLiteral("FREQ=WEEKLY");
inline constexpr VLMRepetitionUnit VLMRepetitionDefaultRepetitionUnit = VLMRepetitionUnitWeek;
// Rule strings come from outside (scripts, imports, other devices): longer ones are refused unread.
inline constexpr int VLMRepetitionRuleMaximumLength = 1024;

// "@2w" (fixed) or "~3d" / "3 days" (from completion), the forms review
// intervals use. False for anything else.
bool VLMRepetitionFromString(const QString& string, VLMRepetition* outRepetition);
// Empty for a repetition without a unit of the table or a count below 1.
QString VLMRepetitionToString(const VLMRepetition& repetition);
// The simple repetition a rule and method describe: a rule of FREQ and
// INTERVAL only (any other part has no simple form).
bool VLMRepetitionFromRepetitionRuleString(const QString& ruleString, int method, VLMRepetition* outRepetition,
                                           platform::Error* outError = nullptr);
// The rule string and method of a simple repetition (fixed: the fixed
// method; otherwise due again after completion).
bool VLMRepetitionRuleStringFromRepetition(const VLMRepetition& repetition, QString* outRuleString, int* outMethod,
                                           platform::Error* outError = nullptr);
int VLMRepetitionScheduleTypeFromRepetitionMethod(int method);       // none for an unknown method
QString VLMRepetitionAnchorDateKeyFromRepetitionMethod(int method);   // the defer date key for defer-again, else the due date key

// An action's three dates (invalid: not set).
struct VLMRepetitionDates {
    QDateTime defer;
    QDateTime planned;
    QDateTime due;
    bool operator==(const VLMRepetitionDates&) const = default;
};

class VLMRepetitionRule {
public:
    // The rule checked and ready to expand. `anchorDateKey` is one of the
    // defer, planned or due date keys (empty: due); `occurrence` is the date
    // of the current occurrence when known. Without anchor-date support the
    // database holds only what a method describes: no planned anchor, no
    // regular repetition on the defer date, no catching up. None, with
    // VLMErrorInvalidRepetitionRule or VLMErrorRepetitionNotSupported, otherwise.
    static std::optional<VLMRepetitionRule> initWithRepetitionRuleString(const QString& ruleString, int scheduleType,
                                                                         const QString& anchorDateKey,
                                                                         const QDateTime& occurrence,
                                                                         bool catchUpAutomatically,
                                                                         bool supportsAnchorDateRepetitions,
                                                                         platform::Error* outError = nullptr);
    // The method closest to a schedule type and anchor (a regular one is
    // fixed whatever its anchor); none for schedule type none.
    static int lossyRepetitionMethodFromScheduleType(int scheduleType, const QString& anchorDateKey);

    // Upper case, without an "RRULE:" prefix or white space.
    QString ruleString() const;
    int scheduleType() const { return scheduleType_; }
    const QString& anchorDateKey() const { return anchorDateKey_; }
    const QDateTime& occurrence() const { return occurrence_; }
    bool catchUpAutomatically() const { return catchUp_; }
    int repetitionMethod() const { return lossyRepetitionMethodFromScheduleType(scheduleType_, anchorDateKey_); }
    // Occurrences left, this one included (COUNT); none without a count.
    std::optional<int> remainingCount() const;
    // The last moment an occurrence may fall on (UNTIL; a date alone lasts
    // to the end of that day in the local time zone); invalid without one.
    QDateTime until() const;

    // The rule's occurrences after `start`, which is its first (COUNT counts
    // it), at most `limit` of them, in UTC. Days and longer are reckoned on
    // the local wall clock (09:00 stays 09:00 across daylight saving), minutes
    // and hours in elapsed time.
    std::vector<QDateTime> occurrencesAfter(const QDateTime& start, int limit) const;

    // What completing (or dropping) the occurrence with these dates at
    // `completion` leads to: the next occurrence's dates and the rule it
    // continues with (COUNT lowered by the occurrences passed), or
    // `exhausted` when the series has none. The anchor is the anchor date,
    // else the first set of due, planned and defer; other dates keep their
    // distance to it. Without any date there is no occurrence to move to
    // (exhausted): such an action is resolved as any action is.
    struct Step {
        bool exhausted = false;
        VLMRepetitionDates dates;
        QString ruleString;
        int occurrencesPassed = 0;
        // Local wall-clock milliseconds the dates moved by (elapsed time for
        // minutes and hours): what an action's children move by too.
        qint64 shift = 0;
        bool shiftIsElapsed = false;
    };
    Step nextOccurrence(const VLMRepetitionDates& dates, const QDateTime& completion) const;
    // `date` moved as a step moved the dates (invalid stays invalid).
    static QDateTime shifted(const QDateTime& date, const Step& step);

    // "Repeats every 2 weeks on Monday and Thursday", "Repeats 3 days after completion".
    QString summaryText() const;

    struct Parts;
    ~VLMRepetitionRule();
    VLMRepetitionRule(const VLMRepetitionRule&);
    VLMRepetitionRule& operator=(const VLMRepetitionRule&);
    VLMRepetitionRule(VLMRepetitionRule&&) noexcept;
    VLMRepetitionRule& operator=(VLMRepetitionRule&&) noexcept;

private:
    VLMRepetitionRule();
    std::unique_ptr<Parts> parts_;
    int scheduleType_ = VLMRepetitionDefaultScheduleType;
    QString anchorDateKey_;
    QDateTime occurrence_;
    bool catchUp_ = false;
};
