#pragma once

#include "messages/thread/ThreadMessage.h"

#include <QtGui/QColor>

#include <optional>

namespace dv {

// The colour of an author's name and quote: the same id gives the same colour in
// every run (a hash of our own, not qHash, which is seeded per run).
QColor authorColor(const QString &authorId);
// The largest channel (ties to red, then green) moves towards 200 by f, the other
// two towards 0 by f; opaque.
QColor tintColor(const QColor &color, double f);

// The colours a bubble draws with, by whose message it is, its kind and the theme.
struct BubbleColors {
    QColor bubble;
    QColor quote;
    QColor text;
    QColor footer; // the text colour lightened by 0.4
    bool operator==(const BubbleColors &) const = default;
};
BubbleColors bubbleColorsFor(ThreadMessageKind kind, bool own, int colorCode, bool night);

// "HH:mm" of the local time of a thread time; "" for none.
QString formatMessageTime(std::optional<qint64> createdAt);
// "mm:ss" of a length, hours dropped; "00:00" for none.
QString voiceTimeText(std::optional<qint64> ms);
// "mm:ss:mmm" of a recording's ticks, each part padded to two digits.
QString recordingTimerText(qint64 ms);

} // namespace dv
