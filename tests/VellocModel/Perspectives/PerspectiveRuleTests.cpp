// The rules of custom perspectives: what each kind of rule matches in the
// fixture database, how aggregates combine, what cannot be applied (kept as
// it was read, reported, matching nothing), and dates as the clock moves.
#include "PerspectiveTestSupport.h"

#include "Platform/PropertyList.h"
#include "VellocModel/Perspectives/VLMCustomPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMPerspectiveRule.h"

#include <gtest/gtest.h>

using namespace perspectivetest;

namespace {

// A rule as it is stored: a dictionary of one key, the rule's name, with its argument as the
// value. Aggregates nest the same shape, as in R("all", L({R("inbox", true)})).
QVariant R(const char* name, const QVariant& value) { return QVariantMap{{QString::fromLatin1(name), value}}; }
QVariant L(std::initializer_list<QVariant> items) { return QVariantList(items); }
QVariant M(std::initializer_list<std::pair<QString, QVariant>> items)
{
    QVariantMap m;
    for (const auto& [k, v] : items)
        m.insert(k, v);
    return m;
}
// The match word goes in unchecked, so a test can pass one that is not known, such as "most".
// Empty ids give an empty identifiers list, not a missing one.
QVariant tags(const char* match, const QStringList& ids)
{
    QVariantList list;
    for (const QString& id : ids)
        list << id;
    return R("tags", M({{"match", QString::fromLatin1(match)}, {"identifiers", list}}));
}
QVariant date(std::initializer_list<std::pair<QString, QVariant>> items) { return R("date", M(items)); }

// The actions (projects' root actions left out) a perspective in action mode shows.
QStringList actionsMatching(const Database& db, const QVariant& rules)
{
    // The mode has to be given: settings without it are in project mode, as the project test below
    // shows, and their predicate is meant for projects, not tasks.
    const VLMCustomPerspectiveSettings settings(QStringLiteral("test"),
                                                {{VLMPerspectiveRulesKey, rules}, {VLMPerspectiveModeKey, qint64(VLMPerspectiveModeActions)}});
    return matching(db.context, VLMTaskEntityName, settings.contentPredicate());
}

QByteArray xml(const QVariant& value)
{
    // Rules are compared as XML text because that keeps types apart: true and 1 are written as
    // different elements, though two variants holding them can compare equal. A value that cannot
    // be written gives the fixed text instead.
    return platform::PropertyList::write(value, platform::PropertyListFormat::XML).value_or(QByteArray("(not a property list)"));
}

} // namespace

TEST(PerspectiveRules, EachKindOfRuleMatchesItsActions)
{
    Database db;
    struct Row {
        const char* what;
        QVariant rule;
        QStringList expected;
    };
    // The rows can be checked against each other. "Available" gives Draft, Taxes, Groceries, Buy
    // milk and Idea; "due soon or flagged" gives Email, Build and Idea; "all" of the two leaves
    // Idea. An action without an estimate does not count as zero minutes: it is absent from "at
    // most 30 minutes". Paint's defer date is beyond the 2-day window and inside the 3-day one.
    // "plumber milk" finds nothing because both words have to occur in the same action.
    const Row rows[] = {
        {"remaining", R("availability", "remaining"), allActionsBut({"Old chore", "Abandoned"})},
        {"available: not deferred, on hold or waiting in a sequence", R("availability", "available"),
         names({"Draft", "Taxes", "Groceries", "Buy milk", "Idea"})},
        {"first available of each project, every inbox item", R("availability", "firstAvailable"), names({"Draft", "Taxes", "Buy milk", "Idea"})},
        {"completed", R("availability", "completed"), names({"Old chore"})},
        {"dropped", R("availability", "dropped"), names({"Abandoned"})},
        {"flagged", R("status", "flagged"), names({"Build", "Idea"})},
        {"due soon", R("status", "dueSoon"), names({"Email"})},
        {"overdue", R("status", "overdue"), names({"Taxes"})},
        {"any of a tag counts its child tags", tags("any", {db.errands->persistentIdentifier()}), names({"Draft", "Groceries", "Buy milk"})},
        {"all of a tag and its child", tags("all", {db.errands->persistentIdentifier(), db.hardware->persistentIdentifier()}), names({"Draft"})},
        {"all of two unrelated tags", tags("all", {db.errands->persistentIdentifier(), db.waiting->persistentIdentifier()}), {}},
        {"none of a tag", tags("none", {db.errands->persistentIdentifier()}), allActionsBut({"Draft", "Groceries", "Buy milk"})},
        {"untagged", R("untagged", true), allActionsBut({"Draft", "Groceries", "Buy milk", "Call plumber"})},
        {"in a folder, at any depth", R("container", M({{"identifiers", L({db.work->persistentIdentifier()})}})),
         names({"Draft", "Review", "Ship", "Build", "Announce", "Email", "Post"})},
        {"in a project", R("container", M({{"identifiers", L({db.home->persistentIdentifier()})}})),
         names({"Paint", "Taxes", "Groceries", "Old chore", "Abandoned", "Call plumber"})},
        {"in the inbox", R("inbox", true), names({"Buy milk", "Idea"})},
        {"due tomorrow", date({{"field", "due"}, {"relation", "tomorrow"}}), names({"Email"})},
        {"due yesterday", date({{"field", "due"}, {"relation", "yesterday"}}), names({"Taxes"})},
        {"due today", date({{"field", "due"}, {"relation", "today"}}), {}},
        {"deferred within the next 3 days", date({{"field", "defer"}, {"relation", "next"}, {"amount", 3}, {"unit", "day"}}), names({"Paint"})},
        {"deferred within the next 2 days", date({{"field", "defer"}, {"relation", "next"}, {"amount", 2}, {"unit", "day"}}), {}},
        {"completed within the last week", date({{"field", "completed"}, {"relation", "last"}, {"amount", 1}, {"unit", "week"}}),
         names({"Old chore"})},
        {"without a due date (the effective one)", date({{"field", "due"}, {"relation", "none"}}), allActionsBut({"Email", "Taxes"})},
        {"due before a moment", date({{"field", "due"}, {"relation", "before"}, {"date", "2026-06-15T00:00:00Z"}}), names({"Taxes"})},
        {"due after a moment", date({{"field", "due"}, {"relation", "after"}, {"date", "2026-06-15T00:00:00Z"}}), names({"Email"})},
        {"due between two moments, inclusive",
         date({{"field", "due"}, {"relation", "between"}, {"date", "2026-06-14T00:00:00Z"}, {"end", "2026-06-14T12:00:00Z"}}), names({"Taxes"})},
        {"added today", date({{"field", "added"}, {"relation", "today"}}), allActions()},
        {"at most 30 minutes", R("duration", M({{"relation", "atMost"}, {"minutes", 30}})), names({"Draft", "Groceries", "Idea"})},
        {"at least 60 minutes", R("duration", M({{"relation", "atLeast"}, {"minutes", 60}})), names({"Review"})},
        {"without an estimate", R("duration", M({{"relation", "none"}})), allActionsBut({"Draft", "Review", "Groceries", "Idea"})},
        {"a word of the note, accents ignored", R("text", "cafe"), names({"Taxes"})},
        {"every word, a quoted phrase kept", R("text", "\"call plumber\""), names({"Call plumber"})},
        {"words that are nowhere", R("text", "plumber milk"), {}},
        {"plain actions", R("kind", "action"), allActions()},
        {"action groups", R("kind", "group"), names({"Ship", "Announce"})},
        {"actions without children", R("kind", "leaf"), allActionsBut({"Ship", "Announce"})},
        // Aggregates nest.
        {"an empty all matches everything", R("all", L({})), allActions()},
        {"an empty any matches nothing", R("any", L({})), {}},
        {"available and (due soon or flagged)",
         R("all", L({R("availability", "available"), R("any", L({R("status", "dueSoon"), R("status", "flagged")}))})), names({"Idea"})},
        {"remaining, none of them errands",
         R("all", L({R("availability", "remaining"), R("none", L({tags("any", {db.errands->persistentIdentifier()})}))})),
         allActionsBut({"Old chore", "Abandoned", "Draft", "Groceries", "Buy milk"})},
        {"flagged inbox items or available home actions",
         R("any", L({R("all", L({R("inbox", true), R("status", "flagged")})),
                     R("all", L({R("container", M({{"identifiers", L({db.home->persistentIdentifier()})}})), R("availability", "available")}))})),
         names({"Idea", "Taxes", "Groceries"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const VLMPerspectiveRule rule = VLMPerspectiveRule::fromPropertyList(row.rule);
        // Checked besides the matches because rules that cannot be applied match nothing: a row
        // that expects no actions would otherwise pass on a rule that was not understood at all.
        EXPECT_TRUE(rule.isApplicable()) << rule.problems().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(actionsMatching(db, row.rule), row.expected);
        // What was read is written back as it was.
        EXPECT_EQ(xml(rule.propertyList()), xml(row.rule));
    }
}

TEST(PerspectiveRules, DateOnlyBoundsStandForTheirWholeLocalDay)
{
    Database db;
    // The day is taken from the fixture in local time, so the bounds and the due date agree in
    // whatever time zone the test runs.
    const QDate taxesDay = db.taxes->dateDue().toLocalTime().date();
    const QString day = taxesDay.toString(Qt::ISODate);
    const QString dayAfter = taxesDay.addDays(1).toString(Qt::ISODate);
    // Both bounds are the same day, say the 14th. As whole days they cover it from its start to
    // its end, and Taxes is inside. Read as two moments they would be one instant at midnight and
    // miss whatever is due later that day.
    EXPECT_EQ(actionsMatching(db, date({{"field", "due"}, {"relation", "between"}, {"date", day}, {"end", day}})), names({"Taxes"}));
    // "Before" counts from the start of the day, so Taxes, due on that day, is out. With the next
    // day as the bound, the whole of that day lies before it and Taxes matches.
    EXPECT_EQ(actionsMatching(db, date({{"field", "due"}, {"relation", "before"}, {"date", day}})), QStringList());
    EXPECT_EQ(actionsMatching(db, date({{"field", "due"}, {"relation", "before"}, {"date", dayAfter}})), names({"Taxes"}));
    // After a day is after its end: the day itself does not count.
    EXPECT_EQ(actionsMatching(db, date({{"field", "due"}, {"relation", "after"}, {"date", day}})), names({"Email"}));
}

TEST(PerspectiveRules, ProjectModeTestsProjectsByTheirRootActions)
{
    Database db;
    struct Row {
        const char* what;
        QVariant rule;
        QStringList expected;
    };
    const Row rows[] = {
        {"every remaining project", QVariant(), names({"Launch", "Home"})},
        {"projects in a folder", R("container", M({{"identifiers", L({db.work->persistentIdentifier()})}})), names({"Launch"})},
        {"by name", R("text", "home"), names({"Home"})},
        {"projects are not plain actions", R("kind", "action"), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QVariantMap settings;
        // An invalid variant marks the row without rules, and its key is left out altogether.
        // Rules that are present but unreadable show nothing, as a later test checks with a text,
        // while absent rules show what remains.
        if (row.rule.isValid())
            settings.insert(VLMPerspectiveRulesKey, row.rule);
        const VLMCustomPerspectiveSettings s(QStringLiteral("test"), settings);
        EXPECT_EQ(s.contentEntityName(), VLMProjectInfoEntityName);
        EXPECT_EQ(matching(db.context, VLMProjectInfoEntityName, s.contentPredicate()), row.expected);
    }
    // The search words narrow what the rules match, in either mode.
    const VLMCustomPerspectiveSettings searched(QStringLiteral("test"), {{VLMPerspectiveSearchFilterKey, QStringLiteral("laun")}});
    // Without rules the settings match Launch and Home; "laun" then keeps Launch, so part of a
    // word is enough.
    EXPECT_EQ(matching(db.context, VLMProjectInfoEntityName, searched.contentPredicate()), names({"Launch"}));
}

TEST(PerspectiveRules, WithoutRulesAPerspectiveShowsEveryRemainingAction)
{
    Database db;
    const VLMCustomPerspectiveSettings s(QStringLiteral("test"), {{VLMPerspectiveModeKey, qint64(VLMPerspectiveModeActions)}});
    // The two questions differ: having no rules is not the same as having rules that cannot be
    // applied. The first shows everything that remains, the second nothing.
    EXPECT_FALSE(s.hasStoredRules());
    EXPECT_TRUE(s.canApplyRules());
    EXPECT_EQ(matching(db.context, VLMTaskEntityName, s.contentPredicate()), allActionsBut({"Old chore", "Abandoned"}));
}

TEST(PerspectiveRules, RulesThisVersionCannotApplyAreKeptReportedAndMatchNothing)
{
    Database db;
    // A known rule to put beside each one that cannot be applied. By itself it matches five
    // actions, so merely skipping the other part would show them.
    const QVariant available = R("availability", "available");
    struct Row {
        const char* what;
        QVariant rule;
        const char* problem; // a part of the reported line
    };
    QVariantList deep = {R("status", "flagged")};
    // Each pass wraps the list so far in one more "all". Were the maximum 3, the four passes would
    // put "flagged" under four aggregates, and the tree built in the loop below adds a fifth.
    // "flagged" is itself a known rule, so the depth is the only ground for the report.
    for (int i = 0; i < VLMPerspectiveRuleMaximumDepth + 1; ++i)
        deep = {R("all", deep)};
    // Each row has a single defect, since the loop expects exactly one reported line. Types are
    // taken strictly: minutes given as the text "30" are reported although they read as a number.
    // An empty identifiers list is no defect; the rows that have one are reported for the match
    // word or the extra key.
    const Row rows[] = {
        {"an unknown rule", R("color", "red"), "unknown rule \"color\""},
        {"an unknown availability", R("availability", "sometimes"), "\"availability\": value \"sometimes\""},
        {"an availability that is not a text", R("availability", 3), "\"availability\""},
        {"an unknown status", R("status", "urgent"), "\"status\""},
        {"tags that are not a dictionary", R("tags", "Errands"), "\"tags\": the value is not a dictionary"},
        {"an unknown tag match", tags("most", {}), "match \"most\""},
        {"tag identifiers that are not texts", R("tags", M({{"match", "any"}, {"identifiers", L({1})}})), "identifiers"},
        {"a tag rule with a key this version does not know",
         R("tags", M({{"match", "any"}, {"identifiers", L({})}, {"weights", L({})}})), "keys this version does not know"},
        {"an aggregate that is not a list", R("all", "x"), "\"all\": the value is not a list"},
        {"a rule with two keys", M({{"inbox", true}, {"untagged", true}}), "one key"},
        {"a rule that is not a dictionary", QVariant(QStringLiteral("inbox")), "one key"},
        {"untagged false", R("untagged", false), "\"untagged\""},
        {"negative minutes", R("duration", M({{"relation", "atMost"}, {"minutes", -5}})), "minutes"},
        {"minutes as a text", R("duration", M({{"relation", "atMost"}, {"minutes", "30"}})), "minutes"},
        {"an unknown duration relation", R("duration", M({{"relation", "about"}, {"minutes", 30}})), "relation \"about\""},
        {"a date amount of zero", date({{"field", "due"}, {"relation", "next"}, {"amount", 0}, {"unit", "day"}}), "amount"},
        {"an unknown date unit", date({{"field", "due"}, {"relation", "next"}, {"amount", 1}, {"unit", "fortnight"}}), "unit \"fortnight\""},
        {"an unknown date field", date({{"field", "soon"}, {"relation", "today"}}), "field \"soon\""},
        {"an unknown date relation", date({{"field", "due"}, {"relation", "soon"}}), "relation \"soon\""},
        {"a date that is not a date", date({{"field", "due"}, {"relation", "before"}, {"date", "yesterday"}}), "date is not"},
        {"a range without its end", date({{"field", "due"}, {"relation", "between"}, {"date", "2026-06-01"}}), "end is not"},
        {"a date rule with a key this version does not know", date({{"field", "due"}, {"relation", "today"}, {"timeZone", "UTC"}}),
         "key \"timeZone\""},
        {"a text that is not a text", R("text", 5), "\"text\""},
        {"an unknown kind", R("kind", "folder"), "\"kind\""},
        {"rules nested too deep", deep.front(), "nest more than"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Inside an aggregate beside a known rule, and under "none", where
        // treating it as false would show everything.
        for (const QVariant& tree : {R("all", L({available, row.rule})), R("none", L({row.rule}))}) {
            const VLMPerspectiveRule rule = VLMPerspectiveRule::fromPropertyList(tree);
            EXPECT_FALSE(rule.isApplicable());
            // Exactly one line: the known neighbour and the enclosing aggregate add none of their
            // own. This is an ASSERT because front() on the next line needs a list that is not
            // empty.
            ASSERT_EQ(rule.problems().size(), 1) << rule.problems().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(rule.problems().front().contains(QString::fromUtf8(row.problem))) << rule.problems().front().toStdString();
            EXPECT_EQ(xml(rule.propertyList()), xml(tree)) << "kept exactly as read";
            EXPECT_EQ(actionsMatching(db, tree), QStringList());
            EXPECT_EQ(matching(db.context, VLMTaskEntityName, rule.predicate()), QStringList());
        }
        const VLMCustomPerspectiveSettings settings(QStringLiteral("test"), {{VLMPerspectiveRulesKey, R("none", L({row.rule}))}});
        EXPECT_FALSE(settings.canApplyRules());
        // One part that cannot be applied makes the whole perspective unapplicable. The caller
        // learns of it from this error, as an empty result alone looks the same as rules that
        // happened to match nothing.
        const platform::Error error = settings.unapplicableRulesError();
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPerspectiveRulesNotApplicable));
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
    // Rules stored as something other than a rule are not "no rules": they show nothing too.
    const VLMCustomPerspectiveSettings damaged(QStringLiteral("test"), {{VLMPerspectiveRulesKey, QStringLiteral("all")}});
    // "all" is the name of an aggregate, but here it is a bare text and no rule. The key is
    // present, so the default of showing what remains does not apply.
    EXPECT_FALSE(damaged.canApplyRules());
    EXPECT_EQ(matching(db.context, VLMProjectInfoEntityName, damaged.contentPredicate()), QStringList());
}

TEST(PerspectiveRules, RulesMadeHereKeepTheirPartsAsRead)
{
    const VLMPerspectiveRule unknown = VLMPerspectiveRule::fromPropertyList(R("color", M({{"hue", 0.5}})));
    // Built with the factory functions instead of being read from a property list. The part that
    // was read is taken in whole, and it makes the aggregate around it unapplicable just as it
    // would in a tree that was read.
    const VLMPerspectiveRule made = VLMPerspectiveRule::allOf({VLMPerspectiveRule::rule(QStringLiteral("inbox"), true), unknown});
    EXPECT_EQ(made.type(), VLMPerspectiveRule::Type::All);
    EXPECT_FALSE(made.isApplicable());
    EXPECT_EQ(xml(made.propertyList()), xml(R("all", L({R("inbox", true), R("color", M({{"hue", 0.5}}))}))));
    // The parts keep their order, and an unknown rule keeps the name it was read with while its
    // type says only Unknown.
    EXPECT_EQ(made.rules().at(1).name(), QStringLiteral("color"));
    EXPECT_EQ(made.rules().at(1).type(), VLMPerspectiveRule::Type::Unknown);
}

TEST(PerspectiveRules, DatesRelativeToNowFollowTheClock)
{
    Database db;
    const QVariant dueToday = date({{"field", "due"}, {"relation", "today"}});
    const VLMPerspectiveRule rule = VLMPerspectiveRule::fromPropertyList(dueToday);
    ASSERT_TRUE(rule.dependsOnTime());
    EXPECT_TRUE(rule.predicate()->dependsOnTime());
    EXPECT_FALSE(VLMPerspectiveRule::fromPropertyList(date({{"field", "due"}, {"relation", "before"}, {"date", "2026-06-15"}})).dependsOnTime());

    const QDate today = db.clock.now.toLocalTime().date();
    // The next boundary of a day relation is the next local midnight.
    EXPECT_EQ(rule.nextTimeBoundary(db.clock.now, &db.context), today.addDays(1).startOfDay());
    EXPECT_EQ(actionsMatching(db, dueToday), QStringList());
    // At exactly midnight the new day has begun, so Email, due tomorrow as the fixture starts, is
    // now due today. One day further it belongs to yesterday and drops out again.
    db.clock.now = today.addDays(1).startOfDay();
    EXPECT_EQ(actionsMatching(db, dueToday), names({"Email"}));
    db.clock.now = db.clock.now.addDays(1);
    EXPECT_EQ(actionsMatching(db, dueToday), QStringList());

    // A window reaching to now: Paint's defer date enters "next 1 day" two
    // days on, and leaves once the clock passes it.
    const QVariant deferSoon = date({{"field", "defer"}, {"relation", "next"}, {"amount", 1}, {"unit", "day"}});
    db.clock.now = modeltest::at("2026-06-15T12:00:00.000");
    const QDateTime paint = db.paint->dateToStart();
    EXPECT_EQ(actionsMatching(db, deferSoon), QStringList());
    // This takes the clock from 12:00 on the 15th to 12:00 on the 17th. One day ahead of the first
    // does not reach Paint's defer date; one day ahead of the second does.
    db.clock.now = db.clock.now.addDays(2);
    EXPECT_EQ(actionsMatching(db, deferSoon), names({"Paint"}));
    const QDateTime boundary = VLMPerspectiveRule::fromPropertyList(deferSoon).nextTimeBoundary(db.clock.now, &db.context);
    ASSERT_TRUE(boundary.isValid());
    // The boundary has to lie strictly after the given time. Were it equal, a caller that waits
    // for the boundary and then asks for the next would get the same moment back and never move
    // on.
    EXPECT_GT(boundary, db.clock.now);
    // One millisecond past the defer date Paint is out, as the last check shows, so the boundary
    // may be no later than that. An earlier one is allowed.
    EXPECT_LE(boundary, paint.addMSecs(1)) << "the defer date passing is a boundary";
    db.clock.now = paint.addMSecs(1);
    EXPECT_EQ(actionsMatching(db, deferSoon), QStringList());
}
