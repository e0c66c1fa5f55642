#include "UrlOpener.h"

#include <QtCore/QDebug>
#include <QtCore/QProcess>

namespace dv {

namespace {

bool systemLaunch(const QUrl &url)
{
    // The address is one argument of a program, never part of a shell command.
#if defined(Q_OS_WIN)
    return QProcess::startDetached(QStringLiteral("rundll32"), {QStringLiteral("url.dll,FileProtocolHandler"), url.toString(QUrl::FullyEncoded)});
#elif defined(Q_OS_MACOS)
    return QProcess::startDetached(QStringLiteral("open"), {url.toString(QUrl::FullyEncoded)});
#else
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
#endif
}

// A mail address may carry only the fields of a message. Keys such as "attach" make
// some mail clients attach a local file to the draft, so they never leave here.
QUrl withMessageFieldsOnly(QUrl url)
{
    if (!url.hasQuery())
        return url;
    QStringList kept;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString encodedKey = item.section(QLatin1Char('='), 0, 0);
        const QString key = QUrl::fromPercentEncoding(encodedKey.toLatin1()).trimmed().toLower();
        if (key == u"subject" || key == u"body" || key == u"cc" || key == u"bcc")
            kept.append(item);
    }
    if (kept.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

UrlOpener::Launcher &urlLauncher()
{
    static UrlOpener::Launcher current = systemLaunch;
    return current;
}

} // namespace

bool UrlOpener::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"tel" || scheme == u"mailto")
        return !url.path().isEmpty();
    return false;
}

bool UrlOpener::open(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isAllowed(url)) {
        qWarning().noquote() << "url opener: refused" << (url.scheme().isEmpty() ? QStringLiteral("an address without a scheme") : QStringLiteral("scheme \"%1\"").arg(url.scheme()));
        return false;
    }
    const QUrl launched = url.scheme().compare(u"mailto", Qt::CaseInsensitive) == 0 ? withMessageFieldsOnly(url) : url;
    if (!urlLauncher()(launched)) {
        qWarning().noquote() << "url opener: no handler could open the address";
        return false;
    }
    return true;
}

void UrlOpener::setLauncher(Launcher value)
{
    urlLauncher() = value ? std::move(value) : Launcher(systemLaunch);
}

} // namespace dv
