#pragma once

#include "account/LoginBloc.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AccountTile;
class AppButton;
class AppText;
class CodeBoxRow;
class ResendCodeLink;
class SessionManager;
class StepPanel;
class VerifyCodeInput;
struct RouteRequest;

// The login page's body: the steps over the logo, or, once signed in, the page the
// sign-in leads to. Drawn from each state of the holder; sends it what the user does.
class LoginView : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTermsSiteKey = u"SITE_URL";

    explicit LoginView(LoginBloc &bloc, QWidget *parent = nullptr);

    StepPanel *mobilePanel() const { return m_mobilePanel; }
    StepPanel *codePanel() const { return m_codePanel; }
    StepPanel *chooserPanel() const { return m_chooserPanel; }
    CodeBoxRow *mobileBoxes() const { return m_mobileRow; }
    CodeBoxRow *codeBoxes() const { return m_codeRow; }
    AppButton *requestButton() const { return m_requestButton; }
    AppButton *verifyButton() const { return m_verifyButton; }
    AppButton *newAccountButton() const { return m_newAccountButton; }
    AppButton *mobileBackButton() const { return m_mobileBack; }
    AppButton *chooserBackButton() const { return m_chooserBack; }
    ResendCodeLink *resendLink() const { return m_resend; }
    AppText *codeTitle() const { return m_codeTitle; }
    const std::vector<AccountTile *> &tiles() const { return m_tiles; }
    // The page the sign-in led to, once there.
    QWidget *destination() const { return m_destination; }
    // The terms address: the site setting followed by "terms".
    static QString termsAddress();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMobileStep();
    void buildCodeStep();
    void buildChooser();
    void render(const LoginState &state);
    void renderMobileStep(const LoginState &state);
    void renderCodeStep(const LoginState &state);
    void renderChooser(const LoginState &state);
    void showDestination(LoginStatus status);
    void chooseAccount(const Account &account);
    void chooseMembership(const AgentLink &link);
    void renderBackdrop();
    void placePanels();

    LoginBloc &m_bloc;
    QPixmap m_logo;
    QPixmap m_line;
    QImage m_backdrop;
    QImage m_blurred;

    StepPanel *m_mobilePanel = nullptr;
    StepPanel *m_codePanel = nullptr;
    StepPanel *m_chooserPanel = nullptr;

    QVBoxLayout *m_mobileRowSlot = nullptr;
    VerifyCodeInput *m_mobileInput = nullptr;
    CodeBoxRow *m_mobileRow = nullptr;
    std::optional<QString> m_mobileShown;
    AppButton *m_requestButton = nullptr;
    AppButton *m_mobileBack = nullptr;

    AppText *m_codeTitle = nullptr;
    QVBoxLayout *m_codeRowSlot = nullptr;
    VerifyCodeInput *m_codeInput = nullptr;
    CodeBoxRow *m_codeRow = nullptr;
    std::optional<QString> m_codeShown;
    bool m_loadingShown = false;
    AppButton *m_verifyButton = nullptr;
    ResendCodeLink *m_resend = nullptr;

    QScrollArea *m_tileArea = nullptr;
    QVBoxLayout *m_tileList = nullptr;
    std::vector<AccountTile *> m_tiles;
    std::optional<std::vector<Account>> m_accountsShown;
    std::optional<std::vector<AgentLink>> m_linksShown;
    AppButton *m_newAccountButton = nullptr;
    AppButton *m_chooserBack = nullptr;

    QPointer<QWidget> m_destination;
};

// The page of route "login": one holder for the page's life, started at once, or, when
// the page is built before it joins the window, once it is first shown there.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    LoginPage(SessionManager *session, bool addAccount, QWidget *parent = nullptr);
    ~LoginPage() override;

    LoginBloc &bloc() { return *m_bloc; }
    LoginView *view() const { return m_view; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start(SessionManager &session);

    bool m_addAccount;
    LoginBloc *m_bloc = nullptr;
    LoginView *m_view = nullptr;
};

// The route's builder: add-account mode when the query names "add_account".
QWidget *buildLoginPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
