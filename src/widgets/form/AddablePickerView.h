#pragma once

#include <QtCore/QList>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppIconButton;
class AppSearchField;
class AppSpinner;

// The body of the district pickers (the account's districts for the file form and the
// filter, one city's public districts for the public ad): the search line, which also
// takes a new name, with the add button beside it and the cancel button that grows in
// while a name is typed; under it the rows, made again from what the picker shows, and
// a spinner in their place while the picker is busy.
class AddablePickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 500;
    static constexpr int kGrowMs = 150;

    bool isAddMode() const { return m_addMode; }
    AppSearchField *searchField() const { return m_search; }
    // None where the picker cannot add.
    AppIconButton *addButton() const { return m_add; }
    AppIconButton *cancelButton() const { return m_cancel; }

    // The first press opens add mode; the next one adds the typed name. Nothing while busy.
    void pressAdd();
    void pressCancel();

protected:
    struct Header {
        bool canAdd = true;
        // Between the cancel and the add button: fixed, or growing in with the cancel button.
        int addGap = 4;
        bool addGapGrows = false;
        // The search's hint in add mode; none keeps the search's own.
        std::optional<QString> addHint;
    };
    AddablePickerView(Header header, QWidget *parent);

    // The body's column, for what goes under the rows.
    QVBoxLayout *column() const { return m_column; }
    QWidget *rowParent() const { return m_list; }
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }
    void setAddMode(bool addMode) { m_addMode = addMode; }

    // The add controls and the busy look as they now stand; the rows go, so that the
    // picker makes them again (a row may be the one whose tap runs this).
    void renderFrame();
    void insertRow(int position, QWidget *row);
    QList<QWidget *> rowWidgets() const;
    // Closes the dialog the body is in.
    void closeDialog();

    virtual void render() = 0;
    // Adds the name typed into the search line.
    virtual QCoro::Task<> addTypedName() = 0;

private:
    void clearRows();

    std::optional<QString> m_addHint;
    int m_addGap;
    bool m_addMode = false;
    bool m_busy = false;
    QVariantAnimation m_grow;
    QVBoxLayout *m_column = nullptr;
    AppSearchField *m_search = nullptr;
    AppIconButton *m_cancel = nullptr;
    QWidget *m_gap = nullptr;
    AppIconButton *m_add = nullptr;
    AppSpinner *m_spinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace dv
