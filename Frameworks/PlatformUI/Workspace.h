#pragma once
// What the desktop does with files and addresses outside the application:
// opening an address in the program the person chose for it, and showing
// files selected in the file manager (the freedesktop FileManager1 service
// on the session bus; without one, the folder that holds them is opened).
// Tests see what would be opened through a handler instead.

#include <QList>
#include <QUrl>
#include <functional>

namespace platform {

class Workspace {
public:
    // True when the desktop took the address.
    static bool openURL(const QUrl& url);
    // Shows the files selected in the file manager; true when something was shown.
    static bool activateFileViewerSelectingURLs(const QList<QUrl>& urls);

    // Tests: when set, requests go to the handler (its answer is the result).
    enum class Request { Open, Reveal };
    using Handler = std::function<bool(Request request, const QList<QUrl>& urls)>;
    static void setHandler(Handler handler);
};

} // namespace platform
