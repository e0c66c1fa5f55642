#pragma once

#include "common/controls/TapArea.h"
#include "common/dialogs/Routes.h"
#include "common/icons/AppIcon.h"
#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"

#include <QtCore/QList>
#include <QtCore/QVariantAnimation>

#include <memory>

class QVBoxLayout;

namespace dv {

class AppButton;
class AppText;

// Who stands behind one file: the owner (the applicant of a request), the tenant and
// the guard, with their numbers, as far as the signed-in user may see them. Filled
// once when opened; choosing a person refills the name and the numbers.
class FilePeopleSheet {
public:
    enum Person { owner = 0, tenant = 1, guard = 2 };
    static constexpr QStringView kRefusalText =
        u"شما اجازه دسترسی به اطلاعات تماس این فایل را ندارید. برای اطلاع از مشخصات تماس این فایل به مدیریت یا مشاور مربوطه مراجعه نمایید.";
    static constexpr QStringView kCopiedText = u" کپی شد.";

    FilePeopleSheet(FileViewModel file, AccessRights accessRights);

    void selectPerson(int person);
    // The people the tab bar offers, in order; empty when it shows none.
    QList<int> tabs() const;
    QString tabLabel(int person) const;

    FileViewModel file;
    AccessRights accessRights;
    bool hasTenant = false;
    bool hasGuard = false;
    bool canSeeContacts = false;
    bool isRequest = false;
    bool hasVisitHours = false;
    int selectedPerson = owner;
    QString name;
    QString number1;
    QString number2;
    QString number3;
    QString number4;
    QString vacateDate;
    QString rent;
    QString mortgage;

private:
    void fillOwner();
};

// A tappable number of the sheet: an icon and the number, in white.
class PeopleNumberCell : public TapArea {
    Q_OBJECT
public:
    PeopleNumberCell(const AppIcon &icon, QString number, double size, QWidget *parent = nullptr);
    QString number() const { return m_number; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    QString m_number;
    double m_size;
};

// The people tabs: the chosen one on the sheet's gradient, the others white.
class PeopleTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 65;
    static constexpr int kSlideMs = 150;
    struct Tab {
        int person;
        AppIcon icon;
        QString label;
    };
    PeopleTabBar(QList<Tab> tabs, int selected, QWidget *parent = nullptr);
    const QList<Tab> &tabs() const { return m_tabs; }
    int selectedPerson() const { return m_selected; }
    // Where the chosen tab's ground stands now, as a tab index.
    double indicatorPosition() const { return m_position; }
    // As a tap on the tab of that person.
    void choose(int person);

Q_SIGNALS:
    void changed(int person);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int indexOf(int person) const;
    QList<Tab> m_tabs;
    int m_selected;
    double m_position;
    QVariantAnimation m_slide;
};

// The content of the people sheet.
class FilePeopleSheetView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 390;
    static constexpr int kResizeMs = 300;

    explicit FilePeopleSheetView(std::shared_ptr<FilePeopleSheet> sheet, QWidget *parent = nullptr);

    const FilePeopleSheet &sheet() const { return *m_sheet; }
    // What is shown now; the tab bar and the visit button are none when absent.
    AppText *nameText() const { return m_name; }
    AppText *refusalText() const { return m_refusal; }
    QList<PeopleNumberCell *> numberCells() const;
    PeopleTabBar *tabBar() const { return m_tabs; }
    AppButton *visitButton() const { return m_visit; }
    // The labels and values of the tenant's three columns.
    QStringList tenantTexts() const;
    TapArea *closeButton() const { return m_close; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    // The shown height moved: the sheet places itself again.
    void heightChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void showPerson();
    QWidget *personBody();
    int targetHeight() const;

    std::shared_ptr<FilePeopleSheet> m_sheet;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    AppText *m_name = nullptr;
    AppText *m_refusal = nullptr;
    PeopleTabBar *m_tabs = nullptr;
    AppButton *m_visit = nullptr;
    TapArea *m_close = nullptr;
    double m_shownHeight = 0;
    bool m_moving = false;
    QVariantAnimation m_resize;
};

// The sheet rising from the bottom, at most 390 wide.
class FilePeopleSheetRoute : public SheetRoute {
    Q_OBJECT
public:
    FilePeopleSheetRoute(std::shared_ptr<FilePeopleSheet> sheet, QWidget *context);
    FilePeopleSheetView *view() const { return m_view; }

private:
    FilePeopleSheetView *m_view;
};

// Opens the people sheet of the file for the user of those rights; returns at once.
FilePeopleSheetRoute *showFilePeopleSheet(const FileViewModel &file, const AccessRights &accessRights,
                                          QWidget *context);

} // namespace dv
