/*
 * Provides the recording end and the changing end of a reactive test. The sinks append each push
 * to vectors, so a test compares the whole sequence and its order, not just the last value, and
 * then call an optional reaction. The model object keeps its values in a hash and announces each
 * write to its observers, which sets off the pushes that the sinks record.
 */
#pragma once
// Recording sinks and a small observable model object for the reactive value tests.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"
#include "Platform/KeyValueObserving.h"

#include <QHash>
#include <functional>
#include <vector>

namespace velloc {

struct BooleanRecorder : ReactiveBooleanValueSink {
    std::vector<bool> pushes;
    std::vector<ReactiveBooleanValueSource*> sources;
    std::function<void(bool)> reaction;

    void booleanValueSourceChangedTo(ReactiveBooleanValueSource* source, bool value) override
    {
        pushes.push_back(value);
        sources.push_back(source);
        // Runs after the push is recorded, so a reaction that causes another push finds this one
        // already in the list.
        if (reaction)
            reaction(value);
    }
};

struct ObjectRecorder : ReactiveObjectValueSink {
    struct Push {
        ReactiveObjectValueSource* source;
        QVariant value;
        ReactiveSinkContext context;
    };
    std::vector<Push> pushes;
    std::function<void(const QVariant&)> reaction;

    void objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value, ReactiveSinkContext context) override
    {
        pushes.push_back({source, value, context});
        if (reaction)
            reaction(value);
    }
    std::vector<QVariant> values() const
    {
        std::vector<QVariant> result;
        for (const Push& push : pushes)
            result.push_back(push.value);
        return result;
    }
};

// A model object whose keys hold whatever the test puts there.
class ReactiveObservedTask : public platform::KeyValueObservable {
public:
    QVariant valueForKey(const QString& key) const override { return values_.value(key); }
    void setValueForKey(const QString& key, const QVariant& value)
    {
        // The write has to sit between the two notifications: an observer that reads the key in
        // the second one then gets the new value. Writing an equal value notifies as well, so
        // dropping repeats is left to the observers.
        willChangeValueForKey(key);
        if (value.isValid())
            values_.insert(key, value);
        else
            values_.remove(key);
        didChangeValueForKey(key);
    }

private:
    QHash<QString, QVariant> values_;
};

} // namespace velloc
