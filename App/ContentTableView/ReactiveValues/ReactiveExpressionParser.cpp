/*
 * Turns a condition text into a tree of boolean sources in three passes: it splits the text into
 * tokens, looks every name up in the environment, then parses the tokens by recursive descent. The
 * parse methods share tokens_ and the cursor nextTokenIndex_, and a method that reads a token
 * belonging to its caller steps back over it. Each level of the grammar calls the next tighter
 * one, which is why && binds before || and ! before both. A text that fails a pass leaves as a
 * ReactiveExpressionParserException.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveExpressionParser.h"

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanJunction.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanNegation.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"

#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <vector>

namespace velloc {

const QString ReactiveExpressionParserException::InvalidCharacter = QStringLiteral("Invalid character");
const QString ReactiveExpressionParserException::UndefinedVariable = QStringLiteral("undefined variable");
const QString ReactiveExpressionParserException::ParseError = QStringLiteral("parse error");

// The joined text is kept as UTF-8 bytes in a member, because what() hands out a bare pointer that
// must stay valid as long as the exception does.
ReactiveExpressionParserException::ReactiveExpressionParserException(const QString& name, const QString& reason)
    : name_(name)
    , reason_(reason)
    , what_((name + QStringLiteral(": ") + reason).toUtf8())
{
}

QString ReactiveExpressionToken::description() const
{
    return type == ReactiveExpressionTokenType::Name ? name : QString::number(static_cast<int>(type));
}

QString reactiveEnvironmentDescription(const ReactiveEnvironment& environment)
{
    QString text = QStringLiteral("{\n");
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        text += QStringLiteral("    %1 = %2;\n").arg(it.key(), it.value() ? it.value()->description() : QStringLiteral("(null)"));
    return text + QStringLiteral("}");
}

namespace {

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'.';
}

// Only the ASCII digits are refused at the start: "2a" is no name, while "a2", "_a" and ".a" are.
bool isNameStartCharacter(QChar c)
{
    return isNameCharacter(c) && !(c >= u'0' && c <= u'9');
}

QString tokenListDescription(const QList<ReactiveExpressionToken>& tokens)
{
    QString text = QStringLiteral("(");
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        text += i ? QStringLiteral(",\n    ") : QStringLiteral("\n    ");
        text += tokens[i].description();
    }
    return text + QStringLiteral("\n)");
}

} // namespace

// One variable is shared by every tree that contains YES, so it must stay set: clearing it through
// the returned pointer would change all of those expressions at once.
const std::shared_ptr<ReactiveBooleanVariable>& ReactiveExpressionParser::trueLiteral()
{
    static const std::shared_ptr<ReactiveBooleanVariable> literal = [] {
        auto variable = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("YES_literal"));
        variable->set();
        return variable;
    }();
    return literal;
}

const std::shared_ptr<ReactiveBooleanVariable>& ReactiveExpressionParser::falseLiteral()
{
    // A new variable starts out false, so this one needs no call to clear().
    static const std::shared_ptr<ReactiveBooleanVariable> literal = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("NO_literal"));
    return literal;
}

ReactiveExpressionParser::ReactiveExpressionParser(const QString& string, const ReactiveEnvironment& environment)
    : string_(string)
    , environment_(environment)
{
}

ReactiveExpressionParser ReactiveExpressionParser::parserForString(const QString& string, const ReactiveEnvironment& environment)
{
    return ReactiveExpressionParser(string, environment);
}

void ReactiveExpressionParser::tokenize()
{
    // The texts are constants of the program, and every new cell parses
    // each of its own again, a dozen or more: their tokens are kept by text
    // the first time. Only the tokens: the names are looked up in each
    // parser's own environment, and a text that does not tokenize keeps
    // nothing and throws again.
    thread_local QHash<QString, QList<ReactiveExpressionToken>> known;
    // The table is per thread, so it needs no lock. Its key is the whole text, so two texts that
    // differ only in spacing are kept apart.
    if (const auto it = known.constFind(string_); it != known.cend()) {
        tokens_ = *it;
        return;
    }
    tokenizeText();
    known.insert(string_, tokens_);
}

void ReactiveExpressionParser::tokenizeText()
{
    tokens_.clear();
    QString word;
    // Operators and literals are recognised only as whole words, so "YESterday" stays a name, and
    // a lone "|" becomes a Name token for checkNames() to refuse. An empty word adds nothing,
    // which lets spaces repeat freely.
    const auto endWord = [&] {
        if (word.isEmpty())
            return;
        if (word == u"||")
            tokens_.append({ReactiveExpressionTokenType::Or, {}});
        else if (word == u"&&")
            tokens_.append({ReactiveExpressionTokenType::And, {}});
        else if (word == u"YES")
            tokens_.append({ReactiveExpressionTokenType::TrueLiteral, {}});
        else if (word == u"NO")
            tokens_.append({ReactiveExpressionTokenType::FalseLiteral, {}});
        else
            tokens_.append({ReactiveExpressionTokenType::Name, word});
        word.clear();
    };
    const auto add = [&](ReactiveExpressionTokenType type) {
        // The word collected so far stands before the punctuation in the text, so it has to be
        // emitted first: "a)" gives the name, then the parenthesis.
        endWord();
        tokens_.append({type, {}});
    };

    // One step per composed character sequence, classified by its first unit.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, string_);
    qsizetype start = 0;
    while (start < string_.size()) {
        boundaries.setPosition(start);
        qsizetype end = boundaries.toNextBoundary();
        // The finder answers -1 when it has no further boundary; taking the rest of the text then
        // guarantees that each step advances and the loop ends.
        if (end <= start)
            end = string_.size();
        const QStringView sequence = QStringView(string_).mid(start, end - start);
        const QChar first = sequence.front();
        if (first == u'!') {
            add(ReactiveExpressionTokenType::Not);
        } else if (first == u'(') {
            add(ReactiveExpressionTokenType::OpeningParenthesis);
        } else if (first == u')') {
            add(ReactiveExpressionTokenType::ClosingParenthesis);
        } else if (first == u'|' || first == u'&') {
            // A second equal sign completes the operator and ends the word at once, so "a||b"
            // needs no spaces: the first "|" ends "a", the second makes "||", and "b" starts
            // afresh. In "a|b" the sign stays in the word, which grows to the name "|b" and is
            // later reported as undefined.
            if (word.size() == 1 && word.front() == first) {
                word += sequence;
                endWord();
            } else {
                endWord();
                word = sequence.toString();
            }
        } else if (first.isSpace()) {
            endWord();
        } else if (!isNameCharacter(first) || (word.isEmpty() && !isNameStartCharacter(first))) {
            throw ReactiveExpressionParserException(ReactiveExpressionParserException::InvalidCharacter,
                QStringLiteral("Invalid character in expression '%1', '%2', at position %3")
                    .arg(string_, sequence.toString(), QString::number(start)));
        } else {
            word += sequence;
        }
        start = end;
    }
    // The last word has no separator after it and would be lost without this call.
    endWord();
}

ReactiveBooleanValueSourcePtr ReactiveExpressionParser::sourceExpression()
{
    tokenize();
    checkNames();
    // The cursor is reset so that the same parser can be asked for another tree.
    nextTokenIndex_ = 0;
    ReactiveBooleanValueSourcePtr expression = parseExpression();
    // parseExpression() stops at the first token it can't use, and anything left over is an error:
    // "a b" parses "a" and then fails at token number 1.
    if (hasMoreTokens())
        raiseParseError();
    return expression;
}

void ReactiveExpressionParser::checkNames() const
{
    // Every name is looked up before parsing, so a stray "|" or "&" word is
    // reported as the undefined name it is, wherever it stands.
    for (const ReactiveExpressionToken& token : tokens_) {
        if (token.type != ReactiveExpressionTokenType::Name)
            continue;
        const auto found = environment_.constFind(token.name);
        // A name mapped to a null source counts as undefined too, so parsePrimary() never puts a
        // null source into the tree.
        if (found == environment_.cend() || !found.value())
            throw ReactiveExpressionParserException(ReactiveExpressionParserException::UndefinedVariable,
                QStringLiteral("The variable '%1' is not defined in the environment: %2")
                    .arg(token.name, reactiveEnvironmentDescription(environment_)));
    }
}

// Returns a reference into tokens_, valid until the next tokenize(). At the end it throws without
// moving the cursor, so the error shows "EOF".
const ReactiveExpressionToken& ReactiveExpressionParser::readToken()
{
    if (!hasMoreTokens())
        raiseParseError();
    return tokens_[static_cast<qsizetype>(nextTokenIndex_++)];
}

// Collects the terms of a chain into one flat list: "a || b || c" makes a single disjunction over
// three sources. A lone term is returned as it is, with no combinator around it.
ReactiveBooleanValueSourcePtr ReactiveExpressionParser::parseExpression()
{
    std::vector<ReactiveBooleanValueSourcePtr> terms{parseTerm()};
    while (hasMoreTokens()) {
        if (readToken().type != ReactiveExpressionTokenType::Or) {
            // The token belongs to the caller, such as the ")" that ends a parenthesised
            // expression, so it is put back.
            stepBack();
            break;
        }
        terms.push_back(parseTerm());
    }
    if (terms.size() == 1)
        return terms.front();
    return ReactiveBooleanDisjunction::disjunctionWithSources(std::move(terms));
}

// Works like parseExpression() one level tighter. For "a || b && c" the first call returns "a" and
// puts "||" back; the second returns the conjunction of "b" and "c".
ReactiveBooleanValueSourcePtr ReactiveExpressionParser::parseTerm()
{
    std::vector<ReactiveBooleanValueSourcePtr> factors{parseFactor()};
    while (hasMoreTokens()) {
        if (readToken().type != ReactiveExpressionTokenType::And) {
            stepBack();
            break;
        }
        factors.push_back(parseFactor());
    }
    if (factors.size() == 1)
        return factors.front();
    return ReactiveBooleanConjunction::conjunctionWithSources(std::move(factors));
}

ReactiveBooleanValueSourcePtr ReactiveExpressionParser::parseFactor()
{
    // The recursion stays on this level, so "!" may repeat and covers just the factor after it:
    // "!a && b" negates "a" alone.
    if (readToken().type == ReactiveExpressionTokenType::Not)
        return ReactiveBooleanNegation::negationWithSource(parseFactor());
    stepBack();
    return parsePrimary();
}

ReactiveBooleanValueSourcePtr ReactiveExpressionParser::parsePrimary()
{
    const ReactiveExpressionToken token = readToken();
    switch (token.type) {
    case ReactiveExpressionTokenType::OpeningParenthesis: {
        // Starting again at the loosest level lets parentheses override precedence: in "(a || b)
        // && c" the disjunction becomes one factor of the conjunction.
        ReactiveBooleanValueSourcePtr inner = parseExpression();
        if (readToken().type != ReactiveExpressionTokenType::ClosingParenthesis)
            raiseParseError();
        return inner;
    }
    case ReactiveExpressionTokenType::TrueLiteral:
        return trueLiteral();
    case ReactiveExpressionTokenType::FalseLiteral:
        return falseLiteral();
    case ReactiveExpressionTokenType::Name:
        // The tree shares the environment's own source rather than a copy, so later changes of
        // that source reach it. checkNames() has already made sure the name is there.
        return environment_.value(token.name);
    case ReactiveExpressionTokenType::Not:
    case ReactiveExpressionTokenType::ClosingParenthesis:
    case ReactiveExpressionTokenType::And:
    case ReactiveExpressionTokenType::Or:
        break;
    }
    // Moves the cursor back onto the offending token, so the message names it: "&& a" fails at
    // token number 0 with value 3, the number of And.
    stepBack();
    raiseParseError();
}

void ReactiveExpressionParser::raiseParseError() const
{
    // The cursor may stand past the last token, as after "a &&", where the error gives token
    // number 2 and "EOF". Token numbers count from zero.
    const QString value = hasMoreTokens() ? tokens_[static_cast<qsizetype>(nextTokenIndex_)].description() : QStringLiteral("EOF");
    throw ReactiveExpressionParserException(ReactiveExpressionParserException::ParseError,
        QStringLiteral("Error parsing %1 at token number %2 with value %3")
            .arg(tokenListDescription(tokens_), QString::number(nextTokenIndex_), value));
}

} // namespace velloc
