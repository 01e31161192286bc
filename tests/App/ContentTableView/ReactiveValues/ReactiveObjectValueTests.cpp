/*
 * Checks the helpers that compare and print the values carried by object sources. Identity is the
 * stricter relation: it separates nil from the null marker and numbers of different types, while
 * equality treats them as the same. Both must give the same answer with the operands swapped.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValue.h"
#include "ReactiveTestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace velloc {
namespace {

TEST(ReactiveObjectValues, IdentityAndEquality)
{
    ReactiveObservedTask first, second;
    const QVariant firstObject = platform::keyValueObjectVariant(&first);
    struct Case {
        const char* what;
        QVariant a, b;
        bool identical, equal;
    };
    // The pair of -1 and the largest unsigned value guards against comparing after a plain cast,
    // since -1 converted to 64-bit unsigned is exactly that maximum. Strings are not converted to
    // numbers, so "4" differs from 4. Model objects compare by which object they are.
    const Case cases[] = {
        {"nil and nil", QVariant(), QVariant(), true, true},
        {"nil and the null marker", QVariant(), reactiveNullMarker(), false, true},
        {"null markers", reactiveNullMarker(), reactiveNullMarker(), true, true},
        {"same number", QVariant(4u), QVariant(4u), true, true},
        {"equal numbers of two types", QVariant(4), QVariant(4u), false, true},
        {"integer and double", QVariant(4u), QVariant(4.0), false, true},
        {"different numbers", QVariant(1000.0), QVariant(0.0), false, false},
        {"negative and huge unsigned", QVariant(-1), QVariant(std::numeric_limits<qulonglong>::max()), false, false},
        {"string and number", QVariant(QStringLiteral("4")), QVariant(4), false, false},
        {"equal strings", QVariant(QStringLiteral("a")), QVariant(QStringLiteral("a")), true, true},
        {"same model object", firstObject, platform::keyValueObjectVariant(&first), true, true},
        {"two model objects", firstObject, platform::keyValueObjectVariant(&second), false, false},
        {"model object and nil", firstObject, QVariant(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reactiveObjectsIdentical(c.a, c.b), c.identical);
        EXPECT_EQ(reactiveObjectsIdentical(c.b, c.a), c.identical);
        EXPECT_EQ(reactiveObjectsEqual(c.a, c.b), c.equal);
        EXPECT_EQ(reactiveObjectsEqual(c.b, c.a), c.equal);
    }
}

// Nil and the null marker print differently even though they compare equal. A model object prints
// as its class name and address.
TEST(ReactiveObjectValues, Descriptions)
{
    ReactiveObservedTask task;
    EXPECT_EQ(reactiveObjectDescription(QVariant()), QStringLiteral("(null)"));
    EXPECT_EQ(reactiveObjectDescription(reactiveNullMarker()), QStringLiteral("<null>"));
    EXPECT_EQ(reactiveObjectDescription(QVariant(4u)), QStringLiteral("4"));
    EXPECT_EQ(reactiveObjectDescription(platform::keyValueObjectVariant(&task)),
              QStringLiteral("<ReactiveObservedTask: %1>").arg(reactiveAddressString(&task)));
}

} // namespace
} // namespace velloc
