// Documents and the document controller: opening once, closing through the
// window controllers, the save question, safe writing.

#include "Printers.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/DocumentController.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/WindowController.h"

#include "Platform/UndoManager.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A document of plain text files.
class NoteDocument : public Document {
public:
    // A failed open hands the error to setError and returns its result, so the caller gets
    // FileReadNoSuchFileError, the code the opening test looks for. text changes only after a
    // successful open.
    bool readFromURL(const QUrl& url, const QString&, Error* outError) override
    {
        QFile f(url.toLocalFile());
        if (!f.open(QIODevice::ReadOnly))
            return setError(outError, Error::make(CocoaErrorDomain, FileReadNoSuchFileError, QStringLiteral("No such note")));
        text = QString::fromUtf8(f.readAll());
        return true;
    }
    // Writes text to whatever URL the save passes in, which need not be the document's own file.
    // On failure the error carries a description that a test can recognise, such as "Disk full".
    bool writeToURL(const QUrl& url, const QString&, SaveOperation, Error* outError) override
    {
        // Checked before the file is opened: opening for writing would already create or empty it,
        // and the simulated failure must leave nothing behind at url.
        if (failWrites)
            return setError(outError, Error::make(CocoaErrorDomain, FileWriteUnknownError, QStringLiteral("Disk full")));
        // WriteOnly truncates, so a shorter text leaves no tail of the old one. The file is
        // flushed and closed when f goes out of scope.
        QFile f(url.toLocalFile());
        if (!f.open(QIODevice::WriteOnly))
            return setError(outError, Error::make(CocoaErrorDomain, FileWriteUnknownError, QStringLiteral("Cannot write")));
        f.write(text.toUtf8());
        return true;
    }
    // One plain controller per document, so the tests can expect exactly one window after opening.
    void makeWindowControllers() override { addWindowController(new WindowController); }
    QString text;
    bool failWrites = false;
};

// Gives each test a fresh directory holding Groceries.note with "milk" in it. The document
// controller is shared between the tests, so whatever a test leaves open has to be closed again in
// TearDown.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory makes a NoteDocument, which is what lets open() cast its result without a
        // check.
        DocumentController::shared().registerDocumentType(
            {QStringLiteral("org.velloc.note"), QStringLiteral("Note"), {QStringLiteral("note")}, {}, false,
             [] { return new NoteDocument; }});
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Groceries.note"));
        // f is local, so the text is flushed and the file closed before the test body opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("milk");
    }
    void TearDown() override
    {
        // The shared controller outlives the fixture: a document left open here would still be
        // counted in documents() by the next test.
        for (Document* d : DocumentController::shared().documents())
            d->close();
        // Closed documents are deleted later, from the event loop. Running it here gets that done
        // while the temporary directory still exists, since the fixture's members are destroyed
        // after TearDown.
        test::runEventLoop();
    }
    // Opens and shows a document and returns it, or null with the reason in lastError. The
    // callback writes to this function's locals by reference, so it has to run before
    // openDocumentWithContentsOfURL returns.
    NoteDocument* open(const QUrl& url, bool* alreadyOpen = nullptr)
    {
        Document* result = nullptr;
        DocumentController::shared().openDocumentWithContentsOfURL(url, true, [&](Document* d, bool already, const Error& e) {
            result = d;
            lastError = e;
            if (alreadyOpen)
                *alreadyOpen = already;
        });
        return static_cast<NoteDocument*>(result);
    }
    QTemporaryDir dir;
    QString path;
    Error lastError;
};

TEST_F(DocumentTest, OpeningReadsOnceAndFindsTheOpenDocumentBySymlink)
{
    // Starts as true so that the check for false proves the callback set it.
    bool already = true;
    NoteDocument* doc = open(QUrl::fromLocalFile(path), &already);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(already);
    EXPECT_EQ(doc->text, "milk");
    EXPECT_EQ(doc->displayName(), "Groceries.note");
    ASSERT_EQ(doc->windowControllers().size(), 1);
    EXPECT_TRUE(doc->windowControllers().first()->window()->isVisible());
    EXPECT_EQ(doc->windowControllers().first()->window()->title(), "Groceries.note");

    const QString link = dir.filePath(QStringLiteral("link.note"));
    // The link has another path but leads to the same file, so a comparison of path strings alone
    // would open a second document. The same pointer and a count of 1 show that none was made.
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_EQ(open(QUrl::fromLocalFile(link), &already), doc);
    EXPECT_TRUE(already);
    EXPECT_EQ(DocumentController::shared().documents().size(), 1);
    EXPECT_EQ(DocumentController::shared().documentForURL(QUrl::fromLocalFile(link)), doc);

    // missing.note has a registered extension but no file behind it; picture.png has an extension
    // for which the fixture registers no type. Both give null, and lastError is overwritten by
    // each call.
    EXPECT_FALSE(open(QUrl::fromLocalFile(dir.filePath("missing.note"))));
    EXPECT_EQ(lastError.code(), FileReadNoSuchFileError);
    EXPECT_FALSE(open(QUrl::fromLocalFile(dir.filePath("picture.png"))));
    EXPECT_FALSE(lastError.isNull());
}

TEST_F(DocumentTest, WindowControllerThatRefusesKeepsTheDocumentOpen)
{
    // Answers the close question at once with allow and counts how often it was asked, so one
    // document can first refuse and then agree.
    struct RefusingDocument : NoteDocument {
        void shouldCloseWindowController(WindowController*, std::function<void(Document*, bool)> callback) override
        {
            ++asked;
            callback(this, allow);
        }
        int asked = 0;
        bool allow = false;
    };
    // This document does not come from open(), so the steps of opening are done by hand: join the
    // controller, make the window controllers, show the windows.
    auto* doc = new RefusingDocument;
    DocumentController::shared().addDocument(doc);
    doc->makeWindowControllers();
    doc->showWindows();
    WindowController* wc = doc->windowControllers().first();
    Window* window = wc->window();
    ASSERT_TRUE(test::makeKey(window));

    // The close has to ask the document first. With allow still false, the window, its controller
    // and the document must all stay as they were.
    window->performClose();
    EXPECT_EQ(doc->asked, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(DocumentController::shared().documents().contains(doc));
    EXPECT_EQ(doc->windowControllers().size(), 1);

    // Allowed: the last window closes the document, which leaves the controller.
    QPointer<Document> guard(doc);
    // The document is deleted in a later turn of the loop, so isClosed() can still be read right
    // after performClose(). The guard turns null once the object is really gone.
    doc->allow = true;
    window->performClose();
    EXPECT_TRUE(doc->isClosed());
    EXPECT_FALSE(DocumentController::shared().documents().contains(doc));
    ASSERT_TRUE(test::runUntil([&] { return guard.isNull(); }));
}

TEST_F(DocumentTest, ClosingOneOfTwoWindowsLeavesTheDocument)
{
    NoteDocument* doc = open(QUrl::fromLocalFile(path));
    ASSERT_TRUE(doc);
    // The second controller, next to the one that open() had makeWindowControllers add. Closing
    // the first window therefore leaves one, and the document stays open.
    doc->addWindowController(new WindowController);
    doc->showWindows();
    WindowController* first = doc->windowControllers().first();
    first->window()->performClose();
    ASSERT_EQ(doc->windowControllers().size(), 1);
    EXPECT_FALSE(doc->isClosed());
}

TEST_F(DocumentTest, EditedDocumentAsksToSave)
{
    // button is the answer given, closes the verdict expected from canCloseDocument, and onDisk
    // the file's content afterwards.
    struct Case {
        QString button;
        bool closes;
        QString onDisk;
    };
    // The order matters: the rounds share one file, and Save changes it to "milk, eggs". The
    // rounds that expect "milk" must come first.
    const QList<Case> cases = {
        {QStringLiteral("Cancel"), false, "milk"},
        {QStringLiteral("Don’t Save"), true, "milk"},
        {QStringLiteral("Save"), true, "milk, eggs"},
    };
    for (const Case& c : cases) {
        NoteDocument* doc = open(QUrl::fromLocalFile(path));
        ASSERT_TRUE(doc);
        doc->text = QStringLiteral("milk, eggs");
        // Assigning text does not mark the document as edited; the change count does.
        doc->updateChangeCount(DocumentChangeType::Done);
        EXPECT_TRUE(doc->isDocumentEdited());
        // Set up before the question is asked, so its answer is ready when the alert appears.
        test::AlertResponder responder;
        responder.answerWithButtonTitled(c.button);
        // Empty until the callback has run, which keeps "no answer yet" apart from the answer
        // false that Cancel gives.
        std::optional<bool> answer;
        doc->canCloseDocument([&](Document*, bool shouldClose) { answer = shouldClose; });
        ASSERT_TRUE(test::runUntil([&] { return answer.has_value(); })) << qPrintable(c.button);
        EXPECT_EQ(*answer, c.closes) << qPrintable(c.button);
        EXPECT_EQ(responder.presented().at(0).buttonTitles, (QStringList{"Save", "Cancel", "Don’t Save"}));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), c.onDisk) << qPrintable(c.button);
        // After Cancel the document is still open with its change. Clearing the count and closing
        // it lets the next round's open() read the file afresh instead of finding this document.
        doc->updateChangeCount(DocumentChangeType::Cleared);
        doc->close();
        test::runEventLoop();
    }
}

TEST_F(DocumentTest, FailedSafeWriteLeavesTheOldFile)
{
    NoteDocument* doc = open(QUrl::fromLocalFile(path));
    ASSERT_TRUE(doc);
    // The new text exists only in memory; the failing write must not let any of it reach
    // Groceries.note.
    doc->text = QStringLiteral("bread");
    doc->failWrites = true;
    doc->updateChangeCount(DocumentChangeType::Done);
    Error error;
    EXPECT_FALSE(doc->saveToURL(doc->fileURL(), doc->fileType(), SaveOperation::Save, &error));
    EXPECT_EQ(error.localizedDescription(), "Disk full");
    EXPECT_TRUE(doc->isDocumentEdited()); // a failed save is not a clean document
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "milk");
    f.close();
    // Lists hidden entries too, so a temporary file left by the failed save would show up even
    // under a dotted name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Groceries.note"});

    doc->failWrites = false;
    // The same document and the same call succeed once writing works again: the failed attempt
    // must not block a retry.
    EXPECT_TRUE(doc->saveToURL(doc->fileURL(), doc->fileType(), SaveOperation::Save, &error));
    EXPECT_FALSE(doc->isDocumentEdited());
    // f was closed above because an open QFile cannot be opened again. Opening it anew by its path
    // also finds the new content if the save replaced the file.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "bread");
}

TEST_F(DocumentTest, WindowUndoGoesToTheDocumentsUndoManager)
{
    NoteDocument* doc = open(QUrl::fromLocalFile(path));
    ASSERT_TRUE(doc);
    Window* window = doc->windowControllers().first()->window();
    ASSERT_TRUE(test::makeKey(window));
    EXPECT_EQ(window->undoManager(), doc->undoManager());
    int value = 1;
    UndoManager* um = doc->undoManager();
    // The group is closed before undo: is sent, so the change is one complete step: value goes
    // from 1 to 2, and undoing brings back 1.
    um->beginUndoGrouping();
    um->registerUndo(&value, [&] { value = 1; });
    um->setActionName(QStringLiteral("Typing"));
    value = 2;
    um->endUndoGrouping();
    EXPECT_TRUE(test::sendAction(QStringLiteral("undo:")));
    EXPECT_EQ(value, 1);
}

TEST_F(DocumentTest, AFocusedFieldUndoesItsOwnTypingThenLeavesUndoToTheDocument)
{
    NoteDocument* doc = open(QUrl::fromLocalFile(path));
    ASSERT_TRUE(doc);
    Window* window = doc->windowControllers().first()->window();
    auto* field = new QLineEdit;
    window->setContentView(field);
    ASSERT_TRUE(test::makeKey(window));
    // The field must have the focus, or undo: would not meet it before the document.
    ASSERT_TRUE(window->makeFirstResponder(field));
    int value = 1;
    UndoManager* um = doc->undoManager();
    // Makes one step for the document to undo: value becomes 2, and undoing sets it back to 1.
    // Used twice, once before and once after the field has something of its own.
    auto change = [&] {
        um->beginUndoGrouping();
        um->registerUndo(&value, [&] { value = 1; });
        value = 2;
        um->endUndoGrouping();
    };
    change();

    // An untouched field: the document's step.
    EXPECT_TRUE(test::sendAction(QStringLiteral("undo:")));
    EXPECT_EQ(value, 1) << "the field had nothing of its own to undo";

    // Typing in it: its own step comes first.
    change();
    // Both letters are expected to go in a single undo. The document's step from change() is also
    // waiting, and value staying 2 shows that it was not taken.
    QTest::keyClicks(field, QStringLiteral("ab"));
    EXPECT_TRUE(test::sendAction(QStringLiteral("undo:")));
    EXPECT_EQ(field->text(), QString()) << "the typing is undone";
    EXPECT_EQ(value, 2) << "and only the typing";
    // Redo follows the same road: the field takes it first and gets its "ab" back.
    EXPECT_TRUE(test::sendAction(QStringLiteral("redo:")));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
}

TEST(DocumentControllerTest, TypesByExtensionAndNoRecentsWhenTheMaximumIsZero)
{
    // A separate controller, not the shared one, so its types are just the two registered below.
    // Neither has a factory, which is enough because no document is opened here.
    struct NoRecents : DocumentController {
        int maximumRecentDocumentCount() const override { return 0; }
    };
    NoRecents controller;
    controller.registerDocumentType({QStringLiteral("org.velloc.database"), QStringLiteral("Velloc Database"),
                                     {QStringLiteral("vldb")}, {}, true, {}});
    controller.registerDocumentType({QStringLiteral("org.velloc.plain"), QStringLiteral("Plain Text"),
                                     {QStringLiteral("txt")}, {QStringLiteral("text/plain")}, false, {}});
    // The default type is the one registered first.
    EXPECT_EQ(controller.defaultType(), "org.velloc.database");
    // The extension is matched without regard to case: "VLDB" finds "vldb".
    EXPECT_EQ(controller.typeForContentsOfURL(QUrl::fromLocalFile("/tmp/x/Velloc.VLDB"), nullptr), "org.velloc.database");
    EXPECT_EQ(controller.displayNameForType("org.velloc.plain"), "Plain Text");
    Error error;
    // An extension nobody registered gives an empty type and fills the error.
    EXPECT_TRUE(controller.typeForContentsOfURL(QUrl::fromLocalFile("/tmp/x/file.unknown"), &error).isEmpty());
    EXPECT_FALSE(error.isNull());
    controller.noteNewRecentDocumentURL(QUrl::fromLocalFile("/tmp/x/Velloc.vldb"));
    EXPECT_TRUE(controller.recentDocumentURLs().isEmpty());
}

TEST(FileEquivalenceTest, SameFileByIdentityElsePathsWithoutTrailingSlash)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a");
    // Only creates the file, as the temporary closes it at once. It must exist, for a file that is
    // not there has no identity to compare.
    QFile(a).open(QIODevice::WriteOnly);
    QFile::link(a, dir.filePath("b"));
    EXPECT_TRUE(fileURLsAreEquivalent(QUrl::fromLocalFile(a), QUrl::fromLocalFile(dir.filePath("b"))));
    EXPECT_FALSE(fileURLsAreEquivalent(QUrl::fromLocalFile(a), QUrl::fromLocalFile(dir.filePath("missing"))));
    // Neither path exists, so the paths themselves are compared: "n1/" equals "n1", while "N1" and
    // "n1" stay different because case counts.
    EXPECT_TRUE(fileURLsAreEquivalent(QUrl::fromLocalFile(dir.filePath("n1/")), QUrl::fromLocalFile(dir.filePath("n1"))));
    EXPECT_FALSE(fileURLsAreEquivalent(QUrl::fromLocalFile(dir.filePath("N1")), QUrl::fromLocalFile(dir.filePath("n1"))));
}

} // namespace
