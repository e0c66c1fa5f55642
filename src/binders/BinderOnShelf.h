#pragma once

#include "binders/BinderSlots.h"
#include "services/wardrobes/BinderViewModel.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace dv {

class BindersBloc;
class KitTimer;
class LocalStore;

// What the binders screen gives a binder in its slot.
struct BinderOnShelfInputs {
    BinderViewModel binder = BinderViewModel(Dravonel{});
    qint64 shelfId = 0;
    bool canGrantAccess = false;
    bool isManager = false;
    int slotIndex = 0;
    bool inReorderLayer = false;
};

// What a binder element prepares from its inputs: the summary of its criteria (which also
// marks a broken binder), its label size and its popover's entries.
struct BinderActionSheet {
    BinderViewModel binder = BinderViewModel(Dravonel{});
    QString summary;
    double labelSize = 0;
    std::vector<BinderActionEntry> entries;

    static BinderActionSheet prepare(LocalStore &hub, const BinderOnShelfInputs &inputs, double slotWidth, bool drawnLook);
};

// The menu of one binder over the darkened, blurred window: a sharp copy of the binder
// where it stands and a card of entries beside it (or above or below it). It fades in over
// 250 ms and the card swells and settles in two chained 90 ms scales. A tap beside the card
// fades it out; a tap on an entry closes it at once and runs the entry's code. Escape closes
// it. It lives on the window until it is closed or its binder goes.
class BinderPopover : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 250;
    static constexpr int kScaleStepMs = 90;

    BinderPopover(std::vector<BinderActionEntry> entries, std::function<void(int code)> onEntry);
    ~BinderPopover() override;

    // Shows it over the window of the context; origin and size: the binder's rectangle in
    // the window's coordinates.
    void open(QWidget *context, const QPixmap &binder, QPointF origin, QSizeF size);
    // Removes it without fading (the back action and an entry's tap).
    void remove();
    // Fades out, then removes itself.
    void dismiss();

    bool isShown() const { return m_overlay != nullptr; }
    QWidget *overlay() const;
    QRectF menuRect() const { return m_menu; }
    QRectF binderRect() const { return m_binderRect; }
    // Where entry i lies, in the overlay's coordinates (the menu at its settled size).
    QRectF entryRect(int index) const;
    double fade() const { return m_fade; }
    double menuScale() const { return m_scale; }
    const std::vector<BinderActionEntry> &entries() const { return m_entries; }

Q_SIGNALS:
    void closed();

private:
    class Overlay;
    friend class Overlay;
    void tapAt(QPointF point);

    std::vector<BinderActionEntry> m_entries;
    std::function<void(int)> m_onEntry;
    QPointer<QWidget> m_overlay;
    QPixmap m_binder;
    QImage m_backdrop;
    QRectF m_binderRect;
    QRectF m_menu;
    double m_fade = 0;
    double m_scale = 1;
    QVariantAnimation *m_fadeAnimation = nullptr;
    QVariantAnimation *m_swell = nullptr;
    QVariantAnimation *m_settle = nullptr;
};

// A binder on the binders screen of one wardrobe: its picture or drawing, its label, its
// file count and a red badge with the files its viewer has not seen. A tap opens its files
// (recounting it when that list closes), a long press or a right click its popover; a
// broken binder offers only its removal. In the reorder layer it takes no input.
class BinderOnShelf : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    BinderOnShelf(LocalStore &hub, BindersBloc *bloc, BinderOnShelfInputs inputs, QWidget *parent = nullptr);
    ~BinderOnShelf() override;

    // New inputs from the screen: prepared again.
    void setInputs(BinderOnShelfInputs inputs);
    const BinderOnShelfInputs &inputs() const { return m_inputs; }
    const BinderViewModel &binder() const { return m_sheet.binder; }
    const BinderActionSheet &sheet() const { return m_sheet; }
    bool drawnLook() const { return m_drawn; }
    bool isBroken() const { return m_sheet.binder.binder().isBroken; }
    // The asset picture drawn under the label.
    QString pictureName() const;
    BinderLabelMetrics labelMetrics() const;
    // The badge's rectangle, or an empty one without unseen files.
    QRectF badgeRect() const;
    QString countText() const;

    void openBinder();
    void showPopover();
    void showBrokenDialog();
    void startReorder();
    // The back action: closes an open popover and answers false (the back is used up).
    bool closePopoverOnBack();
    // Runs the entry of that code.
    void onAction(int code);
    BinderPopover *popover() const { return m_popover; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepare();
    void paintBinder(QPainter &painter) const;
    void send(const std::function<void(BindersBloc &)> &event);

    LocalStore &m_hub;
    QPointer<BindersBloc> m_bloc;
    BinderOnShelfInputs m_inputs;
    BinderActionSheet m_sheet;
    bool m_drawn;
    QPixmap m_picture;
    QString m_loadedPicture;
    BinderPopover *m_popover = nullptr;
    KitTimer *m_hold;
    bool m_held = false;
    bool m_afterDoubleClick = false;
};

} // namespace dv
