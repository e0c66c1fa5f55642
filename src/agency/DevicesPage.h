#pragma once

#include "agency/DevicesBloc.h"

#include <QtWidgets/QWidget>

namespace dv {

class AgencyScrollList;
class PageFrame;
struct RouteRequest;

// One signed-in device: the platform's round icon, the application text, the model and
// the address, and the day it was last seen. A tap asks whether to sign it out.
class DeviceCard : public QWidget {
    Q_OBJECT
public:
    explicit DeviceCard(const AccountDevice &device, QWidget *parent = nullptr);
    const AccountDevice &device() const { return m_device; }
    // The icon's name and colour for a platform code: laptop, android, appleIos, else account.
    static QString platformIconName(std::optional<qint64> platform);
    static QColor platformIconColor(std::optional<qint64> platform);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AccountDevice m_device;
};

// The devices page (route device_list): the signed-in user's own devices, or, from my
// agency, a member's.
class DevicesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitlePrefix = u"دستگاه های ";
    static constexpr QStringView kOwnTitle = u"من";
    static constexpr QStringView kOwnSignOutText = u"در صورت تایید حساب شما از روی دستگاه مورد نظر خارج می شود!";
    static constexpr QStringView kMemberSignOutText = u"در صورت تایید حساب کاربر از روی دستگاه مورد نظر خارج می شود!";

    DevicesPage(ApiSession &session, LocalStore &hub, const QString &query, QWidget *parent = nullptr);

    DevicesBloc &bloc() const { return *m_bloc; }
    QString title() const;
    QList<DeviceCard *> cards() const;
    // The sign-out question for the card at that place.
    void askSignOut(int index);

private:
    void draw(const DevicesState &state);

    DevicesBloc *m_bloc = nullptr;
    PageFrame *m_frame = nullptr;
    AgencyScrollList *m_list = nullptr;
};

QWidget *buildDevicesPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
