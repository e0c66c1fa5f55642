#pragma once

#include "common/icons/AppIcon.h"
#include "common/theme/ThemeColor.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace dv {

class ActionReveal;
class AppIconButton;
class AppText;
class CountBadge;
class TapArea;

// One record of a list page (a district, a hashtag): its icon and title on a card that is
// one tap, the number of files that refer to it, and its action buttons, which grow in
// behind the menu button with a gap before, between and after them. The row counts its
// files once, unless it was made with a count an earlier row took.
class CountedRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 55;

    bool needsCount() const { return m_needsCount; }
    bool counting() const { return m_counting; }
    qint64 count() const { return m_count; }
    bool actionsShown() const { return m_actionsShown; }
    CountBadge *badge() const { return m_badge; }
    // The gap after the title, 10 wide while a count is running or above 0.
    bool showsCountGap() const { return m_count > 0 || m_counting; }
    AppIconButton *menuButton() const { return m_menu; }
    TapArea *card() const { return m_card; }
    QList<ActionReveal *> reveals() const { return m_reveals; }

    // Counts once: marks the count as running, asks the counter, keeps the answer and
    // reports it.
    void countFiles(const std::function<qint64()> &counter);
    // The given flag, or the opposite of the current one.
    void toggleActions(std::optional<bool> show = std::nullopt);

    // An action button as the rows draw it: round, on the page's background.
    static AppIconButton *actionButton(const char *icon, ThemeColor color);

Q_SIGNALS:
    void counted(qint64 count);
    void actionsRevealed();

protected:
    // knownCount: the record's count from an earlier row; none counts.
    CountedRow(const AppIcon &icon, const QString &title, std::optional<qint64> knownCount, QWidget *parent);
    // The buttons behind the menu button, in reading order; once, from the row's constructor.
    void setActions(const QList<AppIconButton *> &buttons);

private:
    void refresh();

    qint64 m_count = 0;
    bool m_needsCount = true;
    bool m_counting = false;
    bool m_actionsShown = false;
    TapArea *m_card = nullptr;
    AppText *m_title = nullptr;
    CountBadge *m_badge = nullptr;
    QWidget *m_countGap = nullptr;
    AppIconButton *m_menu = nullptr;
    QList<ActionReveal *> m_reveals;
};

} // namespace dv
