#include "LoginPage.h"

#include "account/LoginPanels.h"
#include "common/assets/AssetImage.h"
#include "common/controls/Buttons.h"
#include "common/controls/CodeBoxRow.h"
#include "common/controls/ScrollStyle.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/desktop/OpenUrl.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"
#include "common/theme/ThemeChange.h"
#include "platform/EnvConfig.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"
#include "shell/initial/InitialDownloadScreen.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace dv {
namespace {

constexpr int kButtonHeight = 55;
constexpr int kBackButtonHeight = 50;

QLabel *linkLabel(const QString &before, const QString &link, const QString &after, QWidget *parent)
{
    // Only our own fixed words go into the markup; nothing typed or received does.
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(appFont(15));
    // The link takes the accent of the appearance in force, now and after every switch.
    followTheme(label, [label, before, link, after] {
        label->setText(before.toHtmlEscaped()
                       + QStringLiteral("<a href=\"#\" style=\"color:%1; text-decoration:none;\">")
                             .arg(AppPalette::accent().name())
                       + link.toHtmlEscaped() + QStringLiteral("</a>") + after.toHtmlEscaped());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AppPalette::text());
        label->setPalette(palette);
    });
    return label;
}

AppButton *stepButton(const QString &label, int height, QWidget *parent)
{
    return new AppButton({.height = double(height), .label = label}, parent);
}

// A small separable blur: a shrunk and smoothly enlarged copy.
QImage blurred(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage small = image.scaled(std::max(1, image.width() / 12), std::max(1, image.height() / 12),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A state may come while the row's own key or paste handler runs: the row goes once
// that handler has returned.
void discard(CodeBoxRow *row, VerifyCodeInput *input)
{
    if (row) {
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    if (input)
        input->deleteLater();
}

} // namespace

LoginView::LoginView(LoginBloc &bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("loginView"));
    loadAssetImage(QStringLiteral("general/img_logo"), false, this, [this](const QPixmap &logo) {
        m_logo = logo;
        renderBackdrop();
        update();
    });
    loadAssetImage(QStringLiteral("general/img_line"), false, this, [this](const QPixmap &line) {
        m_line = line;
        renderBackdrop();
        update();
    });
    m_mobilePanel = new StepPanel({300, cubicCurve(0.3, 0.0, 0.8, 0.15), 600}, this);
    m_codePanel = new StepPanel({300, QEasingCurve::Linear, 600}, this);
    m_chooserPanel = new StepPanel({250, QEasingCurve::Linear, 500}, this);
    for (auto *panel : {m_mobilePanel, m_codePanel, m_chooserPanel})
        panel->setBackdrop([this] { return m_blurred; });
    buildMobileStep();
    buildCodeStep();
    buildChooser();
    followTheme(this, [this] {
        renderBackdrop();
        update();
    });
    connect(&m_bloc, &BlocBase::changed, this, [this] { render(m_bloc.state()); });
    render(m_bloc.state());
}

QString LoginView::termsAddress()
{
    QString site = EnvConfig::instance().value(kTermsSiteKey.toString());
    if (site.isEmpty())
        return {};
    if (!site.endsWith(u'/'))
        site += u'/';
    return site + QStringLiteral("terms");
}

void LoginView::buildMobileStep()
{
    auto *content = m_mobilePanel->content();
    content->addWidget(centeredAppText(std::nullopt, QStringLiteral("شماره همراه را وارد کنید"), {.size = 18},
                                       m_mobilePanel));
    m_mobileRowSlot = new QVBoxLayout;
    content->addLayout(m_mobileRowSlot);
    m_requestButton = stepButton(QStringLiteral("دریافت کد تایید"), kButtonHeight, m_mobilePanel);
    m_requestButton->setObjectName(QStringLiteral("requestCode"));
    connect(m_requestButton, &TapArea::tapped, this,
            [this] { m_bloc.add(LoginCodeRequested{m_mobileInput ? m_mobileInput->code() : QString()}); });
    content->addWidget(m_requestButton);
    m_mobileBack = stepButton(QStringLiteral("بازگشت"), kBackButtonHeight, m_mobilePanel);
    connect(m_mobileBack, &TapArea::tapped, this, [this] { m_bloc.add(LoginHomeRequested{}); });
    content->addWidget(m_mobileBack);
    auto *terms = linkLabel(QStringLiteral("ورود شما به معنای پذیرش "), QStringLiteral("شرایط استفاده از خدمات"),
                            QStringLiteral(" دراونل است"), m_mobilePanel);
    terms->setObjectName(QStringLiteral("terms"));
    connect(terms, &QLabel::linkActivated, this, [] {
        const QString address = termsAddress();
        if (!address.isEmpty())
            openUrl(address);
    });
    content->addWidget(terms);
}

void LoginView::buildCodeStep()
{
    auto *content = m_codePanel->content();
    m_codeTitle = centeredAppText(std::nullopt, QString(), {.size = 18}, m_codePanel);
    content->addWidget(m_codeTitle);
    m_codeRowSlot = new QVBoxLayout;
    content->addLayout(m_codeRowSlot);
    m_verifyButton = stepButton(QStringLiteral("ورود به حساب"), kButtonHeight, m_codePanel);
    m_verifyButton->setObjectName(QStringLiteral("verifyCode"));
    connect(m_verifyButton, &TapArea::tapped, this,
            [this] { m_bloc.add(LoginCodeSubmitted{m_codeInput ? m_codeInput->code() : QString()}); });
    content->addWidget(m_verifyButton);

    auto *links = new QHBoxLayout;
    links->setSpacing(10);
    links->addStretch();
    auto *edit = linkLabel(QString(), QStringLiteral("تصحیح شماره همراه"), QString(), m_codePanel);
    edit->setObjectName(QStringLiteral("editMobile"));
    connect(edit, &QLabel::linkActivated, this,
            [this] { m_bloc.add(LoginMobileEditRequested{m_bloc.state().mobile.value_or(QString())}); });
    links->addWidget(edit);
    links->addWidget(new AppText(QStringLiteral("|"), {.size = 16}, m_codePanel));
    m_resend = new ResendCodeLink(m_codePanel);
    connect(m_resend, &ResendCodeLink::resendRequested, this, [this] { m_bloc.add(LoginCodeResent{}); });
    links->addWidget(m_resend);
    links->addStretch();
    content->addLayout(links);
}

void LoginView::buildChooser()
{
    auto *content = m_chooserPanel->content();
    // Its height is fixed by the number of memberships: 110 a tile, and what is left holds
    // the title and the buttons, so the margins stay narrow.
    content->setContentsMargins(16, 8, 16, 8 + StepPanel::kShownDrop);
    content->setSpacing(6);
    content->addWidget(centeredAppText(std::nullopt, QStringLiteral("به چه حسابی میخواهید وارد شوید؟"),
                                       {.size = 22, .bold = true}, m_chooserPanel));
    m_tileArea = new QScrollArea(m_chooserPanel);
    m_tileArea->setWidgetResizable(true);
    m_tileArea->setFrameShape(QFrame::NoFrame);
    m_tileArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tileArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    styleKitScrollBars(m_tileArea);
    auto *list = new QWidget;
    m_tileList = new QVBoxLayout(list);
    m_tileList->setContentsMargins(0, 0, 0, 0);
    m_tileList->setSpacing(4);
    m_tileList->addStretch();
    m_tileArea->setWidget(list);
    content->addWidget(m_tileArea, 1);
    m_newAccountButton = stepButton(QStringLiteral("ورود با حساب جدید"), kButtonHeight, m_chooserPanel);
    connect(m_newAccountButton, &TapArea::tapped, this,
            [this] { m_bloc.add(LoginMobileEditRequested{QStringLiteral("09")}); });
    content->addWidget(m_newAccountButton);
    m_chooserBack = stepButton(QStringLiteral("بازگشت"), kBackButtonHeight, m_chooserPanel);
    connect(m_chooserBack, &TapArea::tapped, this, [this] {
        if (auto *tabs = DependencyScope::find<DesktopTabsController>(this))
            tabs->activate();
        m_bloc.add(LoginHomeRequested{});
    });
    content->addWidget(m_chooserBack);
}

void LoginView::render(const LoginState &state)
{
    if (state.status == LoginStatus::navigateToHome || state.status == LoginStatus::navigateToCloud) {
        showDestination(state.status);
        return;
    }
    renderMobileStep(state);
    renderCodeStep(state);
    renderChooser(state);
    // The user types at once into the panel that comes.
    if (state.mobileStepVisible && !m_mobilePanel->isShown())
        m_mobileRow->focusFirstEditable();
    if (state.codeStepVisible && !m_codePanel->isShown())
        m_codeRow->focusFirstEditable();
    // A request that came back refused (a wrong code, a number the server would not take)
    // leaves the step open: the boxes take the keyboard again, so the user types at once.
    const bool answered = m_loadingShown && !state.loading;
    m_loadingShown = state.loading;
    if (answered && state.codeStepVisible && m_codePanel->isShown())
        m_codeRow->focusFirstEditable();
    else if (answered && state.mobileStepVisible && m_mobilePanel->isShown())
        m_mobileRow->focusFirstEditable();
    m_mobilePanel->setShown(state.mobileStepVisible);
    m_codePanel->setShown(state.codeStepVisible);
    m_chooserPanel->setShown(state.chooserVisible);
}

void LoginView::renderMobileStep(const LoginState &state)
{
    // The boxes show the state's number whenever it changes; typed digits live only in them.
    if (!m_mobileRow || state.mobile != m_mobileShown) {
        discard(m_mobileRow, m_mobileInput);
        m_mobileShown = state.mobile;
        m_mobileInput = new VerifyCodeInput(LoginBloc::kMobileLength, state.mobile.value_or(QStringLiteral("09")), this);
        m_mobileRow = new CodeBoxRow(m_mobileInput, {.readOnlyCount = 2}, m_mobilePanel);
        m_mobileRow->setObjectName(QStringLiteral("mobileBoxes"));
        connect(m_mobileRow, &CodeBoxRow::submitted, this,
                [this] { m_bloc.add(LoginCodeRequested{m_mobileInput->code()}); });
        connect(m_mobileRow, &CodeBoxRow::pasted, this,
                [this](const QString &value) { m_bloc.add(LoginMobileChanged{value}); });
        m_mobileRowSlot->addWidget(m_mobileRow);
    }
    m_requestButton->setLabel(state.loading ? QStringLiteral("لطفا منتظر بمانید ...") : QStringLiteral("دریافت کد تایید"));
    m_requestButton->setButtonEnabled(!state.loading);
    m_mobileBack->setVisible(state.addAccount);
    m_mobilePanel->place();
}

void LoginView::renderCodeStep(const LoginState &state)
{
    m_codeTitle->setText(QStringLiteral("کد فعالسازی به شماره") + QStringLiteral(" ") + state.mobile.value_or(QString())
                         + QStringLiteral(" ") + QStringLiteral("ارسال شد"));
    if (!m_codeRow || state.code != m_codeShown) {
        discard(m_codeRow, m_codeInput);
        m_codeShown = state.code;
        m_codeInput = new VerifyCodeInput(6, state.code.value_or(QString()), this);
        m_codeRow = new CodeBoxRow(m_codeInput, {}, m_codePanel);
        m_codeRow->setObjectName(QStringLiteral("codeBoxes"));
        const auto submit = [this] { m_bloc.add(LoginCodeSubmitted{m_codeInput->code()}); };
        connect(m_codeRow, &CodeBoxRow::submitted, this, submit);
        connect(m_codeRow, &CodeBoxRow::completed, this, submit);
        connect(m_codeRow, &CodeBoxRow::pasted, this, [this](const QString &value) { m_bloc.add(LoginCodeSubmitted{value}); });
        m_codeRowSlot->addWidget(m_codeRow);
    }
    m_verifyButton->setLabel(state.loading ? QStringLiteral("لطفا منتظر بمانید ...") : QStringLiteral("ورود به حساب"));
    m_verifyButton->setButtonEnabled(!state.loading);
    m_codePanel->place();
}

void LoginView::renderChooser(const LoginState &state)
{
    m_chooserBack->setVisible(state.addAccount);
    // The figure is for the title, the tiles and the buttons: the panel's margins and the
    // gaps between them come on top, else the tiles lose the room it gives them (with the
    // back button, less than one tile).
    const QMargins margins = m_chooserPanel->content()->contentsMargins();
    const int gaps = m_chooserPanel->content()->spacing() * (state.addAccount ? 3 : 2);
    m_chooserPanel->setPanelHeight(chooserHeight(int(state.agentLinks ? state.agentLinks->size() : 0), state.addAccount)
                                   + margins.top() + margins.bottom() + gaps);
    if (state.accounts == m_accountsShown && state.agentLinks == m_linksShown && !m_tiles.empty())
        return;
    m_accountsShown = state.accounts;
    m_linksShown = state.agentLinks;
    for (auto *tile : m_tiles) {
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    const std::vector<Account> accounts = state.accounts.value_or(std::vector<Account>{});
    int at = 0;
    for (const auto &account : accounts) {
        auto *tile = AccountTile::personal(account);
        connect(tile, &TapArea::tapped, this, [this, account] { chooseAccount(account); });
        m_tileList->insertWidget(at++, tile);
        m_tiles.push_back(tile);
    }
    for (const auto &link : state.agentLinks.value_or(std::vector<AgentLink>{})) {
        auto *tile = AccountTile::agency(link, ownAccountOf(link, accounts));
        connect(tile, &TapArea::tapped, this, [this, link] { chooseMembership(link); });
        m_tileList->insertWidget(at++, tile);
        m_tiles.push_back(tile);
    }
}

void LoginView::chooseAccount(const Account &account)
{
    const LoginState &state = m_bloc.state();
    if (state.addAccount && AppGlobals::multiWindowMode()) {
        if (auto *tabs = DependencyScope::find<DesktopTabsController>(this))
            tabs->resetToDesktopTab();
    }
    m_bloc.add(LoginAccountChosen{account.mobile, state.code, account.id, std::nullopt});
}

void LoginView::chooseMembership(const AgentLink &link)
{
    const LoginState &state = m_bloc.state();
    const auto own = ownAccountOf(link, state.accounts.value_or(std::vector<Account>{}));
    m_bloc.add(LoginAccountChosen{state.mobile.value_or(QString()), state.code,
                                  link.userRef ? link.userRef->id : QString(), own ? own->id : QString()});
}

void LoginView::showDestination(LoginStatus status)
{
    if (m_destination)
        return;
    for (auto *panel : {m_mobilePanel, m_codePanel, m_chooserPanel})
        panel->hide();
    if (auto *tabs = DependencyScope::find<DesktopTabsController>(this))
        tabs->activate();
    RouteRequest request;
    if (status == LoginStatus::navigateToHome) {
        request.route = findRoute(u"main");
        request.location = QStringLiteral("/main?openDoor=true");
        request.value = true;
        m_destination = RoutePages::build(request, this);
    } else if (auto *session = DependencyScope::find<SessionManager>(this)) {
        // The first download has no route of its own: it takes the login's place.
        m_destination = new InitialDownloadScreen(*session, this);
    } else {
        request.location = QStringLiteral("initial-download");
        m_destination = buildNotAvailablePage(request, this);
    }
    m_destination->setGeometry(rect());
    m_destination->show();
}

void LoginView::renderBackdrop()
{
    if (size().isEmpty())
        return;
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    // A quiet tint from the top down, so that the panels stand out before the pattern comes.
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, AppPalette::tint());
    ground.setColorAt(1, AppPalette::background());
    painter.fillRect(picture.rect(), ground);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_line.isNull())
        painter.drawTiledPixmap(picture.rect(), m_line);
    if (!m_logo.isNull()) {
        const QPixmap logo = m_logo.scaled(QSize(260, 260).boundedTo(size()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap((width() - logo.width()) / 2, (height() - logo.height()) / 2, logo);
    } else {
        // Until the assets have come: the name, quiet, where the logo goes.
        QColor ink = AppPalette::accent();
        ink.setAlphaF(0.35);
        painter.setPen(ink);
        painter.setFont(appFont(64, true));
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("دراونل"));
    }
    painter.end();
    m_backdrop = picture;
    m_blurred = blurred(picture);
}

void LoginView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_backdrop.size() != size())
        renderBackdrop();
    painter.drawImage(0, 0, m_backdrop);
}

void LoginView::resizeEvent(QResizeEvent *)
{
    renderBackdrop();
    placePanels();
    if (m_destination)
        m_destination->setGeometry(rect());
}

void LoginView::placePanels()
{
    for (auto *panel : {m_mobilePanel, m_codePanel, m_chooserPanel})
        panel->place();
}

LoginPage::LoginPage(SessionManager *session, bool addAccount, QWidget *parent)
    : QWidget(parent)
    , m_addAccount(addAccount)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (session)
        start(*session);
}

void LoginPage::start(SessionManager &session)
{
    m_bloc = new LoginBloc(session, this);
    m_view = new LoginView(*m_bloc, this);
    layout()->addWidget(m_view);
    m_bloc->add(LoginStarted{m_addAccount});
}

void LoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_bloc)
        return;
    if (auto *session = DependencyScope::find<SessionManager>(this))
        start(*session);
    else
        qWarning("login: no session above the page");
}

LoginPage::~LoginPage()
{
    // The holder goes with the page; its handlers still waiting see it closed.
    if (m_bloc)
        m_bloc->close();
}

QWidget *buildLoginPage(const RouteRequest &request, QWidget *parent)
{
    return new LoginPage(DependencyScope::find<SessionManager>(parent), routeFlag(request.value), parent);
}

} // namespace dv
