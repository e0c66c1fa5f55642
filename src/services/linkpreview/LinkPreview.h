#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace dv {

// What a web page tells of itself, as the card under a text message shows it.
struct LinkPreview {
    QString url;         // the address the message named: the card opens it
    QString title;
    QString description;
    QString imageUrl;    // an http or https address, or ""
    QString host;        // of `url`, shown under the texts

    // The thread message's previewData: a JSON text of the five keys.
    QString toText() const;
    // None for a text that is not one of ours, or whose address is not http or https.
    static std::optional<LinkPreview> fromText(const QString &text);

    friend bool operator==(const LinkPreview &, const LinkPreview &) = default;
};

// The first web address of a message's text: http or https, dotted host labels, an
// optional port and path; what follows it (Persian letters, a closing bracket) is not
// part of it. Digits are normalised first.
std::optional<QUrl> firstWebAddressOf(const QString &text);

// The preview of a fetched page: Open Graph's title, description and picture, else the
// page's <title> and description meta. The charset comes from the content type, else
// from the page's own meta, else UTF-8. pageUrl resolves a relative picture; shownUrl
// is the address the card opens. None when the page names neither a title nor a
// description, or is not HTML.
std::optional<LinkPreview> readLinkPreview(const QByteArray &body, const QByteArray &contentType, const QUrl &pageUrl,
                                           const QUrl &shownUrl);

} // namespace dv
