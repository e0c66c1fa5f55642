/*
 * Paints one file of a list, either as a card or as a table row, and keeps the pictures they need.
 * An item holds the list state, the context and its own file; paint works out the boxes from
 * these, mostly from the right edge leftwards, and hands repeated shapes to ItemPaintCache under
 * keys that name what varies in them. Pictures arrive later than they are asked for, so paint
 * falls back to a drawn substitute until a repaint finds them. The opaqueArea and notesArea
 * methods repeat paint's geometry and have to change together with it.
 */
#include "FileListItem.h"

#include "widgets/filecard/ItemPaintCache.h"

#include "common/assets/AssetImage.h"
#include "common/clock/KitTimer.h"
#include "common/icons/AppIcon.h"
#include "common/media/MediaAddress.h"
#include "common/media/NetworkImageLoader.h"
#include "common/text/AppFont.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "store/entities/FileNote.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// Fixed colours, taken from neither the palette nor the look, so they stay the same when the theme
// changes.
const QColor kBlue500(0x21, 0x96, 0xf3);
const QColor kRed500(0xF4, 0x43, 0x36);

// Right to left: the reading start is the right edge.
QRectF fromRight(const QRectF &within, double offset, double width)
{
    // In a box from 0 to 200, offset 23 and width 160 give the span from 17 to 177.
    return QRectF(within.right() - offset - width, within.top(), width, within.height());
}

} // namespace

// ---- pictures

ItemPictures::ItemPictures(QObject *parent) : QObject(parent), m_done(kBudgetKiB) {}

// Answers at once with what is held, which may be a null picture, and starts a load the first time
// a key is asked for. Callers paint a substitute for null and ask again on the repaint that
// follows the loaded signal.
QImage ItemPictures::picture(const QString &address, QSize box)
{
    if (address.isEmpty())
        return {};
    // The box is part of the key, so one address shown at two sizes is loaded and held twice.
    const QString key = address + u'@' + QString::number(box.width()) + u'x' + QString::number(box.height());
    // A null entry counts as found too, which keeps repaints during a load, or after a failed one,
    // from asking again.
    if (const QImage *found = m_done.object(key))
        return *found;
    // The entry has to be in place before the load starts: put in afterwards, it would overwrite a
    // picture that was delivered during the call.
    m_done.insert(key, new QImage(), 1); // asked once; a failure stays a null picture
    const ImageSize size{box, Qt::KeepAspectRatioByExpanding};
    QPointer self(this);
    auto done = [self, key](const QImage &image) {
        // The load can outlive this object, hence the guarded pointer. A null result leaves the
        // null entry as it is and announces nothing.
        if (!self || image.isNull())
            return;
        // The cost is in KiB to match the budget, and at least 1 so that small pictures count as
        // well: 300 x 80 pixels of four bytes are 96000 bytes and cost 93.
        self->m_done.insert(key, new QImage(image), int(std::max<qsizetype>(1, image.sizeInBytes() / 1024)));
        Q_EMIT self->loaded();
    };
    const QUrl url(address);
    // A local picture may come as a file URL or as a plain path; only the URL needs turning into a
    // path.
    if (isRemoteMedia(address))
        NetworkImageLoader::instance().load(url, size, this, done);
    else
        NetworkImageLoader::instance().loadFile(url.isLocalFile() ? url.toLocalFile() : address, size, this, done);
    return {};
}

QImage ItemPictures::asset(const QString &name)
{
    // Assets share the cache and the loaded signal of the other pictures. The box is twice the 150
    // x 40 ribbon in which the card draws them.
    return picture(assetImage(name), QSize(300, 80));
}

// ---- text

double fittedItemTextSize(const QString &text, double size, double width, bool bold)
{
    // Text is measured through the paint cache on the main thread only; any other thread measures
    // with a font of its own.
    const auto widthAt = [&](double at) {
        return QThread::currentThread() == QCoreApplication::instance()->thread()
                   ? ItemPaintCache::textWidth(text, at, bold)
                   : QFontMetricsF(appFont(at, bold)).horizontalAdvance(text);
    };
    // The second test covers a text without width, such as an empty one, and keeps the division
    // below from dividing by zero.
    const double wide = widthAt(size);
    if (wide <= width || wide <= 0)
        return size;
    // In half points, so that a window being resized lays out few sizes of each text; a
    // glyph's width does not shrink quite in step with its size, hence the last steps.
    double fitted = std::floor(2 * size * width / wide) / 2;
    // A text 100 wide at size 14 that must fit in 60 starts here at 8: 16.8 half points, rounded
    // down to 16. Each further step takes half a point off until the measured width fits.
    while (fitted > 1 && widthAt(fitted) > width)
        fitted -= 0.5;
    // A width of zero or less gives an estimate of zero or less and skips the loop, so the floor
    // of 1 also serves cells too narrow for their margins.
    return std::max(1.0, fitted);
}

// Draws through the paint cache on the main thread and directly on any other. A change to
// wrapping, cutting or alignment in the direct branch has to be matched in
// ItemPaintCache::drawText, or the two threads draw the same text differently.
void drawItemText(QPainter &painter, const QRectF &box, const QString &text, double size, const QColor &color,
                  bool bold, Qt::Alignment alignment, int lines)
{
    if (text.isEmpty())
        return;
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        ItemPaintCache::drawText(painter, box, text, size, color, bold, alignment, lines);
        return;
    }
    const QFont font = appFont(size, bold);
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // Two lines only where two lines fit; else one line cut with an ellipsis.
    const bool wrap = lines > 1 && metrics.lineSpacing() * lines <= box.height() + 1;
    // The 1 of slack above lets a box 32 high take two lines of up to 16.5 each. When they do not
    // fit, the text is cut to one line even though more were asked for.
    const QString shown = wrap ? text : metrics.elidedText(text, Qt::ElideRight, box.width());
    // Saved after the font and pen are set, so the restore undoes the clip alone and the caller's
    // painter keeps the new font and pen.
    painter.save();
    painter.setClipRect(box);
    // AlignAbsolute keeps left and right as given; without it Qt would swap them under a
    // right-to-left layout.
    painter.drawText(box, int(alignment | Qt::AlignAbsolute) | (wrap ? Qt::TextWordWrap : 0), shown);
    painter.restore();
}

// ---- the item

FileListItem::FileListItem(std::shared_ptr<const FileListState> state, FileViewModel file, int index,
                           std::shared_ptr<const ItemContext> context, QObject *parent)
    : QObject(parent), m_state(std::move(state)), m_file(std::move(file)), m_index(index),
      m_context(std::move(context))
{
    // contentChanged is not called from here, so a subclass has to start out with nothing derived
    // from the content, as the row does with its unset cells.
    loadMatchCount();
}

// Gives an existing item another file. The four members are replaced before contentChanged, so
// that whatever a subclass derives anew comes from the new content. The method itself asks for no
// redraw; that is left to the caller.
void FileListItem::setContent(std::shared_ptr<const FileListState> state, FileViewModel file, int index,
                              std::shared_ptr<const ItemContext> context)
{
    m_state = std::move(state);
    m_file = std::move(file);
    m_index = index;
    m_context = std::move(context);
    contentChanged();
    loadMatchCount();
}

void FileListItem::loadMatchCount()
{
    // Without a countMatches function in the context no count is ever scheduled.
    if (!countsMatches(*m_state, m_file) || !m_context->countMatches)
        return;
    // The number rises with each count scheduled. If the item gets a new file within the delay and
    // schedules again, the earlier timer finds a different number and does nothing.
    const quint64 ticket = ++m_countTicket;
    // The wait lets a fast scroll pass by without a count per file; the item is gone
    // by then when its file left the view.
    KitTimer::singleShot(kMatchCountDelayMs, this, [this, ticket] {
        // The count may have arrived by another way during the wait; then neither the call nor the
        // redraw is needed.
        if (ticket != m_countTicket || m_file.file().matchCount)
            return;
        m_context->countMatches(m_file.file());
        Q_EMIT redrawRequested();
    });
}

// Both the card's paint and its opaqueArea take the frame's colour from here, so the area reported
// as opaque follows the colour really painted.
QColor FileListItem::frameColor() const
{
    return itemFrameColor(m_context->look, deleted(), m_file.isSelected(), m_file.matchStatus(), m_file.file().label);
}

QString FileListItem::accessibleText() const
{
    // The texts come from the concrete form, so a card and a row of the same file may read
    // differently.
    return drawnTexts().join(u"، "_s);
}

void FileListItem::paintAvatar(QPainter &painter, const QRectF &box, const QString &address) const
{
    // Asked for at twice the box, so a 22 wide avatar loads 44 x 44 and has pixels to spare on a
    // dense screen. An empty address or a context without pictures gives a null image.
    const QImage image = m_context->pictures ? m_context->pictures->picture(address, box.size().toSize() * 2) : QImage();
    const QColor ring = AppPalette::card();
    // The round picture with its ring is the same on every frame and, without a picture,
    // on every card.
    const QString key = (image.isNull() ? u"avatar:none"_s : u"avatar:"_s + QString::number(image.cacheKey())) + u':'
                        + QString::number(ring.rgba(), 16);
    // Whatever the drawing below depends on must be named in the key, or one avatar would appear
    // in place of another. When the picture arrives its cacheKey makes a new key, so the stamp of
    // the placeholder is no longer used.
    ItemPaintCache::drawStamp(painter, box, key, [&](QPainter &p, const QRectF &r) {
        QPainterPath circle;
        circle.addEllipse(r);
        if (image.isNull()) {
            p.fillPath(circle, QColor(0xcf, 0xd8, 0xdc));
            AppIcon::mdi(u"account"_s).paint(p, r, r.height() * 0.8, QColor(0x54, 0x6e, 0x7a));
        } else {
            // The clip is lifted again before the ring is drawn, because half of the ring's stroke
            // lies outside the circle and would be cut off.
            p.setClipPath(circle);
            p.drawImage(r, image);
            p.setClipping(false);
        }
        p.setPen(QPen(ring, 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
    });
}

// Without notes this is an invitation to write one: icon, words and chevron. With notes it shows
// up to three authors' pictures at the right, the number of notes beside them and the chevron at
// the left.
void FileListItem::paintNotesSummary(QPainter &painter, const QRectF &box, bool card) const
{
    const File &f = m_file.file();
    if (!hasNotes(m_file)) {
        ItemPaintCache::drawIcon(painter, AppIcon::mdi(u"messageBulleted"_s), fromRight(box, 0, 18), 18, kBlue500);
        drawItemText(painter, fromRight(box, 23, box.width() - 40), u"یادداشت جدید"_s, 16, kBlue500, false,
                     Qt::AlignRight | Qt::AlignVCenter);
        ItemPaintCache::drawIcon(painter, AppIcon::mdi(u"chevronLeft"_s), QRectF(box.left(), box.top(), 16, box.height()), 16, kBlue500);
        return;
    }
    // The entries are positions in f.notes, one note standing for each author, and not authors
    // themselves.
    const auto authors = distinctNoteAuthors(f);
    const double avatar = 22;
    const double top = box.center().y() - avatar / 2;
    const int shown = int(std::min<size_t>(authors.size(), 3));
    // Drawn from the last to the first so that the first author, at the right edge, lies on top.
    // Each picture sits 12 further left and is 22 wide, so neighbours overlap by 10.
    for (int i = shown - 1; i >= 0; --i) {
        const auto author = f.notes[size_t(authors[size_t(i)])].user.target();
        paintAvatar(painter, QRectF(box.right() - 12 * i - avatar, top, avatar, avatar),
                    author ? author->image.value_or(QString()) : QString());
    }
    // The distance from the right edge to the text: the pictures plus a gap of 10. One picture
    // gives 32, three give 56, of which the pictures take 46.
    const double textRight = 32 + 12 * (shown - 1);
    // The two avatar terms cancel while the avatar is 22 wide, so the width is the box less 18 for
    // the chevron and less textRight. On a card the box starts 5 lower, which moves the centred
    // text down by 2.5.
    const QRectF text(box.left() + 18, box.top() + (card ? 5 : 0), box.width() - 18 - textRight - avatar + 22,
                      box.height() - (card ? 5 : 0));
    drawItemText(painter, text.adjusted(0, 0, -avatar + 22, 0), QString::number(f.notes.size()) + u" یادداشت"_s, 14,
                 kBlue500, false, Qt::AlignRight | Qt::AlignVCenter);
    ItemPaintCache::drawIcon(painter, AppIcon::mdi(u"chevronLeft"_s), QRectF(box.left(), box.top(), 18, box.height()), 18, kBlue500);
}

// A row splits its badges into lines and centres them in the cell; a card keeps a single line that
// starts at the left edge.
void FileListItem::paintBadges(QPainter &painter, const QRectF &box, bool rowForm) const
{
    const auto badges = fileBadges(*m_state, m_file, rowForm, m_context->nowMillis);
    const auto lines = rowForm ? badgeLines(badges) : std::vector<std::vector<FileBadge>>{badges};
    const double size = 28;
    const double lineGap = 3;
    // Two lines take 28 + 3 + 28 = 59, so the first starts 29.5 above the centre.
    const double total = double(lines.size()) * size + double(lines.size() - 1) * lineGap;
    double y = box.center().y() - total / 2;
    for (const auto &line : lines) {
        // The width is summed before drawing because centring needs it: two badges with a gap
        // between them are 59 wide.
        double width = 0;
        for (const auto &badge : line)
            width += badge.kind == FileBadge::Kind::gap ? 3 : size;
        // Badges run left to right whatever the page's direction; the row centres them.
        double x = rowForm ? box.center().x() - width / 2 : box.left();
        for (const auto &badge : line) {
            // A gap only moves the position on by 3; it must be counted with the same 3 in the sum
            // above, or the line would sit off centre.
            if (badge.kind == FileBadge::Kind::gap) {
                x += 3;
                continue;
            }
            const QRectF cell(x, y, size, size);
            const QColor face = AppPalette::card();
            if (badge.kind == FileBadge::Kind::age) {
                const double radius = rowForm ? 15 : 14;
                const QColor ink = AppPalette::accent();
                // The number is painted into the stamp, so it belongs in the key together with the
                // radius, which differs between row and card, and both colours.
                const QString key = u"age:"_s + QString::number(badge.age) + u':' + QString::number(radius) + u':'
                                    + QString::number(face.rgba(), 16) + u':' + QString::number(ink.rgba(), 16);
                ItemPaintCache::drawStamp(painter, cell, key, [&](QPainter &p, const QRectF &r) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(face);
                    p.drawRoundedRect(r, radius, radius);
                    drawItemText(p, r, QString::number(badge.age), 12, ink, true);
                });
            } else {
                const AppIcon icon = AppIcon::mdi(badge.icon);
                // Files whose badge has the same icon and colour share one stamp; the palette's
                // card colour is in the key so that a theme change makes a new one.
                const QString key = u"badge:"_s + QString::number(icon.codePoint()) + u':'
                                    + QString::number(badge.color.rgba(), 16) + u':' + QString::number(face.rgba(), 16);
                ItemPaintCache::drawStamp(painter, cell, key, [&](QPainter &p, const QRectF &r) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(face);
                    p.drawEllipse(r);
                    icon.paint(p, r, 18, badge.color);
                });
            }
            x += size;
        }
        y += size + lineGap;
    }
}

// ---- card

void FileCardItem::paint(QPainter &painter, const QRectF &rect) const
{
    // The layers go from back to front: frame, header or cover, ribbon, code, unseen dot, badges,
    // then the body line by line. The body's lines and dividers add up to 225. Since notesArea
    // takes the last 30 of kBodyHeight as the notes line, a changed line height has to be carried
    // over to that constant.
    const ItemLook &look = m_context->look;
    const File &f = m_file.file();
    const bool selected = m_file.isSelected();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const CardFrame frame = cardFrame(rect, look);
    const QRect pixels = frame.pixels;
    const QRectF inner(pixels);
    const int radius = frame.radius;
    const QRectF header(inner.left(), inner.top(), inner.width(), kHeaderHeight);
    const QRectF body(inner.left() + 3, header.bottom(), inner.width() - 6, kBodyHeight);
    const QRectF nameBox(body.left(), body.top(), body.width(), 32);
    const QRectF ribbon(header.center().x() - 75, header.top(), 150, 40);
    const QString cover = coverDocument(m_file);
    // Until the cover is loaded, and when there is none, the image is null and the header is drawn
    // plain. The choice is made anew on each paint, so the repaint after loading brings the cover
    // in.
    const QImage image = cover.isEmpty() || !m_context->pictures
        ? QImage()
        : m_context->pictures->picture(cover, header.size().toSize());
    const QImage ribbonImage = m_context->pictures ? m_context->pictures->asset(fileLabelImage(f.label, look.dark)) : QImage();
    const bool plainHeader = image.isNull();
    const bool drawnTab = ribbonImage.isNull();
    const QColor frameFill = frameColor();
    const QColor headerFill = headerColor(plainHeader);
    const QColor face = AppPalette::card();

    // The frame, its top part in the header's colour: plain rectangles and four small
    // pictures of the round corners.
    {
        const int top = pixels.top();
        const int left = pixels.left();
        const int width = pixels.width();
        const int headerHeight = int(kHeaderHeight);
        // QRect::bottom is the last row inside the rectangle; adding 1 gives the first row below
        // it, which the sums here need.
        const int bottom = pixels.bottom() + 1;
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Four bands from top to bottom: between the upper corners, the rest of the header, the
        // frame, and between the lower corners. They meet without overlapping, so a see-through
        // colour is not laid on twice.
        painter.fillRect(QRect(left + radius, top, width - 2 * radius, radius), headerFill);
        painter.fillRect(QRect(left, top + radius, width, headerHeight - radius), headerFill);
        painter.fillRect(QRect(left, top + headerHeight, width, bottom - radius - top - headerHeight), frameFill);
        painter.fillRect(QRect(left + radius, bottom - radius, width - 2 * radius, radius), frameFill);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto corner = [&](const QColor &color, int x, int y, Qt::Corner which) {
            const QString key = u"corner:"_s + QString::number(int(which)) + u':' + QString::number(color.rgba(), 16);
            ItemPaintCache::drawStamp(painter, QRectF(x, y, radius, radius), key, [&](QPainter &p, const QRectF &box) {
                const double r = box.width();
                const bool right = which == Qt::TopRightCorner || which == Qt::BottomRightCorner;
                const bool lower = which == Qt::BottomLeftCorner || which == Qt::BottomRightCorner;
                QPainterPath disc;
                // A square of side 2r with corners of radius r is a full disc. Shifting it by -r
                // to the left or upwards leaves just the wanted quarter inside the stamp, whose
                // own origin is 0, 0.
                disc.addRoundedRect(QRectF(right ? -r : 0, lower ? -r : 0, 2 * r, 2 * r), r, r);
                p.fillPath(disc, color);
            });
        };
        // With a radius of zero the four bands already cover the whole frame.
        if (radius > 0) {
            corner(headerFill, left, top, Qt::TopLeftCorner);
            corner(headerFill, left + width - radius, top, Qt::TopRightCorner);
            corner(frameFill, left, bottom - radius, Qt::BottomLeftCorner);
            corner(frameFill, left + width - radius, bottom - radius, Qt::BottomRightCorner);
        }
    }
    if (plainHeader) {
        ItemPaintCache::drawIcon(painter, AppIcon::mdi(u"image"_s), header, 80,
                                 look.dark ? QColor(0x60, 0x7d, 0x8b) : QColor(0x90, 0xa4, 0xae));
    } else {
        // The cover cut to the header's corners once, not on every frame.
        const QString key = u"cover:"_s + QString::number(image.cacheKey()) + u':' + QString::number(radius);
        ItemPaintCache::drawStamp(painter, header, key, [&](QPainter &p, const QRectF &box) {
            QPainterPath shape;
            // The shape reaches one radius below the header, so its lower round corners fall
            // outside and only the upper two are cut.
            shape.addRoundedRect(QRectF(box.left(), box.top(), box.width(), box.height() + radius), radius, radius);
            p.setClipPath(shape);
            // The middle of the picture is cut out in the header's proportions. A 400 x 200
            // picture in a 100 x 100 box would scale to 200 x 100, so the source is the 200 x 200
            // square that starts at x 100.
            const QSizeF scaledSize = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF source((scaledSize.width() - box.width()) / 2 * image.width() / scaledSize.width(),
                                (scaledSize.height() - box.height()) / 2 * image.height() / scaledSize.height(),
                                box.width() * image.width() / scaledSize.width(),
                                box.height() * image.height() / scaledSize.height());
            p.drawImage(box, image, source);
        });
    }
    if (drawnTab) {
        // The tab's top is cut by the card's edge: only its lower, rounded end shows.
        const QColor tabFill = labelStripColor(f.label);
        // The drawn tab is 130 wide, 10 less on each side than the ribbon's box. It takes the same
        // label colour as the strip at a row's right edge.
        ItemPaintCache::drawStamp(painter, ribbon.adjusted(10, 0, -10, 0), u"tab:"_s + QString::number(tabFill.rgba(), 16),
                                  [&](QPainter &p, const QRectF &box) {
                                      QPainterPath tab;
                                      tab.addRoundedRect(box.adjusted(0, -8, 0, 0), 8, 8);
                                      p.fillPath(tab, tabFill);
                                  });
    }
    if (!drawnTab)
        painter.drawImage(ribbon, ribbonImage);
    // The code goes over the ribbon's picture or the drawn tab, so it has to follow both.
    drawItemText(painter, ribbon, m_file.autoCode(), 22, Qt::white, true);
    if (isUnseenBy(m_file, signedInServerId(m_state->accessRights))) {
        const QRectF dot(header.right() - 5 - 12, header.top() + 5, 12, 12);
        const QColor ring = AppPalette::card();
        ItemPaintCache::drawStamp(painter, dot, u"unseen:"_s + QString::number(ring.rgba(), 16),
                                  [&](QPainter &p, const QRectF &box) {
                                      p.setPen(QPen(ring, 2));
                                      p.setBrush(kRed500);
                                      // Drawn 1 smaller on each side, half the pen's width, so
                                      // that the whole ring stays inside the stamp.
                                      p.drawEllipse(box.adjusted(1, 1, -1, -1));
                                  });
    }
    // Painted before the name's plate, which starts 8 above the header's foot and so lies over the
    // lowest 3 of this strip.
    paintBadges(painter, QRectF(header.left(), header.bottom() - 5 - 28, header.width(), 28), false);

    // body
    double y = body.top();
    const QColor dividerFill = cardDividerColor(look, deleted(), selected, f.label);
    // Takes y by reference: each divider also moves the position on by its own height of 1, as
    // priceLine does by 32.
    const auto divider = [&] {
        painter.fillRect(QRect(int(body.left()), int(y), int(body.width()), 1), dividerFill);
        y += 1;
    };
    // The name's box lies over the header's foot.
    ItemPaintCache::drawStamp(painter, nameBox.adjusted(0, -8, 0, 0), u"name:"_s + QString::number(face.rgba(), 16),
                              [&](QPainter &p, const QRectF &box) {
                                  QPainterPath shape;
                                  shape.addRoundedRect(box, 8, 8);
                                  p.fillPath(shape, face);
                              });
    // One right decides the name's colour and how the location is written; shownCustomerName gets
    // the same rights, so name and colour go together.
    const bool visible = mayShowSensitive(m_file, m_state->accessRights);
    drawItemText(painter, nameBox, shownCustomerName(m_file, m_state->accessRights), 18,
                 visible ? AppPalette::accent() : look.hiddenTextColor, false);
    y += 32;

    const auto figures = keyFigures(m_file);
    if (!figures.empty()) {
        const double slot = body.width() / double(figures.size());
        for (size_t i = 0; i < figures.size(); ++i) {
            // Figures run from right to left: the first takes the slot at the right edge, and
            // fewer figures get wider slots.
            const QRectF cell(body.right() - slot * double(i + 1), y, slot, 32);
            const double valueWidth = ItemPaintCache::textWidth(figures[i].value, look.valueTextSize, true);
            const double wordWidth = ItemPaintCache::textWidth(figures[i].word, look.titleTextSize, false);
            // The right end of value and word centred together. For a value 20 wide and a word 40
            // wide it lies 31 right of the centre: the value fills 11 to 31, the word -31 to 9,
            // with 2 between them.
            const double start = cell.center().x() + (valueWidth + 2 + wordWidth) / 2;
            // The extra 1 in the width keeps a text that fits exactly from being cut through
            // rounding.
            drawItemText(painter, QRectF(start - valueWidth, y, valueWidth + 1, 32), figures[i].value,
                         look.valueTextSize, look.valueColor, true);
            drawItemText(painter, QRectF(start - valueWidth - 2 - wordWidth, y, wordWidth + 1, 32), figures[i].word,
                         look.titleTextSize, look.titleColor);
        }
    }
    // Moves on even when there are no figures, so the lines below stand at the same height on
    // every card.
    y += 32;
    divider();
    const auto priceLine = [&](const QString &label, const QString &value) {
        // The label gets the right quarter and the amount the rest: on a card 230 wide the body is
        // 216, split into 54 and 162.
        const double labelWidth = body.width() / 4;
        drawItemText(painter, QRectF(body.right() - labelWidth, y, labelWidth, 32), label, look.titleTextSize,
                     look.titleColor, false, Qt::AlignRight | Qt::AlignVCenter);
        drawItemText(painter, QRectF(body.left(), y, body.width() - labelWidth, 32), groupThousands(value),
                     look.valueTextSize, look.valueColor, true, Qt::AlignLeft | Qt::AlignVCenter);
        y += 32;
    };
    priceLine(m_file.firstAmountLabel(), m_file.firstAmount());
    divider();
    priceLine(m_file.secondAmountLabel(), m_file.secondAmount());
    divider();
    drawItemText(painter, QRectF(body.left(), y, body.width(), 32), m_file.locationText(visible), look.valueTextSize,
                 look.valueColor, false, Qt::AlignCenter, 2);
    y += 32;
    divider();
    const QRectF agentLine(body.left(), y, body.width(), 30);
    const std::optional<User> user = m_state->accessRights ? m_state->accessRights->user() : std::nullopt;
    if (showsAgent(m_file, m_state->hasAgents, user)) {
        const auto agent = f.agent.target();
        const auto owner = f.user.target();
        // An agent without a picture gets the placeholder, not the owner's picture; the owner's is
        // used only when the file has no agent, together with the fixed word below.
        const QString picture = agent ? agent->image.value_or(QString()) : owner ? owner->image.value_or(QString()) : QString();
        const QString name = agent ? agent->fullName.value_or(QString()) : u"مدیر"_s;
        paintAvatar(painter, QRectF(agentLine.right() - 25, agentLine.center().y() - 12.5, 25, 25), picture);
        drawItemText(painter, QRectF(agentLine.left(), y, agentLine.width() - 30, 30), name, 12, look.titleColor,
                     false, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The date shares the agent's line from the left side and is drawn whether or not an agent is
    // shown.
    drawItemText(painter, agentLine, formatJalaliDate(f.date), 12, look.titleColor, false,
                 Qt::AlignLeft | Qt::AlignVCenter);
    y += 30;
    divider();
    paintNotesSummary(painter, QRectF(body.left(), y, body.width(), 30), true);
    painter.restore();
}

// The one source of the frame's pixels and radius for paint and opaqueArea. A rect of 230 x 380 at
// 0, 0 gives pixels 4 to 225 across and 4 to 375 down, so 222 x 372. The inner max keeps the
// clamp's upper bound from falling below zero when the rect is smaller than its margins.
FileCardItem::CardFrame FileCardItem::cardFrame(const QRectF &rect, const ItemLook &look)
{
    CardFrame frame;
    // Whole pixels, so that the card's surfaces are plain fills and only their corners need
    // smoothing: antialiased fills of the rounded surfaces cost more than the rest of a card.
    frame.pixels = QRect(QPoint(int(std::lround(rect.left() + 4)), int(std::lround(rect.top() + 4))),
                         QPoint(int(std::lround(rect.right() - 4)) - 1, int(std::lround(rect.bottom() - 4)) - 1));
    // A card narrower than its corners (a view squeezed to a few pixels) is drawn square.
    frame.radius = std::clamp(int(std::lround(look.cornerRadius)), 0,
                              std::max(0, std::min(frame.pixels.width(), int(kHeaderHeight)) / 2));
    return frame;
}

// Whether the header is plain is passed in and not looked up, so that opaqueArea can ask for the
// plain colour without touching the pictures.
QColor FileCardItem::headerColor(bool plainHeader) const
{
    const File &f = m_file.file();
    return plainHeader ? cardDividerColor(m_context->look, f.recycleBin, m_file.isSelected(), f.label) : frameColor();
}

QRegion FileCardItem::opaqueArea(const QRectF &rect) const
{
    const CardFrame frame = cardFrame(rect, m_context->look);
    const QRect &pixels = frame.pixels;
    const int radius = frame.radius;
    // An empty region claims nothing, which is the answer for a frame that lets the ground show
    // through.
    if (pixels.isEmpty() || frameColor().alpha() != 255)
        return {};
    // The surfaces painted in plain fills: the frame without its round corners, and the
    // header only where its colour covers (a plain header may be see-through).
    const int headerHeight = int(kHeaderHeight);
    const int bottom = pixels.bottom() + 1;
    // Asking for the plain colour covers both cases: under a cover the header is filled with the
    // frame's colour, already known to be opaque here.
    const bool headerCovers = headerColor(true).alpha() == 255;
    const int top = headerCovers ? pixels.top() : pixels.top() + headerHeight;
    // With the frame above, a radius of 10 and a covering header, this is rows 14 to 365 at full
    // width; the strips between the corners add rows 366 to 375 and 4 to 13.
    QRegion area(QRect(pixels.left(), top + (headerCovers ? radius : 0), pixels.width(),
                       bottom - radius - top - (headerCovers ? radius : 0)));
    area += QRect(pixels.left() + radius, bottom - radius, pixels.width() - 2 * radius, radius);
    if (headerCovers)
        area += QRect(pixels.left() + radius, pixels.top(), pixels.width() - 2 * radius, radius);
    return area;
}

// The last 30 of the body, where paint puts the notes summary. The area spans the full inner
// width, 3 more on each side than the painted line.
QRectF FileCardItem::notesArea(const QRectF &rect) const
{
    const QRectF inner = rect.adjusted(4, 4, -4, -4);
    return QRectF(inner.left(), inner.top() + kHeaderHeight + kBodyHeight - 30, inner.width(), 30);
}

// The location and the name pass through the same rights as in paint, so a reader of the
// accessible text learns them under the same rule. Badges, the agent and the notes count are not
// included.
QStringList FileCardItem::drawnTexts() const
{
    QStringList texts{m_file.autoCode(), shownCustomerName(m_file, m_state->accessRights)};
    for (const auto &figure : keyFigures(m_file))
        texts << figure.value + u' ' + figure.word;
    texts << m_file.firstAmountLabel() + u' ' + groupThousands(m_file.firstAmount())
          << m_file.secondAmountLabel() + u' ' + groupThousands(m_file.secondAmount())
          << m_file.locationText(mayShowSensitive(m_file, m_state->accessRights))
          << formatJalaliDate(m_file.file().date);
    return texts;
}

// ---- row

const std::vector<RowCell> &FileTableRow::cells() const
{
    // The texts of a row stay while its content does; the look only recolours them.
    if (!m_cells)
        m_cells = rowCells(*m_state, m_file);
    // The list is built on the first call after a change and then kept. The reference is good only
    // until contentChanged drops the list, so it must not be held across setContent.
    return *m_cells;
}

void FileTableRow::contentChanged()
{
    m_cells.reset();
}

// Shares the width among the cells, after 10 at the right edge for the label strip. A row 810 wide
// with shares 1, 2 and 1 has a unit of 200, giving 600 to 800, 200 to 600 and 0 to 200.
std::vector<QRectF> FileTableRow::cellBoxes(const QRectF &rect) const
{
    const auto &shown = cells();
    int shares = 0;
    for (const auto &cell : shown)
        shares += cell.share;
    // The lower bound of 1 avoids a division by zero when the row has no cells.
    const double unit = (rect.width() - 10) / std::max(1, shares);
    double right = rect.right() - 10;
    std::vector<QRectF> boxes;
    boxes.reserve(shown.size());
    for (const auto &cell : shown) {
        boxes.emplace_back(right - unit * cell.share, rect.top(), unit * cell.share, kRowHeight);
        right -= unit * cell.share;
    }
    return boxes;
}

QRegion FileTableRow::opaqueArea(const QRectF &rect) const
{
    // The pixels that lie wholly inside one cell of an opaque colour: the smoothed edges
    // between cells are blended over what lies beneath.
    const auto colors = cellColors();
    const auto boxes = cellBoxes(rect);
    QRegion area;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (colors[i].alpha() != 255)
            continue;
        const QRectF &box = boxes[i];
        // Rounded inwards: a cell from 100.4 to 200.6 counts only for the pixels 101 to 199.
        const QRect whole(QPoint(int(std::ceil(box.left())), int(std::ceil(box.top()))),
                          QPoint(int(std::floor(box.right())) - 1, int(std::floor(box.bottom())) - 1));
        // A cell too narrow to hold one whole pixel gives an invalid rectangle and is left out.
        if (whole.isValid())
            area += whole;
    }
    return area;
}

std::vector<QColor> FileTableRow::cellColors() const
{
    const auto &cells = this->cells();
    std::vector<QColor> colors;
    bool even = true;
    for (size_t i = 0; i < cells.size(); ++i) {
        // The shade alternates by column, starting with the even one at the right. There is one
        // colour per cell in the order of cells(), so colours, boxes and cells can be read with
        // the same index.
        colors.push_back(even ? rowCellColorEven(m_context->look, deleted(), m_file.isSelected(), m_file.file().label)
                              : rowCellColorOdd(m_context->look, deleted(), m_file.isSelected(), m_file.file().label));
        even = !even;
    }
    return colors;
}

double FileTableRow::textSizeIn(const RowCell &cell, double cellWidth) const
{
    const double size = m_context->look.valueTextSize;
    // The 4 is the margin of 2 on each side with which text cells are drawn; code cells are
    // measured with it as well.
    return cell.shrinks ? fittedItemTextSize(cell.text, size, cellWidth - 4) : size;
}

void FileTableRow::paint(QPainter &painter, const QRectF &rect) const
{
    const ItemLook &look = m_context->look;
    const File &f = m_file.file();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The row takes its height from kRowHeight and not from the rect, as cellBoxes does.
    const QRectF row(rect.left(), rect.top(), rect.width(), kRowHeight);
    // The strip fills the 10 that cellBoxes leaves free at the right, and ends 1 short of the row
    // at top and bottom.
    painter.fillRect(QRectF(row.right() - 10, row.top() + 1, 10, row.height() - 2), labelStripColor(f.label));
    const auto &cells = this->cells();
    const auto colors = cellColors();
    const auto boxes = cellBoxes(row);
    const bool visible = mayShowSensitive(m_file, m_state->accessRights);
    for (size_t i = 0; i < cells.size(); ++i) {
        const RowCell &cell = cells[i];
        const QRectF &box = boxes[i];
        // Each cell is filled before its content, since the fill would cover anything drawn
        // earlier in that box.
        painter.fillRect(box, colors[i]);
        switch (cell.kind) {
        case RowCell::Kind::text:
            drawItemText(painter, box.adjusted(2, 0, -2, 0), cell.text, textSizeIn(cell, box.width()), look.valueColor);
            break;
        case RowCell::Kind::code:
            drawItemText(painter, box, cell.text, textSizeIn(cell, box.width()), look.valueColor);
            if (isUnseenBy(m_file, signedInServerId(m_state->accessRights))) {
                // Drawn directly and not as a stamp, so the ring needs no inset here. The dot ends
                // 10 from the cell's right edge and is centred on the row.
                painter.setPen(QPen(AppPalette::card(), 2));
                painter.setBrush(kRed500);
                painter.drawEllipse(QRectF(box.right() - 10 - 11, box.center().y() - 5.5, 11, 11));
            }
            break;
        case RowCell::Kind::name:
            // The name keeps the look's size whatever the cell's shrinks says; only text and code
            // cells go through textSizeIn.
            drawItemText(painter, box.adjusted(2, 0, -2, 0), cell.text, look.valueTextSize,
                         visible ? AppPalette::accent() : look.hiddenTextColor);
            break;
        case RowCell::Kind::badges:
            paintBadges(painter, box, true);
            break;
        case RowCell::Kind::notes:
            paintNotesSummary(painter, box.adjusted(5, 0, -5, 0), false);
            break;
        }
    }
    painter.restore();
}

QRectF FileTableRow::notesArea(const QRectF &rect) const
{
    const auto &cells = this->cells();
    int shares = 0;
    for (const auto &cell : cells)
        shares += cell.share;
    // The same division as in cellBoxes, so a change to the strip's 10 or to the shares has to be
    // made in both. At least one cell is needed, because the last one is read.
    const double unit = (rect.width() - 10) / std::max(1, shares);
    // The notes cell is the last from the reading side: the leftmost.
    return QRectF(rect.left(), rect.top(), unit * cells.back().share, kRowHeight);
}

QStringList FileTableRow::drawnTexts() const
{
    QStringList texts;
    for (const auto &cell : cells()) {
        // Badges and notes are painted from the file and not from the cell's text, so their cells
        // add nothing to the list.
        if (cell.kind != RowCell::Kind::badges && cell.kind != RowCell::Kind::notes)
            texts << cell.text;
    }
    return texts;
}

} // namespace dv
