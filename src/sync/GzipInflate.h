#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <stdexcept>

namespace dv {

// A gzip stream that could not be inflated: not gzip, cut short, corrupt, or larger
// than allowed. The text names the fault, never the content.
class GzipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of one gzip member; raises GzipError when they are not a whole gzip stream
// or would inflate to more than maxBytes, which bounds what a runaway or a gzip bomb costs.
QByteArray inflateGzip(QByteArrayView gzip, qint64 maxBytes);

} // namespace dv
