#pragma once

#include <QtWidgets/QWidget>

namespace dv {

class ApiSession;
class LocalStore;
class SmsPanelBloc;
class SmsPanelScreen;
struct RouteRequest;

// The page of route "sms_provider": the header "سامانه پیامکی" over the panel's body. Only
// a manager or a vice-manager works here; the drawer offers it to them alone, but the route
// opens by name from anywhere, so the page asks itself.
class SmsPanelPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"سامانه پیامکی";
    static constexpr QStringView kRefusedText = u"دسترسی شما به این بخش توسط مدیریت محدود شده است.";

    SmsPanelPage(ApiSession &session, LocalStore &hub, QWidget *parent = nullptr);

    // None on the refusal.
    SmsPanelBloc *bloc() const { return m_bloc; }
    SmsPanelScreen *screen() const { return m_screen; }

private:
    SmsPanelBloc *m_bloc = nullptr;
    SmsPanelScreen *m_screen = nullptr;
};

QWidget *buildSmsPanelPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
