#pragma once

#include "LocalServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <boost/json.hpp>

#include <vector>

namespace dv::test {

// The bytes the local server's media route sends for a name.
QByteArray mediaBytes(const QString &name, qint64 size);

QByteArray fileContent(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// The local server with media options under data.media, and the media
// requests it has received.
class MediaServerTest : public LocalServerTest {
protected:
    QString mediaAddress(const QString &name) const { return server.baseUrl() + u"media/" + name; }
    void setMedia(boost::json::object options) const;
    void setFile(const QString &name, boost::json::object options) const;
    std::vector<boost::json::object> mediaRequests() const;
    static QString header(const boost::json::object &request, const char *name);
    // Whether no media request is on the way: every reply has been answered and taken in
    // (the replies of the media manager live until then), so whatever a request sent is in
    // the server's log, and whatever its answer set going has started.
    static bool noMediaRequestOpen();
};

} // namespace dv::test
