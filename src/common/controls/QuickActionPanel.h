#pragma once

#include "common/icons/AppIcon.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;

namespace dv {

// One action of the home page's quick action bar.
struct QuickAction {
    QString title;
    AppIcon icon;
    std::function<void()> callback;
};

// The expanded quick action bar: a search field whose text the home page reads
// as a command, and a row of equal cells, one per action.
class QuickActionPanel : public QWidget {
    Q_OBJECT
public:
    QuickActionPanel(QList<QuickAction> actions, std::function<void(const QString &)> onSubmitted,
                     QWidget *parent = nullptr);
    QLineEdit *searchField() const { return m_search; }
    static QString hintText() { return QStringLiteral("دنبال چه فایلی هستی؟"); }

private:
    QLineEdit *m_search;
};

} // namespace dv
