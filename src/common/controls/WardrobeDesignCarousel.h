#pragma once

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace dv {

// The carousel of the 14 wardrobe designs with a row of page dots, always laid
// out left to right. Pages are 400 wide for the window's width (the viewport
// fraction 400 ÷ window width); the chosen design is the form's colour number.
class WardrobeDesignCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesigns = 14;
    // Builds design page i for the window height (the wardrobe form's design page).
    using PageBuilder = std::function<QWidget *(int index, int windowHeight, QWidget *parent)>;

    WardrobeDesignCarousel(int colorNumber, PageBuilder pages, QWidget *parent = nullptr);

    // The form published a state with this colour number.
    void setColorNumber(int colorNumber);
    int colorNumber() const { return m_colorNumber; }
    // The page the view stands on now (fractions while it moves).
    double position() const { return m_position; }
    int shownPage() const;
    double viewportFraction() const { return m_fraction; }
    // How many times the page controller was made (once, then on each new fraction).
    int controllerCount() const { return m_controllers; }
    QWidget *page(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    // The size and colour of dot i as drawn now.
    double dotDiameter(int index) const;
    void goToPage(int index);

Q_SIGNALS:
    // The page shown changed (by a swipe, the wheel, the keys or goToPage()).
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureController();
    void layoutPages();
    void setPosition(double position);
    void animateTo(double position);
    QRect pagesArea() const;

    int m_colorNumber;
    PageBuilder m_builder;
    std::vector<QWidget *> m_pages;
    double m_fraction = 0;
    int m_controllers = 0;
    double m_position = 0;
    int m_reported = -1;
    bool m_dragging = false;
    double m_dragStartX = 0;
    double m_dragStartPosition = 0;
    QVariantAnimation m_snap;
    int m_previousDot = -1;
    double m_dotProgress = 1;
    QVariantAnimation m_dots;
};

} // namespace dv
