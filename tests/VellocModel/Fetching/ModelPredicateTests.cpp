// The model's predicates and the perspectives' filters, as a table over the
// small fetching database: each one, the entity it is asked of, and the
// objects it accepts.
#include "FetchingTestSupport.h"

#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"

#include <gtest/gtest.h>

using namespace fetchtest;

namespace {

// One row of the table. It holds no database objects, because each test builds a fresh Database
// and the row outlives it.
struct ModelCase {
    const char* name;
    // A reference, so building the table does not read the string. A copy would be made during
    // static initialisation, possibly before a constant defined in another source file has been
    // constructed.
    const QString& entity;
    // Builds the predicate late, inside the test, because many of them need the identifier of an
    // object or the context of that test's own database.
    std::function<TDOPredicatePtr(Database&)> make;
    // May be in any order, as the test sorts a copy before comparing. An empty list means the
    // predicate must accept nothing.
    QStringList expected;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

QString id(const TDOObject* o) { return o->persistentIdentifier(); }

// Every action of the Launch project at every depth, its root action included. It has to stay
// above the table, which copies it while being initialised in the order of this file.
const QStringList launchTasks = names({"Launch", "Draft", "Review", "Ship", "Build", "Announce", "Email", "Post"});
// The same for Home, with the done and the dropped action. The two lists plus Buy milk and Idea
// make up the 17 actions, so rows that add them together expect everything.
const QStringList homeTasks = names({"Home", "Paint", "Taxes", "Groceries", "Old chore", "Abandoned", "Call plumber"});

// Each row is run as a test of its own. Search splits what was typed and needs every term: "plum
// cal" finds Call plumber because both pieces occur in the name, in whatever order, while the
// quoted "milk buy" finds nothing because a phrase must match as written. Empty input goes both
// ways: no search terms, or all of no tags, accept every action, but any of no tags accepts none.
// An identifier that matches nothing gives an empty result, not an error, and an unknown tag
// filter falls back to showing all tags.
const ModelCase modelCases[] = {
    // ---- search ----
    {"SearchNameIgnoresCase", VLMTaskEntityName, [](Database&) { return VLMSearchPredicate(QStringLiteral("MILK"), VLMSearchOptionNone); },
     names({"Buy milk"})},
    {"SearchEveryTermMustMatch", VLMTaskEntityName, [](Database&) { return VLMSearchPredicate(QStringLiteral("call taxes"), VLMSearchOptionNone); },
     {}},
    {"SearchTermsMatchAnywhereInTheName", VLMTaskEntityName, [](Database&) { return VLMSearchPredicate(QStringLiteral("plum  cal"), VLMSearchOptionNone); },
     names({"Call plumber"})},
    {"SearchKeepsQuotedPhrases", VLMTaskEntityName, [](Database&) { return VLMSearchPredicate(QStringLiteral("\"buy milk\""), VLMSearchOptionNone); },
     names({"Buy milk"})},
    {"SearchPhraseInOrderOnly", VLMTaskEntityName, [](Database&) { return VLMSearchPredicate(QStringLiteral("“milk buy”"), VLMSearchOptionNone); },
     {}},
    {"SearchNotesOnlyWhenAsked", VLMTaskEntityName, [](Database&) { return VLMSearchPredicate(QStringLiteral("receipts"), VLMSearchOptionNone); },
     {}},
    {"SearchNotesIgnoresDiacritics", VLMTaskEntityName,
     [](Database&) { return VLMSearchPredicate(QStringLiteral("CAFE receipts"), VLMSearchOptionIncludeNotes); }, names({"Taxes"})},
    {"SearchNoTermsIsEverything", VLMTaskEntityName, [](Database&) { return VLMSearchPredicate(QStringLiteral("  \"\" "), VLMSearchOptionNone); },
     launchTasks + homeTasks + names({"Buy milk", "Idea"})},
    {"SearchTags", VLMContextEntityName, [](Database&) { return VLMSearchPredicate(QStringLiteral("err"), VLMSearchOptionNone); },
     names({"Errands"})},
    // ---- focus ----
    {"InAProjectIncludesItsRootAndEveryLevel", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaskInProjectsPredicate({id(f.home)}, &f.context); }, homeTasks},
    {"InAFolder", VLMTaskEntityName, [](Database& f) { return VLMPerspectiveTaskInProjectsPredicate({id(f.work)}, &f.context); },
     launchTasks},
    {"InAProjectByItsRootActionsIdentifier", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaskInProjectsPredicate({id(f.launch->task())}, &f.context); }, launchTasks},
    {"InSeveral", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaskInProjectsPredicate({id(f.work), id(f.home)}, &f.context); }, launchTasks + homeTasks},
    {"InNothingKnown", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaskInProjectsPredicate({QStringLiteral("nothing")}, &f.context); }, {}},
    // ---- tags ----
    {"TaggedAnyIncludesChildTags", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaggedTaskPredicate({id(f.errands)}, VLMTagLogicalTypeAny, &f.context); },
     names({"Draft", "Groceries", "Buy milk"})},
    {"TaggedAChildTagOnly", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaggedTaskPredicate({id(f.phone)}, VLMTagLogicalTypeAny, &f.context); }, names({"Draft"})},
    {"TaggedAnyOfTwo", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaggedTaskPredicate({id(f.phone), id(f.waiting)}, VLMTagLogicalTypeAny, &f.context); },
     names({"Draft", "Call plumber"})},
    {"TaggedAll", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaggedTaskPredicate({id(f.errands), id(f.phone)}, VLMTagLogicalTypeAll, &f.context); },
     names({"Draft"})},
    {"TaggedAllOfNoneIsEveryAction", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaggedTaskPredicate({}, VLMTagLogicalTypeAll, &f.context); },
     launchTasks + homeTasks + names({"Buy milk", "Idea"})},
    {"TaggedAnyOfNoneIsNone", VLMTaskEntityName,
     [](Database& f) { return VLMPerspectiveTaggedTaskPredicate({}, VLMTagLogicalTypeAny, &f.context); }, {}},
    // ---- projects through their root action ----
    {"ProjectsByTheirRootAction", VLMProjectInfoEntityName,
     [](Database&) { return VLMProjectTaskCompareToUnderlyingPredicate(VLMSearchPredicate(QStringLiteral("laun"), 0)); }, names({"Launch"})},
    {"ProjectsInAFocus", VLMProjectInfoEntityName,
     [](Database& f) { return VLMProjectTaskCompareToUnderlyingPredicate(VLMPerspectiveTaskInProjectsPredicate({id(f.work)}, &f.context)); },
     names({"Launch"})},
    // ---- named lists ----
    {"FlaggedRemainingActions", VLMTaskEntityName, [](Database&) { return VLMTaskFlaggedRemainingActionPredicate(); },
     names({"Build", "Groceries", "Idea"})},
    {"Inbox", VLMTaskEntityName, [](Database&) { return VLMTaskInInboxPredicate(); }, names({"Buy milk", "Idea"})},
    {"Untagged", VLMTaskEntityName, [](Database&) { return VLMTaskUntaggedActionPredicate(); },
     names({"Review", "Ship", "Build", "Announce", "Email", "Post", "Paint", "Taxes", "Old chore", "Abandoned", "Idea"})},
    {"Completed", VLMTaskEntityName, [](Database&) { return VLMTaskCompletedPredicate(); }, names({"Old chore"})},
    // ---- perspective filters ----
    {"Remaining", VLMTaskEntityName, [](Database&) { return effectiveRemainingTaskFilterPredicate(); },
     launchTasks + names({"Home", "Paint", "Taxes", "Groceries", "Call plumber", "Buy milk", "Idea"})},
    {"Available", VLMTaskEntityName, [](Database&) { return effectiveAvailableTaskFilterPredicate(); },
     names({"Launch", "Draft", "Home", "Taxes", "Groceries", "Buy milk", "Idea"})},
    // Launch is sequential: Draft; Home's first available is Taxes (Paint is deferred); the inbox's each.
    {"Next", VLMTaskEntityName, [](Database&) { return effectiveNextTaskFilterPredicate(); }, names({"Draft", "Taxes", "Buy milk", "Idea"})},
    {"Dropped", VLMTaskEntityName, [](Database&) { return droppedTaskFilterPredicate(); }, names({"Abandoned"})},
    {"CompletedFilter", VLMTaskEntityName, [](Database&) { return completedTaskFilterPredicate(); }, names({"Old chore"})},
    {"TagsActive", VLMContextEntityName,
     [](Database&) { return tagFilterPredicateForTagModeSidebarFilter(VLMPerspectiveActiveTagsSidebarFilter); }, names({"Errands", "Phone"})},
    {"TagsOnHold", VLMContextEntityName,
     [](Database&) { return tagFilterPredicateForTagModeSidebarFilter(VLMPerspectiveOnHoldTagsSidebarFilter); }, names({"Waiting"})},
    // Errands carries Groceries and Buy milk; Phone carries Draft, available too.
    {"TagsAvailable", VLMContextEntityName,
     [](Database&) { return tagFilterPredicateForTagModeSidebarFilter(VLMPerspectiveAvailableTagsSidebarFilter); }, names({"Errands", "Phone"})},
    {"TagsAll", VLMContextEntityName,
     [](Database&) { return tagFilterPredicateForTagModeSidebarFilter(VLMPerspectiveAllTagsSidebarFilter); }, names({"Errands", "Phone", "Waiting"})},
    {"TagsUnknownFilterShowsAll", VLMContextEntityName,
     [](Database&) { return tagFilterPredicateForTagModeSidebarFilter(QStringLiteral("something-else")); }, names({"Errands", "Phone", "Waiting"})},
};

// The fixture adds nothing of its own. The plain tests further down use the same suite name
// without clashing, because the parameterised ones are registered with the prefix Table/.
class ModelPredicates : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelPredicates, AcceptTheirObjects)
{
    Database f;
    const ModelCase& c = GetParam();
    const TDOPredicatePtr predicate = c.make(f);
    // Goes through a real fetch request, so the entity is tested along with the predicate. The
    // row's name is passed along with the request.
    const std::vector<TDOObject*> found = f.context.executeFetchRequest({c.entity, predicate, {}, QString::fromUtf8(c.name)});
    // The row is const and shared, so a copy is sorted. Rows that join several lists are not in
    // order as a whole even if each part is.
    QStringList expected = c.expected;
    expected.sort();
    // The predicate's format is added to a failure message, which shows what was really asked when
    // a row goes wrong.
    EXPECT_EQ(sortedNames(found), expected) << predicate->predicateFormat().toStdString();
}

// The row's name becomes the end of the test's name. GoogleTest wants these unique and made of
// letters, digits or underscores, so a new row must not reuse a name or put spaces in it.
INSTANTIATE_TEST_SUITE_P(Table, ModelPredicates, ::testing::ValuesIn(modelCases),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

TEST(ModelPredicates, FiltersFollowTheDerivedValues)
{
    Database f;
    // Both predicates are built once and asked again after each step. They have to read the
    // current derived values, not an answer kept from an earlier evaluation.
    const TDOPredicatePtr next = effectiveNextTaskFilterPredicate();
    const TDOPredicatePtr available = effectiveAvailableTaskFilterPredicate();
    // Completing the first action of the sequential project frees the second.
    f.step([&] { f.draft->complete(); });
    EXPECT_TRUE(next->evaluateWithObject(f.review));
    EXPECT_FALSE(available->evaluateWithObject(f.draft));
    // A single-actions list: every available action is next, not only the first.
    f.step([&] { f.home->setProjectType(VLMProjectTypeSingleActions); });
    EXPECT_TRUE(next->evaluateWithObject(f.taxes));
    EXPECT_TRUE(next->evaluateWithObject(f.groceries));
    EXPECT_FALSE(next->evaluateWithObject(f.paint)); // still deferred
    // The project's root action is not a next action, even though the available filter accepts it
    // while the project is active.
    EXPECT_FALSE(next->evaluateWithObject(f.home->task()));
    // Putting the project on hold takes its actions out of available and next.
    f.step([&] { f.home->setStatus(VLMStatusInactive); });
    EXPECT_FALSE(available->evaluateWithObject(f.groceries));
    EXPECT_FALSE(next->evaluateWithObject(f.groceries));
}

TEST(ModelPredicates, SearchTermsAreSplitAsTyped)
{
    // Runs of spaces make no empty terms. A quote also ends the word before it, so a"b c"d gives
    // a, b c and d. An unclosed quote takes the rest of the text as one phrase, and quotes around
    // nothing but spaces give no term.
    const struct {
        // Held as UTF-8 bytes and converted with fromUtf8 below, which the curly quotes need, as
        // they are not ASCII.
        const char* typed;
        QStringList terms;
    } cases[] = {
        {"  oat   milk ", {"oat", "milk"}},
        {"\"oat milk\" bread", {"oat milk", "bread"}},
        {"“curly quotes” too", {"curly quotes", "too"}},
        {"unclosed \"quote runs on", {"unclosed", "quote runs on"}},
        {"a\"b c\"d", {"a", "b c", "d"}},
        {"\" \" \"\"", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLMSearchTermsFromString(QString::fromUtf8(c.typed)), c.terms) << c.typed;
}

TEST(ModelPredicates, FocusAndTagsCountAgainAfterUndoBringsTheirObjectBack)
{
    Database f;
    // Both predicates are made while the folder and the tag exist, and the same two objects are
    // asked again at the end. Building new ones after the undo would not test whether the old ones
    // recover.
    const TDOPredicatePtr focus = VLMPerspectiveTaskInProjectsPredicate({id(f.work)}, &f.context);
    const TDOPredicatePtr tagged = VLMPerspectiveTaggedTaskPredicate({id(f.phone)}, VLMTagLogicalTypeAny, &f.context);
    // Both objects go in one step, so the single undo below brings back the folder and the tag
    // together.
    f.step([&] { f.context.deleteObject(f.work); f.context.deleteObject(f.phone); });
    // With its folder gone the predicate has to answer no, and to stay usable for later questions.
    EXPECT_FALSE(focus->evaluateWithObject(f.draft));
    f.undo.undo();
    f.settle();
    // The focus has to find the restored folder again, so it must not hold on to the earlier
    // answer that there was none. The tag predicate is asked the same of Phone, which Draft
    // carries.
    EXPECT_TRUE(focus->evaluateWithObject(f.draft));
    EXPECT_TRUE(tagged->evaluateWithObject(f.draft));
}

} // namespace
