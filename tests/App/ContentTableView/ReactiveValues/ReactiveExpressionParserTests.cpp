/*
 * Feeds expression texts to the parser and checks the resulting trees, tokens and errors. Expected
 * trees are compared through description(), which prints a variable with its current value, so one
 * string checks both shape and state. The fixture's environment maps names to shared variables,
 * and a parsed tree holds those same objects as its leaves, so setting a variable afterwards
 * changes what the tree yields. Failing texts are checked by exception name and full reason text.
 * The last test covers the YES literal, which is shared between parses and outlives the trees
 * built on it.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanJunction.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanNegation.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/ReactiveValues/ReactiveExpressionParser.h"
#include "App/ContentTableView/ReactiveValues/ReactivePatternMatch.h"

#include <gtest/gtest.h>

namespace velloc {
namespace {

// GoogleTest constructs a new fixture for each test, so a variable set in one test is back to NO
// in the next.
struct ReactiveExpressionParsing : ::testing::Test {
    // Holds the same objects as environment, but under their concrete type, so a test can call
    // set() on a leaf that the parser sees as a plain boolean source.
    std::map<QString, std::shared_ptr<ReactiveBooleanVariable>> variables;
    ReactiveEnvironment environment;

    ReactiveExpressionParsing()
    {
        // The unusual names probe what counts as a name: lower-case "yes" must not become the
        // literal YES, one name contains a dot, an underscore and a digit, and the last has a
        // combining accent as well as a precomposed letter.
        for (const char* name : {"a", "b", "c", "d", "yes", "row.is_selected2", "e\u0301t\u00e9"}) {
            const QString text = QString::fromUtf8(name);
            variables[text] = std::make_shared<ReactiveBooleanVariable>(text);
            environment.insert(text, variables[text]);
        }
    }

    ReactiveBooleanValueSourcePtr parse(const QString& text)
    {
        // The parser is a temporary, so the returned tree must stay usable after its parser is
        // gone.
        return ReactiveExpressionParser::parserForString(text, environment).sourceExpression();
    }
};

// Pins precedence and grouping: ! binds tightest, then &&, then ||. A run of one operator becomes
// a single junction with several sources, not nested pairs, and redundant parentheses leave no
// node behind.
TEST_F(ReactiveExpressionParsing, TextsGiveTheirTrees)
{
    struct Case {
        const char* text;
        const char* tree;
    };
    // For example "a&&!b||c" groups a with !b first, and the disjunction then has two sources,
    // that conjunction and c. Every variable is unset, hence the (NO) after each name.
    const Case cases[] = {
        {"a && b || !c && (d || YES)", "((a(NO) && b(NO)) || (!c(NO) && (d(NO) || YES_literal(YES))))"},
        {"a && b && c", "(a(NO) && b(NO) && c(NO))"},
        {"a || b || c && d", "(a(NO) || b(NO) || (c(NO) && d(NO)))"},
        {"!!a", "!!a(NO)"},
        {"!(a || b)", "!(a(NO) || b(NO))"},
        {"((a))", "a(NO)"},
        {"a&&!b||c", "((a(NO) && !b(NO)) || c(NO))"},
        {" a\n&&\tb\r\n", "(a(NO) && b(NO))"},
        {"NO || YES", "(NO_literal(NO) || YES_literal(YES))"},
        {"yes", "yes(NO)"},
        {"row.is_selected2", "row.is_selected2(NO)"},
        {"e\u0301t\u00e9 && a", "(e\u0301t\u00e9(NO) && a(NO))"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(text)->description(), QString::fromUtf8(c.tree));
    }
}

// These comparisons are between pointers, not values: a single name or literal yields the very
// source object, with no wrapper, even inside parentheses.
TEST_F(ReactiveExpressionParsing, LeavesAreTheEnvironmentSourcesAndTheSharedLiterals)
{
    EXPECT_EQ(parse(QStringLiteral("a")), environment.value(QStringLiteral("a")));
    EXPECT_EQ(parse(QStringLiteral("YES")), ReactiveExpressionParser::trueLiteral());
    EXPECT_EQ(parse(QStringLiteral("(NO)")), ReactiveExpressionParser::falseLiteral());
    EXPECT_TRUE(ReactiveExpressionParser::trueLiteral()->value());
    EXPECT_FALSE(ReactiveExpressionParser::falseLiteral()->value());

    // The && groups first, so the root is a disjunction of a conjunction and a negation. All three
    // mentions of a must lead to one object, otherwise setting the variable would reach only part
    // of the tree.
    auto tree = std::dynamic_pointer_cast<ReactiveBooleanDisjunction>(parse(QStringLiteral("a && a || !a")));
    ASSERT_TRUE(tree);
    // The size is asserted, not just expected, because the lines below index into the sources.
    ASSERT_EQ(tree->sources().size(), 2u);
    auto conjunction = std::dynamic_pointer_cast<ReactiveBooleanConjunction>(tree->sources()[0]);
    auto negation = std::dynamic_pointer_cast<ReactiveBooleanNegation>(tree->sources()[1]);
    ASSERT_TRUE(conjunction && negation);
    EXPECT_EQ(conjunction->sources()[0], environment.value(QStringLiteral("a")));
    EXPECT_EQ(conjunction->sources()[1], environment.value(QStringLiteral("a")));
    EXPECT_EQ(negation->source(), environment.value(QStringLiteral("a")));
}

TEST_F(ReactiveExpressionParsing, EachParseBuildsANewTreeThatFollowsItsInputs)
{
    auto parser = ReactiveExpressionParser::parserForString(QStringLiteral("a && !b"), environment);
    auto first = parser.sourceExpression();
    auto second = parser.sourceExpression();
    EXPECT_NE(first, second);
    // With a set and b still NO, "a && !b" becomes YES. Setting b then turns it to NO. Reading a
    // different tree after each change shows that both are connected to the variables.
    variables[QStringLiteral("a")]->set();
    EXPECT_TRUE(first->value());
    variables[QStringLiteral("b")]->set();
    EXPECT_FALSE(second->value());
}

TEST_F(ReactiveExpressionParsing, ATextParsedAgainResolvesItsNamesInItsOwnEnvironment)
{
    // The same texts as another parser saw before: each tree's leaves are
    // its own environment's sources, a name missing there is still an
    // error, and a text that does not tokenize still throws.
    const QString text = QStringLiteral("a && !(b || row.is_selected2)");
    auto first = parse(text);
    ReactiveEnvironment other;
    auto otherA = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("a"));
    other.insert(QStringLiteral("a"), otherA);
    other.insert(QStringLiteral("b"), std::make_shared<ReactiveBooleanVariable>(QStringLiteral("b")));
    other.insert(QStringLiteral("row.is_selected2"), std::make_shared<ReactiveBooleanVariable>(QStringLiteral("row")));
    auto parser = ReactiveExpressionParser::parserForString(text, other);
    auto second = parser.sourceExpression();
    // The eight tokens are a, &&, !, (, b, ||, row.is_selected2 and the closing parenthesis.
    EXPECT_EQ(parser.tokens().size(), 8);
    // Setting this a makes the second tree YES, since its other two names are NO. The first tree
    // hangs on the fixture's own a and must stay NO until that one is set.
    otherA->set();
    EXPECT_TRUE(second->value());
    EXPECT_FALSE(first->value());
    variables[QStringLiteral("a")]->set();
    EXPECT_TRUE(first->value());
    other.remove(QStringLiteral("b"));
    EXPECT_THROW(ReactiveExpressionParser::parserForString(text, other).sourceExpression(), ReactiveExpressionParserException);
    // The second round checks that a text which has failed once fails again in the same way.
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(parse(QStringLiteral("a && 2b")), ReactiveExpressionParserException) << i;
}

// Tokens other than names carry no text. A lone & or | starts a name that letters may continue, so
// "a|b" gives a and |b, while "|&" splits into two names.
TEST_F(ReactiveExpressionParsing, Tokens)
{
    using T = ReactiveExpressionTokenType;
    struct Case {
        const char* text;
        QList<ReactiveExpressionToken> tokens;
    };
    const Case cases[] = {
        {"a&&b||!(c)", {{T::Name, "a"}, {T::And, {}}, {T::Name, "b"}, {T::Or, {}}, {T::Not, {}}, {T::OpeningParenthesis, {}},
                        {T::Name, "c"}, {T::ClosingParenthesis, {}}}},
        {"YES NO yes No", {{T::TrueLiteral, {}}, {T::FalseLiteral, {}}, {T::Name, "yes"}, {T::Name, "No"}}},
        {"a &&& b", {{T::Name, "a"}, {T::And, {}}, {T::Name, "&"}, {T::Name, "b"}}},
        {"a |& b", {{T::Name, "a"}, {T::Name, "|"}, {T::Name, "&"}, {T::Name, "b"}}},
        {"a|b", {{T::Name, "a"}, {T::Name, "|b"}}},
        {"a1 _x .y", {{T::Name, "a1"}, {T::Name, "_x"}, {T::Name, ".y"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parser = ReactiveExpressionParser::parserForString(QString::fromUtf8(c.text), environment);
        // Several of these texts are not valid expressions. "YES NO yes No" is already wrong at
        // its second token, yet all four tokens must be listed, so the token list does not stop
        // where parsing fails.
        try {
            parser.sourceExpression();
        } catch (const ReactiveExpressionParserException&) {
            // Only the tokens matter here.
        }
        EXPECT_EQ(parser.tokens(), c.tokens);
    }
}

TEST_F(ReactiveExpressionParsing, BadTextsThrowWithTheirReason)
{
    // The environment is listed in name order, not insertion order: row.is_selected2 comes before
    // yes although it was inserted after it.
    const QString environmentText = QStringLiteral(
        "{\n    a = a(NO);\n    b = b(NO);\n    c = c(NO);\n    d = d(NO);\n    e\u0301t\u00e9 = e\u0301t\u00e9(NO);\n"
        "    row.is_selected2 = row.is_selected2(NO);\n    yes = yes(NO);\n}");
    const QString parseError = ReactiveExpressionParserException::ParseError;
    const QString undefined = ReactiveExpressionParserException::UndefinedVariable;
    const QString invalid = ReactiveExpressionParserException::InvalidCharacter;
    struct Case {
        QString text;
        QString name;
        QString reason;
    };
    // Operators and parentheses appear in the reasons as numbers: 0 is !, 1 and 2 are the opening
    // and closing parentheses, 3 is && and 4 is ||. Token numbers start at 0, and running out of
    // tokens reads as EOF. An unknown name takes precedence over a misplaced one: "a zz" reports
    // zz as undefined, while "a b" is a parse error. In the last text the combining accent counts
    // as a position of its own, which puts the emoji at 6.
    const Case cases[] = {
        {QString(), parseError, QStringLiteral("Error parsing (\n) at token number 0 with value EOF")},
        {QStringLiteral("(a"), parseError, QStringLiteral("Error parsing (\n    1,\n    a\n) at token number 2 with value EOF")},
        {QStringLiteral("a b"), parseError, QStringLiteral("Error parsing (\n    a,\n    b\n) at token number 1 with value b")},
        {QStringLiteral("a)"), parseError, QStringLiteral("Error parsing (\n    a,\n    2\n) at token number 1 with value 2")},
        {QStringLiteral("a && )"), parseError, QStringLiteral("Error parsing (\n    a,\n    3,\n    2\n) at token number 2 with value 2")},
        {QStringLiteral("&& a"), parseError, QStringLiteral("Error parsing (\n    3,\n    a\n) at token number 0 with value 3")},
        {QStringLiteral("(a b) || c"), parseError,
         QStringLiteral("Error parsing (\n    1,\n    a,\n    b,\n    2,\n    4,\n    c\n) at token number 3 with value 2")},
        {QStringLiteral("!"), parseError, QStringLiteral("Error parsing (\n    0\n) at token number 1 with value EOF")},
        {QStringLiteral("a ||"), parseError, QStringLiteral("Error parsing (\n    a,\n    4\n) at token number 2 with value EOF")},
        {QStringLiteral("a | b"), undefined, QStringLiteral("The variable '|' is not defined in the environment: ") + environmentText},
        {QStringLiteral("a & b"), undefined, QStringLiteral("The variable '&' is not defined in the environment: ") + environmentText},
        {QStringLiteral("a &b"), undefined, QStringLiteral("The variable '&b' is not defined in the environment: ") + environmentText},
        {QStringLiteral("a zz"), undefined, QStringLiteral("The variable 'zz' is not defined in the environment: ") + environmentText},
        {QStringLiteral("Yes"), undefined, QStringLiteral("The variable 'Yes' is not defined in the environment: ") + environmentText},
        {QStringLiteral("row"), undefined, QStringLiteral("The variable 'row' is not defined in the environment: ") + environmentText},
        {QStringLiteral("a-b"), invalid, QStringLiteral("Invalid character in expression 'a-b', '-', at position 1")},
        {QStringLiteral("1a"), invalid, QStringLiteral("Invalid character in expression '1a', '1', at position 0")},
        {QStringLiteral("a && 2b"), invalid, QStringLiteral("Invalid character in expression 'a && 2b', '2', at position 5")},
        {QStringLiteral("a\u0301 && \U0001F600"), invalid,
         QStringLiteral("Invalid character in expression 'a\u0301 && \U0001F600', '\U0001F600', at position 6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        try {
            parse(c.text);
            // Without this, a text that parses without complaint would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const ReactiveExpressionParserException& exception) {
            EXPECT_EQ(exception.name(), c.name);
            EXPECT_EQ(exception.reason(), c.reason);
        }
    }
}

// The literal lives on after the tables, so entries for sinks that have died must be cleared out
// of it at some point.
TEST_F(ReactiveExpressionParsing, TheSharedLiteralsDoNotCollectTheSinksOfDroppedTables)
{
    const auto& literal = ReactiveExpressionParser::trueLiteral();
    for (int i = 0; i < 500; ++i) {
        auto pattern = ReactivePatternMatch::patternForEnvironment(environment);
        pattern->addPattern(QStringLiteral("a && YES"), QVariant(1u));
        pattern->setDefaultResult(QVariant(0u));
    }
    // The bound leaves room for some dead entries between clean-ups, but 500 dropped tables must
    // not leave 500 entries.
    EXPECT_LE(literal->sinkEntryCount(), 16u);
}

} // namespace
} // namespace velloc
