// The capabilities a database records: enabling them (durably, all or
// none), what is left to enable, and offering that to the user through the
// store's delegate when an occasion comes.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

TEST(Capability, EnabledCapabilitiesAreRecordedForLaterOpensAndObserved)
{
    Package pkg;
    auto store = pkg.create();
    // A new database has nothing enabled, so everything known is on offer.
    EXPECT_EQ(store->capabilitiesAvailableToEnable(), VLMKnownCapabilityNames());
    std::vector<QVariant> heard;
    // Each notification adds the list as it is after the change, so the size of heard is also the
    // number of notifications.
    auto token = store->addObserver(VLMXMLDataStoreActiveCapabilityNamesKey, platform::KeyValueObservingOptionNew,
                                    [&](const platform::KeyValueChange& c) { heard.push_back(c.newValue); });

    platform::Error error;
    ASSERT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityExternalAttachments, XMLCapabilityActiveObjectHiddenDates}, &error))
        << error.debugDescription().toStdString();
    // The names were passed the other way round. Comparing lists rather than sets also fixes the
    // order in which the store reports them.
    const QStringList both = QStringList{XMLCapabilityActiveObjectHiddenDates, XMLCapabilityExternalAttachments};
    ASSERT_EQ(heard.size(), 1u) << "one change for the whole call";
    EXPECT_EQ(heard[0].toStringList(), both);
    EXPECT_EQ(store->valueForKey(VLMXMLDataStoreActiveCapabilityNamesKey).toStringList(), both);
    // Three names are known and two are now enabled, which leaves this one.
    EXPECT_EQ(store->capabilitiesAvailableToEnable(), QSet<QString>{XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate});

    // Enabling what is there changes nothing and tells nobody.
    ASSERT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityExternalAttachments}, &error));
    EXPECT_EQ(heard.size(), 1u);

    store->documentClosed();
    // A second store on the same package, so its answers come from what was written there and not
    // from the first store's memory.
    auto reopened = pkg.open();
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->hasCapabilityNamed(XMLCapabilityExternalAttachments));
    EXPECT_TRUE(reopened->hasCapabilityNamed(XMLCapabilityActiveObjectHiddenDates));
    EXPECT_FALSE(reopened->hasCapabilityNamed(XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate));
}

TEST(Capability, AListWithAnyUnusableNameOrAFailedWriteRecordsNothing)
{
    Package pkg;
    auto store = pkg.create();
    platform::Error error;
    // A name becomes a file name in the capabilities directory, and this one would lead out of it.
    // The usable name before it must not be recorded either, so both the store's set and the
    // directory are checked for being empty.
    EXPECT_FALSE(store->enableCapabilitiesNamed({XMLCapabilityExternalAttachments, QStringLiteral("../../escape")}, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorWriteFailed)) << error.debugDescription().toStdString();
    EXPECT_TRUE(store->capabilityNames().isEmpty());
    EXPECT_TRUE(QDir(VLMPackage::capabilitiesDirectory(pkg.path)).entryList(QDir::Files).isEmpty());

    // The second file cannot be put in place (a folder has its name): the first goes again.
    ASSERT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityActiveObjectHiddenDates}, &error));
    // Hidden dates are enabled first so that the failing call has something earlier it must leave
    // alone: undoing covers only what that call added.
    const QString dir = VLMPackage::capabilitiesDirectory(pkg.path);
    const QString blocked = XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate + QStringLiteral(".capability");
    // Creates a folder with the exact name the capability's file would get, and keeps it non-empty
    // with a folder inside.
    ASSERT_TRUE(QDir(dir).mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_FALSE(store->enableCapabilitiesNamed({XMLCapabilityExternalAttachments, XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate}, &error));
    EXPECT_EQ(store->capabilityNames(), QSet<QString>{XMLCapabilityActiveObjectHiddenDates});
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/") + XMLCapabilityExternalAttachments + QStringLiteral(".capability")));
    // Taken away again so that the read-only open below finds an ordinary package.
    ASSERT_TRUE(QDir(dir + QStringLiteral("/") + blocked).removeRecursively());
    store->documentClosed();

    auto readOnly = pkg.openReadOnly();
    ASSERT_TRUE(readOnly);
    // Two known names are still not enabled here, yet a read-only store refuses to add one and
    // offers none.
    EXPECT_FALSE(readOnly->enableCapabilitiesNamed({XMLCapabilityExternalAttachments}, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorReadOnly));
    EXPECT_TRUE(readOnly->capabilitiesAvailableToEnable().isEmpty()) << "nothing can be enabled through it";
}

// Stands in for the user interface and records both steps of the exchange: the store first asks
// whether it may prompt, then prompts only if the answer was yes. The sets are kept per call, so
// the vector sizes count the calls.
struct PromptDelegate : VLMDataStoreDelegate {
    bool allow = true;
    platform::Error refusal;
    std::vector<QSet<QString>> asked, prompted;
    bool dataStoreShouldPromptToEnableCapabilitiesNamed(VLMXMLDataStore*, const QSet<XMLCapabilityName>& names,
                                                       platform::Error* outError) override
    {
        asked.push_back(names);
        // The error is filled in only together with a refusal.
        if (!allow)
            platform::setError(outError, refusal);
        return allow;
    }
    void dataStorePromptToEnableCapabilitiesNamed(VLMXMLDataStore*, const QSet<XMLCapabilityName>& names) override
    {
        prompted.push_back(names);
    }
};

TEST(Capability, AnUpgradeOccasionPromptsForWhatIsLeftWhenTheDelegateAgrees)
{
    // The last two fields are expected numbers of calls. With nothing left to enable, the delegate
    // isn't even asked.
    struct Case {
        const char* name;
        QStringList enabledBefore;
        bool allow;
        size_t asked, prompted;
    };
    const QStringList all(VLMKnownCapabilityNames().begin(), VLMKnownCapabilityNames().end());
    for (const Case& k : {Case{"some left, allowed", {XMLCapabilityExternalAttachments}, true, 1, 1},
                          Case{"some left, no window to ask in", {XMLCapabilityExternalAttachments}, false, 1, 0},
                          Case{"nothing left", all, true, 0, 0}}) {
        SCOPED_TRACE(k.name);
        Package pkg;
        // The package is created and closed first, because the store under test is built by hand
        // to take the delegate in its constructor.
        pkg.create()->documentClosed();
        // Declared before the store, so it is destroyed after it and the store's pointer stays
        // valid throughout.
        PromptDelegate delegate;
        delegate.allow = k.allow;
        delegate.refusal = platform::Error::make(QStringLiteral("VellocErrorDomain"), 2155, QStringLiteral("no window"));
        VLMXMLDataStore store(&delegate);
        ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(pkg.path, true, nullptr, nullptr));
        // The counts below include this call as well, so enabling must not ask or prompt by
        // itself; only the event that follows may.
        ASSERT_TRUE(store.enableCapabilitiesNamed(k.enabledBefore, nullptr));
        store.noteCapabilityUpgradeEventOccurred();
        ASSERT_EQ(delegate.asked.size(), k.asked);
        ASSERT_EQ(delegate.prompted.size(), k.prompted);
        // Neither a prompt nor a refusal enables anything, so this is still the set the delegate
        // was given: two of the three names in the first two cases.
        const QSet<QString> left = store.capabilitiesAvailableToEnable();
        // The vectors are empty when no call is expected, so the first entry is read only in the
        // other cases.
        if (k.asked) {
            EXPECT_EQ(delegate.asked[0], left);
        }
        if (k.prompted) {
            EXPECT_EQ(delegate.prompted[0], left);
        }
        store.documentClosed();
    }
}

} // namespace
