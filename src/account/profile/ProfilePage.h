#pragma once

#include "account/profile/ProfileBloc.h"
#include "account/profile/ProfileEmail.h"
#include "common/controls/AppSearchField.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppButton;
class AppText;
class AppTextField;
class MapPreviewBox;
class PageFrame;
class ProfileAvatarPicker;
class SessionManager;
class TapArea;
struct RouteRequest;

// One labelled text row of the profile form, with room for an element at its end.
class ProfileFieldRow : public QWidget {
    Q_OBJECT
public:
    ProfileFieldRow(const QString &key, const QString &label, const QString &text, KeyboardType keyboard, bool enabled,
                    int topMargin, QWidget *parent = nullptr);
    QString key() const { return m_key; }
    AppTextField *field() const { return m_field; }
    QWidget *endSlot() const { return m_end; }
    // Replaces the element at the end of the field (none for nullptr).
    void setEndElement(QWidget *element);

private:
    QString m_key;
    AppTextField *m_field;
    QWidget *m_end;
    QWidget *m_element = nullptr;
};

// The form of the profile over the state's user: every keystroke goes into that user
// at once; nothing is stored or sent before "ثبت".
class ProfileForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 700;
    static constexpr QStringView kEmailSentText = u"ایمیل تأییدیه ارسال شد.";
    static constexpr QStringView kChooseCityText = u"انتخاب شهر";

    explicit ProfileForm(ProfileBloc &bloc, QWidget *parent = nullptr);

    // The side margin of the rows for a screen width.
    static int sideMargin(int width);

    void render(const ProfileState &state);

    ProfileFieldRow *row(const QString &key) const { return m_rows.value(key); }
    QStringList rowKeys() const;
    ProfileAvatarPicker *avatar() const { return m_avatar; }
    TapArea *cityBox() const { return m_cityBox; }
    QString cityTitle() const;
    AppButton *mapButton() const { return m_mapButton; }
    MapPreviewBox *mapPreview() const { return m_map; }
    AppButton *saveButton() const { return m_save; }
    QScrollArea *scrollArea() const { return m_scroll; }
    EmailDecoration emailDecoration() const { return m_decoration; }
    // The control the e-mail row shows at its end: the "تأیید" button or the refresh icon.
    TapArea *emailAction() const { return m_emailAction; }
    std::optional<QString> initialEmail() const { return m_initialEmail; }

    // The form's actions, as its controls run them.
    void sendEmailConfirmation();
    void save();
    QCoro::Task<> pickCity();
    QCoro::Task<> pickLocation();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(const ProfileState &state);
    ProfileFieldRow *addRow(const QString &key, const QString &label, const std::optional<QString> &text,
                            KeyboardType keyboard, bool enabled = true, int topMargin = 10);
    void write(const QString &key, const QString &text);
    void emailChanged(const QString &text);
    void renderEmail();
    void placeMargins();

    ProfileBloc &m_bloc;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    bool m_built = false;
    QHash<QString, ProfileFieldRow *> m_rows;
    ProfileAvatarPicker *m_avatar = nullptr;
    TapArea *m_cityBox = nullptr;
    AppText *m_cityText = nullptr;
    AppButton *m_mapButton = nullptr;
    MapPreviewBox *m_map = nullptr;
    AppButton *m_save = nullptr;
    TapArea *m_emailAction = nullptr;
    EmailDecoration m_decoration = EmailDecoration::none;
    bool m_decorationShown = false;
    std::optional<QString> m_initialEmail;
    std::optional<qint64> m_initialEmailStatus;
    bool m_captured = false;
};

// The page of route "profile" ("مشخصات من").
class ProfilePage : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"مشخصات من";

    explicit ProfilePage(SessionManager &session, QWidget *parent = nullptr);
    ~ProfilePage() override;

    ProfileBloc &bloc() { return *m_bloc; }
    ProfileForm *form() const { return m_form; }
    PageFrame *frame() const { return m_frame; }

    // A system back: refused on the desktop, after the leaving check.
    QCoro::Task<bool> willPop() override;
    // The header's back control: the leaving check, then the page goes.
    void backTapped();

private:
    // The toasts of a missing name or city; true when both are there.
    bool leavingAllowed();
    void render(const ProfileState &state);

    ProfileBloc *m_bloc;
    PageFrame *m_frame = nullptr;
    ProfileForm *m_form = nullptr;
    bool m_closing = false;
};

QWidget *buildProfilePage(const RouteRequest &request, QWidget *parent);

} // namespace dv
