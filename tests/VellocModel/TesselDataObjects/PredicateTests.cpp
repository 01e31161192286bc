// The data objects' predicates and fetch requests, as a table over the small
// fetching database: each predicate, the actions it accepts, and how it reads.
#include "FetchingTestSupport.h"

#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"

#include <gtest/gtest.h>

using namespace fetchtest;

namespace {

// make receives the test's database because some predicates need its objects or its clock.
// Building inside a function also puts off reading the key constants until the test runs, when
// other files' globals are initialized. A null format means the text isn't checked.
struct PredicateCase {
    const char* name;
    std::function<TDOPredicatePtr(Database&)> make;
    QStringList expected;   // the actions accepted, by name
    const char* format = nullptr; // its predicateFormat, when the case is about it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PredicateCase. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const PredicateCase& c, std::ostream* os) { *os << c.name; }

// The 17 tasks of the fetching database. This must be defined above predicateCases, whose
// initializers read it through allBut; globals in one file are initialized from top to bottom.
const QStringList allTasks = names({"Launch", "Draft", "Review", "Ship", "Build", "Announce", "Email", "Post", "Home", "Paint",
                                    "Taxes", "Groceries", "Old chore", "Abandoned", "Call plumber", "Buy milk", "Idea"});

// Keeps the order of allTasks, which matters because the lists are compared element by element. A
// misspelled name removes nothing and shows up only as a failing case.
QStringList allBut(std::initializer_list<const char*> excluded)
{
    QStringList out = allTasks;
    for (const char* e : excluded)
        out.removeAll(QString::fromUtf8(e));
    return out;
}

// parent.sequential has all three values here: nil (no parent), NO, and YES (Email, Post).
const QString parentSequential = QStringLiteral("parent.sequential");

// The parent.sequential cases split the 17 tasks into 4 nil, 2 YES and 11 NO. "== NO" accepts just
// the 11, because nil is not NO, while "!= NO" accepts 4 + 2 = 6, because nil does differ from NO.
// The check mark predicates treat nil as off: CheckMarkNotOn accepts 4 + 11 = 15. childrenCount
// splits them too: 13 tasks have none, Ship and Announce have 2, Launch and Home at least 3. An
// ordering comparison never accepts nil, so tasks without a due date are missing from "earlier
// than".
const PredicateCase predicateCases[] = {
    {"TrueOfADerivedKey", [](Database&) { return TDOKeyPathTruePredicate(VLMTaskAvailable); },
     names({"Launch", "Draft", "Home", "Taxes", "Groceries", "Buy milk", "Idea"}), "available == YES"},
    {"FalseOfADerivedKey", [](Database&) { return TDOKeyPathFalsePredicate(VLMTaskRemaining); }, names({"Old chore", "Abandoned"}),
     "remaining == NO"},
    {"NilIsNotYes", [](Database&) { return TDOKeyPathTruePredicate(parentSequential); }, names({"Email", "Post"})},
    {"NilIsNotNo", [](Database&) { return TDOKeyPathFalsePredicate(parentSequential); },
     allBut({"Launch", "Home", "Buy milk", "Idea", "Email", "Post"})},
    {"IsNil", [](Database&) { return TDOKeyPathIsNilPredicate(parentSequential); }, names({"Launch", "Home", "Buy milk", "Idea"}),
     "parent.sequential == nil"},
    {"EqualToNil", [](Database&) { return TDOKeyPathEqualToValuePredicate(parentSequential, QVariant()); },
     names({"Launch", "Home", "Buy milk", "Idea"})},
    {"NilIsNotEqualToNo", [](Database&) { return TDOKeyPathNotEqualToValuePredicate(parentSequential, false); },
     names({"Launch", "Home", "Buy milk", "Idea", "Email", "Post"}), "parent.sequential != NO"},
    {"DateCompletedIsNull", [](Database&) { return TDOKeyPathIsNilPredicate(VLMTaskDateCompleted); }, allBut({"Old chore"}),
     "dateCompleted == nil"},
    {"DateCompletedIsNotNil", [](Database&) { return TDOKeyPathIsNotNilPredicate(VLMTaskDateCompleted); }, names({"Old chore"}),
     "dateCompleted != nil"},
    {"CheckMarkOn", [](Database&) { return TDOCheckMarkOnPredicate(VLMTaskFlagged); }, names({"Build", "Groceries", "Idea"}),
     "flagged == YES"},
    {"CheckMarkOffWantsTheOtherKeyNilOrNo", [](Database&) { return TDOCheckMarkOffPredicate(VLMTaskFlagged, parentSequential); },
     allBut({"Build", "Groceries", "Idea", "Email", "Post"}),
     "(flagged == NO AND (parent.sequential == nil OR parent.sequential == NO))"},
    {"CheckMarkNotOn", [](Database&) { return TDOCheckMarkNotOnPredicate(parentSequential, parentSequential); },
     allBut({"Email", "Post"}), "(parent.sequential == nil OR (parent.sequential != nil AND parent.sequential == NO))"},
    {"DateLaterThan", [](Database& f) { return TDOKeyPathCompareToValuePredicate(VLMTaskDateToStart, TDOPredicateGreaterThan, f.clock.now); },
     names({"Paint"})},
    {"DateEarlierThanSkipsNil",
     [](Database& f) { return TDOKeyPathCompareToValuePredicate(VLMTaskDateDue, TDOPredicateLessThan, f.clock.now.addDays(2)); },
     names({"Taxes", "Email"})},
    {"NumbersOfAnyWidthAreEqual",
     [](Database&) { return TDOKeyPathCompareToValuePredicate(VLMTreeObjectChildrenCount, TDOPredicateEqualTo, 2.0); },
     names({"Ship", "Announce"})},
    {"AtLeast", [](Database&) { return TDOKeyPathCompareToValuePredicate(VLMTreeObjectChildrenCount, TDOPredicateGreaterThanOrEqualTo, qint64(3)); },
     names({"Launch", "Home"}), "childrenCount >= 3"},
    {"AtMost", [](Database&) { return TDOKeyPathCompareToValuePredicate(VLMTreeObjectChildrenCount, TDOPredicateLessThanOrEqualTo, 0); },
     allBut({"Launch", "Home", "Ship", "Announce"})},
    {"TextsOrderAsStrings", [](Database&) { return TDOKeyPathCompareToValuePredicate(VLMNamedObjectName, TDOPredicateLessThan, QStringLiteral("C")); },
     names({"Abandoned", "Announce", "Build", "Buy milk"})},
    {"DifferentKindsDoNotOrder", [](Database&) { return TDOKeyPathCompareToValuePredicate(VLMNamedObjectName, TDOPredicateLessThan, 5); },
     {}},
    {"BeginsWithMindsCase", [](Database&) { return TDOKeyPathCompareToValuePredicate(VLMNamedObjectName, TDOPredicateBeginsWith, QStringLiteral("Bu")); },
     names({"Build", "Buy milk"}), "name BEGINSWITH \"Bu\""},
    {"BeginsWithLowerCaseFindsNone",
     [](Database&) { return TDOKeyPathCompareToValuePredicate(VLMNamedObjectName, TDOPredicateBeginsWith, QStringLiteral("bu")); }, {}},
    {"InTexts",
     [](Database&) {
         // No task is called Nope: a listed value without a match is no error, and it still
         // appears in the format, in the order given.
         return TDOKeyPathCompareToValuePredicate(VLMNamedObjectName, TDOPredicateIn, QStringList{"Draft", "Post", "Nope"});
     },
     names({"Draft", "Post"}), "name IN {\"Draft\", \"Post\", \"Nope\"}"},
    {"InObjects",
     [](Database& f) {
         // Objects are wrapped as reference variants to be compared with the parent value. Only
         // the task's own parent counts, not one further up, so Build is not accepted although it
         // has a parent.
         return TDOKeyPathCompareToValuePredicate(
             VLMTreeObjectParent, TDOPredicateIn,
             QVariantList{TDOObject::referenceVariant(f.launch->task()), TDOObject::referenceVariant(f.announce)});
     },
     names({"Draft", "Review", "Ship", "Email", "Post"})},
    {"And", [](Database&) { return TDOAndPredicateFromPredicates({TDOKeyPathTruePredicate(VLMTaskFlagged), TDOKeyPathTruePredicate(VLMTaskAvailable)}); },
     names({"Groceries", "Idea"})},
    {"Or", [](Database&) { return TDOOrPredicateFromPredicates({TDOKeyPathTruePredicate(VLMTaskFlagged), TDOKeyPathIsNotNilPredicate(VLMTaskDateDue)}); },
     names({"Build", "Groceries", "Idea", "Taxes", "Email"}), "(flagged == YES OR dateDue != nil)"},
    {"NestedAndsFlatten",
     [](Database&) {
         // The inner AND's terms join the outer one, so the format shows three terms in a single
         // pair of parentheses. The names equal those of CheckMarkOn, since the flagged tasks are
         // all remaining and have no project info.
         return TDOAndPredicateFromPredicates({TDOAndPredicateFromPredicates({TDOKeyPathTruePredicate(VLMTaskRemaining),
                                                                              TDOKeyPathTruePredicate(VLMTaskFlagged)}),
                                               TDOKeyPathIsNilPredicate(VLMTaskProjectInfo)});
     },
     names({"Build", "Groceries", "Idea"}), "(remaining == YES AND flagged == YES AND projectInfo == nil)"},
    {"Not", [](Database&) { return TDONotPredicate(TDOKeyPathTruePredicate(VLMTaskRemaining)); }, names({"Old chore", "Abandoned"}),
     "NOT remaining == YES"},
    {"EmptyAndIsTrue", [](Database&) { return TDOAndPredicateFromPredicates({}); }, allTasks, "TRUEPREDICATE"},
    {"EmptyOrIsFalse", [](Database&) { return TDOOrPredicateFromPredicates({}); }, {}, "FALSEPREDICATE"},
    {"TextEqualIgnoresCase", [](Database&) { return TDOCaseInsensitiveTextPredicate(VLMNamedObjectName, QStringLiteral("buy MILK"), TDOPredicateEqualTo); },
     names({"Buy milk"}), "name ==[c] \"buy MILK\""},
    {"TextBeginsWithIgnoresCase", [](Database&) { return TDOCaseInsensitiveTextPredicate(VLMNamedObjectName, QStringLiteral("ta"), TDOPredicateBeginsWith); },
     names({"Taxes"}), "name BEGINSWITH[c] \"ta\""},
    {"TextEqualIsTheWholeText", [](Database&) { return TDOCaseInsensitiveTextPredicate(VLMNamedObjectName, QStringLiteral("call"), TDOPredicateEqualTo); },
     {}},
    {"TextKeepsAccents",
     [](Database&) { return TDOCaseInsensitiveTextPredicate(VLMNamedObjectNote, QStringLiteral("RECEIPTS FROM THE CAFÉ"), TDOPredicateEqualTo); },
     names({"Taxes"})},
    {"TextAccentsCount",
     [](Database&) { return TDOCaseInsensitiveTextPredicate(VLMNamedObjectNote, QStringLiteral("receipts from the cafe"), TDOPredicateEqualTo); },
     {}},
    {"TextOtherComparisonsMatchNothing",
     [](Database&) { return TDOCaseInsensitiveTextPredicate(VLMNamedObjectName, QStringLiteral("Taxes"), TDOPredicateIn); }, {}},
};

// No shared state: the class exists to carry the parameter.
class Predicates : public ::testing::TestWithParam<PredicateCase> {};

TEST_P(Predicates, AcceptTheirActions)
{
    // A fresh database for each case, so cases can't affect one another and may run in any order.
    Database f;
    const PredicateCase& c = GetParam();
    const TDOPredicatePtr predicate = c.make(f);
    platform::Error error;
    // The request has no sort descriptors, so nothing is assumed about the order of the result and
    // the names are sorted before comparing.
    const std::vector<TDOObject*> found = f.context.executeFetchRequest({VLMTaskEntityName, predicate, {}, QStringLiteral("test")}, &error);
    EXPECT_TRUE(error.isNull());
    // The predicate's own text is printed on a mismatch, which shows what was really evaluated.
    EXPECT_EQ(sortedNames(found), c.expected) << predicate->predicateFormat().toStdString();
    if (c.format) {
        EXPECT_EQ(predicate->predicateFormat(), QString::fromUtf8(c.format));
    }
}

// The generator turns a case into a test such as Table/Predicates.AcceptTheirActions/IsNil.
// GoogleTest requires these names to be unique and made of letters, digits and underscores, so a
// new case can't use spaces or repeat a name.
INSTANTIATE_TEST_SUITE_P(Table, Predicates, ::testing::ValuesIn(predicateCases),
                         [](const ::testing::TestParamInfo<PredicateCase>& info) { return std::string(info.param.name); });

// This runs as suite Predicates, apart from Table/Predicates above, so the plain TEST doesn't
// clash with the parameterized fixture. Predicates can be asked about their keys without a
// database.
TEST(Predicates, NameTheKeyPathsTheyRead)
{
    QSet<QString> paths;
    // Nesting is the point here: the paths have to come up through AND and NOT, two from the check
    // mark predicate and one from the text predicate.
    TDOAndPredicateFromPredicates({TDOCheckMarkOffPredicate(VLMTaskFlagged, parentSequential),
                                   TDONotPredicate(TDOCaseInsensitiveTextPredicate(VLMNamedObjectName, QStringLiteral("x"), TDOPredicateEqualTo))})
        ->collectKeyPaths(paths);
    EXPECT_EQ(paths, (QSet<QString>{VLMTaskFlagged, parentSequential, VLMNamedObjectName}));
    EXPECT_FALSE(TDOKeyPathTruePredicate(VLMTaskFlagged)->dependsOnTime());
    // The final true marks the block as depending on time. OR must report it even though its other
    // part doesn't depend on time, and NOT must pass it on from the predicate it wraps.
    const TDOPredicatePtr timed = TDOPredicateWithBlock(QStringLiteral("timed"), {VLMTaskDateDue}, [](const TDOObject*) { return true; }, true);
    EXPECT_TRUE(TDOOrPredicateFromPredicates({TDOKeyPathTruePredicate(VLMTaskFlagged), timed})->dependsOnTime());
    EXPECT_TRUE(TDONotPredicate(timed)->dependsOnTime());
}

TEST(Predicates, TextFollowsTheLocalesCaseRules)
{
    Database f;
    f.step([&] { f.idea->setName(QStringLiteral("İZMİR")); });
    // Evaluates one object directly instead of fetching. The name and the searched text stay the
    // same in both calls, so only the locale can change the answer.
    const auto accepted = [&](const QLocale& locale) {
        return TDOCaseInsensitiveTextPredicate(VLMNamedObjectName, QStringLiteral("izmir"), TDOPredicateEqualTo, locale)
            ->evaluateWithObject(f.idea);
    };
    // The Turkish capital dotted I lowers to i; elsewhere it keeps its dot.
    EXPECT_TRUE(accepted(QLocale(QLocale::Turkish)));
    EXPECT_FALSE(accepted(QLocale(QLocale::English)));
}

// Equality and order are stated separately because two functions answer them, and they must agree:
// order is 0 exactly where equal is true.
struct ValueCase {
    const char* name;
    QVariant a, b;
    bool equal;
    int order; // TDOCompareValues(a, b)
};

TEST(Predicates, CompareValuesByKind)
{
    const QDateTime now = modeltest::at("2026-06-15T12:00:00.000");
    // Together the rows fix one order across kinds: nil, then numbers with booleans among them,
    // then texts, then dates. So "2" against 2 gives 1, as a text comes after any number whatever
    // its digits say, and nil against NO gives -1.
    const ValueCase cases[] = {
        {"NilEqualsNil", QVariant(), QVariant(), true, 0},
        {"NilIsNotNo", QVariant(), false, false, -1},
        {"NumbersOfAnyWidth", qint64(2), 2.0, true, 0},
        {"BooleansAreNumbers", true, 1, true, 0},
        {"TextIsNotANumber", QStringLiteral("2"), 2, false, 1},
        {"Texts", QStringLiteral("a"), QStringLiteral("b"), false, -1},
        {"Dates", now, now.addSecs(1), false, -1},
        {"NumbersBeforeTexts", 100, QStringLiteral("a"), false, -1},
        {"TextsBeforeDates", QStringLiteral("z"), now, false, -1},
    };
    for (const ValueCase& c : cases) {
        // Results are compared exactly, so TDOCompareValues must answer -1, 0 or 1 and not just a
        // sign. Swapping the arguments must negate the result; a comparison that broke this could
        // not be used for sorting.
        EXPECT_EQ(TDOPredicateValuesEqual(c.a, c.b), c.equal) << c.name;
        EXPECT_EQ(TDOCompareValues(c.a, c.b), c.order) << c.name;
        EXPECT_EQ(TDOCompareValues(c.b, c.a), -c.order) << c.name;
    }
}

TEST(FetchRequests, SortNilFirstThenByEachKeyInTurn)
{
    Database f;
    // Each descriptor is a key and whether it ascends. 15 tasks remain, the 17 less Old chore and
    // Abandoned; two of them have a due date, and the other 13 tie on nil, so the name decides
    // among them.
    TDOFetchRequest request{VLMTaskEntityName, TDOKeyPathTruePredicate(VLMTaskRemaining),
                            {{VLMTaskDateDue, false}, {VLMNamedObjectName, true}}, QStringLiteral("All remaining tasks")};
    QStringList order;
    for (TDOObject* o : f.context.executeFetchRequest(request))
        order << nameOf(o);
    // Descending puts the dated ones first; nil (no due date) sorts before every date.
    const QStringList expected = {"Email", "Taxes", "Announce", "Build", "Buy milk", "Call plumber", "Draft", "Groceries",
                                  "Home", "Idea", "Launch", "Paint", "Post", "Review", "Ship"};
    EXPECT_EQ(order, expected);
    // Both directions are turned round. The 13 tasks without a due date now lead, by name from the
    // end of the alphabet, so Ship and Review come first.
    request.sortDescriptors = {{VLMTaskDateDue, true}, {VLMNamedObjectName, false}};
    order.clear();
    for (TDOObject* o : f.context.executeFetchRequest(request))
        order << nameOf(o);
    EXPECT_EQ(order.mid(0, 2), (QStringList{"Ship", "Review"}));
    // Positions 13 and 14 hold the two dated tasks, after the 13 nils, with the earlier date
    // first.
    EXPECT_EQ(order.mid(13), (QStringList{"Taxes", "Email"}));
}

TEST(FetchRequests, WithoutAPredicateAnswerEveryLiveObjectAndRefuseUnknownEntities)
{
    Database f;
    // Deleting Idea leaves 17 - 1 = 16 tasks, which the count below relies on to show that deleted
    // objects aren't answered.
    f.step([&] { f.context.deleteObject(f.idea); });
    // A null predicate accepts every object of the entity, here the three contexts.
    EXPECT_EQ(sortedNames(f.context.executeFetchRequest({VLMContextEntityName, nullptr, {}, {}})),
              names({"Errands", "Phone", "Waiting"}));
    EXPECT_EQ(f.context.executeFetchRequest({VLMTaskEntityName, nullptr, {}, {}}).size(), size_t(16));
    platform::Error error;
    // An unknown entity gives an empty result together with an error, so a caller that needs to
    // tell it from "nothing found" has to pass the error pointer.
    EXPECT_TRUE(f.context.executeFetchRequest({QStringLiteral("Nothing"), nullptr, {}, {}}, &error).empty());
    EXPECT_EQ(error.domain(), TDOErrorDomain);
    EXPECT_EQ(error.code(), TDOErrorUnknownKey);
}

} // namespace
