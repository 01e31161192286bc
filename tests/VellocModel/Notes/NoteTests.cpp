// Styled notes: the text storage, its XML, storing it on objects (undo and
// observation), damaged and legacy notes, the bookmark cache hook, and the
// round trip through the store.
#include "StoreTestSupport.h"

#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Notes/VLMNoteXML.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

VLMNoteTextAttributes boldAttrs()
{
    VLMNoteTextAttributes a;
    a.bold = true;
    return a;
}

// Italic is set to false, which differs from leaving it unset. The font family and the link hold
// quotes, an ampersand, angle brackets and a line break between them, so a round trip through XML
// has to escape attribute values properly.
VLMNoteTextAttributes everyAttr()
{
    VLMNoteTextAttributes a;
    a.bold = true;
    a.italic = false;
    a.underline = true;
    a.strikethrough = true;
    a.fontFamily = QStringLiteral("Serif \"Book\" & <Co>");
    a.fontSize = 17.25;
    a.foregroundColor = QStringLiteral("#ff0000");
    a.backgroundColor = QStringLiteral("#00ff0080");
    a.linkURL = QStringLiteral("https://example.org/a?b=1&c=\"2\"\n");
    a.alignment = VLMNoteTextAlignment::Justified;
    return a;
}

// An attachment owned by `owner`; answers its archive identifier.
QString attachOwned(TDOEditingContext* context, TDOObject* owner)
{
    // The owner is what decides whether a note may refer to the attachment. These checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    TDOObject* a = context->insertNewObjectForEntityForName(VLMAttachmentEntityName);
    EXPECT_TRUE(a->setValueForKey(TDOObject::referenceVariant(owner), VLMAttachmentOwner));
    EXPECT_TRUE(a->setValueForKey(QStringLiteral("Plan.pdf"), VLMAttachmentName));
    return a->persistentIdentifier();
}

// Logs the calls as text in the order they arrive, so a test can compare the whole conversation
// with one list. The answers come from resolved and stale, which the test fills in beforehand.
struct RecordingCache : VLMNoteAttachmentBookmarkCache {
    QStringList calls;
    QHash<QString, QUrl> resolved;
    bool stale = false;
    void attemptToCacheBookmarkForFileURL(const QUrl& url) override { calls << "cache " + url.toString(); }
    void attemptToReplaceCacheBookmarkForOriginalURL(const QUrl& o, const QUrl& n) override
    {
        calls << "replace " + o.toString() + " " + n.toString();
    }
    QUrl securityScopedURLForFileURL(const QUrl& url, bool* isStale) override
    {
        calls << "resolve " + url.toString();
        *isStale = stale;
        // A URL with no entry gives an empty QUrl, which stands for having no bookmark.
        return resolved.value(url.toString());
    }
    void compactCache(const std::vector<QUrl>&) override { calls << "compact"; }
    void flushToDisk() override { calls << "flush"; }
};

// Installs a cache for one test and removes it afterwards.
struct InstalledCache {
    std::shared_ptr<RecordingCache> cache = std::make_shared<RecordingCache>();
    InstalledCache() { VLMNamedObjectNoteTextStorage::setSharedBookmarkCache(cache); }
    // The cache is shared by all storages in the process, so it is taken out in the destructor;
    // that also runs when an ASSERT ends the test early, and the next test starts without it.
    ~InstalledCache() { VLMNamedObjectNoteTextStorage::setSharedBookmarkCache(nullptr); }
};

} // namespace

TEST(NoteTextStorage, RunsMergeSplitAndStayContiguous)
{
    VLMNamedObjectNoteTextStorage s;
    s.appendText("Hello ");
    s.appendText("big ");          // same (no) attributes: one run
    s.appendText("world", boldAttrs());
    s.appendAttachment({QStringLiteral("att1"), {}});
    s.appendAttachment({{}, QStringLiteral("file:///tmp/x.pdf")}); // attachments never merge
    s.appendText("");               // nothing
    ASSERT_EQ(s.runs().size(), 4u);
    // Each attachment takes up one U+FFFC character. The text is 6 + 4 characters in the first
    // run, 5 in the bold one and 1 for each attachment, 17 in all.
    EXPECT_EQ(s.string(), QStringLiteral("Hello big world\uFFFC\uFFFC"));
    EXPECT_EQ(s.runs()[0].length, 10);
    EXPECT_EQ(s.runs()[1].location, 10);
    EXPECT_EQ(s.runs()[2].attachment.archiveIdentifier, QStringLiteral("att1"));
    EXPECT_TRUE(s.hasStyles());

    // Bold over "big wo": splits the first run, merges with the bold one.
    s.setAttributes(6, 6, boldAttrs());
    // The range covers positions 6 to 11. "Hello " keeps 6 characters, and "big " becomes bold and
    // joins "world" in a run of 4 + 5 = 9 starting at 6, so the split and the merge leave the
    // count at four.
    ASSERT_EQ(s.runs().size(), 4u);
    EXPECT_EQ(s.runs()[0].length, 6);
    EXPECT_EQ(s.runs()[1].location, 6);
    EXPECT_EQ(s.runs()[1].length, 9);
    EXPECT_EQ(s.attributesAtIndex(6), boldAttrs());
    EXPECT_TRUE(s.attributesAtIndex(5).isEmpty());
    // An index past the end answers with empty attributes instead of failing.
    EXPECT_TRUE(s.attributesAtIndex(100).isEmpty());
    // Clearing the attributes over everything keeps the attachments.
    s.setAttributes(-5, 1000, {});
    // The range starts before the text and ends far beyond it, and is cut to what exists. The two
    // text runs now have equal attributes and become one of 15 characters, followed by the two
    // attachments.
    ASSERT_EQ(s.runs().size(), 3u);
    EXPECT_EQ(s.runs()[0].length, 15);
    int attachments = 0;
    // The callback answers true to go on to the next attachment.
    s.eachAttachment([&](const auto&) { return ++attachments < 5; });
    EXPECT_EQ(attachments, 2);
    // Runs must tile the text with no gap or overlap: here they start at 0, 15 and 16, and the
    // lengths add up to 17.
    qsizetype covered = 0;
    for (const auto& r : s.runs()) {
        EXPECT_EQ(r.location, covered);
        covered += r.length;
    }
    EXPECT_EQ(covered, s.length());
}

TEST(NoteTextStorage, AttributesRelativeToTheBaseStyle)
{
    VLMNoteStyle base;
    base.fontFamily = "Inter";
    base.fontSize = 12;
    base.bold = false;
    VLMNoteTextAttributes a;
    a.fontFamily = "Inter";
    a.fontSize = 12;
    a.bold = false;
    // The base's own colour in upper case still has to count as the same colour, so it is dropped
    // like the other equal values.
    a.foregroundColor = base.foregroundColor.toUpper();
    EXPECT_TRUE(a.relativeTo(base).isEmpty());
    a.fontSize = 14;
    a.italic = true;
    // What differs from the base stays, here the size 14 against 12 and the italic flag. The equal
    // family and the equal bold flag come back unset, so bold false is not kept as an explicit
    // false.
    const VLMNoteTextAttributes r = a.relativeTo(base);
    EXPECT_EQ(r.fontSize, 14);
    EXPECT_EQ(r.italic, std::optional<bool>(true));
    EXPECT_TRUE(r.fontFamily.isEmpty());
    EXPECT_FALSE(r.bold.has_value());
}

TEST(NoteXML, EveryKindOfRunReadsBackExactly)
{
    struct Case {
        const char* name;
        std::function<void(VLMNamedObjectNoteTextStorage&)> build;
    };
    // The cases hold what XML could change on the way. A parser turns an unescaped "\r\n" or "\r"
    // into "\n", white space alone may be skipped, and a U+FFFC typed as text must not come back
    // as an attachment.
    const std::vector<Case> cases = {
        {"plain", [](auto& s) { s.appendText("Just text"); }},
        {"markup characters", [](auto& s) { s.appendText("a < b && c > \"d\" 'e' ]]> &amp;"); }},
        {"white space", [](auto& s) { s.appendText("  two\tspaces \r\n line\rbreaks\n\n  "); }},
        {"only white space", [](auto& s) { s.appendText(" \n "); }},
        {"beyond the basic plane", [](auto& s) { s.appendText(QStringLiteral("smile \U0001F600 \u00e9\u0301")); }},
        {"stray attachment character", [](auto& s) { s.appendText(QStringLiteral("a\uFFFCb")); }},
        {"styled runs", [](auto& s) {
             s.appendText("plain ");
             s.appendText("bold", boldAttrs());
             s.appendText(" every\nattribute", everyAttr());
         }},
        {"attachments with styles", [](auto& s) {
             s.appendAttachment({QStringLiteral("att-1"), {}}, everyAttr());
             s.appendText("between");
             s.appendAttachment({{}, QStringLiteral("file:///home/u/My%20File.pdf")});
             s.appendAttachment({QStringLiteral("att-2"), QStringLiteral("file:///both")});
         }},
    };
    for (const Case& c : cases) {
        VLMNamedObjectNoteTextStorage s;
        c.build(s);
        QString xml;
        ASSERT_TRUE(VLMNoteXMLFromTextStorage(s, &xml)) << c.name;
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<vnote v=\"1\">"))) << c.name;
        // Read into a fresh storage, so that equality with s covers runs, styles and attachments
        // and owes nothing to earlier contents.
        VLMNamedObjectNoteTextStorage back;
        QString problem;
        ASSERT_TRUE(VLMNoteXMLRead(xml, &back, &problem)) << c.name << ": " << problem.toStdString();
        EXPECT_TRUE(back.hasSameContents(s)) << c.name << ": " << xml.toStdString();
    }
    QString xml = "unchanged";
    // An empty storage is written successfully as an empty string, not as an empty vnote element,
    // and the earlier value of the output is replaced.
    EXPECT_TRUE(VLMNoteXMLFromTextStorage(VLMNamedObjectNoteTextStorage(), &xml));
    EXPECT_TRUE(xml.isEmpty());
}

TEST(NoteXML, WhatIsNotANoteIsRefused)
{
    // The refusals cover XML that is not well formed, a wrong root or version, elements in the
    // wrong place, attribute values out of range and a document type with entities. An unknown
    // newer version is refused whole, not read as far as it is understood.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"not XML", QStringLiteral("just some text")},
        {"truncated", QStringLiteral("<vnote v=\"1\">abc<s b=\"1\">de")},
        {"another root", QStringLiteral("<html>x</html>")},
        {"no version", QStringLiteral("<vnote>x</vnote>")},
        {"a newer version", QStringLiteral("<vnote v=\"2\">x</vnote>")},
        {"an unknown element", QStringLiteral("<vnote v=\"1\"><img src=\"x\"/></vnote>")},
        {"nested spans", QStringLiteral("<vnote v=\"1\"><s b=\"1\"><s i=\"1\">x</s></s></vnote>")},
        {"text inside an attachment", QStringLiteral("<vnote v=\"1\"><a id=\"x\">t</a></vnote>")},
        {"an attachment naming nothing", QStringLiteral("<vnote v=\"1\"><a/></vnote>")},
        {"a bad size", QStringLiteral("<vnote v=\"1\"><s z=\"-3\">x</s></vnote>")},
        {"a bad flag", QStringLiteral("<vnote v=\"1\"><s b=\"maybe\">x</s></vnote>")},
        {"a bad alignment", QStringLiteral("<vnote v=\"1\"><s a=\"middle\">x</s></vnote>")},
        {"two roots", QStringLiteral("<vnote v=\"1\">x</vnote><vnote v=\"1\">y</vnote>")},
        {"an entity declaration",
         QStringLiteral("<!DOCTYPE vnote [<!ENTITY big \"aaaaaaaa\">]><vnote v=\"1\">&big;</vnote>")},
    };
    for (const auto& [name, xml] : cases) {
        VLMNamedObjectNoteTextStorage out;
        // The output starts with text, so a read that cleared it or added to it before meeting the
        // problem would be noticed.
        out.appendText("kept");
        QString problem;
        EXPECT_FALSE(VLMNoteXMLRead(xml, &out, &problem)) << name;
        EXPECT_FALSE(problem.isEmpty()) << name;
        EXPECT_EQ(out.string(), QStringLiteral("kept")) << name; // nothing half-read
    }
}

TEST(StyledNote, StoresPlainTextAndStylesAsOneObservableUndoableStep)
{
    Fixture f;
    VLMTask* t = f.inbox("Call");
    f.settle();
    // Forgets the creation of the task, so the undo calls below meet only the note's own steps and
    // the second one ends at a task without a note.
    f.undo.removeAllActions();

    QStringList heard;
    std::vector<platform::ObservationToken> tokens;
    for (const QString& key : {VLMNamedObjectNoteXMLElement, VLMNamedObjectNoteXMLData, VLMNamedObjectPlainTextNote,
                               VLMNamedObjectNoteExists, VLMNamedObjectNoteTextStorageKey})
        tokens.push_back(t->addObserver(key, platform::KeyValueObservingOptionNew,
                                        [&heard, key](const platform::KeyValueChange&) { heard << key; }));
    TDOObjectSet updated;
    QSet<QString> changedKeys;
    // Registered after the task was settled, so its insertion is not reported here. The changed
    // keys are copied while the notification is being delivered, and a later notification that
    // includes the task replaces them.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, &f.context, [&](const platform::Notification& n) {
            updated = TDOObjectSetFromUserInfo(n.userInfo, TDOUpdatedObjectsKey);
            if (updated.contains(t))
                changedKeys = t->changedKeys();
        });

    // The task has no note yet, so this starts empty. The storage is edited on its own and then
    // handed back through setNoteTextStorage.
    VLMNamedObjectNoteTextStorage s = t->noteTextStorageForBaseStyle(nullptr);
    EXPECT_TRUE(s.isEmpty());
    s.appendText("Ask about ");
    s.appendText("the lease", boldAttrs());
    platform::Error error;
    f.step([&] { ASSERT_TRUE(t->setNoteTextStorage(s, &error)) << error.debugDescription().toStdString(); });
    EXPECT_EQ(t->note(), QStringLiteral("Ask about the lease"));
    EXPECT_EQ(t->plainTextNote(), t->note());
    EXPECT_TRUE(t->noteExists());
    EXPECT_TRUE(t->noteTextStorageForBaseStyle(nullptr).hasSameContents(s));
    EXPECT_TRUE(t->valueForKey(VLMNamedObjectNoteXMLElement).toString().contains(QStringLiteral("<s b=\"1\">the lease</s>")));
    // The data form is the same element encoded as UTF-8.
    EXPECT_EQ(t->valueForKey(VLMNamedObjectNoteXMLData).toByteArray(), t->noteXMLElement().toUtf8());
    EXPECT_TRUE(t->valueForKey(VLMNamedObjectNoteTextStorageKey).value<VLMNamedObjectNoteTextStorage>().hasSameContents(s));
    // Each observed key heard once for the whole change.
    for (const QString& key : {VLMNamedObjectNoteXMLElement, VLMNamedObjectNoteXMLData, VLMNamedObjectPlainTextNote,
                               VLMNamedObjectNoteExists, VLMNamedObjectNoteTextStorageKey})
        EXPECT_EQ(heard.count(key), 1) << key.toStdString();
    EXPECT_TRUE(updated.contains(t));
    // A styled note is stored as two attributes, the plain text and the styled form, and one call
    // has to report both as changed.
    EXPECT_TRUE(changedKeys.contains(VLMNamedObjectNote));
    EXPECT_TRUE(changedKeys.contains(VLMNamedObjectStyledNote));

    // A style-only change is a change of the note too.
    heard.clear();
    VLMNamedObjectNoteTextStorage italic = s;
    VLMNoteTextAttributes i;
    i.italic = true;
    // Covers "Ask" alone. The characters stay the same, so the XML is heard once more while the
    // plain text key stays silent.
    italic.setAttributes(0, 3, i);
    f.step([&] { ASSERT_TRUE(t->replaceNoteTextStorage(italic, nullptr)); });
    EXPECT_EQ(heard.count(VLMNamedObjectNoteXMLElement), 1);
    EXPECT_EQ(heard.count(VLMNamedObjectPlainTextNote), 0); // its text stayed
    EXPECT_TRUE(t->noteTextStorageForBaseStyle(nullptr).hasSameContents(italic));

    // One undo step each, back to no note at all.
    f.undo.undo();
    // The first undo takes back the italics and leaves the bold note; the second takes back the
    // bold note itself.
    f.settle();
    EXPECT_TRUE(t->noteTextStorageForBaseStyle(nullptr).hasSameContents(s));
    f.undo.undo();
    f.settle();
    EXPECT_FALSE(t->noteExists());
    // Without a note the element is an invalid variant, not an empty string, and no styled form
    // remains stored.
    EXPECT_FALSE(t->valueForKey(VLMNamedObjectNoteXMLElement).isValid());
    EXPECT_FALSE(t->hasStoredValue(VLMStyledNoteAttributeIndex(t->entity())));
    // Repeats the earlier of the two undone steps, so the bold note returns without the italics.
    f.undo.redo();
    f.settle();
    EXPECT_TRUE(t->noteTextStorageForBaseStyle(nullptr).hasSameContents(s));

    // Plain text through the plain setter drops the styles with it, in one step.
    f.step([&] { t->setNote("Plain now"); });
    EXPECT_FALSE(t->noteTextStorageForBaseStyle(nullptr).hasStyles());
    EXPECT_FALSE(t->hasStoredValue(VLMStyledNoteAttributeIndex(t->entity())));
    // The plain setter removed the styled form in the same group as the text change, so one undo
    // has to restore both.
    f.undo.undo();
    f.settle();
    EXPECT_TRUE(t->noteTextStorageForBaseStyle(nullptr).hasSameContents(s));
}

TEST(StyledNote, TextWithTheBaseStyleCarriesNoAttributesAndOldStoragesStayCorrect)
{
    Fixture f;
    VLMFolder* folder = f.folder("Home");
    VLMNoteStyle base;
    base.fontFamily = "Inter";
    base.fontSize = 13;
    // The storage knows its base style from the start, so attributes equal to the base can be left
    // out as text is appended.
    VLMNamedObjectNoteTextStorage s(base, folder);
    VLMNoteTextAttributes same;
    same.fontFamily = "Inter"; // as the base: not stored
    VLMNoteTextAttributes big;
    big.fontSize = 20;
    s.appendText("base ", same);
    s.appendText("big", big);
    ASSERT_TRUE(folder->setNoteTextStorage(s, nullptr));
    const VLMNamedObjectNoteTextStorage read = folder->noteTextStorageForBaseStyle(&base);
    ASSERT_EQ(read.runs().size(), 2u);
    EXPECT_TRUE(read.runs()[0].attributes.isEmpty());
    EXPECT_EQ(read.runs()[1].attributes.fontSize, 20);
    // The base's font is not written into the note. Text without attributes therefore follows
    // whatever base it is later read against.
    EXPECT_FALSE(folder->noteXMLElement().contains(QStringLiteral("Inter")));

    // The base style changes: the earlier storage still describes the text
    // against its own base, and the object, asked again, answers for the new one.
    VLMNoteStyle larger = base;
    larger.fontSize = 20;
    EXPECT_TRUE(read.isForBaseStyle(base));
    EXPECT_FALSE(read.isForBaseStyle(larger));
    const VLMNamedObjectNoteTextStorage again = folder->noteTextStorageForBaseStyle(&larger);
    // Against the larger base the size 20 is no longer a difference, so "base " and "big" end up
    // with equal, empty attributes and merge into one run of 8 characters.
    ASSERT_EQ(again.runs().size(), 1u); // "big" now has the base size
    EXPECT_TRUE(again.runs()[0].attributes.isEmpty());
    // The old storage was made against size 13, where 20 is still an explicit attribute, so "big"
    // keeps its size when written back.
    ASSERT_TRUE(folder->setNoteTextStorage(read, nullptr)); // writing the old one back loses nothing
    EXPECT_EQ(folder->noteTextStorageForBaseStyle(&base).runs().size(), 2u);
    // A plain note has no attributes whatever the base.
    VLMContext* tag = f.tag("Errands");
    tag->setNote("buy milk");
    const auto plain = tag->noteTextStorageForBaseStyle(&larger);
    ASSERT_EQ(plain.runs().size(), 1u);
    EXPECT_TRUE(plain.runs()[0].attributes.isEmpty());
    EXPECT_EQ(plain.owner(), tag);
}

TEST(StyledNote, RefusedNotesChangeNothing)
{
    Fixture f;
    VLMTask* t = f.inbox("t");
    VLMTask* other = f.inbox("other");
    const QString mine = attachOwned(&f.context, t);
    // This attachment exists but belongs to the other task, which lets the test tell a foreign
    // reference from one that matches nothing.
    const QString theirs = attachOwned(&f.context, other);
    t->setNote("before");
    f.settle();
    // Moves the clock after the set-up is settled. Otherwise a refused note that still touched the
    // modification date would write the same time and go unnoticed.
    f.clock.now = f.clock.now.addSecs(60);
    const QDateTime modified = t->dateModified();

    struct Case {
        const char* name;
        std::function<void(VLMNamedObjectNoteTextStorage&)> build;
        int code;
    };
    // The first group holds characters XML 1.0 cannot carry: U+0007, an unpaired surrogate and
    // U+FFFF, checked in link attributes as well as in text. The others need an attachment that
    // belongs to this same object, and a file link that is not relative.
    const std::vector<Case> cases = {
        {"control character", [](auto& s) { s.appendText(QStringLiteral("bell \u0007")); }, VLMErrorNoteInvalidCharacters},
        {"lone surrogate", [](auto& s) { s.appendText(QString(QChar(0xD800))); }, VLMErrorNoteInvalidCharacters},
        {"non-character", [](auto& s) { s.appendText(QString(QChar(0xFFFF))); }, VLMErrorNoteInvalidCharacters},
        {"control character in a link", [](auto& s) {
             VLMNoteTextAttributes a;
             a.linkURL = QStringLiteral("https://x/\u0001");
             s.appendText("link", a);
         }, VLMErrorNoteInvalidCharacters},
        {"another object's attachment", [&](auto& s) { s.appendAttachment({theirs, {}}); }, VLMErrorNoteUnknownAttachment},
        {"an attachment nobody has", [](auto& s) { s.appendAttachment({QStringLiteral("nope"), {}}); }, VLMErrorNoteUnknownAttachment},
        {"a relative link to a file", [](auto& s) { s.appendAttachment({{}, QStringLiteral("../etc/passwd")}); }, VLMErrorNoteInvalidURL},
    };
    for (const Case& c : cases) {
        VLMNamedObjectNoteTextStorage s;
        // Valid text comes before the refused part, so storing whatever could be accepted would
        // change the note from "before".
        s.appendText("x");
        c.build(s);
        platform::Error error;
        EXPECT_FALSE(t->setNoteTextStorage(s, &error)) << c.name;
        EXPECT_EQ(error.domain(), VLMErrorDomain) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
        EXPECT_TRUE(error.localizedDescription().contains(t->shortDescription())) << c.name;
        EXPECT_EQ(t->note(), QStringLiteral("before")) << c.name;
    }
    // Settled before the date is compared, so a change left pending by a refused note would show.
    f.settle();
    EXPECT_EQ(t->dateModified(), modified);
    // Its own attachment is fine.
    VLMNamedObjectNoteTextStorage ok;
    ok.appendText("see ");
    ok.appendAttachment({mine, {}});
    EXPECT_TRUE(t->setNoteTextStorage(ok, nullptr));
    // Once the attachment is gone the note can still be edited, keeping its
    // reference; a new reference to a missing one is still refused.
    f.context.deleteObject(f.context.objectWithPersistentIdentifier(VLMAttachmentEntityName, mine));
    ok.appendText(" (edited)");
    EXPECT_TRUE(t->setNoteTextStorage(ok, nullptr));
    EXPECT_TRUE(t->noteTextStorageForBaseStyle(nullptr).hasSameContents(ok));
    ok.appendAttachment({theirs, {}});
    EXPECT_FALSE(t->setNoteTextStorage(ok, nullptr));
    // A deleted object takes no note.
    f.context.deleteObject(other);
    platform::Error error;
    EXPECT_FALSE(other->setNoteTextStorage(ok, &error));
    // The storage also holds attachment references that do not belong to this object, so the code
    // shows that deletion is reported ahead of them.
    EXPECT_EQ(error.code(), TDOValidationObjectError);
}

TEST(StyledNote, DamagedStaleAndLegacyNotesShowAsPlainText)
{
    Fixture f;
    VLMTask* t = f.inbox("t");
    const int styled = VLMStyledNoteAttributeIndex(t->entity());
    ASSERT_GE(styled, 0);

    // A plain note of an older database: no styled form at all.
    ASSERT_TRUE(t->setValueForKey(QStringLiteral("line one\nline two"), VLMNamedObjectNote));
    // The text was written by key, so no styled form goes with it. The storage and the XML element
    // are then both made from the plain text.
    auto legacy = t->noteTextStorageForBaseStyle(nullptr);
    EXPECT_EQ(legacy.string(), QStringLiteral("line one\nline two"));
    EXPECT_FALSE(legacy.hasStyles());
    EXPECT_EQ(t->noteXMLElement(), VLMNoteXMLFromPlainText(t->note()));

    // Damaged styled forms: the plain text, and a problem naming the object.
    for (const QString& damaged : {QStringLiteral("<vnote v=\"1\"><s b=\"1\">unclosed"), QStringLiteral("<vnote v=\"9\">x</vnote>"),
                                   QStringLiteral("\u0000\u0001 garbage")}) {
        // Writing by key puts the damaged string into the styled attribute without the checks of
        // setNoteXMLElement, while the plain note keeps its two lines.
        ASSERT_TRUE(t->setValueForKey(damaged, VLMNamedObjectStyledNote));
        platform::Error problem;
        const auto shown = t->noteTextStorageForBaseStyle(nullptr, &problem);
        EXPECT_EQ(shown.string(), t->note()) << damaged.toStdString();
        EXPECT_EQ(problem.code(), VLMErrorNoteDamaged);
        EXPECT_TRUE(problem.localizedDescription().contains(t->shortDescription()));
        // The damage is not handed on: the element is built again from the plain text.
        EXPECT_EQ(t->noteXMLElement(), VLMNoteXMLFromPlainText(t->note()));
    }

    // Another writer changed only the plain text: the plain text wins, without a problem.
    VLMNamedObjectNoteTextStorage s;
    s.appendText("styled", boldAttrs());
    ASSERT_TRUE(t->setNoteTextStorage(s, nullptr));
    ASSERT_TRUE(t->setValueForKey(QStringLiteral("edited elsewhere"), VLMNamedObjectNote));
    platform::Error problem;
    const auto shown = t->noteTextStorageForBaseStyle(nullptr, &problem);
    // The styled form still reads "styled" while the plain text reads "edited elsewhere". This
    // mismatch counts as out of date and not as damage, so the problem stays null.
    EXPECT_EQ(shown.string(), QStringLiteral("edited elsewhere"));
    EXPECT_FALSE(shown.hasStyles());
    EXPECT_TRUE(problem.isNull());

    // Plain text XML cannot carry still gives a readable element.
    ASSERT_TRUE(t->setValueForKey(QStringLiteral("bell\u0007"), VLMNamedObjectNote));
    VLMNamedObjectNoteTextStorage read;
    // The control character came in by key. The element replaces it with U+FFFD, so it can still
    // be read back, at the cost of that one character.
    EXPECT_TRUE(VLMNoteXMLRead(t->noteXMLElement(), &read));
    EXPECT_EQ(read.string(), QStringLiteral("bell\uFFFD"));
}

TEST(StyledNote, PlainTextBecomesNoteXMLWithItsWhitespaceBehavior)
{
    Fixture f;
    VLMTask* t = f.inbox("t");
    EXPECT_EQ(t->whitespaceBehaviorForNote(), VLMNoteWhitespaceBehavior::Preserve);
    struct Case {
        VLMNoteWhitespaceBehavior behavior;
        QString in, out;
    };
    // Trim touches just the two ends, so the tab and the space beside the inner line breaks stay.
    // CollapseAndTrim also turns "  \t " into one space, drops spaces next to line breaks and
    // turns "\r\n" into "\n", but keeps the empty line between "b" and "c".
    const std::vector<Case> cases = {
        {VLMNoteWhitespaceBehavior::Preserve, "  a  b\t\n\n c \r\n", "  a  b\t\n\n c \r\n"},
        {VLMNoteWhitespaceBehavior::Trim, "  a  b\t\n\n c \n", "a  b\t\n\n c"},
        {VLMNoteWhitespaceBehavior::CollapseAndTrim, "\n  a  \t b\r\n\n  c  \n\n", "a b\n\nc"},
        {VLMNoteWhitespaceBehavior::Preserve, "", ""},
    };
    for (const Case& c : cases) {
        // The white space is settled during this conversion, and storing the element must not
        // alter it further. The cases share one task, so each replaces the note before it and the
        // last leaves it empty.
        const QString xml = VLMNamedObject::xmlElementFromPlainText(c.in, t, c.behavior);
        ASSERT_TRUE(t->setNoteXMLElement(xml, nullptr)) << c.in.toStdString();
        EXPECT_EQ(t->note(), c.out) << c.in.toStdString();
        EXPECT_FALSE(t->hasStoredValue(VLMStyledNoteAttributeIndex(t->entity()))); // plain: no styled form kept
    }
    platform::Error error;
    // Unlike noteXMLElement, which substitutes a character it cannot carry, this conversion
    // refuses the text and answers with an empty element and an error.
    EXPECT_TRUE(VLMNamedObject::xmlElementFromPlainText(QStringLiteral("a\u0002"), t, VLMNoteWhitespaceBehavior::Preserve, &error).isEmpty());
    EXPECT_EQ(error.code(), VLMErrorNoteInvalidCharacters);
    t->setNote("kept");
    EXPECT_FALSE(t->setNoteXMLElement(QStringLiteral("<p>not a note</p>"), &error));
    EXPECT_EQ(error.code(), VLMErrorNoteDamaged);
    EXPECT_EQ(t->note(), QStringLiteral("kept"));
    // One note's element moves to another object with its styles.
    VLMNamedObjectNoteTextStorage s;
    s.appendText("styled", everyAttr());
    ASSERT_TRUE(t->setNoteTextStorage(s, nullptr));
    VLMTask* copy = f.inbox("copy");
    // The element alone carries the text and its styles, so the copy needs nothing else from the
    // first task.
    ASSERT_TRUE(copy->setNoteXMLElement(t->noteXMLElement(), nullptr));
    EXPECT_TRUE(copy->noteTextStorageForBaseStyle(nullptr).hasSameContents(t->noteTextStorageForBaseStyle(nullptr)));
}

TEST(StyledNote, LinkedFilesGoThroughTheSharedBookmarkCache)
{
    // Must be in place before the note is set, because storing a note reports its newly linked
    // files to the shared cache.
    InstalledCache installed;
    RecordingCache& cache = *installed.cache;
    Fixture f;
    VLMTask* t = f.inbox("t");
    const QString file = QStringLiteral("file:///home/u/Plan.pdf");
    VLMNamedObjectNoteTextStorage s;
    s.appendText("see ");
    s.appendAttachment({{}, file});
    s.appendAttachment({{}, QStringLiteral("https://example.org/remote")}); // not a file: no bookmark
    ASSERT_TRUE(t->setNoteTextStorage(s, nullptr));
    EXPECT_EQ(cache.calls, QStringList{"cache " + file});
    cache.calls.clear();
    s.appendText(" again");
    ASSERT_TRUE(t->setNoteTextStorage(s, nullptr)); // already linked: no new bookmark
    EXPECT_TRUE(cache.calls.isEmpty());

    // Resolving: the cached URL when there is one; a stale bookmark is renewed.
    const auto stored = t->noteTextStorageForBaseStyle(nullptr);
    VLMNoteAttachment linked{{}, file};
    // The cache has no entry yet and answers with an empty URL, so the attachment's own URL is
    // used.
    EXPECT_EQ(stored.resolvedURLForAttachment(linked), QUrl(file));
    const QUrl moved(QStringLiteral("file:///home/u/Moved/Plan.pdf"));
    cache.resolved.insert(file, moved);
    cache.stale = true;
    EXPECT_EQ(stored.resolvedURLForAttachment(linked), moved);
    // The first resolve found nothing. The second gave the moved file and marked it stale, so a
    // bookmark is made again for the new location and not for the old one.
    EXPECT_EQ(cache.calls, (QStringList{"resolve " + file, "resolve " + file, "cache " + moved.toString()}));

    // A file that moved: the runs and the bookmark follow.
    cache.calls.clear();
    VLMNamedObjectNoteTextStorage edited = stored;
    // Answers how many attachments were changed, here one, and 0 below where no attachment has the
    // URL. The task itself follows only when the edited storage is set on it.
    EXPECT_EQ(edited.replaceExternalURL(file, moved.toString()), 1);
    EXPECT_EQ(cache.calls, QStringList{"replace " + file + " " + moved.toString()});
    EXPECT_EQ(edited.replaceExternalURL(QStringLiteral("file:///nothing"), file), 0);
    ASSERT_TRUE(t->setNoteTextStorage(edited, nullptr));
    EXPECT_TRUE(t->noteXMLElement().contains(moved.toString()));
}

TEST(StyledNote, StylesSurviveSaveAndReopenAndPlainDatabasesOpenUnchanged)
{
    storetest::Package pkg;
    VLMNamedObjectNoteTextStorage s;
    VLMNoteTextAttributes styled = everyAttr();
    styled.italic = true; // not the base style's, so it is kept
    s.appendText("Styled ", styled);
    s.appendText("note\r\nwith\ttabs");
    const VLMNamedObjectNoteTextStorage folderNote = s; // the folder has no attachment of its own
    // Identifiers are what carries over to the reopened store, as the object pointers belong to
    // the context of the store being closed.
    QString taskId, folderId, plainId;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        VLMTask* t = VLMTask::createInboxInEditingContext(c, true);
        taskId = t->persistentIdentifier();
        // Added after folderNote was copied, so the folder does not get a reference to the task's
        // attachment, which it would have to refuse.
        s.appendAttachment({attachOwned(c, t), {}});
        ASSERT_TRUE(t->setNoteTextStorage(s, nullptr));
        auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        folderId = folder->persistentIdentifier();
        ASSERT_TRUE(folder->setNoteTextStorage(folderNote, nullptr));
        VLMTask* plain = VLMTask::createInboxInEditingContext(c, true);
        plainId = plain->persistentIdentifier();
        plain->setNote("An old plain note");
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    // Opens the same package with both values of the flag, and the notes have to come out alike.
    // The store from the block above is released before the first opening.
    for (bool cache : {false, true}) {
        auto store = pkg.open(cache);
        ASSERT_TRUE(store);
        VLMEditingContext* c = store->editingContext();
        auto* t = static_cast<VLMTask*>(c->objectWithPersistentIdentifier(VLMTaskEntityName, taskId));
        auto* folder = static_cast<VLMFolder*>(c->objectWithPersistentIdentifier(VLMFolderEntityName, folderId));
        auto* plain = static_cast<VLMTask*>(c->objectWithPersistentIdentifier(VLMTaskEntityName, plainId));
        // Stops here if an identifier finds nothing, since the checks below use all three
        // pointers.
        ASSERT_TRUE(t && folder && plain);
        EXPECT_TRUE(t->noteTextStorageForBaseStyle(nullptr).hasSameContents(s)) << "cache " << cache;
        EXPECT_TRUE(folder->noteTextStorageForBaseStyle(nullptr).hasSameContents(folderNote));
        EXPECT_EQ(plain->note(), QStringLiteral("An old plain note"));
        // Opening must not give a plain note a styled form, so a database without styles is left
        // as it was.
        EXPECT_FALSE(plain->hasStoredValue(VLMStyledNoteAttributeIndex(plain->entity())));
    }
}
