/*
 * Keeps the list of gallery pages and the layout helpers they share. Registrar objects add pages
 * during static initialisation, and the runner later reads the list to create its tests, so a page
 * has to be registered before then.
 */
#include "GalleryRegistry.h"

#include "common/text/AppText.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace dv::gallery {

namespace {
std::vector<GalleryPage> &registry()
{
    // Created on first use, because registrars in other source files may run before this file's
    // own globals are initialised.
    static std::vector<GalleryPage> all;
    return all;
}
} // namespace

void registerPage(GalleryPage page)
{
    registry().push_back(std::move(page));
}

const std::vector<GalleryPage> &pages()
{
    return registry();
}

SampleSheet::SampleSheet(int columns, QWidget *parent) : QWidget(parent), m_columns(columns)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(14);
}

void SampleSheet::add(const QString &caption, QWidget *sample)
{
    auto *cell = new QWidget(this);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    AppTextOptions small;
    small.size = 12;
    small.color = PaletteSlot::hint;
    // Captions are Latin notes read left to right, kept at the right like the samples.
    small.align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    auto *note = new AppText(caption, small, cell);
    note->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(note);
    sample->setParent(cell);
    column->addWidget(sample);
    // The cast holds because the constructor installs a QGridLayout and nothing here replaces it.
    auto *grid = static_cast<QGridLayout *>(layout());
    // Cells fill row by row: with 2 columns the fifth sample (m_count 4) goes to row 2, column 0.
    // The column count must be at least 1.
    grid->addWidget(cell, m_count / m_columns, m_count % m_columns, Qt::AlignTop);
    ++m_count;
}

QWidget *row(std::initializer_list<QWidget *> widgets, int spacing)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (auto *w : widgets)
        layout->addWidget(w, 0, Qt::AlignVCenter);
    layout->addStretch();
    return box;
}

} // namespace dv::gallery
