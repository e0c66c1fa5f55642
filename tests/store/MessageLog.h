/*
 * Swaps in a Qt message handler on construction and puts the previous one back on destruction.
 * Qt's handler is a plain function, so a shared static pointer tells it which object to fill. Keep
 * one instance alive at a time.
 */
#pragma once

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

namespace dv::test {

// Collects the lines printed to the debug console while it lives.
class MessageLog {
public:
    MessageLog() : m_previous(qInstallMessageHandler(&MessageLog::handle)) { current() = this; }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &text) const
    {
        for (const auto &line : m_lines)
            if (line.contains(text))
                return true;
        return false;
    }

private:
    static MessageLog *&current()
    {
        static MessageLog *log = nullptr;
        return log;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Messages end here and are not passed on to the previous handler.
        if (current())
            current()->m_lines.append(message);
    }

    QtMessageHandler m_previous;
    QStringList m_lines;
};

} // namespace dv::test
