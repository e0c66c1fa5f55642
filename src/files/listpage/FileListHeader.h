#pragma once

#include "widgets/filecard/ListPageRules.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLineEdit;

namespace dv {

class AppDialog;
class AppIconButton;
class ColorDotButton;
class FileListBloc;
class KitTimer;

// The list header's badge button: a child with a count badge above it to the left of
// its centre, in the colours given (the home bar's BadgeIconButton is red only); a tap anywhere calls
// tapped(). A count below 1 shows no badge.
class CountBadgeButton : public QWidget {
    Q_OBJECT
public:
    CountBadgeButton(QWidget *child, QColor badgeColor = QColor(0xF4, 0x43, 0x36), QColor countColor = Qt::white,
                    QWidget *parent = nullptr);
    void setCount(std::optional<qint64> count);
    std::optional<qint64> count() const { return m_count; }
    // The badge's rectangle, empty without a badge.
    QRectF badgeRect() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_child;
    QColor m_badgeColor;
    QColor m_countColor;
    std::optional<qint64> m_count;
};

// The binder list's tools: search, pinned files, filter, sort, private files and the bin.
class FileListAppBar : public QWidget {
    Q_OBJECT
public:
    enum class Button { search, pin, filter, sort, privateFiles, bin };
    FileListAppBar(FileListBloc *bloc, QWidget *parent = nullptr);
    void setState(std::shared_ptr<const FileListState> state);
    // The buttons shown, from the reading side, and whether each is highlighted.
    std::vector<std::pair<Button, bool>> shownButtons() const;
    CountBadgeButton *binButton() const { return m_bin; }
    void press(Button button);

private:
    void rebuild();
    void openFilter();
    void openSortDialog();
    void choosePrivateFiles();

    FileListBloc *m_bloc;
    std::shared_ptr<const FileListState> m_state;
    CountBadgeButton *m_bin = nullptr;
};

// The six colour labels; a tap filters the list by one.
class LabelFilterBar : public QWidget {
    Q_OBJECT
public:
    LabelFilterBar(FileListBloc *bloc, QWidget *parent = nullptr);
    void setState(std::shared_ptr<const FileListState> state);
    void setDotsShown(bool shown);
    bool showsDots() const { return !m_dots.empty(); }

private:
    FileListBloc *m_bloc;
    std::shared_ptr<const FileListState> m_state;
    std::vector<ColorDotButton *> m_dots;
};

// The binder list's free-text search: the text lives in the state's text holder; Enter
// searches, the close button leaves the search.
class QuickSearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kHint = u"جستجوی سریع بر اساس نام،موبایل،آدرس،توضیحات , ...";
    QuickSearchBar(FileListBloc *bloc, QWidget *parent = nullptr);
    void setState(std::shared_ptr<const FileListState> state);
    QLineEdit *field() const { return m_field; }

private:
    FileListBloc *m_bloc;
    std::shared_ptr<const FileListState> m_state;
    QLineEdit *m_field;
};

// The header band of a binder list: four bars in one place, the one that fits the state
// slid in over 400 ms.
class FileListHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr int kSlideMs = 400;
    static constexpr int kDotsKeptMs = 300;

    FileListHeader(FileListBloc *bloc, QWidget *parent = nullptr);
    void setState(std::shared_ptr<const FileListState> state);
    // The selection bar of the file actions; until one is set the band stays empty there.
    void setSelectionBar(QWidget *bar);
    HeaderBar shownBar() const { return m_shown; }
    FileListAppBar *appBar() const { return m_appBar; }
    LabelFilterBar *labelBar() const { return m_labelBar; }
    QuickSearchBar *searchBar() const { return m_searchBar; }
    QWidget *selectionBar() const { return m_selectionBar; }
    // The bar's bottom offset as drawn now: 0 shown, −200 hidden.
    double bottomOffsetOf(HeaderBar bar) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *barOf(HeaderBar bar) const;
    void place();

    std::shared_ptr<const FileListState> m_state;
    FileListAppBar *m_appBar;
    LabelFilterBar *m_labelBar;
    QuickSearchBar *m_searchBar;
    QWidget *m_selectionBar;
    HeaderBar m_shown = HeaderBar::app;
    HeaderBar m_previous = HeaderBar::app;
    QVariantAnimation m_slide;
    KitTimer *m_dotsTimer;
};

// "ترتیب بر اساس": the sort fields of the list's trade and type and the two orders.
class SortDialog : public QObject {
    Q_OBJECT
public:
    using SaveHandler = std::function<void(const QString &field, const QString &order)>;
    SortDialog(const FileListState &state, SaveHandler onSave, QObject *parent = nullptr);

    std::vector<SortField> fields() const { return sortFields(m_tradeType, m_propertyType); }
    QString workingField() const { return m_field; }
    QString workingOrder() const { return m_order; }
    // A row switched on; a row switched off changes nothing.
    void chooseField(const QString &field) { m_field = field; }
    void chooseOrder(const QString &order) { m_order = order; }
    void save();
    AppDialog *show(QWidget *context);

private:
    QString m_field;
    QString m_order;
    std::optional<qint64> m_tradeType;
    std::optional<qint64> m_propertyType;
    SaveHandler m_onSave;
    QPointer<AppDialog> m_dialog;
};

} // namespace dv
