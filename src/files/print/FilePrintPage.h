#pragma once

#include "files/details/FileDetailsBloc.h"
#include "files/print/FilePrintBloc.h"

#include <QtWidgets/QWidget>

#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QStackedLayout;

namespace dv {

class AppIconButton;
struct RouteRequest;

// One file's sheet in a print preview (route print), from which it is printed, shared as
// a PDF or laid out again with other options.
class FilePrintPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"پرینت مشخصات فایل";
    static constexpr int kPreviewWidth = 700;
    // Each zoom step, and how far from the column's width the sheet may be zoomed.
    static constexpr double kZoomStep = 1.25;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 5;
    // The space left on each side of a sheet fitted to the column.
    static constexpr int kSheetMargin = 6;

    FilePrintPage(FileDetailsServices services, const QString &fileId, QWidget *parent = nullptr);
    ~FilePrintPage() override;

    FilePrintBloc &bloc() const { return *m_bloc; }
    QPrintPreviewWidget *preview() const { return m_preview; }
    QPrinter &printer() const { return *m_printer; }
    AppIconButton *printButton() const { return m_print; }
    AppIconButton *shareButton() const { return m_share; }
    AppIconButton *settingsButton() const { return m_settings; }
    AppIconButton *zoomInButton() const { return m_zoomIn; }
    AppIconButton *zoomOutButton() const { return m_zoomOut; }
    AppIconButton *fitButton() const { return m_fit; }
    // The zoom at which the sheet is as wide as the column.
    double fitZoom() const;
    bool showsPreview() const;
    // How many times the preview asked for the sheet (tests).
    int previewRequests() const { return m_previewRequests; }

    // The shared copy of the sheet: a file named after the file's code in a folder of
    // the system's temporary space; "" when it could not be written.
    QString writeSharedPdf() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const FilePrintState &state);
    void applyZoom(double factor);
    void zoomBy(double step);
    void fitSheet();
    void openPrintDialog();
    void share();
    void openSettings();

    FilePrintBloc *m_bloc;
    std::unique_ptr<QPrinter> m_printer;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_sheet = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    AppIconButton *m_print = nullptr;
    AppIconButton *m_share = nullptr;
    AppIconButton *m_settings = nullptr;
    AppIconButton *m_zoomIn = nullptr;
    AppIconButton *m_zoomOut = nullptr;
    AppIconButton *m_fit = nullptr;
    // The sheet follows the column's width until the user zooms.
    bool m_fitted = true;
    int m_previewRequests = 0;
};

QWidget *buildFilePrintPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
