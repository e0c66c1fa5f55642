#pragma once

#include "common/routing/RouteArguments.h"
#include "contacts/ContactsBloc.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppIconButton;
class AppSearchField;
class AccessRights;
class ContactItem;
struct RouteRequest;

// One role column of the phone book: its coloured header and its rows, which scroll by
// themselves and report how much lies below what they show.
class ContactColumn : public QWidget {
    Q_OBJECT
public:
    ContactColumn(int index, QWidget *parent = nullptr);

    int index() const { return m_index; }
    qint64 roleCode() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    QList<ContactItem *> items() const { return m_items; }
    // The header's plus button, in the others' column only.
    AppIconButton *addButton() const { return m_add; }

    // Shows the rows: entries kept where they stand take their new contact, rows beyond
    // the list go, new ones are appended.
    void show(const std::vector<Contact> &contacts);
    void scrollToTop();

Q_SIGNALS:
    // The rows moved: what lies below the visible part, in pixels.
    void scrolled(int extentAfter);
    void itemMade(ContactItem *item);

private:
    int m_index;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    AppIconButton *m_add = nullptr;
    QList<ContactItem *> m_items;
};

// The phone book (route "contact_list"): six role columns under one search field. The
// page asks the rights itself, since routes open by name from more places than the
// buttons that are shown only to those who may.
class ContactsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"لیست مخاطبین";
    static constexpr QStringView kRefusedText = u"دسترسی شما به این بخش توسط مدیریت محدود شده است.";
    static constexpr int kSearchWidth = 550;

    using OpenFiles = std::function<void(QWidget *context, const RouteArguments &arguments)>;

    // openFiles pushes route file_list by default.
    ContactsPage(ContactsServices services, bool allowed, OpenFiles openFiles = {}, QWidget *parent = nullptr);

    // None when the user may not open the phone book.
    ContactsBloc *bloc() const { return m_bloc; }
    AppSearchField *searchField() const { return m_search; }
    ContactColumn *column(int index) const { return m_columns[size_t(index)]; }

    // Opens the form for a new contact of the role "other".
    void openNewContactForm();
    void openEditForm(const Contact &contact, int row, qint64 roleCode);

private:
    void draw(const ContactsState &state);
    void wire(ContactItem *item);

    ContactsBloc *m_bloc = nullptr;
    LocalStore &m_hub;
    ApiSession &m_api;
    OpenFiles m_openFiles;
    AppSearchField *m_search = nullptr;
    std::array<ContactColumn *, 6> m_columns{};
    int m_drawnLoads = 0;
};

QWidget *buildContactsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
