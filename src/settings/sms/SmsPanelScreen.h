#pragma once

#include "settings/sms/SmsPanelBloc.h"
#include "settings/sms/SmsRecipients.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace dv {

class AppButton;
class AppDialog;
class AppText;
class PhoneBookRepository;
class SegmentedTabBar;
class SmsMessageField;

// One template in its tab: the subject with its buttons, then the text.
class SmsTemplateBox : public QWidget {
    Q_OBJECT
public:
    explicit SmsTemplateBox(const SmsTemplate &entry, QWidget *parent = nullptr);
    const SmsTemplate &entry() const { return m_entry; }
    AppText *contentText() const { return m_content; }

Q_SIGNALS:
    void editTapped();
    void deleteTapped();
    void sendTapped();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SmsTemplate m_entry;
    AppText *m_content = nullptr;
};

// The SMS panel's body: the active-panel card with its two commands over the two template
// tabs, in a column at most 700 wide. It keeps what its dialogs share for as long as the
// page is open: the provider ticked and chosen, the settings form's texts, the template
// fields and the recipients of a bulk sending. The secrets of the form stay in memory.
class SmsPanelScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr QStringView kActivePrefix = u"پنل فعال : ";
    static constexpr QStringView kDefaultTab = u"قالب پیش فرض";
    static constexpr QStringView kPersonalTab = u"قالب شخصی";
    static constexpr QStringView kDeleteTitle = u"حذف قالب پیامکی";
    static constexpr QStringView kDeleteText = u"آیا از حذف این قالب اطمینان دارید؟";

    SmsPanelScreen(SmsPanelBloc &bloc, ApiSession &session, LocalStore &hub, QWidget *parent = nullptr);
    ~SmsPanelScreen() override;

    // Half of what the width exceeds 700 by, on either side.
    static int sideMargin(int width) { return width > kMaxWidth ? (width - kMaxWidth) / 2 : 0; }
    int shownSideMargin() const { return m_margin; }

    void render(const SmsPanelState &state);
    const SmsPanelState &state() const { return m_bloc->state(); }

    AppText *activeText() const { return m_active; }
    AppButton *newTemplateButton() const { return m_newTemplate; }
    AppButton *settingsButton() const { return m_settings; }
    SegmentedTabBar *tabs() const { return m_tabs; }
    QList<SmsTemplateBox *> boxes(int tab) const;

    void openProviderDialog();
    void openNewTemplateDialog();
    void openEditDialog(const SmsTemplate &entry);
    void askDelete(const SmsTemplate &entry);
    void openBulkDialog(const SmsTemplate &entry);

    // The values the dialogs share.
    qint64 markedProviderId = -1;
    qint64 selectedProviderId = 0;
    std::optional<QString> token;
    std::optional<QString> sender;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> subject;
    std::optional<QString> text;
    SmsRecipients recipients;
    // Built by the bulk dialog, over the session's store.
    PhoneBookRepository &phoneBook();

    // A tapped provider row's work: the form's fields anew from its configuration.
    void chooseProvider(const SmsProvider &provider);
    SmsPanelBloc &bloc() const { return *m_bloc; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void place();
    void fillTab(int tab, bool personal, const std::vector<SmsTemplate> &templates);

    QPointer<SmsPanelBloc> m_bloc;
    ApiSession &m_session;
    LocalStore &m_hub;
    std::unique_ptr<PhoneBookRepository> m_phoneBook;
    int m_margin = 0;
    QWidget *m_column = nullptr;
    AppText *m_active = nullptr;
    AppButton *m_newTemplate = nullptr;
    AppButton *m_settings = nullptr;
    SegmentedTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QVBoxLayout *m_lists[2] = {nullptr, nullptr};
};

} // namespace dv
