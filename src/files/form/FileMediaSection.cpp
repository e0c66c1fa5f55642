/*
 * Shows the form's media as square tiles in an image grid and a video grid, and carries their
 * uploads, removals and cover choice back to the form. The constructor splits the media list by
 * kind and gives each item one upload controller, which its tile and the batch of pending uploads
 * share. Removing a tile takes the item out of the section's lists, the form's own list and the
 * links together, then redraws. Busy state, cover changes and refresh requests go out as events
 * through the sink, while upload results are written straight into the shared items.
 */
#include "files/form/FileMediaSection.h"

#include "common/dialogs/Sheets.h"
#include "common/media/MediaTile.h"
#include "common/media/MediaUpload.h"
#include "common/text/AppText.h"
#include "files/form/FileFormCards.h"

#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// What the upload of pending media reads of the section.
class FileMediaSection::Uploads : public MediaUploadSection {
public:
    explicit Uploads(FileMediaSection &section) : MediaUploadSection(&section), m_section(section) {}
    bool isUploading() const override { return m_section.m_form.isBusy(); }
    // Reads the form's list at each call, so the links come in its current order and an item
    // already removed is left out.
    QList<MediaUploadLink> mediaLinks() const override
    {
        QList<MediaUploadLink> links;
        for (const MediaItemRef &item : m_section.m_form.media()) {
            for (const auto &[owner, link] : m_section.m_links) {
                if (owner == item)
                    links.append(link);
            }
        }
        return links;
    }
    void uploadingFinished() override { m_section.m_sink.add(FileFormBusyChanged{false}); }

private:
    FileMediaSection &m_section;
};

namespace {

// Also serves for laying out again: adding a widget that is already in the grid moves it to its
// new cell, which closes the hole a removal leaves. The height is fixed by hand: five tiles of
// side 82.5 make (5 + 3) / 4 = 2 rows, so 165 plus one spacing of 5 gives 170. With no tiles it is
// 0.
void fillGrid(QWidget *grid, const QList<MediaTile *> &tiles, double side)
{
    auto *layout = static_cast<QGridLayout *>(grid->layout());
    for (int i = 0; i < tiles.size(); ++i)
        layout->addWidget(tiles.at(i), i / FileMediaSection::kColumns, i % FileMediaSection::kColumns,
                          Qt::AlignLeading | Qt::AlignTop);
    const int rows = (static_cast<int>(tiles.size()) + FileMediaSection::kColumns - 1) / FileMediaSection::kColumns;
    grid->setFixedHeight(static_cast<int>(std::ceil(rows * side)) + std::max(0, rows - 1) * FileMediaSection::kRowSpacing);
}

QWidget *makeGrid(QWidget *parent)
{
    auto *grid = new QWidget(parent);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(FileMediaSection::kColumnSpacing);
    layout->setVerticalSpacing(FileMediaSection::kRowSpacing);
    for (int c = 0; c < FileMediaSection::kColumns; ++c)
        layout->setColumnStretch(c, 1);
    return grid;
}

} // namespace

// With width 400 and inset 20 the side is (400 - 40 - 30) / 4 = 82.5. The lower bound of 20 keeps
// the side positive when the width is too small for the insets and gaps.
FileMediaSection::FileMediaSection(FileFormView &form, FileFormSink &sink, UploadService *uploads, double width,
                                   double inset, QWidget *parent)
    : FormCardFrame(parent, 10, 10), m_form(form), m_sink(sink), m_uploads(uploads),
      // Four square tiles and the three gaps between them fill the width inside the insets.
      m_side(std::max(20.0, (width - 2 * inset - (kColumns - 1) * kColumnSpacing) / kColumns)),
      m_pending(new Uploads(*this))
{
    // The links must be complete before the first tileFor(), which looks up its controller here,
    // and before the pending uploads start at the end.
    for (const MediaItemRef &item : m_form.media()) {
        (item->isImage ? m_images : m_videos).push_back(item);
        m_links.emplace_back(item, std::make_shared<MediaUploadController>(m_uploads));
    }
    // A block per kind: its title, a gap and its grid, shown or hidden together.
    const auto block = [this](const QString &title, AppText *&titleText, QWidget *&grid) {
        auto *box = new QWidget(this);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        titleText = new AppText(title, {.size = 20}, box);
        grid = makeGrid(box);
        layout->addWidget(titleText);
        layout->addWidget(grid);
        column()->addWidget(box);
        return box;
    };
    m_imagesBlock = block(u"تصاویر فایل"_s, m_imagesTitle, m_imageGrid);
    m_gap = new QWidget(this);
    m_gap->setFixedHeight(10);
    // Only the images block is in the column so far, so the gap lands after it and the videos
    // block, added next, follows the gap.
    column()->insertWidget(1, m_gap);
    m_videosBlock = block(u"ویدئو های فایل"_s, m_videosTitle, m_videoGrid);
    for (const MediaItemRef &item : m_images)
        m_imageTiles.append(tileFor(item, true));
    for (const MediaItemRef &item : m_videos)
        m_videoTiles.append(tileFor(item, false));
    redraw();
    // In a widget tree a section scrolled out of view lives on, and so do its lists
    // and the uploads it started.
    startPendingMediaUploads(QPointer<MediaUploadSection>(m_pending));
}

FileMediaSection::~FileMediaSection() = default;

// The grids must exist already, since each tile is created as a child of its own. The fixed size
// drops the fraction of the side, 82.5 becoming 82, while fillGrid() keeps it for the height.
MediaTile *FileMediaSection::tileFor(const MediaItemRef &item, bool image)
{
    MediaUploadLink link;
    for (const auto &[owner, l] : m_links) {
        if (owner == item)
            link = l;
    }
    MediaTile::Options options;
    options.item = item;
    options.controller = link;
    options.size = m_side;
    options.onUploaded = retryResult(item);
    options.cover = image && isCover(item);
    auto *tile = new MediaTile(options, image ? m_imageGrid : m_videoGrid);
    tile->setFixedSize(static_cast<int>(m_side), static_cast<int>(m_side));
    // A retry marks the form busy; the callback from retryResult() ends that once no item is
    // uploading.
    connect(tile, &MediaTile::retryTapped, this, [this] { m_sink.add(FileFormBusyChanged{true}); });
    connect(tile, &MediaTile::deleteTapped, this, [this, tile, image] {
        // The position is looked up at the tap, not stored with the tile, because each removal
        // shifts the tiles behind it.
        const QList<MediaTile *> &tiles = image ? m_imageTiles : m_videoTiles;
        const int at = static_cast<int>(tiles.indexOf(tile));
        // The tile's own tap is still running: it goes once the tap is over.
        QMetaObject::invokeMethod(this, [this, at, image] { image ? removeImage(at) : removeVideo(at); },
                                  Qt::QueuedConnection);
    });
    // Only pictures can become the cover, so only their tiles have their context menu events
    // watched.
    if (image)
        tile->installEventFilter(this);
    return tile;
}

// The callback holds the item itself and only a guarded pointer to the section. The result
// therefore reaches the item even when the section is gone, and the form events and the redraw are
// skipped then. Without an address the old url stays and only the uploading mark is cleared.
MediaUploadResult FileMediaSection::retryResult(const MediaItemRef &item)
{
    QPointer<FileMediaSection> self(this);
    return [self, item](const std::optional<QString> &address) {
        if (address)
            item->url = *address;
        // Cleared before anyUploading() is asked, or this item would count as still on its way and
        // the form would stay busy.
        item->uploading = false;
        if (!self)
            return;
        // Another item still on its way keeps the form busy, so that it is not sent without it.
        if (!self->anyUploading())
            self->m_sink.add(FileFormBusyChanged{false});
        self->refresh();
    };
}

bool FileMediaSection::anyUploading() const
{
    const auto &media = m_form.media();
    return std::any_of(media.begin(), media.end(), [](const MediaItemRef &item) { return item->uploading; });
}

// Gives an empty string when there is no file or no cover. isCover() asks for a non-empty url, so
// that empty string matches no picture.
QString FileMediaSection::cover() const
{
    auto *file = const_cast<FileFormView &>(m_form).file();
    return file ? file->file().cover.value_or(QString()) : QString();
}

bool FileMediaSection::isCover(const MediaItemRef &item) const
{
    return item->isImage && !item->uploading && item->url && !item->url->isEmpty() && *item->url == cover();
}

bool FileMediaSection::offersCoverChoice(int image) const
{
    if (image < 0 || image >= int(m_images.size()))
        return false;
    const MediaItemRef &item = m_images.at(image);
    return item->url && !item->url->isEmpty() && !item->uploading && !isCover(item);
}

// Returns null for a position out of range or a picture that offers no choice; past that check the
// url is known to be set.
MessageSheetRoute *FileMediaSection::askForCover(int image)
{
    if (!offersCoverChoice(image))
        return nullptr;
    // The url is copied because the sheet's action runs later, when a removal may have shifted the
    // positions.
    const QString url = *m_images.at(image)->url;
    MessageSheet sheet;
    sheet.title = u"انتخاب عکس کاور"_s;
    sheet.message = u"آیا میخواهید این عکس به عنوان کاور انتخاب شود؟"_s;
    sheet.firstLabel = u"انتخاب"_s;
    sheet.secondLabel = u"منصـــرف شدم"_s;
    sheet.showSecond = true;
    QPointer<FileMediaSection> self(this);
    sheet.firstAction = [self, url] {
        if (self)
            self->m_sink.add(FileFormCoverChosen{url});
    };
    return MessageSheetRoute::present(std::move(sheet), this);
}

bool FileMediaSection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        // The pointer is only compared with the listed tiles; any other object gives -1 and goes
        // on to the base class. For a picture tile the event ends here even if no sheet opens.
        const int at = static_cast<int>(m_imageTiles.indexOf(static_cast<MediaTile *>(watched)));
        if (at >= 0) {
            askForCover(at);
            return true;
        }
    }
    return FormCardFrame::eventFilter(watched, event);
}

// Removing the cover first hands the role to a neighbour: the picture before it, or the second one
// when the first goes. Of A, B, C, removing B chooses A and removing A chooses B. A sole picture,
// or a neighbour without a url, leaves an empty cover.
void FileMediaSection::removeImage(int image)
{
    if (image < 0 || image >= int(m_images.size()))
        return;
    // A copy, not a reference: the erase below would leave a reference pointing at another
    // element, and removed() still needs this item.
    const MediaItemRef item = m_images.at(image);
    if (isCover(item)) {
        MediaItemRef next;
        if (image > 0)
            next = m_images.at(image - 1);
        else if (m_images.size() >= 2)
            next = m_images.at(1);
        m_sink.add(FileFormCoverChosen{next ? next->url.value_or(QString()) : QString()});
    }
    m_images.erase(m_images.begin() + image);
    // The tile is destroyed at once, which is why the delete tap reaches this function through a
    // queued call.
    delete m_imageTiles.takeAt(image);
    removed(item);
}

void FileMediaSection::removeVideo(int video)
{
    if (video < 0 || video >= int(m_videos.size()))
        return;
    const MediaItemRef item = m_videos.at(video);
    m_videos.erase(m_videos.begin() + video);
    delete m_videoTiles.takeAt(video);
    removed(item);
}

// Last step of both removals, run after the section's own lists have let the item go. The item
// leaves the form's list before anyUploading() is asked, so it no longer counts itself. Removing
// the only running upload thus ends the busy state, while removing the last finished item asks for
// a refresh instead.
void FileMediaSection::removed(const MediaItemRef &item)
{
    auto &media = m_form.media();
    media.erase(std::remove(media.begin(), media.end(), item), media.end());
    m_links.erase(std::remove_if(m_links.begin(), m_links.end(), [&](const auto &entry) { return entry.first == item; }),
                  m_links.end());
    redraw();
    if (!anyUploading() && item->uploading)
        m_sink.add(FileFormBusyChanged{false});
    else if (media.empty())
        m_sink.add(FileFormRefresh{});
}

void FileMediaSection::refresh() { redraw(); }

void FileMediaSection::redraw()
{
    // A tile is configured again only when its cover mark changes; the others are left as they
    // are.
    for (MediaTile *tile : std::as_const(m_imageTiles)) {
        MediaTile::Options options = tile->options();
        const bool cover = isCover(options.item);
        if (options.cover != cover) {
            options.cover = cover;
            tile->setConfiguration(options);
        }
    }
    fillGrid(m_imageGrid, m_imageTiles, m_side);
    fillGrid(m_videoGrid, m_videoTiles, m_side);
    const bool images = !m_images.empty();
    const bool videos = !m_videos.empty();
    m_imagesBlock->setVisible(images);
    // The gap separates two blocks, so with only one kind present it would be stray space.
    m_gap->setVisible(images && videos);
    m_videosBlock->setVisible(videos);
}

} // namespace dv
