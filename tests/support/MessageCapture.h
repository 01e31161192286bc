#pragma once
// Collects the warnings and errors Qt logging reports while it lives, so tests
// can assert on what the code logged.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velloc::test {

class MessageCapture {
public:
    explicit MessageCapture(QtMsgType minimum = QtWarningMsg)
        : minimum_(minimum)
    {
        previous_ = qInstallMessageHandler(&MessageCapture::handler);
        current() = this;
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages;

    bool contains(const QString& text) const
    {
        for (const QString& m : messages)
            if (m.contains(text))
                return true;
        return false;
    }

private:
    static MessageCapture*& current()
    {
        static MessageCapture* capture = nullptr;
        return capture;
    }
    // QtMsgType's order is not by severity (info comes after fatal), so rank it.
    static int severity(QtMsgType type)
    {
        switch (type) {
        case QtDebugMsg: return 0;
        case QtInfoMsg: return 1;
        case QtWarningMsg: return 2;
        case QtCriticalMsg: return 3;
        case QtFatalMsg: return 4;
        }
        return 0;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (MessageCapture* capture = current(); capture && severity(type) >= severity(capture->minimum_))
            capture->messages << message;
    }
    QtMsgType minimum_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace velloc::test
