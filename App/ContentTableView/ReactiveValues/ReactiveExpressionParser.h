#pragma once
// Condition texts over named boolean facts, such as
// "isWindowKey && delayedIsMouseOverRow && isRowSelected" or
// "isRowSelected || isRowEditing", turned into a tree of boolean sources over
// an environment of named sources.
//
// Grammar, loosest first:
//   expression := term ("||" term)*          one disjunction over all terms
//   term       := factor ("&&" factor)*      one conjunction over all factors
//   factor     := "!" factor | primary
//   primary    := "(" expression ")" | "YES" | "NO" | name
// Names are made of letters, digits, marks, "_" and ".", and do not begin
// with a digit 0-9; "." is an ordinary name character, not a path separator.
// Every YES and NO resolves to one shared literal variable each. Every name
// must be in the environment; it is checked before the text is parsed.
//
// The texts are constants of the program: a text that does not parse throws
// ReactiveExpressionParserException.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"

#include <QList>
#include <QMap>
#include <QString>
#include <exception>

namespace velloc {

class ReactiveBooleanVariable;

// Names to boolean sources, ordered by name.
using ReactiveEnvironment = QMap<QString, ReactiveBooleanValueSourcePtr>;
// "{\n    name = description;\n}", "{\n}" when empty.
QString reactiveEnvironmentDescription(const ReactiveEnvironment& environment);

class ReactiveExpressionParserException : public std::exception {
public:
    static const QString InvalidCharacter;  // "Invalid character"
    static const QString UndefinedVariable; // "undefined variable"
    static const QString ParseError;        // "parse error"

    ReactiveExpressionParserException(const QString& name, const QString& reason);
    const QString& name() const { return name_; }
    const QString& reason() const { return reason_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString name_;
    QString reason_;
    QByteArray what_;
};

enum class ReactiveExpressionTokenType : int {
    Not = 0,
    OpeningParenthesis = 1,
    ClosingParenthesis = 2,
    And = 3,
    Or = 4,
    TrueLiteral = 5,
    FalseLiteral = 6,
    Name = 7,
};

struct ReactiveExpressionToken {
    ReactiveExpressionTokenType type = ReactiveExpressionTokenType::Name;
    QString name; // names only
    // The name itself, or the type's number.
    QString description() const;
    bool operator==(const ReactiveExpressionToken&) const = default;
};

class ReactiveExpressionParser {
public:
    static ReactiveExpressionParser parserForString(const QString& string, const ReactiveEnvironment& environment);

    // Tokenizes, parses one expression and checks that every token was used.
    // Each call builds a new tree (new combinators over the same environment sources).
    ReactiveBooleanValueSourcePtr sourceExpression();

    const QString& string() const { return string_; }
    const ReactiveEnvironment& environment() const { return environment_; }
    // The tokens of the last parse.
    const QList<ReactiveExpressionToken>& tokens() const { return tokens_; }

    // The shared literals: "YES_literal", set, and "NO_literal", clear.
    static const std::shared_ptr<ReactiveBooleanVariable>& trueLiteral();
    static const std::shared_ptr<ReactiveBooleanVariable>& falseLiteral();

private:
    ReactiveExpressionParser(const QString& string, const ReactiveEnvironment& environment);

    void tokenize();
    void tokenizeText();
    void checkNames() const;
    ReactiveBooleanValueSourcePtr parseExpression();
    ReactiveBooleanValueSourcePtr parseTerm();
    ReactiveBooleanValueSourcePtr parseFactor();
    ReactiveBooleanValueSourcePtr parsePrimary();
    bool hasMoreTokens() const { return nextTokenIndex_ < static_cast<std::size_t>(tokens_.size()); }
    const ReactiveExpressionToken& readToken();
    void stepBack() { --nextTokenIndex_; }
    [[noreturn]] void raiseParseError() const;

    QString string_;
    ReactiveEnvironment environment_;
    QList<ReactiveExpressionToken> tokens_;
    std::size_t nextTokenIndex_ = 0;
};

} // namespace velloc
