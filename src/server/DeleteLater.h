#pragma once

#include <QtCore/QObject>

namespace dv {

// Deleter for a std::unique_ptr that owns a QObject, such as a network reply: the
// object goes through the event loop, because its signals may still be on their way.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace dv
