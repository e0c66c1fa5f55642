#pragma once

#include "common/dialogs/AppDialog.h"
#include "common/controls/TapArea.h"
#include "files/details/VisitHours.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

namespace dv {

class AppButton;
class AppSwitch;
class AppText;

// The editor of a property's visit hours: whether it may be visited at any time, a
// morning and an afternoon range and the days someone is there. It changes its hours
// in place; the caller hears of them only through onSubmit. Read only, every control
// is off and there is no "ثبت".
struct VisitHoursEditor {
    VisitHours hours;
    bool readOnly = false;
    std::function<void(const Visit &visit)> onSubmit;
};

// Shows the editor in a dialog ("ساعت بازدید") and returns it at once.
AppDialog *showVisitHoursSheet(const std::shared_ptr<VisitHoursEditor> &editor, QWidget *context);

// A box that shows a time range and opens its picker when tapped.
class TimeRangeBox : public TapArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 55;
    explicit TimeRangeBox(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setActive(bool active);
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_active = true;
};

// One day of the days card: a tick on blue while chosen, else a cross on red.
class VisitDayChip : public TapArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;
    VisitDayChip(VisitDay day, QWidget *parent = nullptr);
    VisitDay day() const { return m_day; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VisitDay m_day;
    bool m_chosen = false;
};

// The editor's content.
class VisitHoursEditorView : public QWidget {
    Q_OBJECT
public:
    // The range pickers' bounds and the times they open at without a stored range.
    static constexpr int kMorningFirst = 6;
    static constexpr int kMorningLast = 15;
    static constexpr int kEveningFirst = 12;
    static constexpr int kEveningLast = 24;

    explicit VisitHoursEditorView(std::shared_ptr<VisitHoursEditor> editor, QWidget *parent = nullptr);

    const VisitHours &hours() const { return m_editor->hours; }
    AppSwitch *freeSwitch() const { return m_free; }
    TimeRangeBox *morningBox() const { return m_morning; }
    TimeRangeBox *eveningBox() const { return m_evening; }
    const QList<VisitDayChip *> &dayChips() const { return m_days; }
    // None when read only.
    AppButton *submitButton() const { return m_submit; }
    // The text a range box shows for a range.
    static QString rangeText(bool free, const std::optional<QString> &from, const std::optional<QString> &to);

    void refresh();

private:
    void openPicker(bool morning);
    void submit();

    std::shared_ptr<VisitHoursEditor> m_editor;
    AppSwitch *m_free;
    TimeRangeBox *m_morning;
    TimeRangeBox *m_evening;
    QList<VisitDayChip *> m_days;
    AppButton *m_submit = nullptr;
};

} // namespace dv
