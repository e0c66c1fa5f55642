/*
 * Finds the first web address in a message's text, turns a fetched page into a small preview, and
 * writes that preview to JSON and reads it back. A page's bytes pass through one chain: the
 * content type is checked, the bytes are decoded to text, a forgiving scan of the head collects
 * raw texts, and for title and description the first text that is not empty after cleaning wins.
 * Nothing is fetched here; the picture's address is only resolved and checked. The functions keep
 * no state between calls, so they can be called in any order.
 */
#include "services/linkpreview/LinkPreview.h"

#include "server/JsonFields.h"
#include "server/WebAddress.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

#include <boost/json.hpp>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Text limits count UTF-16 units, with the ellipsis that cut() adds included.
constexpr qsizetype kTitleChars = 200;
constexpr qsizetype kDescriptionChars = 400;
// An address past this limit is dropped, never shortened, since a shortened one would lead
// elsewhere.
constexpr qsizetype kAddressChars = 2048;
constexpr qsizetype kCharsetSniffBytes = 4096;

// The result never exceeds `most`, because the ellipsis takes the last place: at 200, a text of
// 201 keeps 199 and gains one.
QString cut(const QString &text, qsizetype most)
{
    return text.size() <= most ? text : text.left(most - 1) + u'…';
}

// The charset parameter of a content type ("text/html; charset=utf-8"), lower case.
QByteArray charsetOf(const QByteArray &contentType)
{
    // The type itself fails the prefix test like any other parameter, and the first charset found
    // wins.
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray item = part.trimmed().toLower();
        if (!item.startsWith("charset="))
            continue;
        // Eight is the length of "charset=". The value may stand in quotes, which are taken off as
        // a pair.
        QByteArray name = item.mid(8).trimmed();
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\''))
            name = name.mid(1, name.size() - 2);
        return name;
    }
    return {};
}

// A page that names its charset only in its own meta says so near its start.
QByteArray sniffedCharset(const QByteArray &body)
{
    // The raw bytes can be searched before the charset is known, because ASCII-compatible
    // encodings all write this word with the same bytes.
    const QByteArray head = body.left(kCharsetSniffBytes).toLower();
    const qsizetype at = head.indexOf("charset=");
    if (at < 0)
        return {};
    // Both meta forms end up here: in one a quote follows the equals sign, in the other
    // (text/html; charset=utf-8) the name itself does. The first byte that cannot belong to a
    // name, such as the closing quote, ends it.
    qsizetype from = at + 8;
    while (from < head.size() && (head.at(from) == '"' || head.at(from) == '\'' || head.at(from) == ' '))
        ++from;
    qsizetype to = from;
    while (to < head.size() && (std::isalnum(static_cast<unsigned char>(head.at(to))) || head.at(to) == '-'
                                || head.at(to) == '_'))
        ++to;
    return head.mid(from, to - from);
}

// Precedence runs from a byte order mark over the content type and the page's own meta to UTF-8.
// The page is searched only when the content type names no charset; a name without a decoder falls
// straight through to UTF-8.
QString decodedPage(const QByteArray &body, const QByteArray &contentType)
{
    if (const auto marked = QStringConverter::encodingForData(body)) {
        QStringDecoder decoder(*marked);
        return decoder(body);
    }
    QByteArray name = charsetOf(contentType);
    if (name.isEmpty())
        name = sniffedCharset(body);
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder(body);
    }
    return QString::fromUtf8(body);
}

// Character references as pages write them in titles and attributes.
QString withEntitiesDecoded(QStringView text)
{
    static constexpr std::array<std::pair<std::u16string_view, char16_t>, 10> kNamed{{
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''},
        {u"nbsp", u' '}, {u"zwnj", u'\u200C'}, {u"zwj", u'\u200D'}, {u"rlm", u'\u200F'}, {u"lrm", u'\u200E'},
    }};
    QString out;
    out.reserve(text.size());
    // One pass, and decoded output is not read again: an escaped ampersand followed by "lt;"
    // yields those characters, not a less-than sign.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A semicolon counts only within ten places of the ampersand, so a bare ampersand in
        // running text is copied as it stands.
        const qsizetype end = c == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (end < 0 || end - i > 10) {
            out += c;
            continue;
        }
        const QStringView name = text.mid(i + 1, end - i - 1);
        // In "#1740" the digits start at place 1, in "#x6CC" at place 2, and both give U+06CC.
        // Digits that do not parse or overflow leave `ok` false, and the ampersand stays plain
        // text.
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (!ok) {
                out += c;
                continue;
            }
            // Zero, surrogates and values past the last code point are not characters and become
            // U+FFFD. Codes above 0xFFFF need two QChars, which fromUcs4() takes care of.
            const bool valid = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            const char32_t character = valid ? char32_t(code) : U'\uFFFD';
            out += QString::fromUcs4(&character, 1);
            i = end;
            continue;
        }
        // Names are matched with their case. An unknown one gives back only its ampersand, and the
        // loop then copies the rest unit by unit.
        const auto named = std::find_if(kNamed.begin(), kNamed.end(),
                                        [&](const auto &entry) { return name == QStringView(entry.first); });
        if (named == kNamed.end()) {
            out += c;
            continue;
        }
        out += QChar(named->second);
        i = end;
    }
    return out;
}

// A page's text as one clean line: references decoded, control characters and runs of
// white space as one blank.
QString cleanText(QStringView raw, qsizetype most)
{
    // Decoding comes first so that a line break written as a reference also becomes a blank; the
    // cut comes last so that collapsed white space does not count towards the limit.
    QString text = withEntitiesDecoded(raw);
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return cut(text.simplified(), most);
}

// Attribute values are held raw, with their character references still undecoded.
struct Tag {
    QString name; // lower case
    bool closing = false;
    std::vector<std::pair<QString, QString>> attributes; // names in lower case
    qsizetype end = 0; // just after '>'

    // The first of repeated attributes wins. A missing attribute and an empty one look the same to
    // the caller.
    QString attribute(QStringView key) const
    {
        for (const auto &[name, value] : attributes)
            if (name == key)
                return value;
        return {};
    }
};

// Narrower than QChar::isSpace(): a no-break space, for one, stays part of an unquoted value.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The tag that opens at `at` (a '<'); none for text that only looks like one.
std::optional<Tag> readTag(QStringView html, qsizetype at)
{
    // Each read is guarded by the size, because the page may have been cut anywhere; a tag whose
    // '>' never comes yields none.
    Tag tag;
    qsizetype i = at + 1;
    if (i < html.size() && html.at(i) == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < html.size() && (html.at(i).isLetterOrNumber() || html.at(i) == u'-' || html.at(i) == u':'))
        ++i;
    // No name after the bracket, as in "a < b" or a doctype, means there is no tag to read.
    if (i == nameStart)
        return std::nullopt;
    tag.name = html.mid(nameStart, i - nameStart).toString().toLower();
    while (i < html.size()) {
        while (i < html.size() && (isSpace(html.at(i)) || html.at(i) == u'/'))
            ++i;
        if (i >= html.size())
            return std::nullopt;
        if (html.at(i) == u'>') {
            tag.end = i + 1;
            return tag;
        }
        const qsizetype keyStart = i;
        while (i < html.size() && !isSpace(html.at(i)) && html.at(i) != u'=' && html.at(i) != u'>' && html.at(i) != u'/')
            ++i;
        QString key = html.mid(keyStart, i - keyStart).toString().toLower();
        while (i < html.size() && isSpace(html.at(i)))
            ++i;
        QString value;
        if (i < html.size() && html.at(i) == u'=') {
            ++i;
            while (i < html.size() && isSpace(html.at(i)))
                ++i;
            if (i < html.size() && (html.at(i) == u'"' || html.at(i) == u'\'')) {
                // Inside quotes a '>' belongs to the value, and only the same kind of quote ends
                // it. If that is missing, the whole tag is given up.
                const qsizetype close = html.indexOf(html.at(i), i + 1);
                if (close < 0)
                    return std::nullopt;
                value = html.mid(i + 1, close - i - 1).toString();
                i = close + 1;
            } else {
                // A slash does not end an unquoted value, since addresses contain them.
                const qsizetype valueStart = i;
                while (i < html.size() && !isSpace(html.at(i)) && html.at(i) != u'>')
                    ++i;
                value = html.mid(valueStart, i - valueStart).toString();
            }
        }
        // A stray '=' leaves the key empty. Its value has been stepped over by now, which keeps
        // the loop moving, and is not stored.
        if (!key.isEmpty())
            tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    return std::nullopt;
}

// What the page's head names, each kept at its first appearance.
struct HeadTexts {
    // One field per source, so that the choice between sources is left to firstFilled(), which
    // sees the cleaned text.
    QString ogTitle, twitterTitle, title;
    QString ogDescription, twitterDescription, description;
    QString ogImage, twitterImage;

    // Expects the key trimmed and in lower case, as readHead() passes it. A field that is still
    // empty takes the next value, so an empty og:title does not block a later one. The three
    // og:image spellings share a field, and the first filled one wins.
    void meta(const QString &key, const QString &content)
    {
        static const std::array<std::pair<QStringView, QString HeadTexts::*>, 10> kKeys{{
            {u"og:title", &HeadTexts::ogTitle},
            {u"twitter:title", &HeadTexts::twitterTitle},
            {u"og:description", &HeadTexts::ogDescription},
            {u"twitter:description", &HeadTexts::twitterDescription},
            {u"description", &HeadTexts::description},
            {u"og:image", &HeadTexts::ogImage},
            {u"og:image:url", &HeadTexts::ogImage},
            {u"og:image:secure_url", &HeadTexts::ogImage},
            {u"twitter:image", &HeadTexts::twitterImage},
            {u"twitter:image:src", &HeadTexts::twitterImage},
        }};
        for (const auto &[name, field] : kKeys) {
            if (key == name && (this->*field).isEmpty())
                this->*field = content;
        }
    }
};

// Goes from one '<' to the next until the head closes, the body opens or the text ends. Each turn
// moves `at` forward, so broken markup cannot hold the loop.
HeadTexts readHead(QStringView html)
{
    HeadTexts texts;
    qsizetype at = 0;
    while ((at = html.indexOf(u'<', at)) >= 0) {
        // Tags inside a comment must not count, so it is skipped whole; one that is never closed
        // ends the reading.
        if (html.mid(at, 4) == u"<!--") {
            at = html.indexOf(u"-->", at + 4);
            if (at < 0)
                break;
            at += 3;
            continue;
        }
        const auto tag = readTag(html, at);
        if (!tag) {
            // Only the '<' is passed over, as a real tag may start right after it.
            ++at;
            continue;
        }
        at = tag->end;
        if (tag->closing) {
            if (tag->name == u"head")
                break;
            continue;
        }
        if (tag->name == u"body")
            break;
        if (tag->name == u"script" || tag->name == u"style" || tag->name == u"title") {
            // Their content is text up to their closing tag, never more tags.
            const qsizetype close = html.indexOf(QString(u"</"_s + tag->name), at, Qt::CaseInsensitive);
            // Without a closing tag the content runs to the end, so a page cut within its title
            // still gives the part that came.
            const QStringView content = html.mid(at, (close < 0 ? html.size() : close) - at);
            if (tag->name == u"title" && texts.title.isEmpty())
                texts.title = content.toString();
            if (close < 0)
                break;
            // Stays on the closing tag, which the next turn reads and passes over.
            at = close;
            continue;
        }
        if (tag->name == u"meta") {
            QString key = tag->attribute(u"property").trimmed().toLower();
            if (key.isEmpty())
                key = tag->attribute(u"name").trimmed().toLower();
            if (!key.isEmpty())
                texts.meta(key, tag->attribute(u"content"));
        }
    }
    return texts;
}

// Emptiness is judged after cleaning, so an og:title of blanks alone gives way to the next text.
// The order of the list is the order of preference.
QString firstFilled(std::initializer_list<const QString *> texts, qsizetype most)
{
    for (const QString *text : texts) {
        QString clean = cleanText(*text, most);
        if (!clean.isEmpty())
            return clean;
    }
    return {};
}

bool isHtml(const QByteArray &contentType)
{
    // An answer that states no type is taken for HTML.
    const QByteArray type = contentType.split(';').front().trimmed().toLower();
    return type.isEmpty() || type == "text/html" || type == "application/xhtml+xml";
}

} // namespace

// The keys must match those fromText() reads; the picture goes under "image", not under its
// field's name.
QString LinkPreview::toText() const
{
    const boost::json::object object{
        {"url", toJsonString(url)},
        {"title", toJsonString(title)},
        {"description", toJsonString(description)},
        {"image", toJsonString(imageUrl)},
        {"host", toJsonString(host)},
    };
    return QString::fromStdString(boost::json::serialize(object));
}

std::optional<LinkPreview> LinkPreview::fromText(const QString &text)
{
    // With `error` passed in, malformed JSON is reported here instead of thrown.
    boost::system::error_code error;
    const QByteArray bytes = text.toUtf8();
    const boost::json::value value = boost::json::parse(std::string_view(bytes.constData(), size_t(bytes.size())), error);
    if (error || !value.is_object())
        return std::nullopt;
    const boost::json::object &object = value.get_object();
    const auto field = [&](std::string_view key) {
        const boost::json::value *found = object.if_contains(key);
        return found && found->is_string() ? toQString(found->get_string()) : QString();
    };
    // Filled by position, so the order must follow LinkPreview's fields. A key that is missing or
    // not a string reads as empty.
    LinkPreview preview{field("url"), field("title"), field("description"), field("image"), field("host")};
    if (!isWebAddress(QUrl(preview.url)))
        return std::nullopt;
    // A bad picture address costs only the picture, where a bad page address costs the whole
    // preview.
    if (!preview.imageUrl.isEmpty() && !isWebAddress(QUrl(preview.imageUrl)))
        preview.imageUrl.clear();
    return preview;
}

std::optional<QUrl> firstWebAddressOf(const QString &text)
{
    // The captions' web address with a port, which the agency's own pages may carry.
    static const QRegularExpression web(uR"(https?://([\w-]+\.)+[\w-]+(:\d{1,5})?(/[\w\-./?%&@$=~#+]*)?)"_s);
    // Only the first match is considered: if it fails the checks below, later addresses in the
    // text are not tried.
    const QRegularExpressionMatch match = web.match(normaliseDigits(text));
    if (!match.hasMatch())
        return std::nullopt;
    QString address = match.captured(0);
    // A full stop after an address ends the sentence, not the path.
    while (address.endsWith(u'.'))
        address.chop(1);
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebAddress(url) || address.size() > kAddressChars)
        return std::nullopt;
    return url;
}

std::optional<LinkPreview> readLinkPreview(const QByteArray &body, const QByteArray &contentType, const QUrl &pageUrl,
                                           const QUrl &shownUrl)
{
    if (!isHtml(contentType))
        return std::nullopt;
    const QString html = decodedPage(body, contentType);
    const HeadTexts head = readHead(html);
    LinkPreview preview;
    // The card keeps the address and host the message named, even when redirects led elsewhere.
    preview.url = shownUrl.toString(QUrl::FullyEncoded);
    preview.host = shownUrl.host();
    preview.title = firstFilled({&head.ogTitle, &head.twitterTitle, &head.title}, kTitleChars);
    preview.description =
        firstFilled({&head.ogDescription, &head.twitterDescription, &head.description}, kDescriptionChars);
    if (preview.title.isEmpty() && preview.description.isEmpty())
        return std::nullopt;
    // Attributes may write '&' as a reference, so the address is decoded before it is parsed.
    const QString image = withEntitiesDecoded(head.ogImage.isEmpty() ? head.twitterImage : head.ogImage).trimmed();
    if (!image.isEmpty() && image.size() <= kAddressChars) {
        // For a page at /news/1, "p.png" becomes /news/p.png and "/p.png" stays at the root, while
        // an absolute address is kept. An unusable result leaves the preview without a picture.
        const QUrl resolved = pageUrl.resolved(QUrl(image));
        if (isWebAddress(resolved))
            preview.imageUrl = resolved.toString(QUrl::FullyEncoded);
    }
    return preview;
}

} // namespace dv
