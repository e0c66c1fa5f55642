#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <memory>
#include <optional>

namespace dv {

// One picture or video a user attaches: picked from the disk (still to be sent) or
// known by its address on the server. Shared by reference between the list that
// holds it, its tile and its upload.
struct MediaItem {
    // Upload states.
    static constexpr int kPicked = -2;
    static constexpr int kSending = 0;
    static constexpr int kSent = 1;
    static constexpr int kFailed = 2;

    std::optional<QString> placeHolder;
    std::optional<QString> localUrl;
    std::optional<QString> url;
    std::optional<QByteArray> bytes;
    bool isImage = true;
    bool deletable = false;
    int uploadState = kPicked;
    bool uploading = false;
    bool cancelled = false;

    // Exactly placeHolder, localUrl, url and isImage, in this order; absent values are null.
    boost::json::object toJson() const;

    // Items are the same when their local path and their address are.
    friend bool operator==(const MediaItem &a, const MediaItem &b) { return a.localUrl == b.localUrl && a.url == b.url; }
};

using MediaItemRef = std::shared_ptr<MediaItem>;

// "512", "1Kb", "1.5Kb", "1024Kb", "1Mb", "5.5Mb": the value in the largest unit
// from min up in which it is at least 1, with up to two decimals; Gb is the last unit.
QString formatByteSize(qint64 value, qint64 min = 1024);
// The progress line of a tile: "<sent>/<total>" without spaces.
QString uploadProgressText(qint64 sent, qint64 total);

} // namespace dv
