#pragma once

#include "files/form/FileFormCustomizeBloc.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace dv {

class AppButton;
class AppSearchField;
class ToggleChip;
struct RouteRequest;

// Chips a row for a card: 4 when it has fewer than 5 toggles whose titles are each at
// most 12 characters and at most 29 together, else 3.
int customizeChipsPerRow(const FormCard &card);

// The page that hides options of the file form (route customize_form): the customisable
// cards with a chip per toggle, a search over them and "ذخیره تغییرات". Hidden flags
// change on the page only; the page closes once they are saved.
class FileFormCustomizePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr QStringView kTitle = u"شخصی سازی فرم ثبت فایل";
    static constexpr QStringView kHint = u"مواردی که نمی خواهید نمایش داده شود را انتخاب کنید.";
    static constexpr QStringView kSaveLabel = u"ذخیره تغییرات";

    FileFormCustomizePage(ApiSession &session, LocalStore &hub, FileService::TokenSource tokens = {},
                          QWidget *parent = nullptr);

    FileFormCustomizeBloc &bloc() { return *m_bloc; }
    AppSearchField *searchField() const { return m_search; }
    AppButton *saveButton() const { return m_save; }
    // The chips of the shown cards, in order.
    QList<ToggleChip *> chips() const;
    // The titles of the shown cards, in order.
    QStringList cardTitles() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const FileFormCustomizeState &state);
    QWidget *cardView(const FormCard &card);

    FileFormCustomizeBloc *m_bloc;
    QWidget *m_body = nullptr;
    QWidget *m_column = nullptr;
    AppSearchField *m_search = nullptr;
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    AppButton *m_save = nullptr;
    bool m_closing = false;
};

QWidget *buildFileFormCustomizePage(const RouteRequest &request, QWidget *parent);

} // namespace dv
