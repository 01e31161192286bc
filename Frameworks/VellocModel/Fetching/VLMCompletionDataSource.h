#pragma once
// What a completion field (a project, folder or tag field, Quick Open) offers
// for what a person types: the candidates of its entities, matched against
// the filter string (VLMCompletionMatching), and the new object made from a
// typed hierarchical name.
//
// Candidates, per entity name, in the order the names are given:
// - "ProjectInfo": projects an action can be given (neither completed nor
//   dropped; on hold ones too), the match's object the project information;
// - "Context": tags that are not dropped;
// - "Folder": folders that are not dropped;
// each in outline order, named by its hierarchical name. Any other entity
// ("Perspective", which the application keeps) has the candidates its
// provider gives (setCandidateProvider), none without one; a provider may
// also replace the model's own.
//
// completionMatches is observable (VLMCompletionDataSourceCompletionMatchesKey):
// it changes with the filter string and options, and when the database
// changes what the candidates are or how they are named (announced with
// will/did, worked out again when next read). The store's closing empties it.
// Main thread only.

#include "Platform/Error.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/Fetching/VLMCompletionMatching.h"
#include "VellocModel/TesselDataObjects/TDOPredicate.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class TDOObject;
class VLMEditingContext;
class VLMXMLDataStore;

// Keys of a match dictionary (completionMatchDictionaries): the matched
// object (an object value), the match (a VLMCompletionMatch, whose `string`
// is the name matched). The display strings are the formatter's, which the
// application adds.
inline const QString VLMCompletionObjectKey = QStringLiteral("object");
inline const QString VLMCompletionMatchKey = QStringLiteral("match");
inline const QString VLMCompletionAttributedDisplayStringKey = QStringLiteral("attributedDisplayString");
inline const QString VLMCompletionCandidateSuggestionAttributedStringKey = QStringLiteral("candidateSuggestionAttributedString");

// Observable keys of a data source.
inline const QString VLMCompletionDataSourceCompletionMatchesKey = QStringLiteral("completionMatches");
inline const QString VLMCompletionDataSourceFilterStringKey = QStringLiteral("filterString");

using VLMCompletionCandidateProvider = std::function<std::vector<VLMCompletionCandidate>()>;

class VLMCompletionDataSource : public platform::KeyValueObservable {
public:
    VLMCompletionDataSource(VLMXMLDataStore* dataStore, const QStringList& entityNames);
    ~VLMCompletionDataSource() override;
    VLMCompletionDataSource(const VLMCompletionDataSource&) = delete;
    VLMCompletionDataSource& operator=(const VLMCompletionDataSource&) = delete;

    // None once the store has closed.
    VLMXMLDataStore* dataStore() const { return store_; }
    const QStringList& entityNames() const { return entityNames_; }

    // The candidates of an entity (none: the model's own again). The
    // provider is asked whenever the candidates are needed afresh; after its
    // list changed, call invalidateCandidates.
    void setCandidateProvider(const QString& entityName, VLMCompletionCandidateProvider provider);
    void invalidateCandidates();

    // Whether a typed name can become a new object: the source completes one
    // entity, a project, folder or tag, of a writable store.
    virtual bool canCreateItems() const;
    // The name as it would be made: components split on colons, trimmed,
    // empty ones dropped, joined with " : " ("work:  phone" → "work : phone").
    virtual QString hierarchicalNameFromUserInputString(const QString& input) const;

    // Empty (or null) lists every candidate while the options say so.
    const QString& filterString() const { return filter_; }
    void setFilterString(const QString& filter);
    // VLMCompletionMatchingOption bits (VLMCompletionMatchingDefaultOptions).
    unsigned filterOptions() const { return options_; }
    void setFilterOptions(unsigned options);

    // The matches for the filter, best first.
    const std::vector<VLMCompletionMatch>& completionMatches() const;
    // The same as dictionaries (VLMCompletionObjectKey, VLMCompletionMatchKey),
    // what valueForKey(VLMCompletionDataSourceCompletionMatchesKey) answers.
    QVariantList completionMatchDictionaries() const;

    // An independent data source with the same store, entities, providers,
    // filter, options (and, for a filtered one, exclusions).
    virtual std::unique_ptr<VLMCompletionDataSource> copy() const;

    // Makes the object the typed hierarchical name names ("Home : Garden"):
    // the containers along it are the live ones of those names (letter case
    // aside) or are made, at the end of their parents; then the object, at
    // the end of its container. A name an offered candidate already has
    // gives that object and makes nothing. One undo step ("New Project",
    // "New Folder", "New Tag"), its changes processed before it returns.
    // Answers the project information, folder or tag; none, with the error,
    // when nothing can be made: an empty name (VLMErrorRefusedInsertion), a
    // source that cannot create (VLMErrorRefusedInsertion; VLMErrorReadOnly
    // for a read-only store, VLMErrorNotConnected without one).
    TDOObject* insertNewObjectForHierarchicalName(const QString& name, platform::Error* outError = nullptr);

    QVariant valueForKey(const QString& key) const override;

protected:
    // Whether a candidate is offered (a filtered source leaves some out).
    virtual bool offersCandidate(const VLMCompletionCandidate& candidate) const;
    // The same settings on another source.
    void copySettingsTo(VLMCompletionDataSource& other) const;
    // Brackets a change of what is offered: observers hear the matches change.
    void willChangeOfferedCandidates();
    void didChangeOfferedCandidates();

private:
    std::vector<VLMCompletionCandidate> modelCandidates(const QString& entityName) const;
    const VLMCompletionMatcher& matcher() const;
    void objectsDidChange(const QVariantMap& userInfo);
    void storeWillClose();
    VLMEditingContext* context() const;

    VLMXMLDataStore* store_;
    QStringList entityNames_;
    std::map<QString, VLMCompletionCandidateProvider> providers_;
    QString filter_;
    unsigned options_ = VLMCompletionMatchingDefaultOptions;
    mutable std::optional<VLMCompletionMatcher> matcher_;
    mutable std::optional<std::vector<VLMCompletionMatch>> matches_;
    platform::ObservationToken changes_;
    platform::ObservationToken willClose_;
};

// A data source that leaves some objects out: those given, and those the
// predicate accepts (evaluated on model objects).
class VLMFilteredCompletionDataSource : public VLMCompletionDataSource {
public:
    using VLMCompletionDataSource::VLMCompletionDataSource;

    const QSet<const platform::KeyValueObservable*>& excludedObjects() const { return excluded_; }
    void setExcludedObjects(const QSet<const platform::KeyValueObservable*>& objects);
    const TDOPredicatePtr& excludedObjectsPredicate() const { return excludedPredicate_; }
    void setExcludedObjectsPredicate(TDOPredicatePtr predicate);

    std::unique_ptr<VLMCompletionDataSource> copy() const override;

protected:
    bool offersCandidate(const VLMCompletionCandidate& candidate) const override;

private:
    QSet<const platform::KeyValueObservable*> excluded_;
    TDOPredicatePtr excludedPredicate_;
};
