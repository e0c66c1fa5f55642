/*
 * Derives the colours and time texts of a thread's messages. An author's colour comes from a hash
 * of the id that seeds a small generator, and a bubble's colours from a palette colour lightened
 * or darkened by theme, ownership and kind. The time functions cut milliseconds into padded
 * fields. Nothing is kept between calls.
 */
#include "messages/thread/ThreadLook.h"

#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

namespace dv {

namespace {

// FNV-1a over the UTF-16 code units: stable across runs and machines.
quint32 stableHash(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

// xorshift32, seeded by the hash (never 0).
struct Generator {
    quint32 state;
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

int channel(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

} // namespace

QColor authorColor(const QString &authorId)
{
    // Setting the lowest bit keeps the seed from being 0, a state xorshift never leaves; two
    // hashes that differ only in that bit give the same colour. Separate statements fix the order
    // of the draws, which constructor arguments would not.
    Generator generator{stableHash(authorId) | 1u};
    const int red = int(generator.next() % 256);
    const int green = int(generator.next() % 256);
    const int blue = int(generator.next() % 256);
    return QColor(red, green, blue);
}

QColor tintColor(const QColor &color, double f)
{
    const double r = color.red(), g = color.green(), b = color.blue();
    // A channel above 200 falls: with f 0.5, 100 becomes 150 but 250 becomes 225. The colour (100,
    // 50, 20) comes out as (150, 25, 10).
    const auto up = [f](double c) { return channel(c + (200 - c) * f); };
    const auto down = [f](double c) { return channel(c * (1 - f)); };
    if (r >= g && r >= b)
        return QColor(up(r), down(g), down(b));
    if (g >= b)
        return QColor(down(r), up(g), down(b));
    return QColor(down(r), down(g), up(b));
}

BubbleColors bubbleColorsFor(ThreadMessageKind kind, bool own, int colorCode, bool night)
{
    const QColor base = paletteColorForCode(colorCode);
    BubbleColors colors;
    if (own) {
        colors.bubble = night ? darkenColor(base, 0.3) : lightenColor(base, 0.5);
        // At night the own quote is darkened from the bubble's already darkened colour, so the
        // bubble must be set first; by day it starts from the base.
        colors.quote = night ? darkenColor(colors.bubble, 0.2) : lightenColor(base, 0.9);
    } else {
        if (!night) {
            colors.bubble = lightenColor(base, 1.0);
        } else if (kind == ThreadMessageKind::text) {
            colors.bubble = darkenColor(base, 0.6);
        } else {
            colors.bubble = darkenColor(base, 0.8);
            colors.bubble.setAlphaF(0.8f);
        }
        colors.quote = night ? darkenColor(base, 0.3) : lightenColor(base, 0.7);
    }
    colors.text = night ? QColor(0xB0, 0xBE, 0xC5) : QColor(0x37, 0x47, 0x4F);
    colors.footer = lightenColor(colors.text, 0.4);
    return colors;
}

QString formatMessageTime(std::optional<qint64> createdAt)
{
    if (!createdAt)
        return {};
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(threadTimeMillis(*createdAt)).toLocalTime();
    return twoDigits(local.time().hour()) + u':' + twoDigits(local.time().minute());
}

QString voiceTimeText(std::optional<qint64> ms)
{
    if (!ms)
        return QStringLiteral("00:00");
    // A negative length counts as 0. For 3725000 ms, 3725 s are 62 min 5 s, shown as "02:05".
    const qint64 seconds = std::max<qint64>(0, *ms) / 1000;
    return twoDigits(int((seconds / 60) % 60)) + u':' + twoDigits(int(seconds % 60));
}

QString recordingTimerText(qint64 e)
{
    // Hours are folded into the minutes here: 3725042 gives h 1, r 125042, m 62, r2 5042, s 5 and
    // ms 42, shown as "62:05:42".
    const qint64 h = e / 3600000;
    const qint64 r = std::abs(e - h * 3600000);
    const qint64 m = h * 60 + r / 60000;
    const qint64 r2 = r - (r / 60000) * 60000;
    const qint64 s = r2 / 1000;
    const qint64 ms = r2 - s * 1000;
    const auto padded = [](qint64 n) { return n < 10 ? u'0' + QString::number(n) : QString::number(n); };
    return padded(m) + u':' + padded(s) + u':' + padded(ms);
}

} // namespace dv
