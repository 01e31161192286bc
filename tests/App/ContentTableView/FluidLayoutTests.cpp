// The fluid metadata line: one measure shared by the height a row is
// measured at and the positions its real layout gives, the height cache, and
// items that take themselves out of the line.

#include "App/ContentTableView/VLIMetadataFluidLayoutView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "Platform/NotificationCenter.h"
#include "VellocModel/Objects/VLMKeys.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace velloc::test {
namespace {

// As the maximum of a range, Inf says that widening the row further never changes the height.
constexpr double Inf = std::numeric_limits<double>::infinity();
// Every further line adds one advance to the first line's height, so the heights expected below
// are 16, 34 (16 + 18) and 52 (16 + 2 * 18).
const VLIMetadataFluidLayoutView::Metrics M{16, 6, 2}; // line 16, gap 6, advance 18

// A row cell stand-in: spacer items of given widths under the items' keys.
struct Row : VLIMetadataFluidLayoutViewDelegate {
    // The delegate answers lookups from views, so the map and items are filled before
    // relayoutWithItems runs. The first layout therefore happens inside the constructor, with key
    // still empty and singly false.
    explicit Row(const std::vector<double>& widths)
    {
        // The tests rely on this order: the first width belongs to the project item and the second
        // to the due item. Widths past the fourth get no view.
        const std::vector<OutlineMetadataItem> order{OutlineMetadataItem::Project, OutlineMetadataItem::Due,
                                                     OutlineMetadataItem::Defer, OutlineMetadataItem::EstimatedDuration};
        for (std::size_t i = 0; i < widths.size() && i < order.size(); ++i) {
            auto* spacer = new VLIMetadataSpacerView;
            spacer->setObjectName(OutlineMetadataItemModelKey(order[i]));
            spacer->setFixedWidth(widths[i]);
            views[spacer->objectName()] = spacer;
            items.push_back(order[i]);
        }
        view.setMetrics(M);
        view.setDelegate(this);
        view.relayoutWithItems(items, false);
    }
    // Members are destroyed in reverse order, so views and items are gone before view is. Clearing
    // the delegate first keeps a late callback from view out of a half-destroyed Row.
    ~Row() override { view.setDelegate(nullptr); }
    bool fluidLayoutIsPrototypic() const override { return false; }
    bool fluidLayoutIsRowSinglySelected() const override { return singly; }
    // Stays empty unless a test sets key, and an empty key turns height caching off.
    std::optional<quint64> heightCacheEnvironmentKey() const override { return key; }
    platform::KeyValueObservable* fluidLayoutRepresentedObject() const override { return nullptr; }
    // The count check comes first because operator[] on the map would insert a null entry for an
    // unknown key.
    QWidget* fieldViewForFieldKeyPath(const QString& k) override { return views.count(k) ? views[k] : nullptr; }
    void fluidLayoutViewDidAttachView(VLIMetadataFluidLayoutView*, QWidget*) override { ++attached; }
    void fluidLayoutViewDidDetachView(VLIMetadataFluidLayoutView*, QWidget*) override { ++detached; }

    VLIMetadataFluidLayoutView view;
    std::map<QString, QWidget*> views;
    std::vector<OutlineMetadataItem> items;
    bool singly = false;
    std::optional<quint64> key;
    // Counts callbacks for items that come back one by one. The items placed by the constructor's
    // layout are not expected to show up here.
    int attached = 0;
    int detached = 0;
};

TEST(FluidLayout, MeasureAndLayoutShareOneTable)
{
    struct Place {
        double x, y, w;
    };
    struct Case {
        const char* name;
        std::vector<double> widths;
        double width;
        std::vector<Place> places;
        double height, minWidth, maxWidth;
    };
    // The range is where the height stays valid. Its minimum is the longest line plus one gap,
    // capped at the width asked: 50 + 6 + 60 + 6 = 122 for the one-break case, but 100 for the
    // exact fit, where 47 + 6 + 47 + 6 would give 106. With one break the maximum sits just below
    // the width that joins all items, 50 + 6 + 60 + 6 + 70 = 192. That sum uses unclamped widths,
    // hence 445.89 just below 40 + 6 + 400.
    const Case cases[] = {
        {"no items: nothing, for every width", {}, 300, {}, 0, 0, Inf},
        {"three fit on one line", {50, 60, 70}, 300, {{0, 0, 50}, {56, 0, 60}, {122, 0, 70}}, 16, 198, Inf},
        {"one break: valid until all fit on one line", {50, 60, 70}, 150,
         {{0, 0, 50}, {56, 0, 60}, {0, 18, 70}}, 34, 122, 191.89},
        {"two breaks: valid only up to the width asked", {50, 60, 70}, 80,
         {{0, 0, 50}, {0, 18, 60}, {0, 36, 70}}, 52, 76, 80},
        {"an item wider than the row is clamped on its own line", {400}, 100, {{0, 0, 100}}, 16, 100, Inf},
        {"a wide item after another starts the next line, clamped", {40, 400}, 100,
         {{0, 0, 40}, {0, 18, 100}}, 34, 100, 445.89},
        {"an exact fit stays on the line", {47, 47}, 100, {{0, 0, 47}, {53, 0, 47}}, 16, 100, Inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VLIFluidLineLayout layout = VLIMetadataFluidLayoutView::lineLayout(c.widths, c.width, M);
        // The loop below indexes both lists, so a size mismatch has to end the test here. That
        // also skips the remaining cases.
        ASSERT_EQ(layout.placements.size(), c.places.size());
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            EXPECT_DOUBLE_EQ(layout.placements[i].x, c.places[i].x) << i;
            EXPECT_DOUBLE_EQ(layout.placements[i].y, c.places[i].y) << i;
            EXPECT_DOUBLE_EQ(layout.placements[i].width, c.places[i].w) << i;
        }
        EXPECT_DOUBLE_EQ(layout.range.height, c.height);
        EXPECT_NEAR(layout.range.minimumWidth, c.minWidth, 1e-9);
        // Infinity minus infinity is not a number, so a tolerance check cannot be relied on for an
        // unbounded maximum.
        if (std::isinf(c.maxWidth))
            EXPECT_TRUE(std::isinf(layout.range.maximumWidth));
        else
            EXPECT_NEAR(layout.range.maximumWidth, c.maxWidth, 1e-9);

        // The real view lays its items where the measure put them, and its
        // height for the width is the measured one: the pass settles at once.
        if (c.widths.size() > 4)
            continue;
        Row row(c.widths);
        row.view.resize(int(c.width), int(std::ceil(c.height)));
        row.view.layoutItems();
        // Taken after the first pass, which may itself ask for a relayout. Only growth during the
        // second pass counts as a failure to settle.
        const int requests = row.view.relayoutRequestCount();
        row.view.layoutItems();
        EXPECT_EQ(row.view.relayoutRequestCount(), requests) << "a second pass asks for nothing";
        EXPECT_EQ(row.view.heightForWidth(int(c.width)), int(std::ceil(c.height)));
        const auto attached = row.view.attachedSubviews();
        ASSERT_EQ(attached.size(), c.places.size());
        for (std::size_t i = 0; i < attached.size(); ++i)
            EXPECT_EQ(attached[i]->geometry(), QRect(int(c.places[i].x), int(c.places[i].y), int(c.places[i].w), 16)) << i;
    }
}

TEST(FluidLayout, RelayoutOnlyWhenTheConfigurationChanges)
{
    Row row({50, 60});
    // The constructor already applied these items with false, so this call repeats the current
    // configuration and must report no change.
    EXPECT_FALSE(row.view.relayoutWithItems(row.items, false)) << "same items, same selection";
    EXPECT_EQ(row.view.attachedSubviews().size(), 2u);
    EXPECT_TRUE(row.view.relayoutWithItems({OutlineMetadataItem::Due}, true));
    // Must hold before front() is called, which is undefined on an empty list.
    ASSERT_EQ(row.view.attachedSubviews().size(), 1u);
    EXPECT_EQ(row.view.attachedSubviews().front()->objectName(), VLMTaskDateDue);
    EXPECT_TRUE(row.views[VLMTaskAssignedProjectTask]->isHidden()) << "a dropped item leaves the line";
    row.view.reset();
    EXPECT_TRUE(row.view.attachedSubviews().empty());
    EXPECT_TRUE(row.view.configuration() == VLIMetadataFluidLayoutView::Configuration());
}

TEST(FluidLayout, ItemsTakeThemselvesOutAndBack)
{
    Row row({50, 60, 70});
    // The Row's own address serves as the controller here, so the entry has to be dropped at the
    // end of the test, while the Row still exists.
    row.key = VLIMetadataFluidLayoutViewHeightCache::environmentKeyForController(&row);
    row.view.updateVisibilityForKey(VLMTaskDateDue, false);
    EXPECT_EQ(row.detached, 1);
    EXPECT_EQ(row.view.attachedSubviews().size(), 2u);
    // Without the 60 wide item the line needs 50 + 6 + 70 = 126, which fits in 150. All three
    // would need 192 and a second line.
    EXPECT_EQ(row.view.derivedHeightInWidthRange(150).height, 16) << "the two left fit on one line";
    row.view.updateVisibilityForKey(VLMTaskDateDue, false);
    EXPECT_EQ(row.detached, 1) << "hiding a hidden item is no change";
    row.view.updateVisibilityForKey(VLMTaskDateDue, true);
    EXPECT_EQ(row.attached, 1);
    const auto keys = row.view.attachedSubviews();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1]->objectName(), VLMTaskDateDue) << "back in the configuration's order";
    row.view.updateVisibilityForKey(VLMTaskAlarms, false);
    row.view.updateVisibilityForKey(QStringLiteral("noSuchKey"), false);
    EXPECT_EQ(row.detached, 1) << "keys that are not items of the row are ignored";
    VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(&row);
}

TEST(FluidLayout, HeightCacheByWidthRangeAndController)
{
    int controllerA = 0, controllerB = 0;
    const quint64 a = VLIMetadataFluidLayoutViewHeightCache::environmentKeyForController(&controllerA);
    const quint64 b = VLIMetadataFluidLayoutViewHeightCache::environmentKeyForController(&controllerB);
    EXPECT_NE(a, b);
    EXPECT_EQ(VLIMetadataFluidLayoutViewHeightCache::environmentKeyForController(&controllerA), a) << "stable";
    const QString object = QStringLiteral("VLMTask:1");
    // The values are height, minimum width and maximum width, so 150 hits and 200 misses.
    VLIMetadataFluidLayoutViewHeightCache::store(object, a, {34, 122, 191});
    EXPECT_EQ(VLIMetadataFluidLayoutViewHeightCache::lookup(object, a, 150)->height, 34);
    EXPECT_FALSE(VLIMetadataFluidLayoutViewHeightCache::lookup(object, b, 150)) << "caches are per controller";
    // A miss on width also erases the entry, so the successful lookup has to come before this one.
    EXPECT_FALSE(VLIMetadataFluidLayoutViewHeightCache::lookup(object, a, 200)) << "outside the range";
    // Zero means the controller's cache exists but is empty; -1, expected further down, means
    // there is no cache for that key at all.
    EXPECT_EQ(VLIMetadataFluidLayoutViewHeightCache::entryCount(a), 0) << "the stale entry went";
    EXPECT_FALSE(VLIMetadataFluidLayoutViewHeightCache::lookup(object, std::nullopt, 150)) << "no key, no caching";

    VLIMetadataFluidLayoutViewHeightCache::store(object, a, {16, 0, Inf});
    VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(&controllerA);
    EXPECT_EQ(VLIMetadataFluidLayoutViewHeightCache::entryCount(a), -1);
    // This call registers controllerA again under a new key, which is why it is invalidated once
    // more at the end.
    EXPECT_NE(VLIMetadataFluidLayoutViewHeightCache::environmentKeyForController(&controllerA), a)
        << "an invalidated controller's key is never handed out again (an address may be reused)";

    VLIMetadataFluidLayoutViewHeightCache::store(object, b, {16, 0, Inf});
    // The next check expects the caches to be gone already, so the observer has to run before
    // postNotification returns.
    platform::NotificationCenter::defaultCenter().postNotification(VLIFontRegistryConfigurationDidChangeNotification, nullptr);
    EXPECT_EQ(VLIMetadataFluidLayoutViewHeightCache::entryCount(b), -1) << "new fonts drop every cache";
    VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(&controllerA);
    VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(&controllerB);
}

TEST(FluidLayout, PrototypeHeightsComeFromTheCacheUnlessSinglySelected)
{
    Row row({50, 60, 70});
    row.key = VLIMetadataFluidLayoutViewHeightCache::environmentKeyForController(&row);
    int loads = 0;
    // Stands in for loading the row's node and counts its calls. Two loads for two identical
    // requests show that the second height was measured again.
    auto load = [&] { ++loads; return true; };
    // A row object without an identifier is never cached.
    EXPECT_EQ(row.view.heightForObject(nullptr, 150, load), 34);
    EXPECT_EQ(row.view.heightForObject(nullptr, 150, load), 34);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(row.view.heightForObject(nullptr, 150, [] { return false; }), 16) << "no node: one line";
    row.singly = true;
    // At 80 each item takes its own line, since even 50 + 6 + 60 = 116 is too wide, giving 52.
    EXPECT_EQ(row.view.heightForObject(nullptr, 80, load), 52);
    EXPECT_EQ(VLIMetadataFluidLayoutViewHeightCache::entryCount(*row.key), -1) << "singly selected rows store nothing";
    VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(&row);
}

TEST(FluidLayout, SpacerDescribesItsWidth)
{
    VLIMetadataSpacerView spacer;
    spacer.setFixedWidth(12);
    EXPECT_EQ(spacer.metadataWidthDescription(), QStringLiteral("locked at 12.000000"));
    EXPECT_FALSE(spacer.isHiddenRegardlessOfSpaceAvailable());
    EXPECT_EQ(spacer.isMetadataItemElided()->identifier(), QStringLiteral("isMetadataItemElided"));
}

} // namespace
} // namespace velloc::test
