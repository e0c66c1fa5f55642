#pragma once

#include <QtCore/QObject>

namespace dv {

// One real number that others follow: the bytes received of a download, a
// position. changed() is emitted only when the value really changes.
class RealNotifier : public QObject {
    Q_OBJECT
public:
    explicit RealNotifier(double value = 0.0, QObject *parent = nullptr) : QObject(parent), m_value(value) {}

    double value() const { return m_value; }
    void setValue(double value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed(value);
    }

Q_SIGNALS:
    void changed(double value);

private:
    double m_value;
};

} // namespace dv
