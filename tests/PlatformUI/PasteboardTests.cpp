// The pasteboard: several items with several representations, our own types,
// the change count, and what other programs put on the clipboard.

#include "Printers.h"
#include "Platform/Error.h"
#include "PlatformUI/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(PasteboardTest, ItemsWithSeveralRepresentationsRoundTrip)
{
    Pasteboard& pb = Pasteboard::general();
    const QString taskType = customPasteboardType(QStringLiteral(".velloc.task-ids"));
    EXPECT_EQ(taskType, ReverseDomainPrefix + ".velloc.task-ids");
    PasteboardItem first, second;
    first.setString(QStringLiteral("Buy milk"));
    first.setData("id-1", taskType);
    second.setString(QStringLiteral("Call Bob"));
    second.setData("id-2", taskType);
    const int before = pb.changeCount();
    const int cleared = pb.clearContents();
    EXPECT_EQ(cleared, before + 1);
    // Writing after clearing is the same change (readers compare the count).
    ASSERT_TRUE(pb.writeObjects({first, second}));
    EXPECT_EQ(pb.changeCount(), cleared);

    const QList<PasteboardItem> items = pb.pasteboardItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1).dataForType(taskType), "id-2");
    EXPECT_EQ(pb.availableTypeFromArray({QStringLiteral("public.png"), taskType, PasteboardTypeString}), taskType);
    // Other programs see the first item under MIME types.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->text(), "Buy milk");
    EXPECT_EQ(mime->data(mimeTypeForPasteboardType(taskType)), "id-1");
}

TEST(PasteboardTest, ForeignClipboardContentIsReadAndCounted)
{
    Pasteboard& pb = Pasteboard::general();
    pb.clearContents();
    const int before = pb.changeCount();
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("from another program"));
    mime->setHtml(QStringLiteral("<b>from another program</b>"));
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(pb.changeCount(), before + 1);
    EXPECT_EQ(pb.stringForType(PasteboardTypeString), "from another program");
    EXPECT_TRUE(pb.types().contains(PasteboardTypeHTML));
    EXPECT_TRUE(pb.availableTypeFromArray({customPasteboardType(".velloc.task-ids")}).isEmpty());

    // Adding a representation keeps what is there.
    pb.setData("x", customPasteboardType(".velloc.extra"));
    EXPECT_EQ(pb.stringForType(PasteboardTypeString), "from another program");
    EXPECT_EQ(pb.dataForType(customPasteboardType(".velloc.extra")), "x");
}

TEST(PasteboardTest, UniquelyNamedPasteboardsArePrivate)
{
    Pasteboard::general().clearContents();
    Pasteboard::general().setString(QStringLiteral("general"));
    auto a = Pasteboard::withUniqueName();
    auto b = Pasteboard::withUniqueName();
    EXPECT_NE(a->name(), b->name());
    a->setString(QStringLiteral("private"));
    EXPECT_EQ(a->stringForType(PasteboardTypeString), "private");
    EXPECT_TRUE(b->types().isEmpty());
    EXPECT_EQ(Pasteboard::general().stringForType(PasteboardTypeString), "general");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "general");
}

} // namespace
