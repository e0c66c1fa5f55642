#include "MediaAddress.h"

#include "platform/EnvConfig.h"

namespace dv {

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

// A relative reference with a path of its own; "/x" and "//host/x" name a path of this
// device or another host, not a key.
bool isKeyReference(const QUrl &url)
{
    const QString path = url.path();
    return url.isValid() && url.isRelative() && url.host().isEmpty() && !path.isEmpty() && !path.startsWith(u'/') &&
           !path.startsWith(u'\\');
}

} // namespace

QUrl mediaBaseUrl()
{
    QString base = EnvConfig::instance().value(QString::fromUtf16(kEnvMediaBaseUrl), QString::fromUtf16(kDefaultMediaBaseUrl));
    if (!base.endsWith(u'/'))
        base += u'/';
    return QUrl(base);
}

QUrl remoteMediaUrl(const QUrl &url)
{
    if (isWebAddress(url))
        return url;
    if (!isKeyReference(url))
        return {};
    const QUrl base = mediaBaseUrl();
    if (!isWebAddress(base))
        return {};
    const QUrl resolved = base.resolved(url);
    // "../" in a key would reach the host's other paths.
    return resolved.path().startsWith(base.path()) ? resolved : QUrl();
}

QUrl remoteMediaUrl(const QString &text) { return text.isEmpty() ? QUrl() : remoteMediaUrl(QUrl(text)); }

bool isMediaKey(const QString &text) { return !text.isEmpty() && isKeyReference(QUrl(text)); }

bool isRemoteMedia(const QString &text) { return remoteMediaUrl(text).isValid(); }

} // namespace dv
