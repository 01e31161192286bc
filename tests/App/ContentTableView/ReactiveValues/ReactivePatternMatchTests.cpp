/*
 * Builds tables that map boolean conditions to results and checks which result is current and when
 * it is pushed. Conditions are parsed against an environment of named facts, and a change to a
 * fact travels through the condition tree to the table, which pushes to its sinks if the result
 * differs from the one before. Cases are tried in the order they were added, with the default as
 * fallback. Tests add the cases first and set the default last, since setting the default is what
 * computes the result.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/ReactiveValues/ReactivePatternMatch.h"
#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
#include "ReactiveTestSupport.h"

#include <gtest/gtest.h>

namespace velloc {
namespace {

// Storing the style as a uint gives table results and expected values the same variant type.
QVariant style(VLIConditionalDisplayStyle value) { return QVariant(static_cast<uint>(value)); }

// A row's facts and the display-style table a cell builds over them.
struct ReactivePatternMatchTable : ::testing::Test {
    std::shared_ptr<ReactiveBooleanVariable> isRowSelected = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isRowSelected"));
    std::shared_ptr<ReactiveBooleanVariable> isRowEditing = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isRowEditing"));
    std::shared_ptr<ReactiveBooleanVariable> hasValue = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("hasValue"));
    // Initialised from the three members above, so it must stay declared after them.
    ReactiveEnvironment environment{{QStringLiteral("isRowSelected"), isRowSelected},
                                    {QStringLiteral("isRowEditing"), isRowEditing},
                                    {QStringLiteral("hasValue"), hasValue}};

    std::shared_ptr<ReactivePatternMatch> makeTable()
    {
        auto pattern = ReactivePatternMatch::patternForEnvironment(environment);
        // Added first, so it wins over the case below when both conditions are true.
        pattern->addPattern(QStringLiteral("hasValue"), style(VLIConditionalDisplayStyleVisible));
        pattern->addPattern(QStringLiteral("isRowSelected || isRowEditing"), style(VLIConditionalDisplayStyleSubdued));
        pattern->setDefaultResult(style(VLIConditionalDisplayStyleHidden));
        return pattern;
    }
};

TEST_F(ReactivePatternMatchTable, FirstTrueCaseWinsElseTheDefault)
{
    struct Case {
        bool selected, editing, value;
        VLIConditionalDisplayStyle expected;
    };
    const Case cases[] = {
        {false, false, false, VLIConditionalDisplayStyleHidden},
        {true, false, false, VLIConditionalDisplayStyleSubdued},
        {false, true, false, VLIConditionalDisplayStyleSubdued},
        {true, false, true, VLIConditionalDisplayStyleVisible}, // both true: the case added first
        {false, false, true, VLIConditionalDisplayStyleVisible},
    };
    // One table serves all rows, so each result also depends on the table following the facts from
    // the previous row's state.
    auto pattern = makeTable();
    for (const Case& c : cases) {
        isRowSelected->setValue(c.selected);
        isRowEditing->setValue(c.editing);
        hasValue->setValue(c.value);
        EXPECT_EQ(pattern->value(), style(c.expected)) << c.selected << c.editing << c.value;
    }
}

TEST_F(ReactivePatternMatchTable, PushesOnlyWhenTheResultChanges)
{
    auto pattern = makeTable();
    ObjectRecorder sink;
    const char context = 0;
    // Added after the default was set, so the initial hidden result is not among the recorded
    // pushes. Six changes follow and four of them alter the result.
    pattern->addObjectValueSink(&sink, &context);

    isRowSelected->set();  // subdued
    isRowEditing->set();   // still subdued: the same result is not pushed
    hasValue->set();       // visible
    isRowSelected->clear(); // still visible
    hasValue->clear();     // subdued, from isRowEditing
    isRowEditing->clear(); // hidden

    EXPECT_EQ(sink.values(), (std::vector<QVariant>{style(VLIConditionalDisplayStyleSubdued), style(VLIConditionalDisplayStyleVisible),
                                                    style(VLIConditionalDisplayStyleSubdued), style(VLIConditionalDisplayStyleHidden)}));
    for (const auto& push : sink.pushes) {
        EXPECT_EQ(push.source, pattern.get());
        EXPECT_EQ(push.context, &context);
    }
}

TEST_F(ReactivePatternMatchTable, AnEqualResultOfAnotherTypeIsNotPushed)
{
    auto pattern = ReactivePatternMatch::patternForEnvironment(environment);
    // The condition's result and the default are equal numbers of different types, so turning
    // hasValue on switches the case but not the value.
    pattern->addPattern(QStringLiteral("hasValue"), QVariant(4));
    pattern->setDefaultResult(QVariant(4.0));
    ObjectRecorder sink;
    pattern->addObjectValueSink(&sink, nullptr);
    hasValue->set();
    EXPECT_TRUE(sink.pushes.empty());
}

// The fact is already true when its case is added, yet nothing is pushed until the default is set.
// That one push carries the case's visible style, not the default just given.
TEST_F(ReactivePatternMatchTable, AddingACaseDoesNotRecomputeButSettingTheDefaultDoes)
{
    hasValue->set();
    auto pattern = ReactivePatternMatch::patternForEnvironment(environment);
    ObjectRecorder sink;
    pattern->addObjectValueSink(&sink, nullptr);
    pattern->addPattern(QStringLiteral("hasValue"), style(VLIConditionalDisplayStyleVisible));
    EXPECT_TRUE(sink.pushes.empty());

    pattern->setDefaultResult(style(VLIConditionalDisplayStyleHidden));
    EXPECT_EQ(sink.values(), std::vector<QVariant>{style(VLIConditionalDisplayStyleVisible)});
}

// A boolean fact that counts how often it is read.
class CountedFact : public ReactiveBooleanSourceImplementation {
public:
    bool value() override
    {
        // Counts calls from any reader, including the condition trees.
        ++reads;
        return value_;
    }
    void setValue(bool value)
    {
        if (value == value_)
            return;
        // Stored before the push, so a reader called back during it gets the new value.
        value_ = value;
        pushNewValue(value);
    }
    int reads = 0;

private:
    bool value_ = false;
};

TEST_F(ReactivePatternMatchTable, TheResultIsKeptUntilAConditionChangesAndFollowsEveryChange)
{
    // Conditions through negations and junctions, nested, over facts that
    // count their reads: reading the result reads none of them, and every
    // change still reaches it.
    auto a = std::make_shared<CountedFact>();
    auto b = std::make_shared<CountedFact>();
    auto c = std::make_shared<CountedFact>();
    ReactiveEnvironment facts{{QStringLiteral("a"), a}, {QStringLiteral("b"), b}, {QStringLiteral("c"), c}};
    auto pattern = ReactivePatternMatch::patternForEnvironment(facts);
    pattern->addPattern(QStringLiteral("a && (b || !c)"), QStringLiteral("first"));
    pattern->addPattern(QStringLiteral("!a && c"), QStringLiteral("second"));
    pattern->setDefaultResult(QStringLiteral("none"));
    // States the table's rule in plain C++, in the same order: first case, second case, default.
    auto expected = [](bool av, bool bv, bool cv) {
        return QString::fromLatin1(av && (bv || !cv) ? "first" : !av && cv ? "second" : "none");
    };
    // The steps revisit some states from different predecessors, and several change more than one
    // fact, so the table passes through in-between states. For {true, false, true}, b || !c is NO
    // and !a is NO, which leaves "none".
    const bool steps[][3] = {{true, false, false}, {true, false, true}, {true, true, true},   {false, true, true},
                             {false, false, true}, {false, false, false}, {true, false, false}, {true, true, false},
                             {true, false, true}, {false, false, true}};
    for (const auto& step : steps) {
        a->setValue(step[0]);
        b->setValue(step[1]);
        c->setValue(step[2]);
        SCOPED_TRACE(::testing::Message() << step[0] << step[1] << step[2]);
        // Taken after the three changes, because passing them on may itself read the facts. From
        // here on the count must not move, even though the result is read twice.
        const int reads = a->reads + b->reads + c->reads;
        EXPECT_EQ(pattern->value().toString(), expected(step[0], step[1], step[2]));
        EXPECT_EQ(pattern->value().toString(), expected(step[0], step[1], step[2]));
        EXPECT_EQ(a->reads + b->reads + c->reads, reads) << "the result is read from what the changes left";
    }
}

TEST_F(ReactivePatternMatchTable, ABadConditionThrowsWhileTheTableIsBuilt)
{
    auto pattern = ReactivePatternMatch::patternForEnvironment(environment);
    // This text breaks the grammar, while the next one is well formed but names a fact the
    // environment lacks.
    EXPECT_THROW(pattern->addPattern(QStringLiteral("isRowSelected &&"), QVariant(1u)), ReactiveExpressionParserException);
    EXPECT_THROW(pattern->addPattern(QStringLiteral("isMouseOverRow"), QVariant(1u)), ReactiveExpressionParserException);
    // A failed call must leave no half-added case behind.
    EXPECT_TRUE(pattern->cases().empty());
}

// The variables outlive the table here. If a condition held its table strongly, the two would keep
// each other alive and the table would not expire.
TEST_F(ReactivePatternMatchTable, ConditionsWeaklyHoldThePatternAndItHoldsThem)
{
    auto pattern = makeTable();
    std::weak_ptr<ReactivePatternMatch> weakPattern = pattern;
    pattern.reset();
    EXPECT_TRUE(weakPattern.expired());
    isRowSelected->set(); // nothing left to reach
    // The dropped condition trees must no longer count as live sinks of the variable either.
    EXPECT_EQ(isRowSelected->liveSinkCount(), 0u);
}

TEST_F(ReactivePatternMatchTable, Description)
{
    // Set before the table is built, so the text also shows that new conditions pick up the facts'
    // current values.
    isRowSelected->set();
    auto pattern = makeTable();
    // Cases are printed in the order they were added. The numbers are the uint values of the
    // styles: 4 for visible, 1 for subdued and 0 for hidden.
    EXPECT_EQ(pattern->description(),
              QStringLiteral("<ReactivePatternMatch: %1>{\n"
                             "    hasValue(NO) ==> 4\n"
                             "    (isRowSelected(YES) || isRowEditing(NO)) ==> 1\n"
                             "default result: 0\n"
                             "}")
                  .arg(reactiveAddressString(pattern.get())));
}

} // namespace
} // namespace velloc
