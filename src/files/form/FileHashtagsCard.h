#pragma once

#include "common/controls/TapArea.h"
#include "widgets/form/FormCardFrame.h"
#include "store/entities/Hashtag.h"

#include <QtCore/QList>

#include <vector>

class QScrollArea;

namespace dv {

class AppButton;
class FileFormSink;
class FileFormView;
class HashtagService;

// A chosen hashtag: a remove button and the title, on a raised chip.
class HashtagChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    HashtagChip(const Hashtag &hashtag, QWidget *parent = nullptr);
    const Hashtag &hashtag() const { return m_hashtag; }
    TapArea *removeButton() const { return m_remove; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Hashtag m_hashtag;
    TapArea *m_remove;
};

// Chips of different widths packed into three rows, each chip on the row that ends
// soonest; wider than its place, it scrolls sideways.
class HashtagChipWall : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 3;
    static constexpr int kSpacing = 3;
    explicit HashtagChipWall(QWidget *parent = nullptr);
    void setChips(const QList<HashtagChip *> &chips);
    // The row each chip stands in, in chip order.
    QList<int> rowsOfChips() const { return m_rowOf; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QList<HashtagChip *> m_chips;
    QList<int> m_rowOf;
    int m_contentWidth = 0;
};

// The hashtag card of the file form: the chosen hashtags as removable chips and the
// button that opens the picker. It keeps a view of the form's chosen list, taken again
// at every refresh().
class FileHashtagsCard : public FormCardFrame {
    Q_OBJECT
public:
    static constexpr int kEmptyHeight = 130;
    static constexpr int kFullHeight = 250;

    FileHashtagsCard(FileFormView &form, FileFormSink &sink, HashtagService &hashtags, QWidget *parent = nullptr);

    // The form drew its state again.
    void refresh();
    const std::vector<Hashtag> &chosen() const { return m_chosen; }
    QList<HashtagChip *> chips() const;
    AppButton *pickButton() const { return m_pick; }
    QScrollArea *chipScroll() const { return m_scroll; }
    void openPicker();

private:
    void redraw();
    void remove(int position);

    FileFormView &m_form;
    FileFormSink &m_sink;
    HashtagService &m_hashtags;
    std::vector<Hashtag> m_chosen;
    QScrollArea *m_scroll;
    HashtagChipWall *m_wall;
    QWidget *m_gap;
    AppButton *m_pick;
};

} // namespace dv
