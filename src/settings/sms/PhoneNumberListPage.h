#pragma once

#include "common/dialogs/ModalRoute.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QListView;

namespace dv {

class AppSearchField;
class SmsPanelScreen;
class SmsRecipients;

// The shown part of the recipients: the places of the numbers that match the search.
// A model over places, so that fifteen thousand numbers filter within a frame.
class PhoneNumberListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PhoneNumberListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    void show(const SmsRecipients *recipients, const QString &search);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QString numberAt(int row) const;

private:
    const SmsRecipients *m_recipients = nullptr;
    std::vector<qsizetype> m_places;
};

// "لیست شماره ها": the recipients of the bulk sending with a search over them; each row's
// delete button takes the number out of the recipients themselves, and the dialog hears it.
class PhoneNumberListPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"لیست شماره ها";

    // Opens the page over the whole window, above the dialog.
    static ModalRoute *open(SmsPanelScreen *screen, std::function<void()> onChanged);

    PhoneNumberListPage(SmsPanelScreen *screen, std::function<void()> onChanged, QWidget *parent = nullptr);

    AppSearchField *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QStringList shownNumbers() const;
    // The delete button of a shown row.
    void deleteShown(int row);

private:
    void search(const QString &text);

    QPointer<SmsPanelScreen> m_screen;
    std::function<void()> m_onChanged;
    AppSearchField *m_search = nullptr;
    QListView *m_list = nullptr;
    PhoneNumberListModel *m_model = nullptr;
    QString m_text;
};

} // namespace dv
