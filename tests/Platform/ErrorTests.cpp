/*
 * Checks Error as a value: searching its chain of underlying errors, its description text, its
 * property list form and the independence of copies. The with... calls return a changed Error and
 * leave the one they are called on alone, which lets the tests chain them from const or temporary
 * errors. Each test builds its own errors, so they can run in any order.
 */
#include "Platform/Error.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Error, UserCancelledIsRecognisedThroughUnderlyingChain)
{
    const Error cancelled = Error::userCancelled();
    EXPECT_EQ(cancelled.domain(), CocoaErrorDomain);
    EXPECT_EQ(cancelled.code(), 3072);
    EXPECT_TRUE(cancelled.isUserCancelled());

    // The outer error is no cancellation by its own domain and code, so a true answer can only
    // come from the error beneath it.
    const Error wrapped = Error::make(POSIXErrorDomain, 22, QStringLiteral("Outer")).withUnderlyingError(cancelled);
    EXPECT_TRUE(wrapped.isUserCancelled());
    // The search includes the outer error itself, not just those under it.
    EXPECT_TRUE(wrapped.hasUnderlyingErrorDomain(POSIXErrorDomain, 22));
    // Domain and code must match together: the chain does hold a CocoaErrorDomain error, but with
    // code 3072.
    EXPECT_FALSE(wrapped.hasUnderlyingErrorDomain(CocoaErrorDomain, 4));

    // A failure is never mistaken for a cancellation.
    EXPECT_FALSE(Error::make(CocoaErrorDomain, FileReadCorruptFileError, QStringLiteral("Damaged")).isUserCancelled());
    EXPECT_FALSE(Error().isUserCancelled());
}

TEST(Error, DescriptionFallsBackToDomainAndCode)
{
    EXPECT_EQ(Error::make(QStringLiteral("D"), 7, QStringLiteral("Broken")).localizedDescription(), QStringLiteral("Broken"));
    const QString generic = Error(QStringLiteral("Some.Domain"), 42).localizedDescription();
    EXPECT_TRUE(generic.contains(QStringLiteral("Some.Domain")));
    EXPECT_TRUE(generic.contains(QStringLiteral("42")));
    // An empty Error has an empty description, not the generic text built from domain and code.
    EXPECT_TRUE(Error().localizedDescription().isEmpty());
}

TEST(Error, PropertyListRoundTripKeepsPlainValuesAndUnderlyingErrors)
{
    const Error inner = Error::make(POSIXErrorDomain, 2, QStringLiteral("No such file"));
    // Mixes what can be stored (strings, a nested error) with what cannot (a raw pointer, a
    // callback), so the round trip shows that the latter are dropped without failing the whole
    // conversion.
    const Error outer = Error::make(CocoaErrorDomain, FileReadNoSuchFileError, QStringLiteral("Can’t open"), QStringLiteral("Try again."))
                            .withUserInfoValue(FilePathErrorKey, QStringLiteral("/tmp/x"))
                            .withUserInfoValue(QStringLiteral("opaque"), QVariant::fromValue(static_cast<void*>(nullptr)))
                            .withUnderlyingError(inner)
                            .withRecovery({QStringLiteral("OK")}, [](const Error&, int) { return true; });

    const QVariantMap plist = outer.toPropertyList();
    const std::optional<Error> back = Error::fromPropertyList(plist);
    // Fatal on failure, because the lines below dereference the optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->domain(), outer.domain());
    EXPECT_EQ(back->code(), outer.code());
    EXPECT_EQ(back->localizedDescription(), QStringLiteral("Can’t open"));
    EXPECT_EQ(back->localizedRecoverySuggestion(), QStringLiteral("Try again."));
    EXPECT_EQ(back->userInfoValue(FilePathErrorKey).toString(), QStringLiteral("/tmp/x"));
    EXPECT_FALSE(back->userInfo().contains(QStringLiteral("opaque"))); // not a plain value
    EXPECT_FALSE(back->recoveryAttempter());                           // code does not survive storage
    ASSERT_TRUE(back->underlyingError());
    EXPECT_TRUE(back->underlyingError()->is(POSIXErrorDomain, 2));
}

TEST(Error, MalformedPropertyListsGiveNoError)
{
    // The last entry has a usable domain and code, so it shows that a userInfo of the wrong type
    // rejects the whole list and is not merely ignored.
    const QList<QVariant> cases = {
        QVariant(),
        QVariant(QStringLiteral("not a dictionary")),
        QVariantMap{},
        QVariantMap{{QStringLiteral("domain"), QStringLiteral("D")}},                                  // no code
        QVariantMap{{QStringLiteral("code"), 3}},                                                      // no domain
        QVariantMap{{QStringLiteral("domain"), 5}, {QStringLiteral("code"), 3}},                       // domain not a string
        QVariantMap{{QStringLiteral("domain"), QStringLiteral("D")}, {QStringLiteral("code"), QStringLiteral("x")}},
        QVariantMap{{QStringLiteral("domain"), QStringLiteral("D")}, {QStringLiteral("code"), 1}, {QStringLiteral("userInfo"), 3}},
    };
    for (const QVariant& c : cases)
        EXPECT_FALSE(Error::fromPropertyList(c)) << c.toString().toStdString();
}

TEST(Error, CopiesAreIndependentValues)
{
    const Error base = Error::make(QStringLiteral("D"), 1, QStringLiteral("A"));
    // Setting a key that already exists replaces its value: "A" becomes "B" in the new error,
    // while domain and code carry over, as the check on out confirms.
    const Error changed = base.withUserInfoValue(LocalizedDescriptionKey, QStringLiteral("B"));
    EXPECT_EQ(base.localizedDescription(), QStringLiteral("A"));
    EXPECT_EQ(changed.localizedDescription(), QStringLiteral("B"));

    Error out;
    // The result is false whether or not the error was stored, so a failing bool function can
    // return this call directly.
    EXPECT_FALSE(setError(&out, changed));
    EXPECT_TRUE(out.is(QStringLiteral("D"), 1));
    EXPECT_FALSE(setError(nullptr, changed)); // a caller that did not ask is fine
}

TEST(Error, ApplicationDomainIsFormedFromTheReversePrefix)
{
    // Compared with the constant, not a literal, so the test holds for whatever prefix is
    // configured; a prefix of "org.example" would give "org.example.Velloc.ErrorDomain".
    EXPECT_TRUE(VellocErrorDomain.startsWith(ReverseDomainPrefix + QLatin1Char('.')));
    EXPECT_TRUE(VellocErrorDomain.endsWith(QStringLiteral(".Velloc.ErrorDomain")));
}
