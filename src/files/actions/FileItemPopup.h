#pragma once

#include "files/actions/FileMenuEntries.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QPixmap>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace dv {

struct FileActionServices;
class FileItemPopupOverlay;

// Where the menu and its label row stand in a window, from the item's box.
struct FileMenuGeometry {
    static constexpr double kMenuWidth = 180;
    static constexpr double kLabelRowHeight = 40;

    double menuHeight = 0;
    double left = 0;
    double top = 0;
    // The label row stands above the menu, as wide as it.
    QRectF labelRow() const { return QRectF(left, top - 45, kMenuWidth, kLabelRowHeight); }

    // windowSize: the usable size; item: the item's box in window coordinates.
    static FileMenuGeometry of(int entryCount, QSizeF windowSize, QRectF item);
};

// The popup of one list item: the window's content blurred and darkened, the item drawn
// again sharp at its place, the menu of its entries and, for a label code of 0 or
// more, the row of colour-label dots above it. The item keeps one for its life; every
// opening recomputes the entries and the geometry.
class FileItemPopup : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 250;
    static constexpr int kScaleStepMs = 90;

    using SelectHandler = std::function<void(const QString &key)>;

    explicit FileItemPopup(QObject *parent = nullptr);
    ~FileItemPopup() override;

    // Shows the popup over the item's window. labelCode -1 draws no label row.
    void open(QWidget *item, std::vector<FileMenuEntry> entries, qint64 labelCode, SelectHandler onSelect);
    // Removes the popup at once (the page that holds the item is going).
    void close();

    bool isOpen() const;
    const std::vector<FileMenuEntry> &entries() const { return m_entries; }
    const FileMenuGeometry &geometry() const { return m_geometry; }
    // The shown overlay, none while closed.
    QWidget *overlay() const;
    double opacity() const;

    // What a user does in the popup (the tests' way in too).
    void choose(int entry);
    void chooseLabel(qint64 code);
    void dismiss();

private:
    std::vector<FileMenuEntry> m_entries;
    FileMenuGeometry m_geometry;
    qint64 m_labelCode = -1;
    SelectHandler m_onSelect;
    QPointer<FileItemPopupOverlay> m_overlay;
    QVariantAnimation *m_fade = nullptr;
};

// The secondary tap on a file of a list: a draft goes straight to the delete-for-ever
// question; another file opens its menu in the item's popup when it offers anything.
// The choice runs through runMenuAction with the same item, state and index.
void openFileMenu(FileItemPopup &popup, QWidget *item, const FileListState &state, int index,
                  const FileActionServices &services);

} // namespace dv
