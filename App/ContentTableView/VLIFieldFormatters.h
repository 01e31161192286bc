#pragma once
// Formatters of a row's detail fields: they turn a model value into the text
// shown, into the text offered for editing, and typed text back into a
// value. A TableCellView keeps one per model key (registerFormatter).

#include <QString>
#include <QVariant>
#include <memory>

namespace velloc {

class VLIFieldFormatter {
public:
    virtual ~VLIFieldFormatter() = default;
    // The text shown for a value; a null string when the formatter has none.
    virtual QString stringForObjectValue(const QVariant& value) const = 0;
    // The text offered when editing begins (the shown text by default).
    virtual QString editingStringForObjectValue(const QVariant& value) const { return stringForObjectValue(value); }
    // The value of typed text; false (with a description when asked) when the
    // text does not make one.
    virtual bool getObjectValue(QVariant* outValue, const QString& string, QString* outErrorDescription) const = 0;
};

// Shows a named model object (a project, a tag, a folder) by its name. It
// cannot parse: a completion field chooses the object instead.
class VLINamedObjectNameFormatter : public VLIFieldFormatter {
public:
    static std::shared_ptr<VLINamedObjectNameFormatter> formatter();

    // The name of a named model object; a null string for anything else.
    QString stringForObjectValue(const QVariant& value) const override;
    // Records NOTREACHED and answers false with a null value.
    bool getObjectValue(QVariant* outValue, const QString& string, QString* outErrorDescription) const override;
};

} // namespace velloc
