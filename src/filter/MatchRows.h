#pragma once

#include "common/controls/TapArea.h"
#include "filter/MatchingBloc.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace dv {

class AppButton;
class AppCheckBox;
class AppText;

// The tolerances of one range row around the file's own value: percentages of it, or
// counts taken from and added to it for the build year, rooms and floors.
struct MatchRange {
    FormInput input;
    QString value;
    // The file's trade with the request offset taken off, 0 without a file: it picks the label.
    qint64 tradeCode = 0;
    bool enabled = false;
    bool percentMode = true;
    qint64 lower = 10;
    qint64 upper = 20;

    // From the row's stored criterion, none for a row without one.
    static MatchRange make(const FormInput &input, const std::optional<FilterCriterion> &criterion, const QString &value,
                           qint64 tradeCode);
    static bool isCountKey(const QString &key);

    // Rounded half away from zero in percent mode.
    qint64 lowerBound() const;
    qint64 upperBound() const;
    QString minimumText() const { return QString::number(lowerBound()); }
    QString maximumText() const { return QString::number(upperBound()); }
    // "بین … تا …" with the unit of the input.
    QString summary() const;
    QString lowerLabel() const;
    QString upperLabel() const;
    // One press of a stepper.
    void stepLower();
    void stepUpper();

private:
    // The value as a real number (percent mode, "," removed) or a whole one (count mode); 0 when it is none.
    double realValue() const;
    qint64 wholeValue() const;
};

// What the page shows for a state: a range row per filtered input of the first card that
// the file has a value for, then the chip sections (the districts, the further cards).
struct MatchRowSpec {
    FormInput input;
    std::optional<FilterCriterion> criterion;
    QString value;
};
struct MatchSectionSpec {
    QString title;
    std::vector<FormToggle> chips;
};
struct MatchLayout {
    std::vector<MatchRowSpec> ranges;
    std::vector<MatchSectionSpec> sections;
};
// The total rent of rent trades (2 and 6) as one more input of the first card.
FormInput totalRentInput();
MatchLayout matchLayout(const MatchFilterState &state, const std::optional<FormInput> &extraInput);

// One range row: the check box with the label and the file's value on a band, then the
// lower stepper, the summary and the upper stepper.
class MatchRangeRow : public QWidget {
    Q_OBJECT
public:
    MatchRangeRow(QPointer<MatchingBloc> bloc, const MatchRowSpec &shape, qint64 tradeCode, QWidget *parent = nullptr);

    const MatchRange &range() const { return m_range; }
    AppCheckBox *checkBox() const { return m_check; }
    AppButton *lowerButton() const { return m_lowerButton; }
    AppButton *upperButton() const { return m_upperButton; }
    QString summaryText() const;
    QString labelText() const;

private:
    void redraw();
    void stepped(bool lower);

    QPointer<MatchingBloc> m_bloc;
    MatchRange m_range;
    QWidget *m_band = nullptr;
    AppCheckBox *m_check = nullptr;
    AppText *m_label = nullptr;
    AppText *m_summary = nullptr;
    AppButton *m_lowerButton = nullptr;
    AppButton *m_upperButton = nullptr;
};

// A chip of a section: rounded ends, dark blue while selected, its colour eased over 250 ms.
class MatchChip : public TapArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 35;
    MatchChip(FormToggle chip, bool selected, QWidget *parent = nullptr);

    const FormToggle &chip() const { return m_chip; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QColor shownColor() const;
    bool isAnimating() const { return m_fade.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FormToggle m_chip;
    bool m_selected = false;
    QVariantAnimation m_fade;
};

struct MatchCriteriaState {
    int rows = 0;
};

// A titled band of chips, three to a row, beside a divider as high as the rows.
class MatchCriteriaSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChipsPerRow = 3;
    static constexpr int kDividerPerRow = 45;

    MatchCriteriaSection(QPointer<MatchingBloc> bloc, const MatchSectionSpec &shape, QWidget *parent = nullptr);

    const MatchCriteriaState &sectionState() const { return m_state; }
    QString title() const { return m_title; }
    QList<QList<MatchChip *>> chipRows() const { return m_rows; }
    QWidget *divider() const { return m_divider; }

private:
    void redraw();

    QPointer<MatchingBloc> m_bloc;
    QString m_title;
    MatchCriteriaState m_state;
    QList<QList<MatchChip *>> m_rows;
    QWidget *m_divider = nullptr;
};

} // namespace dv
