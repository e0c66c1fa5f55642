#pragma once

#include "common/icons/AppIcon.h"

#include <QtWidgets/QWidget>

class QLineEdit;

namespace dv {

// One action of the home page's quick action bar; a tap on it emits the bar's
// actionTriggered() with its position in the list.
struct QuickAction {
    QString title;
    AppIcon icon;
};

// The expanded quick action bar: a search field whose text the home page reads
// as a command, and a row of equal cells, one per action.
class QuickActionPanel : public QWidget {
    Q_OBJECT
public:
    explicit QuickActionPanel(QList<QuickAction> actions, QWidget *parent = nullptr);
    QLineEdit *searchField() const { return m_search; }
    static QString hintText() { return QStringLiteral("دنبال چه فایلی هستی؟"); }

Q_SIGNALS:
    // The user submitted the command field.
    void submitted(const QString &text);
    // The user tapped the action at this position of the list.
    void actionTriggered(int index);

private:
    QLineEdit *m_search;
};

} // namespace dv
