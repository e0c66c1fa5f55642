#pragma once

#include "common/controls/TextController.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace dv {

class ColorDotButton;

// The one-line title of the note and task forms: centred, size 22, no border, over the
// form's colour. Its text lives in the holder's controller.
class NoteTitleField : public QLineEdit {
    Q_OBJECT
public:
    NoteTitleField(const QString &hint, QWidget *parent = nullptr);
    void bind(const std::shared_ptr<TextController> &controller);

protected:
    bool event(QEvent *event) override;

private:
    void restyle();
    std::shared_ptr<TextController> m_controller;
    QMetaObject::Connection m_link;
};

// The body of the note and task forms: 7 to 20 lines, right to left, centred, Enter
// breaks the line, line breaks kept as the threads store them (CRLF, a blank in an empty
// line). Its text, with those breaks, lives in the holder's controller.
class NoteBodyField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMinLines = 7;
    static constexpr int kMaxLines = 20;

    NoteBodyField(const QString &hint, QWidget *parent = nullptr);
    void bind(const std::shared_ptr<TextController> &controller);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;

private:
    void restyle();
    void centre();
    int shownLines() const;
    std::shared_ptr<TextController> m_controller;
    QMetaObject::Connection m_link;
    bool m_writing = false;
};

// The eleven colour dots of palette codes 0 to 10, 35 across with a ring; the dot of the
// form's colour carries the tick. A tap reports the dot's colour.
class NoteColorRow : public QWidget {
    Q_OBJECT
public:
    explicit NoteColorRow(QWidget *parent = nullptr);
    void setSelectedColor(const QColor &color);
    const std::vector<ColorDotButton *> &dots() const { return m_dots; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(const QColor &color);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int perRow(int width) const;
    std::vector<ColorDotButton *> m_dots;
    QColor m_selected;
};

// The form's column: at most 700 wide and centred, scrolling down when it is longer than
// the page. Its background is the form's colour.
class NoteFormColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    explicit NoteFormColumn(QWidget *content, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    QColor m_color = Qt::white;
};

} // namespace dv
