/*
 * Matches typed text against hierarchical names and scores how well each fits. The matcher folds
 * every candidate once into a form that remembers which original characters each folded unit came
 * from, and each query folds the filter the same way. The match function then tries six kinds of
 * fit, strongest first, and stops at the first that holds. Its ranges lie in folded text; they are
 * sorted, mapped back to the name's own characters and joined before they leave, which the
 * highlighting methods rely on. Results are ordered by score, with ties kept in candidate order.
 */
#include "VellocModel/Fetching/VLMCompletionMatching.h"

#include "VellocModel/Objects/VLMObject.h"

#include <algorithm>
#include <optional>

namespace {

bool isWordCharacter(char32_t c)
{
    // Everything that is not a letter or digit separates words, so "foo_bar" and "foo-bar" both
    // hold two.
    return QChar::isLetterOrNumber(c);
}

// The code point at `i` of `s` and its length in UTF-16 units.
char32_t codePointAt(QStringView s, qsizetype i, qsizetype* units)
{
    // A surrogate without its partner is returned as it stands with a length of 1. The length is
    // thus never 0, which keeps the loops that step by it moving through malformed text.
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

struct FoldedRange {
    qsizetype begin = 0, end = 0; // in the folded text
    qsizetype size() const { return end - begin; }
};

// Words of folded text: runs of letters and digits.
std::vector<FoldedRange> wordsOf(QStringView folded)
{
    std::vector<FoldedRange> words;
    // "call bob-2" gives the ranges 0 to 4, 5 to 8 and 9 to 10, the ends exclusive. The last word
    // has no separator after it and is closed after the loop.
    qsizetype start = -1; // of the word being read
    for (qsizetype i = 0; i < folded.size();) {
        qsizetype units = 1;
        const bool word = isWordCharacter(codePointAt(folded, i, &units));
        if (word && start < 0) {
            start = i;
        } else if (!word && start >= 0) {
            words.push_back({start, i});
            start = -1;
        }
        i += units;
    }
    if (start >= 0)
        words.push_back({start, folded.size()});
    return words;
}

} // namespace

// One candidate, ready for repeated matching. The texts folded, origin and originEnd grow in step,
// one entry per folded unit, and every range here indexes the folded text. Anything that appends
// to one must append to the others, or highlights shift.
struct VLMCompletionMatcher::Prepared {
    VLMCompletionCandidate candidate;
    QString folded;                   // the folded hierarchical name
    std::vector<qsizetype> origin;    // per folded unit: where its character starts in the name
    std::vector<qsizetype> originEnd; // and where it ends (marks folded away included)
    std::vector<FoldedRange> components; // trimmed, outermost first
    std::vector<FoldedRange> words;

    explicit Prepared(VLMCompletionCandidate c) : candidate(std::move(c))
    {
        const QString& name = candidate.hierarchicalName;
        folded.reserve(name.size());
        origin.reserve(size_t(name.size()));
        originEnd.reserve(size_t(name.size()));
        // The component of each folded unit, counted by the name's own colons
        // (as lookups by hierarchical name split it), -1 for a colon.
        std::vector<int> componentOf;
        componentOf.reserve(size_t(name.size()));
        int component = 0;
        for (qsizetype i = 0; i < name.size();) {
            qsizetype units = 1;
            const char32_t cp = codePointAt(name, i, &units);
            if (cp == U':') {
                folded += QLatin1Char(':');
                origin.push_back(i);
                originEnd.push_back(i + 1);
                componentOf.push_back(-1);
                ++component;
                i += units;
                continue;
            }
            if (cp < 0x80) {
                // The subtraction is unsigned, so one comparison covers both bounds: C is 67, 67 -
                // 65 = 2 is below 26 and gives c, while the digit 0 (48) wraps to a huge number
                // and stays. The result must agree with what VLMFoldedForSearch does to ASCII, as
                // the filter is folded by that function.
                folded += QChar(char16_t(cp - U'A' < 26u ? cp + 32 : cp));
                origin.push_back(i);
                originEnd.push_back(i + 1);
                componentOf.push_back(component);
                i += units;
                continue;
            }
            // One character may fold to several units. Each of them then points at the whole
            // character, so matching just one still highlights it completely.
            const QString piece = VLMFoldedForSearch(name.mid(i, units));
            // Extending the previous end keeps a mark inside the highlight of its letter: for a
            // letter at 0 with such a mark at 1, the end goes from 1 to 2. At the very start of a
            // name there is no letter to join, and the mark is skipped.
            if (piece.isEmpty()) {
                // A mark folded away belongs to the character before it.
                if (!originEnd.empty())
                    originEnd.back() = i + units;
            } else {
                for (QChar ch : piece) {
                    folded += ch;
                    origin.push_back(i);
                    originEnd.push_back(i + units);
                    componentOf.push_back(component);
                }
            }
            i += units;
        }
        // There is one component more than there are colons, so even an empty name has one and
        // name() can take the last without a check. A begin of -1 marks a component no unit has
        // been seen for.
        components.assign(size_t(component) + 1, FoldedRange{-1, -1});
        for (qsizetype j = 0; j < qsizetype(componentOf.size()); ++j) {
            const int k = componentOf[size_t(j)];
            if (k < 0)
                continue;
            FoldedRange& r = components[size_t(k)];
            if (r.begin < 0)
                r.begin = j;
            r.end = j + 1;
        }
        // Components without text (", : b") are still there, empty, where they stand.
        qsizetype cursor = 0;
        // In "Home : Garden" the parts start as 0 to 5 and 6 to 13 and are trimmed to 0 to 4 and 7
        // to 13. A part without any text becomes an empty range at the end of the one before, so
        // the number of parts still agrees with a filter split on its colons.
        for (FoldedRange& r : components) {
            if (r.begin < 0)
                r = {cursor, cursor};
            // Trim blanks inside the component's range.
            while (r.begin < r.end && folded[r.begin].isSpace())
                ++r.begin;
            while (r.end > r.begin && folded[r.end - 1].isSpace())
                --r.end;
            cursor = r.end;
        }
        words = wordsOf(folded);
    }

    QStringView text(const FoldedRange& r) const { return QStringView(folded).mid(r.begin, r.size()); }
    // The innermost component, the object's own name without its containers.
    const FoldedRange& name() const { return components.back(); }

    // The range of the name covering folded units [begin, end).
    VLMCompletionMatchRange originalRange(qsizetype begin, qsizetype end) const
    {
        // The range must hold at least one unit, since its last unit is looked up at end - 1;
        // callers skip empty ranges first.
        const qsizetype from = origin[size_t(begin)];
        return {from, originEnd[size_t(end - 1)] - from};
    }
};

namespace {

using Prepared = VLMCompletionMatcher::Prepared;

// The typed text in the shapes the different kinds of match need, folded once per query and not
// once per candidate.
struct Filter {
    QString folded;          // trimmed
    QStringList components;  // split on colons, trimmed
    std::vector<QString> words;
    QString letters;         // without blanks: what abbreviations and letters in order match

    explicit Filter(const QString& typed)
    {
        // Trimming follows folding, so a filter of blanks ends up empty. Empty components are
        // kept, unlike words: "home:" has two, and can equal only a name with an empty second
        // part.
        folded = VLMFoldedForSearch(typed).trimmed();
        for (const QString& part : folded.split(QLatin1Char(':')))
            components << part.trimmed();
        for (const FoldedRange& w : wordsOf(folded))
            words.push_back(folded.mid(w.begin, w.size()));
        // Longest first, so a short word does not take the only word a longer one fits.
        std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (QChar c : folded)
            if (!c.isSpace())
                letters += c;
    }
};

// The ranges are in folded units and may be out of order, because filter words are placed longest
// first; the matcher sorts them later.
struct Found {
    int kind = 0; // 1 (best) to 6; 0: no match
    std::vector<FoldedRange> ranges;
};

bool isWordStart(const Prepared& p, qsizetype at)
{
    return std::any_of(p.words.begin(), p.words.end(), [at](const FoldedRange& w) { return w.begin == at; });
}

// Letters in order from `from`, staying before `limit`; the runs they form.
std::optional<std::vector<FoldedRange>> lettersInOrder(const Prepared& p, const QString& letters, qsizetype from,
                                                       qsizetype limit)
{
    // Each letter takes its earliest place after the one before, which finds a match whenever
    // there is one, though not always with the fewest runs. The letters gdn in "garden" sit at 0,
    // 3 and 5 and form three runs; adjacent letters extend the run before them.
    std::vector<FoldedRange> runs;
    qsizetype at = from;
    for (QChar c : letters) {
        while (at < limit && p.folded[at] != c)
            ++at;
        if (at >= limit)
            return std::nullopt;
        if (!runs.empty() && runs.back().end == at)
            ++runs.back().end;
        else
            runs.push_back({at, at + 1});
        ++at;
    }
    return runs;
}

Found match(const Prepared& p, const Filter& f)
{
    // The filter is not empty here; the matcher deals with that case itself. The tests run from
    // strongest to weakest and each returns at once, so their order defines the kinds. The first
    // three compare the folded filter whole, blanks included: "store li" fits "Grocery store list"
    // as kind 3.
    const FoldedRange& name = p.name();
    const qsizetype n = f.folded.size();

    // 1. Exactly: the name, or every component.
    if (p.text(name) == f.folded)
        return {1, {name}};
    if (f.components.size() == qsizetype(p.components.size())) {
        bool all = true;
        for (size_t i = 0; i < p.components.size() && all; ++i)
            all = p.text(p.components[i]) == f.components[qsizetype(i)];
        if (all) {
            // Empty components agree with each other but have nothing to highlight, so they add no
            // range.
            std::vector<FoldedRange> ranges;
            for (const FoldedRange& c : p.components)
                if (c.size() > 0)
                    ranges.push_back(c);
            return {1, ranges};
        }
    }
    // 2. The name's beginning.
    if (p.text(name).startsWith(f.folded))
        return {2, {{name.begin, name.begin + n}}};
    // 3. A word of the name begins with it.
    for (const FoldedRange& w : p.words)
        if (w.begin > name.begin && w.begin + n <= name.end && QStringView(p.folded).mid(w.begin).startsWith(f.folded))
            return {3, {{w.begin, w.begin + n}}};
    // 4. Every word of the filter begins a word of its own.
    if (!f.words.empty()) {
        // Words may come from any component and in any order: "ho gar" fits "Home : Garden". Each
        // name word serves once, so "ho ho" needs two words beginning with ho. With gar placed
        // first, the ranges come out as 7 to 10 and then 0 to 2.
        std::vector<bool> used(p.words.size(), false);
        std::vector<FoldedRange> ranges;
        bool all = true;
        for (const QString& word : f.words) {
            bool placed = false;
            for (size_t i = 0; i < p.words.size() && !placed; ++i) {
                if (used[i] || !p.text(p.words[i]).startsWith(word))
                    continue;
                used[i] = true;
                placed = true;
                ranges.push_back({p.words[i].begin, p.words[i].begin + word.size()});
            }
            all = placed;
            if (!all)
                break;
        }
        if (all)
            return {4, ranges};
    }
    if (f.letters.isEmpty())
        return {};
    // 5. An abbreviation of the name, from its first letter.
    if (name.size() > 0 && p.folded[name.begin] == f.letters[0])
        if (auto runs = lettersInOrder(p, f.letters, name.begin, name.end))
            return {5, *runs};
    // 6. The letters in order anywhere, in as few runs as they can be found in
    // (starting at a word's beginning breaks a tie).
    std::optional<std::vector<FoldedRange>> best;
    // Every place of the first letter is tried as a start, because the earliest one can scatter
    // the rest. For "an" in "Batman", starting at 1 gives two runs (1 and 5), starting at 4 gives
    // one, and that one wins.
    bool bestAtWordStart = false;
    for (qsizetype start = 0; start < p.folded.size(); ++start) {
        if (p.folded[start] != f.letters[0])
            continue;
        auto runs = lettersInOrder(p, f.letters, start, p.folded.size());
        // The text left after a later start is part of what was just searched in vain, so the loop
        // can end.
        if (!runs)
            break; // no later start can find them either
        const bool atWordStart = isWordStart(p, start);
        if (!best || runs->size() < best->size() || (runs->size() == best->size() && atWordStart && !bestAtWordStart)) {
            best = std::move(runs);
            bestAtWordStart = atWordStart;
        }
        // One run at the beginning of a word cannot be beaten by any later start.
        if (best->size() == 1 && bestAtWordStart)
            break;
    }
    if (best)
        return {6, *best};
    return {};
}

int scoreOf(const Found& found, const Prepared& p)
{
    // The kind weighs most, then scattered letters, then length, so shorter names win among
    // equals. Kind 5 in three runs on a name of 20 units scores two kind steps less 20,000 and
    // less 20. The caps hold the deductions to 89,999 at most; the kinds stay apart only while
    // VLMCompletionScoreKindStep is larger than that.
    const int length = int(std::min<qsizetype>(p.candidate.hierarchicalName.size(), 9999));
    // Kinds 5 and 6 have at least one range, as their letters are not empty, so subtracting 1 from
    // the unsigned size cannot wrap. Several ranges of kind 1 or 4 cost nothing.
    const int runs = found.kind >= 5 ? int(std::min<size_t>(found.ranges.size() - 1, 8)) : 0;
    return (7 - found.kind) * VLMCompletionScoreKindStep - runs * 10000 - length;
}

QString xmlEscaped(QStringView s)
{
    QString out;
    out.reserve(s.size());
    // The double quote is escaped too because the result also goes inside a double-quoted
    // attribute, not just between elements.
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

// ---- the match ----

QString VLMCompletionMatch::xmlStringWithMatchingSpanClass(const QString& spanClass) const
{
    const QString open = QStringLiteral("<span class=\"%1\">").arg(xmlEscaped(spanClass.isEmpty() ? QStringLiteral("match") : spanClass));
    QString out;
    // Everything before this position has been written. The ranges must ascend without
    // overlapping, as the matcher leaves them, or text would be repeated. Without ranges the whole
    // name comes out escaped and unmarked.
    qsizetype at = 0;
    for (const VLMCompletionMatchRange& r : matchedRanges) {
        out += xmlEscaped(QStringView(string).mid(at, r.location - at));
        out += open + xmlEscaped(QStringView(string).mid(r.location, r.length)) + QStringLiteral("</span>");
        at = r.location + r.length;
    }
    out += xmlEscaped(QStringView(string).mid(at));
    return out;
}

QString VLMCompletionMatch::matchedText() const
{
    // The runs are joined without a separator, in the name's own letters: gdn found in "Garden"
    // gives "Gdn".
    QString out;
    for (const VLMCompletionMatchRange& r : matchedRanges)
        out += QStringView(string).mid(r.location, r.length);
    return out;
}

// ---- the matcher ----

VLMCompletionMatcher::VLMCompletionMatcher(std::vector<VLMCompletionCandidate> candidates)
{
    prepared_.reserve(candidates.size());
    // The list was taken by value, so its names are moved and not copied. The order is kept, since
    // it decides between equal scores.
    for (VLMCompletionCandidate& c : candidates)
        prepared_.emplace_back(std::move(c));
}

// Defined here and not inline because destroying the prepared candidates needs the full definition
// of Prepared, which this source file holds.
VLMCompletionMatcher::~VLMCompletionMatcher() = default;
size_t VLMCompletionMatcher::candidateCount() const { return prepared_.size(); }
VLMCompletionMatcher::VLMCompletionMatcher(VLMCompletionMatcher&&) noexcept = default;
VLMCompletionMatcher& VLMCompletionMatcher::operator=(VLMCompletionMatcher&&) noexcept = default;

std::vector<VLMCompletionMatch> VLMCompletionMatcher::matches(const QString& filterString, unsigned options) const
{
    std::vector<VLMCompletionMatch> out;
    const Filter filter(filterString);
    // Blanks alone count as empty as well. All candidates then come back in their given order with
    // score 0 and nothing highlighted, or none at all when the option is not set.
    if (filter.folded.isEmpty()) {
        if (options & VLMCompletionMatchingEmptyFilterMatchesAll)
            for (const Prepared& p : prepared_)
                out.push_back({p.candidate.object, p.candidate.hierarchicalName, 0, {}});
        return out;
    }
    for (const Prepared& p : prepared_) {
        Found found = match(p, filter);
        if (!found.kind)
            continue;
        // In the name's own characters, ascending, touching runs joined.
        std::sort(found.ranges.begin(), found.ranges.end(),
                  [](const FoldedRange& a, const FoldedRange& b) { return a.begin < b.begin; });
        VLMCompletionMatch m{p.candidate.object, p.candidate.hierarchicalName, scoreOf(found, p), {}};
        for (const FoldedRange& r : found.ranges) {
            if (r.size() <= 0)
                continue;
            const VLMCompletionMatchRange original = p.originalRange(r.begin, r.end);
            if (!m.matchedRanges.isEmpty()) {
                VLMCompletionMatchRange& last = m.matchedRanges.back();
                // Touching counts as overlapping: a range at 0 of length 2 followed by one at 2 of
                // length 1 becomes one of length 3. Two units folded from the same character map
                // to the same range, and taking the larger end keeps it from being counted twice.
                if (original.location <= last.location + last.length) {
                    last.length = std::max(last.location + last.length, original.location + original.length) - last.location;
                    continue;
                }
            }
            m.matchedRanges.push_back(original);
        }
        out.push_back(std::move(m));
    }
    // Stability matters here: names with equal scores stay in the order the candidates were given.
    std::stable_sort(out.begin(), out.end(),
                     [](const VLMCompletionMatch& a, const VLMCompletionMatch& b) { return a.score > b.score; });
    return out;
}

std::vector<VLMCompletionMatch> VLMCompletionMatching::matchesFromCandidates(
    const std::vector<VLMCompletionCandidate>& candidates, const QString& filter, unsigned options)
{
    // Copies and folds all candidates on each call, so this suits a single query; for repeated
    // filters over the same list, keep a VLMCompletionMatcher.
    return VLMCompletionMatcher(candidates).matches(filter, options);
}
