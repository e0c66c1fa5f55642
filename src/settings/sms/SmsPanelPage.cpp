/*
 * Puts a page frame around one of two bodies: a refusal notice, or the working screen with its
 * bloc. The right is read once, while the page is built, so a later change of rights does not
 * alter a page that already stands. On the working path the bloc's changes are connected to the
 * screen before the first load is added. On the refusal both pointers stay null and nothing is
 * loaded.
 */
#include "settings/sms/SmsPanelPage.h"

#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "repositories/AccessRights.h"
#include "settings/sms/SmsPanelBloc.h"
#include "settings/sms/SmsPanelScreen.h"
#include "settings/sms/SmsWidgets.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

SmsPanelPage::SmsPanelPage(ApiSession &session, LocalStore &hub, QWidget *parent) : QWidget(parent)
{
    QWidget *body = nullptr;
    if (!AccessRights::ofCurrentUser(hub).isManager()) {
        body = new QWidget;
        auto *column = new QVBoxLayout(body);
        // The stretches of 1 and 2 share the free height: with 300 pixels to spare, 100 go above
        // the icon and 200 below the text.
        column->addStretch(1);
        column->addWidget(new IconView(AppIcon::mdi(u"lockOutline"_s), 64, PaletteSlot::listIcon, body), 0,
                          Qt::AlignHCenter);
        auto *refusal = new AppText(kRefusedText.toString(), {.size = 17, .align = Qt::AlignCenter}, body);
        refusal->setObjectName(u"sms_refused"_s);
        column->addWidget(refusal);
        column->addStretch(2);
    } else {
        m_bloc = new SmsPanelBloc(session, hub, {}, this);
        m_screen = new SmsPanelScreen(*m_bloc, session, hub);
        body = m_screen;
    }

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = smsIcon();
    frame.body = body;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);
    if (!m_bloc)
        return;
    // The screen is the connection's context, so the lambda is not called once the screen is
    // destroyed.
    connect(m_bloc, &BlocBase::changed, m_screen, [this] { m_screen->render(m_bloc->state()); });
    m_bloc->add(LoadSmsPanel{});
}

QWidget *buildSmsPanelPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // The caller gets an empty widget, not null, when no session is in scope.
    if (!session)
        return new QWidget(parent);
    return new SmsPanelPage(session->apiSession(), session->store(), parent);
}

} // namespace dv
