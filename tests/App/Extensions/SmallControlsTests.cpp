// The small shared controls and helpers: the scroll view's scrollers and
// background, the image well's paste, the Boolean-to-image transformer, the
// menu containment walk and the set replacement.

#include "App/Extensions/VLIBooleanToImageValueTransformer.h"
#include "App/Extensions/VLIImageView.h"
#include "App/Extensions/VLIMenuExtensions.h"
#include "App/Extensions/VLIScrollView.h"
#include "App/Theme/VLIToolbarImages.h"

#include "PlatformUI/Menu.h"
#include "PlatformUI/Pasteboard.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"
#include "VellocUI/VLUIColor.h"

#include <QBuffer>
#include <QDateTime>
#include <QProxyStyle>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace velloc;

namespace {

// Exercises small widgets and helpers through their public calls and reads their state back. The
// scroll view test swaps in a proxy style that alters nothing but the transient scroll bar hint,
// so both kinds of scroller can be had on any desktop. The paste test needs a key window with the
// image well focused, because menu updates and actions go through the application and not straight
// to the widget. The pasteboard and the application palette are shared by the whole process, so
// the tests clear the first before filling it and put the second back after use.
class ScrollerStyle : public QProxyStyle {
public:
    explicit ScrollerStyle(bool transient) : QProxyStyle(QStringLiteral("Fusion")), transient_(transient) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return transient_ ? 1 : 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    bool transient_;
};

TEST(VLIScrollViewTest, ScrollersFollowTheDesktopsKindAndTheBackgroundTheAppearance)
{
    // setStyle does not take ownership, so both styles are declared before the view and are
    // destroyed after it.
    ScrollerStyle overlay(true), classic(false);
    VLIScrollView view;
    auto* document = new QWidget;
    document->setMinimumSize(100, 100); // fits: no scrolling needed
    view.setDocumentView(document);
    view.resize(300, 300);
    view.show();

    // Nothing but setStyle tells the view that the kind of scroller has changed; it has to work
    // out its policies again from that alone.
    view.setStyle(&classic);
    EXPECT_FALSE(view.usesOverlayScrollers());
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn); // never hides, so content never shifts
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff); // it has none
    view.setStyle(&overlay);
    EXPECT_TRUE(view.usesOverlayScrollers());
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Asked for while overlay scrollers are on. The view has to remember the wish, since the
    // classic style set next must turn AsNeeded into AlwaysOn.
    view.setHasHorizontalScroller(true);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    view.setStyle(&classic);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Null drops the widget's own style and returns it to the application's.
    view.setStyle(nullptr);

    // The background is the product's content background, again after every palette change.
    EXPECT_EQ(view.palette().color(QPalette::Base), VLUIColor::contentBackgroundPlatformColor());
    QPalette changed = view.palette();
    changed.setColor(QPalette::Base, Qt::magenta);
    // The view has to lay its own Base over the magenta. A colour set once at construction would
    // be lost here.
    view.setPalette(changed);
    EXPECT_EQ(view.palette().color(QPalette::Base), VLUIColor::contentBackgroundPlatformColor());
    EXPECT_TRUE(view.viewport()->autoFillBackground());
}

// A window with the image well focused, so "paste:" goes to it as Paste would send it.
struct ImageWindow {
    // content owns the well through Qt's parent link, so the well member is a plain pointer that
    // is good only while content lives.
    ImageWindow()
    {
        auto* content = new QWidget;
        well = new VLIImageView(content);
        (new QVBoxLayout(content))->addWidget(well);
        window.setContentView(content);
    }
    // Returns a bool because gtest's fatal assertions work only in functions returning void;
    // callers must ASSERT the result. Focus may arrive only after events have run, hence the wait
    // instead of a single look at hasFocus().
    bool show()
    {
        if (!platform::test::makeKey(&window))
            return false;
        well->setFocus();
        return platform::test::runUntil([this] { return well->hasFocus(); });
    }
    platform::Window window;
    VLIImageView* well = nullptr;
};

QByteArray pngOf(const QSize& size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray data;
    // The buffer writes straight into data, so the array is complete as soon as save() returns.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

TEST(VLIImageViewTest, PasteGoesToTheBoundValueAndIsDisabledWithoutABinding)
{
    ImageWindow w;
    ASSERT_TRUE(w.show());
    platform::Pasteboard::general().clearContents();
    // The sides differ, 8 by 6, so a result with width and height swapped would be noticed below.
    platform::Pasteboard::general().setData(pngOf(QSize(8, 6), Qt::red), platform::PasteboardTypePNG);
    // The item carries only an action name and no target, so the application has to find the
    // focused well to ask whether Paste applies.
    platform::MenuItem paste(QStringLiteral("Paste"), QStringLiteral("paste:"));

    // Unbound: there is nowhere for the image to go, so Paste is not offered…
    EXPECT_FALSE(platform::Application::shared()->updateMenuItem(&paste));
    // …and sent anyway, it beeps and changes nothing.
    const int beeps = platform::Application::shared()->beepCount();
    // True means that something took the action, not that an image was stored: the unbound well
    // handles "paste:" by beeping.
    EXPECT_TRUE(platform::test::sendAction(QStringLiteral("paste:")));
    // The counter belongs to the shared application and may already have counted other beeps, so
    // it is compared with the reading taken just before.
    EXPECT_EQ(platform::Application::shared()->beepCount(), beeps + 1);
    EXPECT_TRUE(w.well->image().isNull());

    // Bound: Paste is offered and stores the image through the binding.
    QImage stored;
    // Only the binding changes here. The pasteboard and the menu item are the same as in the
    // refused case above.
    w.well->setValueBinding([&](const QImage& image) { stored = image; });
    EXPECT_TRUE(platform::Application::shared()->updateMenuItem(&paste));
    EXPECT_TRUE(platform::test::sendAction(QStringLiteral("paste:")));
    EXPECT_EQ(stored.size(), QSize(8, 6));
    EXPECT_EQ(w.well->image().size(), QSize(8, 6));

    // Nothing readable on the pasteboard: not offered either.
    platform::Pasteboard::general().clearContents();
    // The binding stays in place, so the content of the pasteboard is the only reason left to
    // refuse.
    platform::Pasteboard::general().setString(QStringLiteral("not an image"));
    EXPECT_FALSE(platform::Application::shared()->updateMenuItem(&paste));
}

TEST(VLIBooleanToImageValueTransformerTest, BooleansChooseTheImageAndAnythingElseIsFalse)
{
    const QIcon no = VLIToolbarDrawnImage(QStringLiteral("velloc-flag"));
    const QIcon yes = VLIToolbarDrawnImage(QStringLiteral("velloc-flag-slashed"));
    // The false image comes first, then the true one; withImageNames takes its names in the same
    // order.
    const VLIBooleanToImageValueTransformer transformer(no, yes);
    EXPECT_FALSE(VLIBooleanToImageValueTransformer::allowsReverseTransformation());
    struct Case {
        const char* what;
        QVariant value;
        bool expectTrue;
    };
    // Numbers count as true when they are not zero, so 0.5 must not be cut down to 0 first. The
    // text row rules out a bare QVariant::toBool(), which would turn "YES" into true.
    const Case cases[] = {
        {"none", QVariant(), false},
        {"false", QVariant(false), false},
        {"true", QVariant(true), true},
        {"the number 0", QVariant(0), false},
        {"the number 2", QVariant(2), true},
        {"a double", QVariant(0.5), true},
        {"a date", QVariant(QDateTime::currentDateTime()), false}, // not a Boolean: false, never a stop
        {"a text", QVariant(QStringLiteral("YES")), false},
    };
    // Copies of an icon share its cache key, so equal keys show that this very icon was returned
    // and not one that merely looks like it.
    for (const Case& c : cases)
        EXPECT_EQ(transformer.transformedValue(c.value).cacheKey(), (c.expectTrue ? yes : no).cacheKey()) << c.what;

    const VLIBooleanToImageValueTransformer named = VLIBooleanToImageValueTransformer::withImageNames("velloc-flag", "velloc-focus");
    EXPECT_FALSE(named.falseImage().isNull());
    EXPECT_FALSE(named.trueImage().isNull());
}

TEST(VLIMenuExtensionsTest, ContainsItemWalksUpThroughSubmenus)
{
    platform::Menu main;
    platform::Menu* view = new platform::Menu(QStringLiteral("View"));
    platform::Menu* perspectives = new platform::Menu(QStringLiteral("Perspectives"));
    // setSubmenu makes the links that the walk follows upwards: from inbox to perspectives, to
    // view, to main.
    main.addItem(QStringLiteral("View"))->setSubmenu(view);
    view->addItem(QStringLiteral("Perspectives"))->setSubmenu(perspectives);
    platform::MenuItem* inbox = perspectives->addItem(QStringLiteral("Inbox"), QStringLiteral("showPerspective:"));
    platform::MenuItem* toggle = view->addItem(QStringLiteral("Show Toolbar"), QStringLiteral("toggleToolbarShown:"));
    platform::Menu unrelated;
    platform::MenuItem* elsewhere = unrelated.addItem(QStringLiteral("Elsewhere"));
    platform::MenuItem loose(QStringLiteral("Loose"));

    EXPECT_TRUE(menuContainsItem(&main, inbox)); // two levels down
    EXPECT_TRUE(menuContainsItem(view, inbox));
    EXPECT_TRUE(menuContainsItem(&main, toggle));
    EXPECT_FALSE(menuContainsItem(perspectives, toggle)); // above, not below
    // Here the walk ends at a different top menu, and for loose it ends at once because the item
    // is in no menu. A null item is simply not contained.
    EXPECT_FALSE(menuContainsItem(&main, elsewhere));
    EXPECT_FALSE(menuContainsItem(&main, &loose));
    EXPECT_FALSE(menuContainsItem(&main, nullptr));
}

TEST(VLISetExtensionsTest, ReplaceObjectAddsOnlyWhereItShould)
{
    struct Case {
        QSet<int> set;
        int oldObject;
        bool onlyIfExists;
        bool expectAdded;
        QSet<int> expected;
    };
    // The new object is 9 in each row. When the old object 5 is missing, the flag decides: true
    // leaves {1, 2} alone and returns false, while false still adds 9 and returns true.
    const Case cases[] = {
        {{1, 2}, 1, true, true, {2, 9}},
        {{1, 2}, 1, false, true, {2, 9}},
        {{1, 2}, 5, true, false, {1, 2}}, // not a member, only if it exists: unchanged
        {{1, 2}, 5, false, true, {1, 2, 9}},
    };
    for (const Case& c : cases) {
        // replaceObject edits the set it is given, so each row works on a copy.
        QSet<int> set = c.set;
        EXPECT_EQ(replaceObject(set, c.oldObject, 9, c.onlyIfExists), c.expectAdded) << c.oldObject << c.onlyIfExists;
        EXPECT_EQ(set, c.expected) << c.oldObject << c.onlyIfExists;
    }
    QSet<int> set{1, 2, 3};
    // {1, 2, 3} with {3, 4} added is {1, 2, 3, 4}, and taking away {1, 5} leaves {2, 3, 4}. The 3
    // present twice and the 5 that is missing change nothing.
    addObjectsFromSet(set, QSet<int>{3, 4});
    removeObjectsFromSet(set, QSet<int>{1, 5});
    EXPECT_EQ(set, (QSet<int>{2, 3, 4}));
}

TEST(VLIToolbarImagesTest, EveryDrawingPaintsAndFollowsThePalette)
{
    for (const QString& name : VLIToolbarDrawnImageNames()) {
        const QIcon icon = VLIToolbarDrawnImage(name);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        const QImage light = icon.pixmap(24, 24).toImage();
        // Something is drawn, in the palette's button text colour.
        bool drawn = false;
        // Both loops stop at the first pixel with an alpha above 200 of 255, so a faint smoothed
        // edge alone does not count as a drawing.
        for (int y = 0; y < light.height() && !drawn; ++y)
            for (int x = 0; x < light.width() && !drawn; ++x)
                drawn = qAlpha(light.pixel(x, y)) > 200;
        EXPECT_TRUE(drawn) << name.toStdString();
    }
    EXPECT_TRUE(VLIToolbarDrawnImage(QStringLiteral("no-such-drawing")).isNull());
    // Our own names never come from the desktop's theme.
    EXPECT_EQ(VLIToolbarImage(QStringLiteral("velloc-focus")).name(), "velloc-focus");

    // A dark palette draws light lines.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::ButtonText, Qt::white);
    // The order matters: the icon is made and rendered while the dark palette is in force, and the
    // saved palette returns before the check, so a failure cannot leave later tests with white
    // text.
    QApplication::setPalette(dark);
    const QImage onDark = VLIToolbarDrawnImage(QStringLiteral("velloc-focus")).pixmap(24, 24).toImage();
    QApplication::setPalette(saved);
    // Pixel (12, 12) has to lie on the drawing itself. A fully transparent pixel would read as
    // black, with lightness 0, and fail.
    const QColor centre = QColor::fromRgba(onDark.pixel(12, 12));
    EXPECT_GT(centre.lightness(), 200);
}

} // namespace
