// The styled text of notes: runs over the text, and the linked-file bookmark cache hook.
#include "VellocModel/Notes/VLMNoteText.h"

#include <algorithm>

namespace {
std::shared_ptr<VLMNoteAttachmentBookmarkCache>& sharedCache()
{
    // Built on the first call and null until a cache is set; returned by reference so that the
    // setter can replace it in place.
    static std::shared_ptr<VLMNoteAttachmentBookmarkCache> cache;
    return cache;
}
} // namespace

// Works on a copy and blanks each value that equals the base style's: an unset optional, an empty
// string or a font size of 0 then stands for "as the base style". Colours compare without case, so
// "#FF0000" matches "#ff0000".
VLMNoteTextAttributes VLMNoteTextAttributes::relativeTo(const VLMNoteStyle& style) const
{
    VLMNoteTextAttributes a = *this;
    if (a.bold && *a.bold == style.bold)
        a.bold.reset();
    if (a.italic && *a.italic == style.italic)
        a.italic.reset();
    if (a.fontFamily == style.fontFamily)
        a.fontFamily.clear();
    if (a.fontSize == style.fontSize)
        a.fontSize = 0;
    if (a.foregroundColor.compare(style.foregroundColor, Qt::CaseInsensitive) == 0)
        a.foregroundColor.clear();
    if (!a.backgroundColor.isEmpty() && a.backgroundColor.compare(style.backgroundColor, Qt::CaseInsensitive) == 0)
        a.backgroundColor.clear();
    if (a.alignment && *a.alignment == style.alignment)
        a.alignment.reset();
    return a;
}

void VLMNamedObjectNoteTextStorage::appendRun(const QString& text, const VLMNoteTextAttributes& attributes,
                                              const VLMNoteAttachment& attachment)
{
    if (text.isEmpty())
        return;
    // Text with equal attributes extends the last run: "ab" then "cd" gives one run at 0 of length
    // 4. Attachments are kept out of this, so two in a row stay two runs.
    if (attachment.isNull() && !runs_.empty() && runs_.back().attachment.isNull()
        && runs_.back().attributes == attributes) {
        runs_.back().length += text.size();
    } else {
        // The size of text_ is the new run's location only while the text is not yet appended, so
        // the append has to come last.
        runs_.push_back(Run{text_.size(), text.size(), attributes, attachment});
    }
    text_ += text;
}

void VLMNamedObjectNoteTextStorage::appendText(const QString& text, const VLMNoteTextAttributes& attributes)
{
    appendRun(text, attributes, {});
}

void VLMNamedObjectNoteTextStorage::appendAttachment(const VLMNoteAttachment& attachment,
                                                     const VLMNoteTextAttributes& attributes)
{
    // Without this check a null attachment would leave its placeholder character behind as
    // ordinary text.
    if (attachment.isNull())
        return;
    appendRun(QString(QChar(AttachmentCharacter)), attributes, attachment);
}

void VLMNamedObjectNoteTextStorage::setAttributes(qsizetype location, qsizetype length,
                                                  const VLMNoteTextAttributes& attributes)
{
    // A range outside the text is cut to fit: with 10 characters, location 8 and length 5 cover 8
    // to 10. A negative location moves to 0 and the length then counts from there.
    location = std::clamp<qsizetype>(location, 0, text_.size());
    const qsizetype end = std::clamp<qsizetype>(location + std::max<qsizetype>(length, 0), location, text_.size());
    if (end == location)
        return;
    std::vector<Run> result;
    // The range has two edges and each can split one run, so at most two runs are added.
    result.reserve(runs_.size() + 2);
    for (const Run& run : runs_) {
        const qsizetype runEnd = run.location + run.length;
        if (runEnd <= location || run.location >= end) {
            result.push_back(run);
            continue;
        }
        // A run from 0 to 10 with the range 3 to 6 becomes 0 to 3, 3 to 6 and 6 to 10; only the
        // middle piece takes the new attributes, which replace the old ones whole.
        if (run.location < location)
            result.push_back(Run{run.location, location - run.location, run.attributes, run.attachment});
        const qsizetype from = std::max(run.location, location);
        const qsizetype to = std::min(runEnd, end);
        result.push_back(Run{from, to - from, attributes, run.attachment});
        if (runEnd > end)
            result.push_back(Run{end, runEnd - end, run.attributes, run.attachment});
    }
    runs_ = std::move(result);
    // The new pieces may now equal their neighbours, so they are joined again.
    normalize();
}

void VLMNamedObjectNoteTextStorage::normalize()
{
    std::vector<Run> merged;
    merged.reserve(runs_.size());
    for (Run& run : runs_) {
        if (run.length <= 0)
            continue;
        if (!merged.empty() && run.attachment.isNull() && merged.back().attachment.isNull()
            && merged.back().attributes == run.attributes) {
            merged.back().length += run.length;
            continue;
        }
        merged.push_back(std::move(run));
    }
    runs_ = std::move(merged);
}

VLMNoteTextAttributes VLMNamedObjectNoteTextStorage::attributesAtIndex(qsizetype index) const
{
    // Finds the first run that ends after the index: with runs 0 to 3 and 3 to 7, index 3 gives
    // the second. The location check below turns down a negative index, and one at or past the end
    // of the text gets default attributes.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                               [](qsizetype i, const Run& r) { return i < r.location + r.length; });
    return it != runs_.end() && it->location <= index ? it->attributes : VLMNoteTextAttributes();
}

void VLMNamedObjectNoteTextStorage::clear()
{
    text_.clear();
    runs_.clear();
}

void VLMNamedObjectNoteTextStorage::eachAttachment(const std::function<bool(const Run&)>& body) const
{
    // The walk ends as soon as the body returns false.
    for (const Run& run : runs_)
        if (!run.attachment.isNull() && !body(run))
            return;
}

bool VLMNamedObjectNoteTextStorage::hasStyles() const
{
    return std::any_of(runs_.begin(), runs_.end(),
                       [](const Run& r) { return !r.attachment.isNull() || !r.attributes.isEmpty(); });
}

QUrl VLMNamedObjectNoteTextStorage::resolvedURLForAttachment(const VLMNoteAttachment& attachment) const
{
    const QUrl stored(attachment.externalURL);
    if (attachment.externalURL.isEmpty())
        return {};
    VLMNoteAttachmentBookmarkCache* cache = sharedBookmarkCache();
    // The cache is asked only about local files; other URLs, and files it cannot resolve, come
    // back as stored.
    if (!cache || !stored.isLocalFile())
        return stored;
    bool stale = false;
    const QUrl resolved = cache->securityScopedURLForFileURL(stored, &stale);
    if (resolved.isEmpty())
        return stored;
    // A stale bookmark still found the file: make a fresh one while we can.
    if (stale)
        cache->attemptToCacheBookmarkForFileURL(resolved);
    return resolved;
}

int VLMNamedObjectNoteTextStorage::replaceExternalURL(const QString& originalURL, const QString& newURL)
{
    int changed = 0;
    for (Run& run : runs_) {
        // An empty original must match nothing, or runs without an external URL would be given the
        // new one.
        if (run.attachment.externalURL == originalURL && !originalURL.isEmpty()) {
            run.attachment.externalURL = newURL;
            ++changed;
        }
    }
    // The cache is told once, however many runs changed, and not at all if none did.
    if (changed) {
        if (VLMNoteAttachmentBookmarkCache* cache = sharedBookmarkCache())
            cache->attemptToReplaceCacheBookmarkForOriginalURL(QUrl(originalURL), QUrl(newURL));
    }
    return changed;
}

void VLMNamedObjectNoteTextStorage::setSharedBookmarkCache(std::shared_ptr<VLMNoteAttachmentBookmarkCache> cache)
{
    sharedCache() = std::move(cache);
}

// The pointer is borrowed from the one cache all storages share: null if none is set, and not to
// be kept across a call that replaces it.
VLMNoteAttachmentBookmarkCache* VLMNamedObjectNoteTextStorage::sharedBookmarkCache()
{
    return sharedCache().get();
}
