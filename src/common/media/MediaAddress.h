#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace dv {

// The server names the media of files, notes, messages and accounts by keys
// ("demo/house-1.png", "<account>/<file>.jpg") that lie under the media host of the
// ".env" setting MEDIA_BASE_URL; a record may also carry a whole web address. A key is
// kept as the server sent it and resolved only when the medium is fetched, so what the
// store holds still loads after the media host has moved (another host or port).

// The media host, with a closing "/".
QUrl mediaBaseUrl();
// A key of the media host: a relative text that is no path of this device.
bool isMediaKey(const QString &text);
// True for what the media host or the web serves: an http or https address, or a key.
bool isRemoteMedia(const QString &text);
// The web address of a key under the media host, or the http or https address as it
// is; an empty address for anything else (a path of this device, another scheme, a key
// that would climb out of the media host's folder).
QUrl remoteMediaUrl(const QString &text);
QUrl remoteMediaUrl(const QUrl &url);

} // namespace dv
