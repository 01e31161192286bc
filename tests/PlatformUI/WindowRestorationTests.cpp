// Windows saved at quit come back at the next launch: frames, the state their
// controllers encode, their documents and their tab groups.

#include "Printers.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/DocumentController.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/WindowController.h"
#include "PlatformUI/WindowRestoration.h"
#include "Platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class PaneController : public WindowController {
public:
    // The identifier is set in the constructor, so windows made for a new document and windows
    // made during restoration both carry it.
    PaneController() { window()->setRestorationIdentifier(QStringLiteral("DocumentWindow")); }
    // This and restoreState() are a pair: both call the base class first, and both use the key
    // "sidebarWidth". A key changed in one must be changed in the other.
    void encodeRestorableState(RestorationCoder& coder) const override
    {
        WindowController::encodeRestorableState(coder);
        coder.encode(QStringLiteral("sidebarWidth"), sidebarWidth);
    }
    void restoreState(const RestorationCoder& coder) override
    {
        WindowController::restoreState(coder);
        sidebarWidth = coder.decode(QStringLiteral("sidebarWidth")).toInt();
    }
    // The test saves 0 and 250. A window whose state was not restored would keep 330 and show up
    // in the comparison of widths.
    int sidebarWidth = 330;
};

class PaneDocument : public Document {
public:
    // Any file is accepted without being read, so an empty one is enough for the test.
    bool readFromURL(const QUrl&, const QString&, Error*) override { return true; }
    void makeWindowControllers() override { addWindowController(new PaneController); }
    // Every saved window of the document gets a controller of its own.
    void restoreDocumentWindow(const QString&, const RestorationCoder&, std::function<void(Window*, const Error&)> completion) override
    {
        // The controller joins the document before its window is handed over. The coder is not
        // used here; the width comes back through restoreState().
        auto* controller = new PaneController;
        addWindowController(controller);
        completion(controller->window(), {});
    }
};

TEST(WindowRestorationTest, WindowsComeBackWithFramesStateDocumentsAndTabs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tasks.pane"));
    QFile(file).open(QIODevice::WriteOnly);
    // Restoration has only the saved document to go by, so the shared controller must know which
    // class opens a .pane file.
    DocumentController::shared().registerDocumentType(
        {QStringLiteral("org.velloc.pane"), QStringLiteral("Pane"), {QStringLiteral("pane")}, {}, false, [] { return new PaneDocument; }});
    // The folder "state" does not exist yet, so save() has to create it.
    WindowRestoration restoration(dir.filePath(QStringLiteral("state/Saved Window State.plist")));
    int panelsRestored = 0;
    // The panel belongs to no document. Its window can only come back through the restorer
    // registered under its identifier, and the counter shows how often that was asked.
    restoration.registerRestorer(QStringLiteral("QuickOpen"), [&](const QString&, const RestorationCoder&, WindowRestoration::Completion done) {
        ++panelsRestored;
        auto* panel = new WindowController;
        panel->window()->setRestorationIdentifier(QStringLiteral("QuickOpen"));
        done(panel->window(), {});
    });

    // Save: two tabbed windows of the document and one panel.
    {
        Document* opened = nullptr;
        DocumentController::shared().openDocumentWithContentsOfURL(QUrl::fromLocalFile(file), true,
                                                                   [&](Document* d, bool, const Error&) { opened = d; });
        // The result is checked without running the event loop, so the completion must have been
        // called before the open call returned.
        ASSERT_TRUE(opened);
        auto* first = static_cast<PaneController*>(opened->windowControllers().first());
        first->window()->setFrame(QRect(30, 40, 700, 500));
        first->sidebarWidth = 0;
        auto* second = new PaneController;
        opened->addWindowController(second);
        second->sidebarWidth = 250;
        first->window()->addTabbedWindow(second->window(), WindowOrderingMode::Above);
        // The first window is selected explicitly, so the saved selection does not depend on which
        // tab comes to the front when one is added.
        first->window()->selectTab(first->window());
        auto* panel = new WindowController;
        panel->window()->setRestorationIdentifier(QStringLiteral("QuickOpen"));
        panel->window()->setFrame(QRect(300, 300, 200, 100));
        panel->window()->orderFront();
        auto* notRestorable = new WindowController;
        notRestorable->window()->setRestorable(false);
        notRestorable->window()->orderFront();

        Error error;
        ASSERT_TRUE(restoration.save(&error)) << qPrintable(error.debugDescription());
        // Two tabbed windows and the panel make three. The fourth window is on screen as well but
        // not restorable, so it is left out.
        EXPECT_EQ(restoration.encodedWindows().size(), 3);
        // Everything is closed, as it would be after quitting, so whatever appears later must come
        // from the state file.
        opened->close();
        delete panel;
        delete notRestorable;
        test::runEventLoop();
        ASSERT_TRUE(DocumentController::shared().documents().isEmpty());
    }

    // Restore.
    bool done = false;
    restoration.restore([&] { done = true; });
    ASSERT_TRUE(test::runUntil([&] { return done; }));
    EXPECT_EQ(panelsRestored, 1);
    ASSERT_EQ(DocumentController::shared().documents().size(), 1);
    Document* reopened = DocumentController::shared().documents().first();
    ASSERT_EQ(reopened->windowControllers().size(), 2);
    QList<int> widths;
    for (WindowController* wc : reopened->windowControllers())
        widths.append(static_cast<PaneController*>(wc)->sidebarWidth);
    // The order in which the windows come back is not part of the test, so the widths are sorted
    // before they are compared.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (QList<int>{0, 250}));
    Window* tabHost = reopened->windowControllers().first()->window();
    EXPECT_EQ(tabHost->tabbedWindows().size(), 2);
    Window* selected = tabHost->selectedTabWindow();
    // Width 0 identifies the window that was selected when saving; the other tab has 250.
    EXPECT_EQ(static_cast<PaneController*>(selected->windowController())->sidebarWidth, 0);
    EXPECT_EQ(selected->frame(), QRect(30, 40, 700, 500));
    EXPECT_TRUE(selected->isVisible());

    reopened->close();
    // Closing the document does not reach the panel, so it is found by its identifier and removed
    // through its controller.
    for (Window* w : Application::shared()->windows())
        if (w->restorationIdentifier() == QLatin1String("QuickOpen"))
            delete w->windowController();
    test::runEventLoop();
}

TEST(WindowRestorationTest, UnreadableOrMissingStateRestoresNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Saved Window State.plist"));
    WindowRestoration restoration(path);
    bool done = false;
    restoration.restore([&] { done = true; });
    // With no file to read, the completion runs within the call itself: no event loop runs before
    // this check.
    EXPECT_TRUE(done);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<plist><dict><key>windows</key><array><dict><key>documentURL</key>");
    f.close();
    done = false;
    // Other tests may have left windows behind, so the number is compared with the one before and
    // not with zero.
    const int windowsBefore = int(Application::shared()->windows().size());
    restoration.restore([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(Application::shared()->windows().size(), windowsBefore);
}

// A damaged state file is moved aside, so the next launch does not meet it
// again, and kept as it was: the next save writes a new file beside it.
TEST(WindowRestorationTest, DamagedStateIsMovedAsideAndNotOverwritten)
{
    // The first entry breaks off in the middle. The last two are well-formed property lists of the
    // wrong shape: "windows" holds a string, or the root is an array.
    const QList<std::pair<const char*, QByteArray>> cases = {
        {"truncated", "<plist><dict><key>windows</key><array><dict><key>documentURL</key>"},
        // A UTF-16 key holding U+0000: libplist stopped the process on it, at every launch.
        {"NUL in a binary key", QByteArray::fromHex("62706c6973743030d1010261000008080b0e00000000000001010000000000000003"
                                                    "0000000000000000000000000000000f")},
        {"not a list of windows", "<plist version=\"1.0\"><dict><key>windows</key><string>x</string></dict></plist>"},
        {"not a dictionary", "<plist version=\"1.0\"><array/></plist>"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Each case gets a folder of its own, so the file counts below start from nothing.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Saved Window State.plist"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes out what the file object still buffers, so restore() finds all the bytes.
        f.close();

        WindowRestoration restoration(path);
        const int windowsBefore = int(Application::shared()->windows().size());
        bool done = false;
        restoration.restore([&] { done = true; });
        EXPECT_TRUE(done);
        EXPECT_EQ(Application::shared()->windows().size(), windowsBefore);
        EXPECT_FALSE(QFileInfo::exists(path));
        const QStringList aside = QDir(dir.path()).entryList(QDir::Files);
        // The old path is empty and exactly one file is left: the damaged state was moved, neither
        // copied nor deleted.
        ASSERT_EQ(aside.size(), 1);
        // Only the beginning of the new name is fixed; what follows "corrupt-" is left open.
        EXPECT_TRUE(aside.first().startsWith(QStringLiteral("Saved Window State.plist.corrupt-")));

        Error error;
        ASSERT_TRUE(restoration.save(&error)) << qPrintable(error.debugDescription());
        EXPECT_TRUE(PropertyList::readFile(path)) << "a fresh state file";
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, after a save to the original path, so it covers both
        // the move and the save.
        EXPECT_EQ(kept.readAll(), bytes);

        // The next launch reads the fresh file and moves nothing.
        done = false;
        restoration.restore([&] { done = true; });
        EXPECT_TRUE(done);
        // The two are the fresh state and the one set aside. A different count would mean that the
        // fresh file had been treated as damaged too.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
}

} // namespace
