#include "objectdb/RecordView.h"

#include "objectdb/StoreError.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>

namespace dv::detail {

void throwCorrupt(const char *what)
{
    throw StoreError(StoreError::Kind::corruptRecord,
                     QStringLiteral("a stored record is damaged: %1").arg(QString::fromLatin1(what)));
}

RecordView::RecordView(QByteArrayView record) : m_data(record.data()), m_size(std::size_t(record.size()))
{
    if (m_size < 8 || m_size > 0x7fffffff)
        throwCorrupt("the record is too short");
    quint32 root = 0;
    std::memcpy(&root, m_data, 4);
    if (root < 4 || std::size_t(root) + 4 > m_size)
        throwCorrupt("the root offset lies outside the record");
    m_table = root;
    qint32 back = 0;
    std::memcpy(&back, m_data + m_table, 4);
    const qint64 vtable = qint64(m_table) - qint64(back);
    if (vtable < 0 || vtable + 4 > qint64(m_size) || (vtable & 1))
        throwCorrupt("the vtable lies outside the record");
    m_vtable = std::size_t(vtable);
    quint16 vtableSize = 0;
    quint16 tableSize = 0;
    std::memcpy(&vtableSize, m_data + m_vtable, 2);
    std::memcpy(&tableSize, m_data + m_vtable + 2, 2);
    if (vtableSize < 4 || (vtableSize & 1) || m_vtable + vtableSize > m_size)
        throwCorrupt("the vtable size is wrong");
    if (tableSize < 4 || m_table + tableSize > m_size)
        throwCorrupt("the table size is wrong");
    m_vtableSize = vtableSize;
    m_tableSize = tableSize;
}

std::string_view RecordView::stringAt(std::size_t position) const
{
    if (position + 4 > m_size)
        throwCorrupt("a text lies outside the record");
    quint32 length = 0;
    std::memcpy(&length, m_data + position, 4);
    if (std::size_t(length) + 5 > m_size - position)
        throwCorrupt("a text runs past the end of the record");
    if (m_data[position + 4 + length] != 0)
        throwCorrupt("a text lacks its terminating zero");
    return std::string_view(m_data + position + 4, length);
}

bool RecordView::readString(quint32 slot, std::string_view &out) const
{
    const quint32 offset = fieldOffset(slot);
    if (offset == 0)
        return false;
    if (offset + 4 > m_tableSize)
        throwCorrupt("a field lies outside its table");
    const std::size_t field = m_table + offset;
    quint32 relative = 0;
    std::memcpy(&relative, m_data + field, 4);
    if (relative == 0 || std::size_t(relative) > m_size - field)
        throwCorrupt("a text offset lies outside the record");
    out = stringAt(field + relative);
    return true;
}

bool RecordView::readVector(quint32 slot, quint32 &count, std::size_t &elementsAt) const
{
    const quint32 offset = fieldOffset(slot);
    if (offset == 0)
        return false;
    if (offset + 4 > m_tableSize)
        throwCorrupt("a field lies outside its table");
    const std::size_t field = m_table + offset;
    quint32 relative = 0;
    std::memcpy(&relative, m_data + field, 4);
    if (relative == 0 || std::size_t(relative) + 4 > m_size - field)
        throwCorrupt("a list offset lies outside the record");
    const std::size_t vector = field + relative;
    std::memcpy(&count, m_data + vector, 4);
    if (std::size_t(count) * 4 > m_size - vector - 4)
        throwCorrupt("a list runs past the end of the record");
    elementsAt = vector + 4;
    return true;
}

std::string_view RecordView::vectorElement(std::size_t elementsAt, quint32 index) const
{
    const std::size_t entry = elementsAt + 4 * std::size_t(index);
    quint32 relative = 0;
    std::memcpy(&relative, m_data + entry, 4);
    if (relative == 0 || std::size_t(relative) > m_size - entry)
        throwCorrupt("a list element lies outside the record");
    return stringAt(entry + relative);
}

bool isAscii(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    for (; i + 8 <= n; i += 8) {
        quint64 word = 0;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] & 0x80)
            return false;
    }
    return true;
}

namespace {

// Reads the multi-byte sequence that starts at p[i] into code and moves i past it; false
// for a sequence that is cut short, overlong, a surrogate or beyond U+10FFFF.
inline bool readMultiByte(const unsigned char *p, std::size_t n, std::size_t &i, char32_t &code)
{
    const unsigned char c = p[i];
    std::size_t length = 0;
    char32_t minimum = 0;
    if ((c & 0xe0) == 0xc0) {
        length = 2;
        code = c & 0x1f;
        minimum = 0x80;
    } else if ((c & 0xf0) == 0xe0) {
        length = 3;
        code = c & 0x0f;
        minimum = 0x800;
    } else if ((c & 0xf8) == 0xf0) {
        length = 4;
        code = c & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (i + length > n)
        return false;
    for (std::size_t k = 1; k < length; ++k) {
        if ((p[i + k] & 0xc0) != 0x80)
            return false;
        code = (code << 6) | (p[i + k] & 0x3f);
    }
    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return false;
    i += length;
    return true;
}

// Whether the eight bytes at p are four two-byte sequences, as four Persian or Arabic
// letters are: leads 110xxxxx from 0xc2 on (lower ones would be overlong), continuations
// 10xxxxxx. units then holds their four UTF-16 units, in order in memory.
inline bool fourPairs(const unsigned char *p, quint64 &units)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    quint64 w = 0;
    std::memcpy(&w, p, 8);
    // Each 16-bit lane holds a lead in its low byte and its continuation in its high one.
    if ((w & 0xC0E0C0E0C0E0C0E0ull) != 0x80C080C080C080C0ull)
        return false;
    // A lead's five bits above its lowest are not all zero (0xc0 and 0xc1 are overlong):
    // adding 0x7fff to a lane of at most 0x1e sets its top bit exactly when it is not 0.
    constexpr quint64 kTops = 0x8000800080008000ull;
    if ((((w & 0x001E001E001E001Eull) + 0x7FFF7FFF7FFF7FFFull) & kTops) != kTops)
        return false;
    units = ((w & 0x001F001F001F001Full) << 6) | ((w >> 8) & 0x003F003F003F003Full);
    return true;
#else
    (void)p;
    (void)units;
    return false;
#endif
}

} // namespace

bool isCaselessUnit(char16_t u)
{
    if (u < 0x80)
        return !((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'));
    return (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF) || u == 0x200C
        || u == 0x200D;
}

bool isValidUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    char32_t code = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
        } else if (c >= 0xc2 && c <= 0xdf && i + 1 < n && (p[i + 1] & 0xc0) == 0x80) {
            i += 2;   // Persian and Arabic letters; from 0xc2 on no overlong form
            quint64 units = 0;
            while (i + 8 <= n && fourPairs(p + i, units))
                i += 8;
        } else if (!readMultiByte(p, n, i, code)) {
            return false;
        }
    }
    return true;
}

std::size_t utf16FromUtf8(std::string_view bytes, char16_t *out)
{
    char16_t *const begin = out;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            // Eight ASCII bytes at a step while they last: ids, codes and phone numbers are
            // all ASCII. Tried only from an ASCII byte, so a Persian run pays nothing for it.
            while (i + 8 <= n) {
                quint64 word = 0;
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080ull)
                    break;
                for (int k = 0; k < 8; ++k)
                    out[k] = p[i + k];
                out += 8;
                i += 8;
            }
            while (i < n && p[i] < 0x80)
                *out++ = p[i++];
            continue;
        }
        // Persian and Arabic letters take two bytes; from 0xc2 on, a lead byte cannot make
        // an overlong form.
        if (c >= 0xc2 && c <= 0xdf && i + 1 < n && (p[i + 1] & 0xc0) == 0x80) {
            *out++ = char16_t(((c & 0x1f) << 6) | (p[i + 1] & 0x3f));
            i += 2;
            // Four letters at a step while they last, as the words of a Persian text run.
            quint64 units = 0;
            while (i + 8 <= n && fourPairs(p + i, units)) {
                std::memcpy(out, &units, 8);
                out += 4;
                i += 8;
            }
            continue;
        }
        char32_t code = 0;
        if (!readMultiByte(p, n, i, code))
            throwCorrupt("a text is not valid UTF-8");
        if (code >= 0x10000) {
            *out++ = char16_t(0xd800 + ((code - 0x10000) >> 10));
            code = 0xdc00 + ((code - 0x10000) & 0x3ff);
        }
        *out++ = char16_t(code);
    }
    return std::size_t(out - begin);
}

QString textFromUtf8(std::string_view bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    // Checked and converted in one pass: a text never has more UTF-16 units than bytes.
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    const std::size_t units = utf16FromUtf8(bytes, reinterpret_cast<char16_t *>(text.data()));
    text.truncate(qsizetype(units));
    return text;
}

void TextBlock::add(std::string_view bytes, QString &target)
{
    if (bytes.empty()) {
        target = textFromUtf8(bytes);   // empty, not null, as a text read alone is
        return;
    }
    // Room for the most units the bytes can make and a null; the buffer only grows.
    const std::size_t room = m_used + bytes.size() + 1;
    if (room > m_capacity) {
        const std::size_t capacity = std::max(room, 2 * m_capacity);
        auto grown = std::make_unique_for_overwrite<char16_t[]>(capacity);
        if (m_used > 0)
            std::memcpy(grown.get(), m_units.get(), m_used * sizeof(char16_t));
        m_units = std::move(grown);
        m_capacity = capacity;
    }
    const std::size_t at = m_used;
    const std::size_t units = utf16FromUtf8(bytes, m_units.get() + at);
    m_units[at + units] = 0;   // each text ends in a null, as QString's own do
    m_used = at + units + 1;
    m_pending.push_back(Pending{&target, at, units});
}

void TextBlock::finish()
{
    if (m_pending.empty())
        return;
    auto [header, data] = QTypedArrayData<char16_t>::allocate(qsizetype(m_used));
    if (!header)
        qBadAlloc();
    std::memcpy(data, m_units.get(), m_used * sizeof(char16_t));
    // Every text holds a reference to the block; the last one gone frees it. A text that
    // changes while another still holds the block copies itself out first, as any shared
    // QString does. Nobody else sees the block yet, so its count is set, not counted up.
    header->ref_.storeRelaxed(int(m_pending.size()));
    for (const Pending &pending : m_pending)
        *pending.target = QString(QStringPrivate(header, data + pending.offset, qsizetype(pending.length)));
    clear();
}

void TextBlock::clear()
{
    m_used = 0;
    m_pending.clear();
}

namespace {

// Reads one code point, mapping a lone surrogate to U+FFFD as Qt does.
inline char32_t codePointAt(const QChar *chars, qsizetype size, qsizetype &i)
{
    const char16_t unit = chars[i].unicode();
    ++i;
    if (unit < 0xd800 || unit > 0xdfff)
        return unit;
    if (unit <= 0xdbff && i < size) {
        const char16_t low = chars[i].unicode();
        if (low >= 0xdc00 && low <= 0xdfff) {
            ++i;
            return 0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(low) - 0xdc00);
        }
    }
    return 0xfffd;
}

} // namespace

std::size_t utf8Length(const QString &text)
{
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    std::size_t length = 0;
    qsizetype i = 0;
    while (i < size) {
        if (chars[i].unicode() < 0x80) {
            ++length;
            ++i;
            continue;
        }
        const char32_t code = codePointAt(chars, size, i);
        length += code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
    return length;
}

std::size_t encodeUtf8(const QString &text, char *out)
{
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    auto *o = reinterpret_cast<unsigned char *>(out);
    while (i < size) {
        const char16_t unit = chars[i].unicode();
        if (unit < 0x80) {
            *o++ = static_cast<unsigned char>(unit);
            ++i;
            continue;
        }
        if (unit < 0x800) {
            // Persian and Arabic letters: two bytes, no surrogate to look at.
            *o++ = static_cast<unsigned char>(0xc0 | (unit >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (unit & 0x3f));
            ++i;
            continue;
        }
        const char32_t code = codePointAt(chars, size, i);
        if (code < 0x800) {
            *o++ = static_cast<unsigned char>(0xc0 | (code >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            *o++ = static_cast<unsigned char>(0xe0 | (code >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3f));
            *o++ = static_cast<unsigned char>(0x80 | (code & 0x3f));
        } else {
            *o++ = static_cast<unsigned char>(0xf0 | (code >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3f));
            *o++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3f));
            *o++ = static_cast<unsigned char>(0x80 | (code & 0x3f));
        }
    }
    return std::size_t(o - reinterpret_cast<unsigned char *>(out));
}

QByteArray toUtf8(const QString &text)
{
    QByteArray out(qsizetype(utf8Length(text)), Qt::Uninitialized);
    encodeUtf8(text, out.data());
    return out;
}

quint64 hash64(std::string_view bytes)
{
    quint64 h = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    // A final mix spreads FNV's weak low bits.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

} // namespace dv::detail
