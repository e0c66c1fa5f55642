#pragma once

#include "files/story/StoryImageBloc.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace dv {

class PageFrame;
class StoryTemplateEditor;
struct RouteRequest;

// The four designs, two to a row, each a card with its picture and caption.
class StoryTemplateChooser : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 250;
    explicit StoryTemplateChooser(QWidget *parent = nullptr);
    static QString caption(int design);
    // The picture of a design's card: the app's asset, or a small drawing of the design
    // where the assets have none.
    static QPixmap preview(int design, QSize box);
    QList<QWidget *> tiles() const { return m_tiles; }

Q_SIGNALS:
    void chosen(int design);

private:
    QList<QWidget *> m_tiles;
};

// Route instagram: the chooser of a design, then the editor of the chosen one. Back
// from an editor returns to the chooser; back from the chooser leaves the page.
class StoryImagePage : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;
    static constexpr int kMaxBodyWidth = 700;

    StoryImagePage(FileDetailsServices services, const QString &query, QWidget *parent = nullptr);
    ~StoryImagePage() override;

    StoryImageBloc &bloc() const { return *m_bloc; }
    PageFrame *frame() const { return m_frame; }
    QString title() const;
    StoryTemplateChooser *chooser() const { return m_chooser; }
    StoryTemplateEditor *editor() const;
    // The side margin of the body at the page's width.
    static int sideMargin(int width) { return width > kMaxBodyWidth ? (width - kMaxBodyWidth) / 2 : 0; }
    // The outgoing body's picture while the cross-fade runs (tests).
    QWidget *fadingOut() const { return m_outgoing; }

    QCoro::Task<bool> willPop() override;
    // The header's back: the chooser again from an editor, else the page closes.
    void back();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const StoryImageState &state);
    void showBody(QWidget *body);
    void placeBody();
    void restoreDetailsTab();

    StoryImageBloc *m_bloc;
    PageFrame *m_frame = nullptr;
    QWidget *m_host = nullptr;
    QWidget *m_body = nullptr;
    QPointer<StoryTemplateChooser> m_chooser;
    QPointer<StoryTemplateEditor> m_editor;
    QWidget *m_outgoing = nullptr;
    QVariantAnimation *m_fade = nullptr;
    std::optional<InstagramStatus> m_shown;
    int m_shownTemplate = -2;
};

QWidget *buildStoryImagePage(const RouteRequest &request, QWidget *parent);

} // namespace dv
