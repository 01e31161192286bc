#pragma once
// Completion matching: which candidates (projects, folders, tags,
// perspectives, each with its hierarchical name "Home : Garden : Beds") a
// person's typed filter names, in the order to offer them, and which
// characters matched (for emphasis in the popup and the XML of scripts).
//
// Case and accents never count (the text is folded as search folds it,
// VLMFoldedForSearch). The filter's words and the name's words are runs of
// letters and digits. A candidate matches, best first:
//   1. exactly: the filter is its name, or its whole hierarchical name
//      (components compared one by one: "home:garden" is "Home : Garden");
//   2. by its name's beginning ("gar" for "Garden");
//   3. by the beginning of a word of its name ("bed" for "Raised Beds");
//   4. every word of the filter the beginning of a word of the hierarchical
//      name, each a word of its own ("ho be" for "Home : Garden : Beds");
//   5. as an abbreviation of the name: its letters in order, the first at
//      the name's start ("grdn" for "Garden");
//   6. its letters in order anywhere in the hierarchical name.
// Within one kind the shorter hierarchical name comes first, and among
// letters in order the fewer separate runs; candidates that still tie keep
// the order they were given in. The score says all that in one integer
// (higher is better).

#include "Platform/KeyValueObserving.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <vector>

struct VLMCompletionCandidate {
    platform::KeyValueObservable* object = nullptr;
    QString hierarchicalName;
};

// Characters of a match's string, by UTF-16 index.
struct VLMCompletionMatchRange {
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const VLMCompletionMatchRange&) const = default;
};

struct VLMCompletionMatch {
    platform::KeyValueObservable* object = nullptr;
    QString string; // the candidate's hierarchical name
    int score = 0;
    QList<VLMCompletionMatchRange> matchedRanges; // in `string`, ascending, never touching

    // The string as XML text with each matched range in a
    // <span class="spanClass"> element ("match" when the class is empty):
    // "Home : <span class="match">Gar</span>den". Text and class are escaped.
    QString xmlStringWithMatchingSpanClass(const QString& spanClass) const;
    // The matched characters ("Gar").
    QString matchedText() const;
};
Q_DECLARE_METATYPE(VLMCompletionMatch)

enum VLMCompletionMatchingOption : unsigned {
    // An empty filter lists every candidate (score 0, in the order given);
    // without it an empty filter matches nothing (Quick Open starts empty).
    VLMCompletionMatchingEmptyFilterMatchesAll = 1u << 0,
};
inline constexpr unsigned VLMCompletionMatchingDefaultOptions = VLMCompletionMatchingEmptyFilterMatchesAll;

// Each kind of match's part of the score: kind k (1 to 6 above) scores
// (7 - k) * VLMCompletionScoreKindStep less what the length and runs take off.
inline constexpr int VLMCompletionScoreKindStep = 100000;

// Candidates prepared once (folded, split into words) and matched against
// one filter after another, as a completion field does while a person types.
class VLMCompletionMatcher {
public:
    VLMCompletionMatcher() = default;
    explicit VLMCompletionMatcher(std::vector<VLMCompletionCandidate> candidates);
    ~VLMCompletionMatcher();
    VLMCompletionMatcher(VLMCompletionMatcher&&) noexcept;
    VLMCompletionMatcher& operator=(VLMCompletionMatcher&&) noexcept;

    std::vector<VLMCompletionMatch> matches(const QString& filter,
                                            unsigned options = VLMCompletionMatchingDefaultOptions) const;
    size_t candidateCount() const;

    struct Prepared;

private:
    std::vector<Prepared> prepared_;
};

struct VLMCompletionMatching {
    static std::vector<VLMCompletionMatch> matchesFromCandidates(const std::vector<VLMCompletionCandidate>& candidates,
                                                                 const QString& filter,
                                                                 unsigned options = VLMCompletionMatchingDefaultOptions);
};
