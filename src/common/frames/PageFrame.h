#pragma once

#include "common/frames/PageHeaderBar.h"

#include <QtWidgets/QWidget>

namespace dv {

// The usual content of a page: the header bar on top, the body in all the height
// left, and optional elements under it. Elements narrower than the page are centred.
class PageFrame : public QWidget {
    Q_OBJECT
public:
    struct Options {
        PageHeaderBar::Options header;
        QWidget *body = nullptr;
        QList<QWidget *> bottom;
    };

    explicit PageFrame(Options options, QWidget *parent = nullptr);

    PageHeaderBar *headerBar() const { return m_header; }
    QWidget *body() const { return m_body; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    PageHeaderBar *m_header;
    QWidget *m_body;
};

} // namespace dv
