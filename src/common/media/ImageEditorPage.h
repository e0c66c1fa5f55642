#pragma once

#include <QtWidgets/QWidget>

namespace dv {

class ImageCropEditor;
class ImageEditorBloc;
class TapArea;
struct ImageEditorWork;

// The image editor's page (route "image_cropper", argument "image_path"): the
// picked picture with a square crop frame and the tool bar; confirming hands the
// edited JPEG to the pending route result and closes the page.
class ImageEditorPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kToolBarHeight = 60;

    explicit ImageEditorPage(const QString &imagePath, QWidget *parent = nullptr);
    // With the reading and rendering steps given (tests hold them back).
    ImageEditorPage(const QString &imagePath, ImageEditorWork work, QWidget *parent = nullptr);

    ImageEditorBloc &bloc() const { return *m_bloc; }
    ImageCropEditor *editor() const { return m_editor; }
    // The tool bar's cells from the start edge: reset, turn right, turn left, mirror, crop.
    QList<TapArea *> tools() const { return m_tools; }
    TapArea *confirmAction() const;

private:
    void draw();
    void confirm();
    void withEditor(const std::function<void(ImageCropEditor &)> &action) const;

    ImageEditorBloc *m_bloc;
    QWidget *m_area;
    ImageCropEditor *m_editor = nullptr;
    int m_editorKey = 0; // the state's key that m_editor was built for
    QList<TapArea *> m_tools;
    QWidget *m_frame;
};

} // namespace dv
