/*
 * Checks when observers and expressions push to their sinks as keys, bound objects or inputs
 * change. Apart from the lifetime test, each test binds a source, attaches a recording sink, makes
 * changes and compares the sink's whole list, so an extra push fails just like a missing one.
 * Attaching a sink pushes nothing by itself, which is why the expected lists start with the first
 * later change.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanValuedObserver.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedExpression.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedObserver.h"
#include "ReactiveTestSupport.h"

#include <gtest/gtest.h>

namespace velloc {
namespace {

const QString flagged = QStringLiteral("flagged");
const QString project = QStringLiteral("project");

// YES for a non-zero number; a missing value (nil or the null marker) is NO.
bool isNonZero(const QVariant& value) { return !isReactiveEmptyValue(value) && value.toInt() != 0; }

TEST(ReactiveBooleanValuedObserver, PushesWhenTheMappedValueChanges)
{
    ReactiveObservedTask task;
    task.setValueForKey(flagged, 0);
    std::vector<QVariant> seen;
    // The list gathers each evaluation of the mapping, whether or not it leads to a push. It is
    // captured by reference and declared before the observer, so it outlives the lambda that
    // writes to it.
    auto observer = std::make_shared<ReactiveBooleanValuedObserver>(&task, flagged, [&](const QVariant& value) {
        seen.push_back(value);
        return isNonZero(value);
    });
    EXPECT_FALSE(observer->value());
    BooleanRecorder sink;
    observer->addBooleanValueSink(&sink);

    for (const QVariant& value : {QVariant(1), QVariant(2), QVariant(0), QVariant(), QVariant(1)})
        task.setValueForKey(flagged, value);

    // The five writes map to true, true, false, false, true. The step from 1 to 2 and the step
    // from 0 to a missing value leave the mapped result alone, so three pushes remain.
    EXPECT_EQ(sink.pushes, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(observer->value());
    // Six evaluations: one at construction with 0, then one for each of the five writes, even
    // those that push nothing. Reading value() and adding the sink do not evaluate again.
    EXPECT_EQ(seen, (std::vector<QVariant>{QVariant(0), QVariant(1), QVariant(2), QVariant(0), QVariant(), QVariant(1)}));
}

TEST(ReactiveBooleanValuedObserver, RebindingPushesOnlyADifferentValue)
{
    ReactiveObservedTask first, second, third;
    first.setValueForKey(flagged, 1);
    second.setValueForKey(flagged, 3);
    third.setValueForKey(flagged, 0);
    ReactiveBooleanValuedObserver observer(nullptr, flagged, isNonZero);
    EXPECT_FALSE(observer.value()); // the expression's answer for nil
    BooleanRecorder sink;
    observer.addBooleanValueSink(&sink);

    observer.setObject(&first);
    observer.setObject(&second); // also YES
    observer.setObject(&third);
    // The observer starts at false for nil. The first object's 1 gives true, the second's 3 gives
    // true again and is dropped, and the third's 0 gives false.
    EXPECT_EQ(sink.pushes, (std::vector<bool>{true, false}));

    first.setValueForKey(flagged, 0); // no longer observed
    third.setValueForKey(flagged, 1);
    EXPECT_EQ(sink.pushes, (std::vector<bool>{true, false, true}));

    observer.setObject(nullptr);
    third.setValueForKey(flagged, 0);
    // Unbinding counts as a change of its own: the third object last held 1, so going to nil turns
    // true into false and pushes once. The write to the third object afterwards adds nothing.
    EXPECT_EQ(sink.pushes, (std::vector<bool>{true, false, true, false}));
}

TEST(ReactiveBooleanValuedObserver, ObjectAndObserverMayGoInEitherOrder)
{
    auto task = std::make_unique<ReactiveObservedTask>();
    {
        // Lives only until the closing brace. Its destructor has to end the observation, or the
        // write that follows would call into a destroyed observer.
        ReactiveBooleanValuedObserver observer(task.get(), flagged, isNonZero);
    }
    task->setValueForKey(flagged, 1); // the observer is gone: nobody is called

    ReactiveBooleanValuedObserver observer(task.get(), flagged, isNonZero);
    ASSERT_TRUE(observer.value());
    // The object dies while it is still bound, so the later setObject must not reach for it when
    // it lets go of the old binding.
    task.reset(); // the observer outlives its object and is rebound later
    ReactiveObservedTask replacement;
    observer.setObject(&replacement);
    // The replacement has no value for the key, so the true read from the old object gives way to
    // the answer for a missing value.
    EXPECT_FALSE(observer.value());
}

// Observers bound as a group follow their object through one observation:
// each still hears only its own key, rebinding pushes only what differs, and
// letting go for reuse keeps the values and follows nothing more.
TEST(ReactiveBooleanValuedObserver, AGroupFollowsEachObserversOwnKeyThroughOneObservation)
{
    ReactiveObservedTask first, second;
    first.setValueForKey(flagged, 1);
    first.setValueForKey(project, 0);
    second.setValueForKey(flagged, 1);
    second.setValueForKey(project, 1);
    auto isFlagged = std::make_shared<ReactiveBooleanValuedObserver>(nullptr, flagged, isNonZero);
    auto hasProject = std::make_shared<ReactiveBooleanValuedObserver>(nullptr, project, isNonZero);
    BooleanRecorder flaggedSink, projectSink;
    isFlagged->addBooleanValueSink(&flaggedSink);
    hasProject->addBooleanValueSink(&projectSink);
    ReactiveBooleanValuedObserverGroup group;

    // Both observers start at false. The flag is 1 and turns true, which pushes; the project is 0
    // and stays false, which does not.
    group.setObject({isFlagged, hasProject}, &first);
    EXPECT_EQ(flaggedSink.pushes, (std::vector<bool>{true}));
    EXPECT_TRUE(projectSink.pushes.empty());
    first.setValueForKey(project, 2);
    first.setValueForKey(flagged, 0);
    // Writing 2 to the project turns hasProject true, and writing 0 to the flag turns isFlagged
    // false. Each sink grows by one entry, from its own key.
    EXPECT_EQ(flaggedSink.pushes, (std::vector<bool>{true, false}));
    EXPECT_EQ(projectSink.pushes, (std::vector<bool>{true}));

    group.unbindKeepingValues(); // on the way to the reuse pool: silent at once
    first.setValueForKey(flagged, 1);
    EXPECT_EQ(flaggedSink.pushes, (std::vector<bool>{true, false})) << "nothing followed after letting go";
    EXPECT_FALSE(isFlagged->value());
    EXPECT_TRUE(hasProject->value()) << "the values are kept";

    // The comparison is with the values kept across the unbinding. isFlagged kept false and now
    // reads 1, so it pushes true; hasProject kept true from the earlier 2 and now reads 1, so it
    // stays silent.
    group.setObject({isFlagged, hasProject}, &second); // only the flag differs
    EXPECT_FALSE(first.hasObservers()) << "the records kept for reuse moved to the next object";
    EXPECT_EQ(flaggedSink.pushes, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(projectSink.pushes, (std::vector<bool>{true}));
    second.setValueForKey(project, 0);
    EXPECT_EQ(projectSink.pushes, (std::vector<bool>{true, false}));

    // Read once, not followed (a prototype measuring a row).
    group.setObject({isFlagged, hasProject}, &first, false);
    // With false as the last argument the old observation ends and no new one begins, so neither
    // object has an observer left.
    EXPECT_FALSE(second.hasObservers());
    EXPECT_FALSE(first.hasObservers());
    // The value did come from the first object, whose project is still 2, since the second
    // object's project had just been set to 0. The next write to the first object therefore goes
    // unnoticed and the value stays true.
    EXPECT_TRUE(hasProject->value());
    first.setValueForKey(project, 0);
    EXPECT_TRUE(hasProject->value());

    // Binding to null still evaluates both observers, now with a missing value, so both fall from
    // true to false.
    group.setObject({isFlagged, hasProject}, nullptr);
    EXPECT_FALSE(isFlagged->value());
    EXPECT_FALSE(hasProject->value());
}

// The rule for a push is stricter than QVariant equality: objects are compared by identity, and
// plain values must agree in type as well as in value.
TEST(ReactiveObjectValuedObserver, PushesWhenTheValueIsNotTheIdenticalObject)
{
    ReactiveObservedTask task, inbox, errands;
    task.setValueForKey(project, platform::keyValueObjectVariant(&inbox));
    ReactiveObjectValuedObserver observer(&task, project);
    EXPECT_EQ(observer.value(), platform::keyValueObjectVariant(&inbox));
    ObjectRecorder sink;
    observer.addObjectValueSink(&sink, nullptr);

    task.setValueForKey(project, platform::keyValueObjectVariant(&inbox)); // the same object again
    task.setValueForKey(project, platform::keyValueObjectVariant(&errands));
    task.setValueForKey(project, QVariant());
    task.setValueForKey(project, QStringLiteral("Errands"));
    task.setValueForKey(project, QStringLiteral("Errands")); // an equal plain value counts as the same
    task.setValueForKey(project, QVariant(4));
    task.setValueForKey(project, QVariant(4u)); // equal but not the same

    // Seven writes leave five pushes, as the repeated inbox and the repeated string drop out.
    // QVariant's == treats 4 and 4u as equal, so it is the length of the list that shows the last
    // write was pushed.
    EXPECT_EQ(sink.values(), (std::vector<QVariant>{platform::keyValueObjectVariant(&errands), QVariant(),
                                                    QVariant(QStringLiteral("Errands")), QVariant(4), QVariant(4u)}));
}

TEST(ReactiveObjectValuedObserver, RebindingToTheIdenticalValuePushesNothing)
{
    ReactiveObservedTask first, second, third, inbox, errands;
    first.setValueForKey(project, platform::keyValueObjectVariant(&inbox));
    second.setValueForKey(project, platform::keyValueObjectVariant(&inbox));
    third.setValueForKey(project, platform::keyValueObjectVariant(&errands));
    ReactiveObjectValuedObserver observer(nullptr, project);
    EXPECT_FALSE(observer.value().isValid());
    ObjectRecorder sink;
    observer.addObjectValueSink(&sink, nullptr);

    // With no object the value is an invalid QVariant, so the first bind pushes the inbox. The
    // second object refers to the same inbox and pushes nothing; the third refers to another
    // object and pushes that.
    observer.setObject(&first);
    observer.setObject(&second);
    observer.setObject(&third);
    EXPECT_EQ(sink.values(), (std::vector<QVariant>{platform::keyValueObjectVariant(&inbox), platform::keyValueObjectVariant(&errands)}));
    // The description contains the object's address, so the expected text is built at run time
    // with the address helper.
    EXPECT_EQ(observer.description(), QStringLiteral("[observing project of <ReactiveObservedTask %1>]").arg(reactiveAddressString(&third)));
    observer.setObject(nullptr);
    EXPECT_EQ(observer.description(), QStringLiteral("[observing project of <(null) 0x0>]"));
}

TEST(ReactiveObjectValuedExpression, ReevaluatesOnAnyInputAndPushesNewResults)
{
    auto hasDueDate = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("hasDueDate"));
    auto isRowSinglySelected = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isRowSinglySelected"));
    ReactiveObservedTask task;
    auto due = std::make_shared<ReactiveObjectValuedObserver>(&task, QStringLiteral("due"));
    int evaluations = 0;
    // The lambda refers to the counter, both variables and the observer without owning them. All
    // are locals declared before the expression, so they are destroyed after it.
    ReactiveObjectValuedExpression visibility({due}, {hasDueDate, isRowSinglySelected}, [&, raw = due.get()] {
        ++evaluations;
        // Both returns are written as QVariant, because a lambda without a declared return type
        // needs them to have the same type.
        if (hasDueDate->value() || isRowSinglySelected->value() || raw->value().isValid())
            return QVariant(1000.0);
        return QVariant(0.0);
    });
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(visibility.value(), QVariant(0.0));
    ObjectRecorder sink;
    visibility.addObjectValueSink(&sink, nullptr);

    // Setting the first variable gives 1000. Setting the second and clearing the first both leave
    // 1000, as one input is still true. Clearing the second gives 0, and the due value brings back
    // 1000.
    hasDueDate->set();
    isRowSinglySelected->set(); // same result
    hasDueDate->clear();
    isRowSinglySelected->clear();
    task.setValueForKey(QStringLiteral("due"), QStringLiteral("tomorrow"));

    // One evaluation at construction plus one for each of the five input changes. Reading value()
    // returns the stored result and does not add to the count.
    EXPECT_EQ(evaluations, 6);
    EXPECT_EQ(sink.values(), (std::vector<QVariant>{QVariant(1000.0), QVariant(0.0), QVariant(1000.0)}));
    // Object inputs are listed in the first pair of parentheses and boolean inputs in the second,
    // with their present state. Both variables were cleared above, hence NO twice.
    EXPECT_EQ(visibility.description(),
              QStringLiteral("[object valued expression with input sources:\n(\n    [observing due of <ReactiveObservedTask %1>]\n)\n"
                             "(\n    hasDueDate(NO),\n    isRowSinglySelected(NO)\n)\n]")
                  .arg(reactiveAddressString(&task)));
}

} // namespace
} // namespace velloc
