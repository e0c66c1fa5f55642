#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

namespace dv::gallery {

// One picture of the kit gallery. build() makes the widget in the current
// appearance (the gallery draws each page light and dark); afterShow(), when set,
// runs once the widget is shown, for pages that open overlays; settleMs lets
// animations finish before the picture is taken. Every page is also built light
// and switched to dark while shown, and must then draw as the page built dark;
// pages of painter values, whose colours are inputs fixed when they are made,
// turn that check off with switchesLive.
struct GalleryPage {
    QString name;
    QSize size;
    std::function<QWidget *()> build;
    std::function<void(QWidget *)> afterShow = {};
    int settleMs = 350;
    bool switchesLive = true;
};

void registerPage(GalleryPage page);
const std::vector<GalleryPage> &pages();

struct Registrar {
    explicit Registrar(GalleryPage page) { registerPage(std::move(page)); }
};

// A page column with a caption over every sample, for pages that show many small elements.
class SampleSheet : public QWidget {
public:
    explicit SampleSheet(int columns = 1, QWidget *parent = nullptr);
    // Adds a captioned sample; the sheet takes ownership.
    void add(const QString &caption, QWidget *sample);

private:
    int m_columns;
    int m_count = 0;
};

// The widgets side by side, vertically centred, with the rest of the width left free.
QWidget *row(std::initializer_list<QWidget *> widgets, int spacing = 14);

} // namespace dv::gallery

// Registers a page: DV_GALLERY_PAGE(toasts, 800, 600) { return new QWidget; }
#define DV_GALLERY_PAGE(id, width, height)                                                                           \
    static QWidget *dvGalleryBuild_##id();                                                                            \
    static const ::dv::gallery::Registrar dvGalleryRegistrar_##id(                                                   \
        ::dv::gallery::GalleryPage{QStringLiteral(#id), QSize(width, height), &dvGalleryBuild_##id});                 \
    static QWidget *dvGalleryBuild_##id()
