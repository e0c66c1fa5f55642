/*
 * Builds a page from a title bar, a picture area and a row of tool cells, and ties it to an
 * ImageEditorBloc. The constructor lays out the widgets, subscribes draw() to the bloc's state,
 * then adds the start event with the image path. When a state carries image bytes under a new
 * editor key, draw() replaces the ImageCropEditor in the area. Tool taps reach that editor through
 * withEditor(), which compares keys first; confirm() sends the edit and its key back to the bloc.
 */
#include "ImageEditorPage.h"

#include "common/controls/Buttons.h"
#include "common/controls/TapArea.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/frames/ScreenBinding.h"
#include "common/icons/AppIcon.h"
#include "common/media/ImageCropEditor.h"
#include "common/media/ImageEditorBloc.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {

// One cell of the tool bar: a white icon of size 30.
class ToolCell : public TapArea {
public:
    ToolCell(AppIcon icon, QWidget *parent) : TapArea(parent), m_icon(std::move(icon))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    AppIcon icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath shape;
        shape.addRect(QRectF(rect()));
        paintInk(painter, shape, Qt::white);
        m_icon.paint(painter, QRectF(rect()), 30, Qt::white);
    }

private:
    AppIcon m_icon;
};

class ToolBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), AppPalette::actionIcon()); }
};

} // namespace

ImageEditorPage::ImageEditorPage(const QString &imagePath, QWidget *parent)
    : ImageEditorPage(imagePath, ImageEditorWork::onWorkers(), parent)
{
}

ImageEditorPage::ImageEditorPage(const QString &imagePath, ImageEditorWork work, QWidget *parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    m_bloc = new ImageEditorBloc(std::move(work), this);

    m_area = new QWidget;
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);

    auto *toolBar = new ToolBar;
    toolBar->setFixedHeight(kToolBarHeight);
    toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(toolBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Equal stretch and no gaps: a bar 400 wide gives each of the five cells 80. Capturing by
    // reference holds because the lambda is called only inside this constructor.
    const auto addTool = [&](const char *icon, std::function<void()> action) {
        auto *cell = new ToolCell(AppIcon::mdi(QString::fromLatin1(icon)), toolBar);
        connect(cell, &TapArea::tapped, this, std::move(action));
        row->addWidget(cell, 1);
        m_tools.append(cell);
    };
    addTool("refresh", [this] { withEditor([](ImageCropEditor &e) { e.reset(); }); });
    addTool("rotateRight", [this] { withEditor([](ImageCropEditor &e) { e.rotate(-90); }); });
    addTool("rotateLeft", [this] { withEditor([](ImageCropEditor &e) { e.rotate(90); }); });
    addTool("flipHorizontal", [this] { withEditor([](ImageCropEditor &e) { e.flip(); }); });
    // Must stay the last tool, since confirmAction() returns m_tools.last(). Unlike the header's
    // check, which calls confirm() directly, this tap does nothing without a current editor.
    addTool("crop", [this] { withEditor([this](ImageCropEditor &) { confirm(); }); });

    PageFrame::Options frame;
    frame.header.title = QStringLiteral("انتخاب تصویر");
    frame.header.actionIcon = AppIcon::mdi(QStringLiteral("check"));
    frame.header.showAction = true;
    frame.body = m_area;
    frame.bottom = {toolBar};
    auto *pageFrame = new PageFrame(frame);
    connect(pageFrame->headerBar(), &PageHeaderBar::actionTapped, this, &ImageEditorPage::confirm);
    fillBackground(pageFrame, PaletteSlot::background);
    m_frame = pageFrame;

    PageScaffold::Options scaffold;
    scaffold.background = PaletteSlot::fieldBackground;
    scaffold.body = pageFrame;
    auto *page = new PageScaffold(scaffold, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);

    followScreenState<ImageEditorState>(
        *m_bloc, this, [](const ImageEditorState &s) { return s.status == ImageCropperStatus::select; },
        [this](const ImageEditorState &) { draw(); });
    // Added last, so that draw() is subscribed and m_area and m_frame are set before the states it
    // leads to arrive.
    m_bloc->add(ImageEditorStarted{imagePath});
}

TapArea *ImageEditorPage::confirmAction() const
{
    return m_tools.isEmpty() ? nullptr : m_tools.last();
}

void ImageEditorPage::confirm()
{
    // The edit goes with the event; without an editor the holder hears key 0 and ignores it.
    ImageEditorConfirmed event;
    // withEditor() runs the lambda before it returns, so the local event is filled before it is
    // moved below.
    withEditor([&](ImageCropEditor &editor) {
        event.editorKey = m_editorKey;
        event.edit = editor.editDescription();
    });
    m_bloc->add(std::move(event));
}

// Drops the action when no editor exists or the state has moved on: with an editor built for key 1
// and a state at key 2, nothing runs.
void ImageEditorPage::withEditor(const std::function<void(ImageCropEditor &)> &action) const
{
    if (m_editor && m_editorKey == m_bloc->state().editorKey)
        action(*m_editor);
}

void ImageEditorPage::draw()
{
    const ImageEditorState &state = m_bloc->state();
    // Done before the early return, so the frame's colour is refreshed even when the editor stays.
    QPalette background = m_frame->palette();
    background.setColor(QPalette::Window, AppPalette::background());
    m_frame->setPalette(background);
    // One editor element per picture read; other states leave it as the user left it.
    if (!state.imageBytes || state.editorKey == m_editorKey)
        return;
    // Null on the first build, which delete accepts; later this also takes the old editor out of
    // the layout.
    delete m_editor;
    m_editor = new ImageCropEditor(state.picture, m_area);
    m_editorKey = state.editorKey;
    m_area->layout()->addWidget(m_editor);
    // The picture arrives after the page is shown: place it now, not a frame later.
    m_area->layout()->activate();
    // In a visible area the layout alone would show the new child only on a later event-loop pass;
    // in a hidden one it appears with its parent.
    if (m_area->isVisible())
        m_editor->show();
}

} // namespace dv
