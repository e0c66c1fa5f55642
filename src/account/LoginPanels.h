#pragma once

#include "services/account/AccountRecords.h"
#include "common/controls/TapArea.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace dv {

class AppButton;
class AppText;
class CodeBoxRow;
class KitTimer;
struct LoginState;

// A panel that slides up from the bottom edge of its parent page: 600 wide (less on a
// narrower page), rounded on top over a blurred copy of what lies behind it.
class StepPanel : public QWidget {
    Q_OBJECT
public:
    struct Motion {
        int durationMs = 300;
        QEasingCurve curve = QEasingCurve::Linear;
        int hiddenDrop = 600; // how far below the page's bottom the hidden panel's bottom is
    };
    static constexpr int kWidth = 600;
    static constexpr int kShownDrop = 10;

    StepPanel(Motion motion, QWidget *page);

    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // 0 hidden … 1 shown, as the animation has it now.
    double shownProgress() const { return m_progress; }
    // The panel's fixed height; unset: the content's.
    void setPanelHeight(std::optional<int> height);
    // Places the panel on its page for the current progress.
    void place();

    QVBoxLayout *content() const { return m_content; }
    // The picture the page gives for the blur: the page's own background.
    using Backdrop = std::function<QImage()>;
    void setBackdrop(Backdrop backdrop) { m_backdrop = std::move(backdrop); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int panelHeight() const;

    Motion m_motion;
    bool m_shown = false;
    double m_progress = 0;
    std::optional<int> m_height;
    QVariantAnimation *m_animation;
    QVBoxLayout *m_content;
    Backdrop m_backdrop;
};

// "Send again", inert for sixty seconds after each use, counting down meanwhile.
class ResendCodeLink : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSeconds = 60;
    static constexpr QStringView kLabel = u"ارسال مجدد کد";

    explicit ResendCodeLink(QWidget *parent = nullptr);
    int counter() const { return m_counter; }
    QString label() const;
    bool isActive() const { return m_counter == kSeconds; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void resendRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void tick();

    int m_counter = kSeconds;
    KitTimer *m_timer;
};

// One account the chooser offers: the person's own account, or a membership of an agency.
class AccountTile : public TapArea {
    Q_OBJECT
public:
    static AccountTile *personal(const Account &account, QWidget *parent = nullptr);
    // ownAccount: the person's own account for the small picture, when known.
    static AccountTile *agency(const AgentLink &link, const std::optional<Account> &ownAccount,
                               QWidget *parent = nullptr);

    // A tile and the gap under it take 110 of the chooser's height: the tile keeps its
    // height and the list scrolls when the tiles do not fit.
    static constexpr int kHeight = 106;

    QStringList lines() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit AccountTile(QWidget *parent);
    void addLine(const QString &text, double size);
    QVBoxLayout *m_lines;
    std::vector<AppText *> m_texts;
};

// The role line of an agency tile; empty for an unknown or absent role.
QString agencyRoleTitle(std::optional<qint64> type);
// The person's own account behind a membership: the first account with the link's
// agent mobile, else (no agent on the link) the first account, else the link's agent.
std::optional<Account> ownAccountOf(const AgentLink &link, const std::vector<Account> &accounts);
// The height of the chooser's title, tiles and buttons for its memberships: 110 each,
// 110 for the account, then room for the title and the buttons (more with the back
// button); never above 580. The panel's own margins come on top.
int chooserHeight(int agentLinkCount, bool addAccount);

} // namespace dv
