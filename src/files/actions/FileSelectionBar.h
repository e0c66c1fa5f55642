#pragma once

#include "files/actions/FileActionDispatcher.h"

#include <QtWidgets/QWidget>

#include <vector>

class QHBoxLayout;

namespace dv {

class AppIconButton;
class AppText;

// One action button of the selection bar.
struct SelectionBarButton {
    QString key;
    // A Material Design Icons name, or empty with materialGlyph set.
    QString icon;
    char32_t materialGlyph = 0;

    bool operator==(const SelectionBarButton &) const = default;
};

// The bar that stands in the list header while a binder's list is in selection mode:
// the actions on every selected file, their count and the way out.
class FileSelectionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr char32_t kAssignGlyph = 0xEE96;
    static constexpr QStringView kAssignTitle = u"اختصاص به :";
    static constexpr QStringView kManagerEntry = u"مدیر";

    FileSelectionBar(FileActionServices services, QWidget *parent = nullptr);

    // Rebuilt with every state of the list; keeps nothing of it beyond the next state.
    void setState(const FileListState &state);

    // The buttons the state offers, in order.
    static std::vector<SelectionBarButton> buttonsFor(const FileListState &state);
    // The server ids of the selected files, in list order.
    static QStringList selectedIds(const FileListState &state);

    void runAction(const QString &key);

    QList<AppIconButton *> actionButtons() const { return m_buttons; }
    AppIconButton *closeButton() const { return m_close; }
    AppText *countText() const { return m_count; }

private:
    void rebuild();
    void sendToColleagues();
    void chooseAssignee();

    FileActionServices m_services;
    FileListState m_state;
    std::vector<SelectionBarButton> m_shown;
    QList<AppIconButton *> m_buttons;
    AppIconButton *m_close = nullptr;
    AppText *m_count = nullptr;
    QHBoxLayout *m_row = nullptr;
};

} // namespace dv
