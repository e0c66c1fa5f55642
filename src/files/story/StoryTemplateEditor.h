#pragma once

#include "files/story/StoryDesigns.h"
#include "files/story/StoryImageBloc.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QScrollArea;
class QScrollBar;
class QFileDialog;

namespace dv {

class AppButton;
class ColorDotButton;
class LabeledCheckbox;
class AppDialog;

// The editor of one chosen design: the design at its real size, two rows of toggles,
// the palettes and the save button. Its settings start at the defaults and live as long
// as it does; the texts start from the file and the signed-in user.
class StoryTemplateEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kCustomStart = u"هر چه می خواهد دل تنگت بگو";
    static constexpr int kCaptureDelayMs = 20;
    static constexpr QStringView kMaximiseAdvice =
        u"دراونل تصویر طراحی شده توسط شما را در همین ابعاد پیش رو ذخیره می کند.\n\n"
        u"لذا جهت بهبود کیفیت تصویر نهایی بهتر است تا برنامه در حالت بزرگ شده در بیاورید.";

    StoryTemplateEditor(const StoryImageState &state, QWidget *parent = nullptr);
    ~StoryTemplateEditor() override;

    // The width of the design: the page's body, at most 700.
    void setDesignWidth(int width);

    int templateNumber() const { return m_template; }
    const StoryFlags &flags() const { return m_flags; }
    int palette() const { return m_palette; }
    QString backgroundPath() const { return m_background; }
    QString logoPath() const { return m_logo; }
    TextController *text(StoryText which) const { return m_texts[size_t(which)]; }
    StoryDesignArea *designArea() const { return m_area; }
    QList<LabeledCheckbox *> toggles() const { return m_toggles; }
    QList<ColorDotButton *> swatches() const { return m_swatches; }
    AppButton *saveButton() const { return m_save; }
    // The picker of an image that is open; none otherwise.
    QFileDialog *openPicker() const;

    void setFlags(const StoryFlags &flags);
    void setPalette(int palette);
    // Opens the file picker for the logo (true) or the background (false).
    void pickImage(bool logo);
    // Saves the design as PNG while the window is maximised; otherwise offers to maximise it.
    QCoro::Task<> saveImage();

Q_SIGNALS:
    // A save wrote its files: the Documents copy and the one reported to the user.
    void saved(const QString &documentsPath, const QString &reportedPath);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void composeTexts();
    void rebuild();
    void buildControls();
    void placeScrollBar();

    int m_template;
    std::optional<FileViewModel> m_file;
    std::optional<AccessRights> m_rights;
    StoryTextControllers m_texts{};
    StoryFlags m_flags;
    int m_palette = kInitialStoryPalette;
    QString m_background;
    QString m_logo;
    int m_width = 0;

    QScrollArea *m_scroll = nullptr;
    QScrollBar *m_bar = nullptr;
    StoryDesignArea *m_area = nullptr;
    QWidget *m_rowA = nullptr;
    QList<LabeledCheckbox *> m_toggles;
    QList<ColorDotButton *> m_swatches;
    AppButton *m_save = nullptr;
    QPointer<QFileDialog> m_picker;
};

} // namespace dv
