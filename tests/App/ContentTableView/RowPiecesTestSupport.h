#pragma once
// Small helpers of the row pieces' tests: an object source the test sets, a
// plain square image, and a responder that records the actions it answers.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"
#include "PlatformUI/Responder.h"

#include <QImage>
#include <vector>

namespace velloc::test {

// Pushes every value it is given, even the same one again.
class SettableObjectSource : public ReactiveObjectSourceImplementation {
public:
    explicit SettableObjectSource(QVariant value = {}) : value_(std::move(value)) {}
    QVariant value() override { return value_; }
    void change(const QVariant& value)
    {
        value_ = value;
        pushNewValue(value);
    }
    QString description() override { return QStringLiteral("settable"); }

private:
    QVariant value_;
};

inline QImage square(QColor color, int side = 12)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class RecordingResponder : public platform::Responder {
public:
    explicit RecordingResponder(const QStringList& actions)
    {
        for (const QString& action : actions)
            addActionHandler(action, [this, action](QObject* sender) { received.emplace_back(action, sender); });
    }
    std::vector<std::pair<QString, QObject*>> received;
};

} // namespace velloc::test
