#include "PlatformUI/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

namespace platform {

namespace {

Workspace::Handler& handler()
{
    static Workspace::Handler shared;
    return shared;
}

} // namespace

void Workspace::setHandler(Handler value) { handler() = std::move(value); }

bool Workspace::openURL(const QUrl& url)
{
    if (handler())
        return handler()(Request::Open, {url});
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool Workspace::activateFileViewerSelectingURLs(const QList<QUrl>& urls)
{
    if (handler())
        return handler()(Request::Reveal, urls);
    QStringList uris;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            uris.append(url.toString(QUrl::FullyEncoded));
    if (uris.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("/org/freedesktop/FileManager1"),
                                                           QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("ShowItems"));
        call << uris << QString();
        // A file manager that is not running is started by the bus; an answer
        // within a short while says it took the request.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // No file manager on the bus: the folder of the first file, opened as any folder is.
    const QString folder = QFileInfo(urls.first().toLocalFile()).absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace platform
