#pragma once
// The errors of importing and exporting themes, as a value: which case and
// what it carries. As an error object it follows the plain rule for error
// enumerations: the domain is the type's name, the code the case's position,
// with no user info of its own.

#include "App/Theme/VLIThemeProblemReport.h"
#include "Platform/Error.h"

#include <QString>

namespace velloc {

class VLIThemeError {
public:
    enum class Case {
        missingKey,
        wrongType,
        unableToDeleteTheme,
        validationFailure,
        fileWritingError,
        importError,
        malformedStyleFile,
        malformedStyleURL,
        userCancelled,
        exportError,
    };

    static VLIThemeError missingKey(const QString& key) { return VLIThemeError(Case::missingKey, key); }
    static VLIThemeError wrongType(const QString& key, const QString& expectedType)
    {
        VLIThemeError e(Case::wrongType, key);
        e.expectedType_ = expectedType;
        return e;
    }
    static VLIThemeError unableToDeleteTheme(const QString& name) { return VLIThemeError(Case::unableToDeleteTheme, name); }
    static VLIThemeError validationFailure(const VLIThemeProblemReport& problem)
    {
        VLIThemeError e(Case::validationFailure);
        e.problem_ = problem;
        return e;
    }
    static VLIThemeError fileWritingError() { return VLIThemeError(Case::fileWritingError); }
    static VLIThemeError importError() { return VLIThemeError(Case::importError); }
    static VLIThemeError malformedStyleFile() { return VLIThemeError(Case::malformedStyleFile); }
    static VLIThemeError malformedStyleURL() { return VLIThemeError(Case::malformedStyleURL); }
    static VLIThemeError userCancelled() { return VLIThemeError(Case::userCancelled); }
    static VLIThemeError exportError() { return VLIThemeError(Case::exportError); }

    Case errorCase() const { return case_; }
    // The key (missingKey, wrongType) or the theme's name (unableToDeleteTheme).
    QString key() const { return text_; }
    QString name() const { return text_; }
    QString expectedType() const { return expectedType_; }
    const VLIThemeProblemReport& problem() const { return problem_; }

    static QString domain() { return QStringLiteral("Velloc.VLIThemeError"); }
    platform::Error toError() const { return platform::Error(domain(), int(case_)); }

private:
    explicit VLIThemeError(Case c, const QString& text = {}) : case_(c), text_(text) {}

    Case case_;
    QString text_;
    QString expectedType_;
    VLIThemeProblemReport problem_;
};

} // namespace velloc
