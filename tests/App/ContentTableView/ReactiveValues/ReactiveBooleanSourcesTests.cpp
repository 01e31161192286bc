/*
 * Checks boolean sources that push changes to registered sinks, and the negation, conjunction and
 * disjunction built on top of them. A table builds small networks over three variables, changes
 * the inputs and compares the pushes that reach a recorder at the output. Counting sources then
 * show which inputs a combinator reads. The last group covers the lifetime of sinks and sources:
 * order of calls, sinks that are destroyed, sinks added or sources dropped during a push, and who
 * keeps a network alive.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanJunction.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanNegation.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "ReactiveTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace velloc {
namespace {

// A source whose reads are counted, to see which sides a short circuit skips.
class CountingSource : public ReactiveBooleanSourceImplementation {
public:
    explicit CountingSource(bool value) : value_(value) {}
    bool value() override
    {
        ++reads;
        return value_;
    }
    // Pushes even when the value is the same as before, unlike ReactiveBooleanVariable. The value
    // is stored before the push, because a combinator may read it back while handling the push.
    void change(bool value)
    {
        value_ = value;
        pushNewValue(value);
    }
    QString description() override { return QStringLiteral("counting"); }
    int reads = 0;

private:
    bool value_;
};

// Holds shared references to the inputs, so they live through the whole test whether or not the
// network under test keeps them.
struct Variables {
    std::shared_ptr<ReactiveBooleanVariable> a = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("a"));
    std::shared_ptr<ReactiveBooleanVariable> b = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("b"));
    std::shared_ptr<ReactiveBooleanVariable> c = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("c"));
    // Any name other than 'a' or 'b' gives c.
    ReactiveBooleanVariable& operator[](char name) { return name == 'a' ? *a : name == 'b' ? *b : *c; }
};

struct Step {
    char variable;
    bool value;
};

struct ChangeCase {
    const char* name;
    std::function<ReactiveBooleanValueSourcePtr(Variables&)> build;
    // One digit for each variable: "001" starts with a and b false and c true.
    const char* initial; // values of a, b, c
    // A combinator works from the value it last held, which is NO until it is read or pushed to.
    // Without a first read, that can differ from what its inputs say.
    bool readBeforeChanges;
    std::vector<Step> steps;
    std::vector<bool> expectedPushes;
};

ReactiveBooleanValueSourcePtr conjunctionAB(Variables& v) { return ReactiveBooleanConjunction::conjunctionWithSources({v.a, v.b}); }
ReactiveBooleanValueSourcePtr disjunctionAB(Variables& v) { return ReactiveBooleanDisjunction::disjunctionWithSources({v.a, v.b}); }

// In the unread cases with "110" both inputs are YES but the combinator still holds NO. Clearing a
// leaves the conjunction at NO, so nothing is pushed, and setting a again pushes YES. The
// disjunction, when a clears, looks at its inputs, finds b still YES and pushes that, although an
// input was just cleared.
const ChangeCase changeCases[] = {
    {"variable pushes changes only", [](Variables& v) { return v.a; }, "000", false,
     {{'a', false}, {'a', true}, {'a', true}, {'a', false}}, {true, false}},
    {"negation follows its source", [](Variables& v) { return ReactiveBooleanNegation::negationWithSource(v.a); }, "000", false,
     {{'a', false}, {'a', true}, {'a', true}, {'a', false}}, {false, true}},
    {"conjunction clears once and sets when the last input is set", conjunctionAB, "110", true,
     {{'a', false}, {'b', false}, {'a', true}, {'b', true}}, {false, true}},
    {"unread conjunction still holds NO", conjunctionAB, "110", false, {{'a', false}}, {}},
    {"unread conjunction pushes YES once its input is set again", conjunctionAB, "110", false,
     {{'a', false}, {'a', true}}, {true}},
    {"disjunction sets once and clears when the last input is cleared", disjunctionAB, "000", true,
     {{'a', true}, {'b', true}, {'a', false}, {'b', false}}, {true, false}},
    {"unread disjunction discovers YES when one input clears", disjunctionAB, "110", false, {{'a', false}}, {true}},
    {"nested network",
     [](Variables& v) {
         // From "001" the output is NO. Setting a changes nothing, setting b makes ab YES and
         // pushes true. Clearing c adds a second YES, so clearing a pushes nothing; only when c is
         // set again are both sides NO, and false is pushed.
         auto ab = ReactiveBooleanConjunction::conjunctionWithSources({v.a, v.b});
         return ReactiveBooleanDisjunction::disjunctionWithSources({ab, ReactiveBooleanNegation::negationWithSource(v.c)});
     },
     "001", true, {{'a', true}, {'b', true}, {'c', false}, {'a', false}, {'c', true}}, {true, false}},
    {"same source twice in a conjunction",
     [](Variables& v) { return ReactiveBooleanConjunction::conjunctionWithSources({v.a, v.a}); }, "000", true,
     {{'a', true}, {'a', false}}, {true, false}},
};

void PrintTo(const ChangeCase& testCase, std::ostream* out) { *out << testCase.name; }

class ReactiveBooleanChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ReactiveBooleanChanges, PushExactlyTheChangesOfTheirValue)
{
    const ChangeCase& testCase = GetParam();
    Variables variables;
    for (int i = 0; i < 3; ++i)
        variables["abc"[i]].setValue(testCase.initial[i] == '1');
    ReactiveBooleanValueSourcePtr source = testCase.build(variables);
    BooleanRecorder sink;
    // Neither adding the sink nor the read below pushes anything, so the recorder holds only what
    // the steps cause.
    source->addBooleanValueSink(&sink);
    if (testCase.readBeforeChanges)
        source->value();

    for (const Step& step : testCase.steps)
        variables[step.variable].setValue(step.value);

    EXPECT_EQ(sink.pushes, testCase.expectedPushes);
    // The sink must be told of the source it registered with, the outermost one, and not of the
    // input that started the change.
    for (ReactiveBooleanValueSource* pushing : sink.sources)
        EXPECT_EQ(pushing, source.get());
    // back() needs at least one push.
    if (testCase.readBeforeChanges && !testCase.expectedPushes.empty()) {
        EXPECT_EQ(source->value(), testCase.expectedPushes.back());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReactiveBooleanChanges, ::testing::ValuesIn(changeCases),
                         [](const auto& info) {
                             // Turns the case name into a valid test name: "nested network"
                             // becomes "nested_network".
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(ReactiveBooleanCombinators, ValueReadsStopAtTheShortCircuit)
{
    auto first = std::make_shared<CountingSource>(false);
    auto second = std::make_shared<CountingSource>(true);
    auto conjunction = ReactiveBooleanConjunction::conjunctionWithSources({first, second});
    EXPECT_FALSE(conjunction->value());
    // The first input is NO and decides the conjunction, so the second is not read.
    EXPECT_EQ(first->reads, 1);
    EXPECT_EQ(second->reads, 0);

    // The order is turned round: second comes first, and its YES decides the disjunction. The
    // count of first stays at the 1 left by the conjunction.
    auto disjunction = ReactiveBooleanDisjunction::disjunctionWithSources({second, first});
    EXPECT_TRUE(disjunction->value());
    EXPECT_EQ(second->reads, 1);
    EXPECT_EQ(first->reads, 1);
}

TEST(ReactiveBooleanCombinators, PushOfTheShortCircuitValueReadsNoInput)
{
    auto first = std::make_shared<CountingSource>(true);
    auto second = std::make_shared<CountingSource>(true);
    auto conjunction = ReactiveBooleanConjunction::conjunctionWithSources({first, second});
    BooleanRecorder sink;
    conjunction->addBooleanValueSink(&sink);
    ASSERT_TRUE(conjunction->value());
    // The read above went through both inputs and left the conjunction holding YES; the counts
    // start again so that they show the pushes alone.
    first->reads = second->reads = 0;

    second->change(false);
    EXPECT_EQ(sink.pushes, std::vector<bool>{false});
    // A NO from one input settles a conjunction, so the pushed value is enough.
    EXPECT_EQ(first->reads + second->reads, 0);

    second->change(true); // the other direction reads every input again
    EXPECT_EQ(sink.pushes, (std::vector<bool>{false, true}));
    // A YES decides nothing alone, so each input is read once, the pushing one included.
    EXPECT_EQ(first->reads, 1);
    EXPECT_EQ(second->reads, 1);
}

TEST(ReactiveBooleanCombinators, Descriptions)
{
    Variables v;
    v.b->set();
    auto conjunction = ReactiveBooleanConjunction::conjunctionWithSources({v.a, ReactiveBooleanNegation::negationWithSource(v.b)});
    auto disjunction = ReactiveBooleanDisjunction::disjunctionWithSources({conjunction, v.c});
    EXPECT_EQ(v.b->description(), QStringLiteral("b(YES)"));
    EXPECT_EQ(ReactiveBooleanVariable().description(), QStringLiteral("(NO)"));
    // The negation prints "!" before its source's description, so b shows its own value YES and
    // not the negated one.
    EXPECT_EQ(disjunction->description(), QStringLiteral("((a(NO) && !b(YES)) || c(NO))"));
}

TEST(ReactiveSinks, AreCalledInRegistrationOrderAndOncePerRegistration)
{
    auto variable = std::make_shared<ReactiveBooleanVariable>();
    std::vector<int> order;
    BooleanRecorder first, second;
    first.reaction = [&](bool) { order.push_back(1); };
    second.reaction = [&](bool) { order.push_back(2); };
    variable->addBooleanValueSink(&first);
    variable->addBooleanValueSink(&second);
    // A second registration of the same sink is an entry of its own, not a duplicate to be
    // dropped.
    variable->addBooleanValueSink(&first);

    variable->set();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
}

TEST(ReactiveSinks, ADestroyedSinkIsSkippedAndDropped)
{
    auto variable = std::make_shared<ReactiveBooleanVariable>();
    BooleanRecorder survivor;
    auto departed = std::make_unique<BooleanRecorder>();
    variable->addBooleanValueSink(departed.get());
    variable->addBooleanValueSink(&survivor);
    // The sink goes without unregistering; the variable has to notice by itself.
    departed.reset();

    variable->set();
    EXPECT_EQ(survivor.pushes, std::vector<bool>{true});
    // The dead entry was removed by the time the push is over.
    EXPECT_EQ(variable->sinkEntryCount(), 1u);
}

TEST(ReactiveSinks, ALongLivedSourceDoesNotGrowWithSinksThatCameAndWent)
{
    // Reused cells register with the same long-lived source again and again.
    auto variable = std::make_shared<ReactiveBooleanVariable>();
    BooleanRecorder steady;
    variable->addBooleanValueSink(&steady);
    for (int i = 0; i < 1000; ++i) {
        // Each sink dies at the end of its turn of the loop, leaving a dead entry behind.
        BooleanRecorder passing;
        variable->addBooleanValueSink(&passing);
    }
    EXPECT_EQ(variable->liveSinkCount(), 1u);
    // No push has happened yet, so the dead entries must have been cleared while sinks were added.
    // The limit is a bound and not 1, since a few may still wait for the next clearing.
    EXPECT_LE(variable->sinkEntryCount(), 16u);

    std::vector<std::unique_ptr<BooleanRecorder>> alive(100);
    for (auto& sink : alive) {
        sink = std::make_unique<BooleanRecorder>();
        variable->addBooleanValueSink(sink.get());
    }
    variable->set();
    for (const auto& sink : alive)
        EXPECT_EQ(sink->pushes, std::vector<bool>{true});
    // The 100 new sinks and steady; no entry of the 1000 passing ones is left after the push.
    EXPECT_EQ(variable->sinkEntryCount(), 101u);
}

TEST(ReactiveSinks, ASinkMayDropTheSourceThatIsPushingToIt)
{
    auto variable = std::make_shared<ReactiveBooleanVariable>();
    std::weak_ptr<ReactiveBooleanVariable> watch = variable;
    // The push is started through a plain pointer because the reaction empties variable, the only
    // owner here. The source must stay alive by its own means until the push has reached next;
    // after set() returns, raw must not be used.
    ReactiveBooleanVariable* raw = variable.get();
    BooleanRecorder dropper, next;
    dropper.reaction = [&](bool) { variable.reset(); };
    raw->addBooleanValueSink(&dropper);
    raw->addBooleanValueSink(&next);

    raw->set();
    EXPECT_EQ(next.pushes, std::vector<bool>{true});
    EXPECT_TRUE(watch.expired());
}

TEST(ReactiveSinks, ASinkAddedDuringAPushHearsOnlyLaterPushes)
{
    auto variable = std::make_shared<ReactiveBooleanVariable>();
    BooleanRecorder late, registrar;
    registrar.reaction = [&](bool) {
        // The size check limits the registration to the first push. In the second push registrar
        // is called before late, whose list is still empty, and would otherwise add it again.
        if (late.pushes.empty() && registrar.pushes.size() == 1)
            variable->addBooleanValueSink(&late);
    };
    variable->addBooleanValueSink(&registrar);

    variable->set();
    EXPECT_TRUE(late.pushes.empty());
    variable->clear();
    EXPECT_EQ(late.pushes, std::vector<bool>{false});
}

TEST(ReactiveSinks, ANetworkLivesAsLongAsItsOutputIsHeld)
{
    auto a = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("a"));
    auto negation = ReactiveBooleanNegation::negationWithSource(a);
    std::weak_ptr<ReactiveBooleanNegation> weakNegation = negation;
    auto conjunction = ReactiveBooleanConjunction::conjunctionWithSources({negation, a});
    // Drops the test's own reference, leaving the conjunction as the only owner.
    negation.reset();
    EXPECT_FALSE(weakNegation.expired()); // held by the conjunction, not by its input

    conjunction.reset();
    EXPECT_TRUE(weakNegation.expired());
    a->set(); // its sinks are gone; nothing is reached
    // Both the negation and the conjunction listened to a; neither counts as a live sink any more.
    EXPECT_EQ(a->liveSinkCount(), 0u);
}

} // namespace
} // namespace velloc
