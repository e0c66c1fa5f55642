#pragma once

#include "agency/colleagues/NearbyColleaguesBloc.h"

#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppIconButton;
class AppText;
struct RouteRequest;

// The address a colleague's channel opens at: the public site's address followed by the
// link. None when the link would lead anywhere but a page under that address (another
// host or scheme, a way up, a second slash, credentials).
std::optional<QString> channelAddress(const QString &siteBase, const std::optional<QString> &link);

// One colleague: the round picture, the business name, the name and the address, and at
// the end the channel mark and the distance. A colleague with a channel reacts to a tap.
class NearbyColleagueCard : public QWidget {
    Q_OBJECT
public:
    NearbyColleagueCard(const NearbyColleague &colleague, std::function<void()> onTap, QWidget *parent = nullptr);

    const NearbyColleague &colleague() const { return m_colleague; }
    bool showsChannel() const { return m_colleague.channel.has_value(); }
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    NearbyColleague m_colleague;
    std::function<void()> m_onTap;
};

// Route "colleagues": the colleagues near the agency's work location, a page more as the
// list nears its end, and a map button that picks another centre.
class NearbyColleaguesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr QStringView kTitle = u"همکاران اطراف من";

    struct Hooks {
        // Opens an address in the system's browser; openUrl by default.
        std::function<void(const QString &address)> openAddress;
        // The public site's address; the ".env" one by default.
        std::function<QString()> siteBase;
    };

    NearbyColleaguesPage(NearbyColleaguesServices services, Hooks hooks = {}, QWidget *parent = nullptr);

    NearbyColleaguesBloc *bloc() const { return m_bloc; }
    QList<NearbyColleagueCard *> cards() const;
    QScrollArea *list() const { return m_scroll; }
    AppIconButton *mapButton() const { return m_map; }
    // Opens the map to pick another centre.
    void pickCenter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const NearbyColleaguesState &state);
    void openChannel(const NearbyColleague &colleague);
    void placeMapButton();

    Hooks m_hooks;
    NearbyColleaguesBloc *m_bloc;
    QWidget *m_body;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows;
    AppIconButton *m_map;
    int m_shown = 0;
    int m_listStart = 0;
};

QWidget *buildNearbyColleaguesPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
