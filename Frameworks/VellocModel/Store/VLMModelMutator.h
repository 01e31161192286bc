#pragma once
// Edits of a database made on the person's behalf by code that is not an
// outline (Quick Entry committing its items, intents, URL commands): each
// mutation is one undo step of the store's editing context, named, with the
// derived values brought up to date at its end, after which the delegate is
// asked to save (the document saves when the mutator is its own). A body
// checks before it changes anything: what it changed stays changed.
//
// Inside a group someone else opened, a mutation joins that group (its name
// then names the outer step only if that has none). Main thread only.

#include <QString>
#include <functional>
#include <memory>

class VLMEditingContext;
class VLMModelMutator;
class VLMXMLDataStore;

class VLMModelMutatorDelegate {
public:
    virtual ~VLMModelMutatorDelegate() = default;
    virtual void saveTransactionIfNeededForMutator(VLMModelMutator* mutator) = 0;
};

class VLMModelMutator {
public:
    static std::unique_ptr<VLMModelMutator> initWithDataStore(VLMXMLDataStore* store);
    explicit VLMModelMutator(VLMXMLDataStore* store) : store_(store) {}

    VLMXMLDataStore* dataStore() const { return store_; }
    VLMModelMutatorDelegate* delegate() const { return delegate_; }
    void setDelegate(VLMModelMutatorDelegate* delegate) { delegate_ = delegate; }

    // Runs `body` as one undo step named `actionName`; false (the body not
    // run) without a store or editing context.
    bool performMutation(const QString& actionName, const std::function<void(VLMEditingContext* context)>& body);

private:
    VLMXMLDataStore* store_;
    VLMModelMutatorDelegate* delegate_ = nullptr;
};
