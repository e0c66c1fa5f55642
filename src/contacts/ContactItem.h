#pragma once

#include "services/files/FileListArgs.h"
#include "store/entities/Contact.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace dv {

class AppIconButton;
class AppText;
class KitTimer;

// The files of a contact as the file list opens them: as the customer, or as the guard
// in the guards' column; every trade, the bin's files as well.
FileListArgs contactFileListArgs(const Contact &contact, qint64 roleCode);

// One contact in a column of the phone book: its name, mobile and (for guards and
// others) address, and a copy button while the pointer is over it. A tap opens the
// contact's files (the form, in the others' column); a long press or a right click
// the actions (the delete question, in the others' column).
class ContactItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    static constexpr QStringView kEditLabel = u"ویرایش";
    static constexpr QStringView kDeleteLabel = u"حذف";
    static constexpr QStringView kDeleteMessage = u"بعد از حذف مخاطب قادر به بازگردانی آن نخواهید بود!";
    static constexpr QStringView kDeleteAnimation = u"/lottie/anim_delete.json";

    ContactItem(Contact contact, int row, qint64 roleCode, QWidget *parent = nullptr);

    // The list gave this position a new entry.
    void setEntry(Contact contact, int row, qint64 roleCode);

    const Contact &contact() const { return m_contact; }
    int row() const { return m_row; }
    qint64 roleCode() const { return m_roleCode; }
    bool isHovered() const { return m_hovered; }
    AppIconButton *copyButton() const { return m_copy; }
    AppText *nameText() const { return m_name; }
    AppText *mobileText() const { return m_mobile; }
    AppText *addressText() const { return m_address; }

    // What the gestures do, for the page and the tests.
    void tap();
    void secondaryAction();
    void copyMobile();
    void askDelete();
    void showActions();

Q_SIGNALS:
    void openFilesRequested(const Contact &contact, qint64 roleCode);
    void editRequested(const Contact &contact, int row, qint64 roleCode);
    void deleteConfirmed(const Contact &contact, int row, qint64 roleCode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
    void setHovered(bool hovered);

    Contact m_contact;
    int m_row;
    qint64 m_roleCode;
    bool m_hovered = false;
    bool m_longPressed = false;
    AppText *m_name = nullptr;
    AppText *m_mobile = nullptr;
    AppText *m_address = nullptr;
    AppIconButton *m_copy = nullptr;
    KitTimer *m_pressTimer = nullptr;
};

} // namespace dv
