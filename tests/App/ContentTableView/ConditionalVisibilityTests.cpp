/*
 * Tests how widgets take on a display style: the opacity they paint with, what a change announces,
 * and how an animated change runs and ends. The source tests push values into a
 * ReactiveObservedTask, whose observer hands them to a Swatch, and read the swatch's state back.
 * Later tests cover the property sets of text fields, shared by style, date status and colour
 * provider. These depend on process-wide state, the installed provider and the application
 * palette, so the tests that change it also put it back.
 */
#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedObserver.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "App/ContentTableView/VLITextFieldConditionalProperties.h"
#include "ConditionalDisplayTestSupport.h"
#include "ContentTableView/ReactiveValues/ReactiveTestSupport.h"
#include "MessageCapture.h"
#include "Platform/RunLoop.h"

#include <QApplication>
#include <QTest>
#include <cmath>

namespace velloc {
namespace {

using test::rendered;
using test::Swatch;
using test::MetadataSwatch;

// Keys under which the tests store values in a ReactiveObservedTask; an observer made with the
// same key reports their changes.
const QString styleKey = QStringLiteral("style");
const QString visibleKey = QStringLiteral("visible");

// The grey a black swatch at `alpha` leaves on white.
int expectedGrey(double alpha) { return int(std::lround(255.0 * (1.0 - alpha))); }

// Reads a pixel in the middle of the 16 by 16 swatch. Black at 0.45 over white leaves 255 × 0.55 =
// 140.25, so 140 is expected; the tolerance of 2 absorbs rounding in the painting.
void expectPaintedAt(QWidget* widget, double alpha)
{
    const QColor pixel = rendered(widget).pixelColor(8, 8);
    EXPECT_NEAR(pixel.red(), expectedGrey(alpha), 2) << "alpha " << alpha;
}

// One style with the two effects it must have: on a view's opacity and on a text field's
// visibility.
struct StyleRow {
    unsigned style;
    double opacity;
    bool fieldHidden; // the text field's "hidden" property
};

// What each style looks like: the opacity a view paints with, and whether a
// text field in the style is hidden.
TEST(ConditionalDisplayStyle, GivesOpacityAndVisibility)
{
    const StyleRow rows[] = {
        {VLIConditionalDisplayStyleHidden, 0.0, true},
        {VLIConditionalDisplayStyleSubdued, 0.45, false},
        {VLIConditionalDisplayStyleHover, 1.0, false},
        {VLIConditionalDisplayStylePressed, 1.0, false},
        {VLIConditionalDisplayStyleVisible, 1.0, false},
        {VLIConditionalDisplayStyleTagEditing, 1.0, false},
    };
    for (const StyleRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << row.style);
        EXPECT_DOUBLE_EQ(VLIConditionalVisibility::opacityForConditionalDisplayStyle(row.style), row.opacity);
        // The date status is None in each row, so the result depends on the style alone.
        const auto properties = VLITextFieldConditionalProperties::propertiesWithDisplayStyle(row.style, VLIConditionalDisplayDateStatusNone);
        EXPECT_EQ(properties->animatedProperties().value(QStringLiteral("hidden")).toBool(), row.fieldHidden);

        // From Subdued, so that every row is a change (even to Subdued itself: via Visible).
        Swatch swatch;
        swatch.setConditionalDisplayStyle(row.style == VLIConditionalDisplayStyleSubdued ? VLIConditionalDisplayStyleVisible
                                                                                          : VLIConditionalDisplayStyleSubdued);
        // Not animated, so the opacity can be checked on the next lines without running the event
        // loop.
        swatch.setConditionalDisplayStyle(row.style);
        EXPECT_EQ(swatch.conditionalDisplayStyle(), qint64(row.style));
        EXPECT_DOUBLE_EQ(swatch.alphaValue(), row.opacity);
        expectPaintedAt(&swatch, row.opacity);
    }
}

// A counter on the observed key tells a real change from a repeated one. The opacity serves as a
// second witness that the setter did nothing.
TEST(ConditionalDisplayStyle, OnlyAChangeOfStyleActsAndIsAnnounced)
{
    Swatch swatch;
    int announcements = 0;
    auto observation = swatch.addObserver(QStringLiteral("conditionalDisplayStyle"), platform::KeyValueObservingOptionNew,
                                          [&](const platform::KeyValueChange&) { ++announcements; });

    // Before any style was stored the view reports TagEditing: setting it does nothing.
    EXPECT_EQ(swatch.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleTagEditing));
    swatch.setConditionalDisplayStyle(VLIConditionalDisplayStyleTagEditing);
    EXPECT_EQ(announcements, 0);
    EXPECT_DOUBLE_EQ(swatch.alphaValue(), 1.0);

    // The first real style takes effect, even Hidden.
    swatch.setConditionalDisplayStyle(VLIConditionalDisplayStyleHidden);
    EXPECT_EQ(announcements, 1);
    EXPECT_DOUBLE_EQ(swatch.alphaValue(), 0.0);
    EXPECT_EQ(swatch.valueForKey(QStringLiteral("conditionalDisplayStyle")).toLongLong(), qint64(VLIConditionalDisplayStyleHidden));

    // The same style again: no property change, no announcement.
    swatch.setAlphaValue(0.7);
    // 0.7 is a marker that belongs to none of the styles. Had the repeated Hidden been applied
    // again, the opacity would be back at 0.
    swatch.setConditionalDisplayStyle(VLIConditionalDisplayStyleHidden);
    EXPECT_EQ(announcements, 1);
    EXPECT_DOUBLE_EQ(swatch.alphaValue(), 0.7);
}

// The free functions accept any QWidget. One without VLIConditionalVisibility reports
// VLINotFoundDisplayStyle, and setting a style on it changes nothing.
TEST(ConditionalDisplayStyle, APlainWidgetTakesNoPart)
{
    QWidget plain;
    EXPECT_EQ(conditionalDisplayStyle(&plain), VLINotFoundDisplayStyle);
    setConditionalDisplayStyle(&plain, VLIConditionalDisplayStyleVisible);
    EXPECT_EQ(conditionalDisplayStyle(&plain), VLINotFoundDisplayStyle);

    ReactiveObservedTask task;
    task.setValueForKey(styleKey, 1u);
    test::MessageCapture capture;
    // Unlike the plain style setter above, giving such a widget a source is reported. Each of the
    // two calls logs one message, which makes the 2 expected below.
    setConditionalDisplayStyleConditionSource(&plain, std::make_shared<ReactiveObjectValuedObserver>(&task, styleKey));
    setConditionalVisibilitySource(&plain, std::make_shared<ReactiveObjectValuedObserver>(&task, styleKey));
    EXPECT_EQ(capture.messages.filter(QStringLiteral("NOTREACHED")).size(), 2) << capture.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conditionalDisplayStyle(&plain), VLINotFoundDisplayStyle);
}

// A source sets the style when it is attached and again on each push. The swatch is not shown in a
// window, so a new style reaches its full opacity at once and can be checked directly after the
// push.
TEST(ConditionalDisplayStyleSource, AppliesItsValueAtOnceAndFollowsItsPushes)
{
    ReactiveObservedTask first;
    first.setValueForKey(styleKey, unsigned(VLIConditionalDisplayStyleHover));
    Swatch swatch;
    // The value was stored before the source was attached, so the style has to be read from the
    // source here and not from a later push.
    setConditionalDisplayStyleConditionSource(&swatch, std::make_shared<ReactiveObjectValuedObserver>(&first, styleKey));
    EXPECT_EQ(swatch.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleHover));

    first.setValueForKey(styleKey, unsigned(VLIConditionalDisplayStyleSubdued));
    EXPECT_EQ(swatch.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleSubdued));
    EXPECT_DOUBLE_EQ(swatch.alphaValue(), 0.45);
    first.setValueForKey(styleKey, QVariant()); // no value counts as Hidden
    EXPECT_EQ(swatch.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleHidden));

    // A new source replaces the old one, whose pushes no longer reach the view.
    ReactiveObservedTask second;
    second.setValueForKey(styleKey, unsigned(VLIConditionalDisplayStyleVisible));
    // Kept in a variable so that the getter can be compared with the very object that was set.
    auto secondSource = std::make_shared<ReactiveObjectValuedObserver>(&second, styleKey);
    swatch.setConditionalDisplayStyleConditionSource(secondSource);
    EXPECT_EQ(swatch.conditionalDisplayStyleConditionSource(), secondSource);
    EXPECT_EQ(swatch.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleVisible));
    // The first task still exists and still changes. Pressed differs from the current Visible, so
    // a push through the old source would show.
    first.setValueForKey(styleKey, unsigned(VLIConditionalDisplayStylePressed));
    EXPECT_EQ(swatch.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleVisible));

    // No source at all: Hidden.
    swatch.setConditionalDisplayStyleConditionSource(nullptr);
    EXPECT_EQ(swatch.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleHidden));
    // Detaching must also stop the pushes: the second task offers Hover, and the view stays
    // Hidden.
    second.setValueForKey(styleKey, unsigned(VLIConditionalDisplayStyleHover));
    EXPECT_EQ(swatch.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleHidden));
}

// Visibility is a number read as shown or hidden: 0, no value and the null marker hide the item,
// other numbers show it.
TEST(ConditionalVisibilitySource, HidesAMetadataItemForZeroOrNoValue)
{
    // The host has to be shown, since isVisible() is false for a child of a hidden window whatever
    // the child's own state. It also owns the item.
    QWidget host;
    auto* item = new MetadataSwatch(&host);
    host.show();
    ReactiveObservedTask task;
    // 0.5 and not 1, to show that a fraction already counts as visible.
    task.setValueForKey(visibleKey, 0.5);
    setConditionalVisibilitySource(item, std::make_shared<ReactiveObjectValuedObserver>(&task, visibleKey));
    EXPECT_FALSE(item->isHiddenRegardlessOfSpaceAvailable());
    EXPECT_TRUE(item->isVisible());

    // The values go back and forth, so hiding and showing are both tested as changes. The null
    // marker follows an empty value and must keep the item hidden; the final 1 brings it back.
    const struct {
        QVariant value;
        bool hidden;
    } pushes[] = {{0.0, true}, {0.5, false}, {QVariant(), true}, {reactiveNullMarker(), true}, {1, false}};
    for (const auto& push : pushes) {
        task.setValueForKey(visibleKey, push.value);
        EXPECT_EQ(item->isHiddenRegardlessOfSpaceAvailable(), push.hidden) << push.value.toString().toStdString();
        EXPECT_EQ(item->isVisible(), !push.hidden);
    }

    // Only metadata items offer visibility.
    Swatch swatch;
    test::MessageCapture capture;
    swatch.setConditionalVisibilitySource(std::make_shared<ReactiveObjectValuedObserver>(&task, visibleKey));
    swatch.setConditionalVisibility(0);
    // One message for the source and one for the direct value. Both are refused, and the source is
    // not kept, as the next line checks.
    EXPECT_EQ(capture.messages.filter(QStringLiteral("NOTREACHED")).size(), 2);
    EXPECT_FALSE(swatch.conditionalVisibilitySource());
}

// Supplies a swatch in an exposed window, because a style change outside a shown window is not
// animated. It starts fully visible, so an animation to Subdued or Hidden has a distance to cover.
class ConditionalDisplayAnimation : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.resize(40, 40);
        swatch_ = new Swatch(&window_);
        // Set without animation and before the window appears, so no animation of the fixture's
        // own is running when the test begins.
        swatch_->setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        // The count is shared by all views in the process. The tests compare with this starting
        // value instead of assuming zero.
        inFlightBefore_ = VLIConditionalVisibility::conditionalAnimationsInFlightCount();
    }

    QWidget window_;
    // Owned by window_ as its child. A test that deletes it sets it to null.
    Swatch* swatch_ = nullptr;
    int inFlightBefore_ = 0;
};

// Separates the two halves of an animated change: the style is there immediately, the opacity
// follows.
TEST_F(ConditionalDisplayAnimation, EndsAtTheStylesOpacity)
{
    swatch_->setConditionalDisplayStyle(VLIConditionalDisplayStyleSubdued, true);
    // The style is stored at once; the opacity gets there over the animation.
    EXPECT_EQ(swatch_->conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleSubdued));
    EXPECT_TRUE(swatch_->hasConditionalAnimationInFlight());
    EXPECT_EQ(VLIConditionalVisibility::conditionalAnimationsInFlightCount(), inFlightBefore_ + 1);
    // Read before the event loop has run, so the opacity must still be on its way down from 1.0 to
    // 0.45.
    EXPECT_GT(swatch_->alphaValue(), 0.45);

    // Gives up after 2000 and then returns false, so a stuck animation fails the test instead of
    // hanging it.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !swatch_->hasConditionalAnimationInFlight(); }, 2000));
    // The end value is compared closely: the animation must finish on the style's own opacity and
    // not on a last step near it.
    EXPECT_DOUBLE_EQ(swatch_->alphaValue(), 0.45);
    EXPECT_EQ(VLIConditionalVisibility::conditionalAnimationsInFlightCount(), inFlightBefore_);
    expectPaintedAt(swatch_, 0.45);
}

TEST_F(ConditionalDisplayAnimation, AChangeWithoutAnimationEndsTheRunningOneAtOnce)
{
    swatch_->setConditionalDisplayStyle(VLIConditionalDisplayStyleHidden, true);
    ASSERT_TRUE(swatch_->hasConditionalAnimationInFlight());

    // The first animation is heading for 0.0. This call must stop it and set 0.45 directly, within
    // the same call and without the event loop.
    swatch_->setConditionalDisplayStyle(VLIConditionalDisplayStyleSubdued);
    EXPECT_DOUBLE_EQ(swatch_->alphaValue(), 0.45);
    EXPECT_FALSE(swatch_->hasConditionalAnimationInFlight());
    EXPECT_EQ(VLIConditionalVisibility::conditionalAnimationsInFlightCount(), inFlightBefore_);

    // The superseded animation does not come back.
    platform::RunLoop::runFor(300);
    // Had the old animation survived, it would have pulled the opacity towards 0.0 during the
    // wait.
    EXPECT_DOUBLE_EQ(swatch_->alphaValue(), 0.45);
    expectPaintedAt(swatch_, 0.45);
}

TEST_F(ConditionalDisplayAnimation, IsSkippedOutsideAShownWindow)
{
    Swatch loose; // never shown
    // Stores a first style, so that the animated call on the next line is a real change and is not
    // ignored as a repeat.
    loose.setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible);
    loose.setConditionalDisplayStyle(VLIConditionalDisplayStyleSubdued, true);
    EXPECT_FALSE(loose.hasConditionalAnimationInFlight());
    EXPECT_DOUBLE_EQ(loose.alphaValue(), 0.45);

    // Properties that cannot be interpolated are set at once even when animated.
    swatch_->updateConditionalProperties({{QStringLiteral("alphaValue"), 0.0}, {QStringLiteral("hidden"), true}},
                                         VLIConditionalDisplayStyleHidden, true);
    // The two properties of one animated change part ways: hidden is a boolean and takes effect
    // now, while alphaValue is still moving, as the running animation shows.
    EXPECT_TRUE(swatch_->isHidden());
    EXPECT_TRUE(swatch_->hasConditionalAnimationInFlight());
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !swatch_->hasConditionalAnimationInFlight(); }, 2000));
    EXPECT_DOUBLE_EQ(swatch_->alphaValue(), 0.0);
}

TEST_F(ConditionalDisplayAnimation, AViewDestroyedWhileAnimatingLeavesNoCount)
{
    // An animation must really be running before the view is destroyed, otherwise the unchanged
    // count below would prove nothing.
    swatch_->setConditionalDisplayStyle(VLIConditionalDisplayStyleHidden, true);
    ASSERT_EQ(VLIConditionalVisibility::conditionalAnimationsInFlightCount(), inFlightBefore_ + 1);
    // Deleting a child also removes it from its parent, so window_ will not delete it a second
    // time. The view's destruction has to end its animation and lower the count.
    delete swatch_;
    swatch_ = nullptr;
    EXPECT_EQ(VLIConditionalVisibility::conditionalAnimationsInFlightCount(), inFlightBefore_);
    platform::RunLoop::runFor(250); // nothing calls into the destroyed view
}

using TextFieldConditionalProperties = test::ConditionalDisplayColorsTest;

// Property sets are looked up by style, date status and provider. Equal lookups give the same
// object, and a change in any one of the three gives another.
TEST_F(TextFieldConditionalProperties, AreSharedPerStyleStatusAndProviderUntilTheAppearanceChanges)
{
    install();
    const auto* sidebar = VLITextFieldConditionalPropertiesColorProvider::sidebarColorProvider();
    const auto a = VLITextFieldConditionalProperties::propertiesWithDisplayStyle(1, 2);
    EXPECT_EQ(VLITextFieldConditionalProperties::propertiesWithDisplayStyle(1, 2), a);
    // Leaving out the provider means the default one, so both forms of the call share one object.
    EXPECT_EQ(VLITextFieldConditionalProperties::propertiesWithDisplayStyle(1, 2, VLITextFieldConditionalPropertiesColorProvider::defaultColorProvider()), a);
    EXPECT_NE(VLITextFieldConditionalProperties::propertiesWithDisplayStyle(1, 1), a);
    EXPECT_NE(VLITextFieldConditionalProperties::propertiesWithDisplayStyle(2, 2), a);
    const auto b = VLITextFieldConditionalProperties::propertiesWithDisplayStyle(1, 2, sidebar);
    EXPECT_NE(b, a);
    EXPECT_EQ(VLITextFieldConditionalProperties::propertiesWithDisplayStyle(1, 2, sidebar), b);

    // The image is stored in the shared object, so whoever looks up the same combination later
    // finds it too.
    a->addImage(QImage(2, 2, QImage::Format_ARGB32), QStringLiteral("calendar"));
    EXPECT_TRUE(VLITextFieldConditionalProperties::propertiesWithDisplayStyle(1, 2)->hasImageForKey(QStringLiteral("calendar")));

    // A new appearance: new colours, and the tinted images go with the old ones.
    install(7);
    // The same lookup after a new provider was installed. The colour reads as style 1 × 10, status
    // 2 × 10 and the new tint 7, so it was taken from the new provider.
    const auto renewed = VLITextFieldConditionalProperties::propertiesWithDisplayStyle(1, 2);
    EXPECT_NE(renewed, a);
    EXPECT_FALSE(renewed->hasImageForKey(QStringLiteral("calendar")));
    EXPECT_EQ(renewed->foregroundColor(), QColor(10, 20, 7));
}

// One lookup with the three colours expected from it. An invalid QColor as the highlight means
// that none is drawn.
struct ColourRow {
    unsigned style;
    unsigned dateStatus;
    const VLITextFieldConditionalPropertiesColorProvider* provider;
    QColor text, placeholder, highlight;
};

// The colours each provider gives a field (see EncodingColors for how they read).
TEST_F(TextFieldConditionalProperties, TakeTheirColoursFromTheProvider)
{
    install();
    const auto* standard = VLITextFieldConditionalPropertiesColorProvider::defaultColorProvider();
    const auto* embedded = VLITextFieldConditionalPropertiesColorProvider::embeddedTextFieldColorProvider();
    const auto* sidebar = VLITextFieldConditionalPropertiesColorProvider::sidebarColorProvider();
    // Example: style 3 with status 2 gives text (30, 20, 0) and a highlight of (35, 20, 0), the 5
    // marking the highlight. The placeholder is asked for as style 1 instead of 3, hence (10, 20,
    // 0).
    const ColourRow rows[] = {
        // The placeholder keeps Hidden and Hover, and is Subdued otherwise.
        {0, 0, standard, QColor(0, 0, 0), QColor(0, 0, 0), QColor(5, 0, 0)},
        {1, 0, standard, QColor(10, 0, 0), QColor(10, 0, 0), QColor(15, 0, 0)},
        {2, 1, standard, QColor(20, 10, 0), QColor(20, 10, 0), QColor(25, 10, 0)},
        {3, 2, standard, QColor(30, 20, 0), QColor(10, 20, 0), QColor(35, 20, 0)},
        {4, 0, standard, QColor(40, 0, 0), QColor(10, 0, 0), QColor(45, 0, 0)},
        {5, 1, standard, QColor(50, 10, 0), QColor(10, 10, 0), QColor(55, 10, 0)},
        // A field inside another control draws no highlight.
        {3, 1, embedded, QColor(30, 10, 0), QColor(10, 10, 0), QColor()},
        // Badges follow the date status alone.
        {3, 2, sidebar, QColor(200, 20, 0), QColor(200, 20, 0), QColor(205, 20, 0)},
    };
    for (const ColourRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << row.style << " status " << row.dateStatus);
        const auto properties = VLITextFieldConditionalProperties::propertiesWithDisplayStyle(row.style, row.dateStatus, row.provider);
        EXPECT_EQ(properties->foregroundColor(), row.text);
        // The text colour is offered twice, by its own getter and among the animated properties;
        // both must agree.
        EXPECT_EQ(properties->animatedProperties().value(QStringLiteral("textColor")).value<QColor>(), row.text);
        EXPECT_EQ(properties->animatedProperties().value(QStringLiteral("placeholderTextColor")).value<QColor>(), row.placeholder);
        EXPECT_EQ(properties->highlightColor(), row.highlight);
        EXPECT_EQ(properties->colorProvider(), row.provider);
    }
}

} // namespace
} // namespace velloc

namespace velloc {
namespace {

// Without a theme the colours follow the application's palette, light or dark.
TEST(PaletteConditionalDisplayColors, FollowTheApplicationsPalette)
{
    // Removes any provider left installed, so that the colours come from the palette.
    ConditionalDisplayColors::setShared(nullptr);
    const QPalette original = QApplication::palette();
    const auto before = VLITextFieldConditionalProperties::propertiesWithDisplayStyle(VLIConditionalDisplayStyleVisible, 0);
    EXPECT_EQ(before->foregroundColor(), original.color(QPalette::Active, QPalette::Text));

    QPalette dark = original;
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);
    const auto after = VLITextFieldConditionalProperties::propertiesWithDisplayStyle(VLIConditionalDisplayStyleVisible, 0);
    // No provider was installed in between, so the new palette alone must make the old property
    // set obsolete.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->foregroundColor(), QColor(0xee, 0xee, 0xee));
    // The palette belongs to the whole application and would change the colours in later tests.
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even when
    // one fails.
    QApplication::setPalette(original);
}

} // namespace
} // namespace velloc
