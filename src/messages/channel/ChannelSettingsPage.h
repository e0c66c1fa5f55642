/*
 * Declares the settings page, a widget that sends the user's actions to its state holder and
 * redraws from the state that holder publishes.
 */
#pragma once

#include "messages/channel/ChannelSettingsStateHolder.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace dv {

class AppButton;
class LabeledCheckbox;
class PageFrame;
struct RouteRequest;

// Route channel_settings: whether nearby colleagues see the channel, and "ثبت".
class ChannelSettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr QStringView kTitle = u"تنظیمات کانال";
    static constexpr QStringView kNearbyLabel = u"نمایش کانال در همکاران اطراف من";

    explicit ChannelSettingsPage(ChannelServices services, QWidget *parent = nullptr);
    ~ChannelSettingsPage() override;

    ChannelSettingsStateHolder &bloc() const { return *m_bloc; }
    PageFrame *frame() const { return m_frame; }
    LabeledCheckbox *nearby() const { return m_nearby; }
    AppButton *saveButton() const { return m_save; }
    // The centring margin alone, without the fixed padding; 0 while the window is no wider than
    // kColumnWidth.
    int currentSideMargin() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw(const ChannelSettingsState &state);
    void placeColumn();

    // Created with the page as its parent, so it is deleted with the page.
    ChannelSettingsStateHolder *m_bloc;
    PageFrame *m_frame = nullptr;
    QVBoxLayout *m_column = nullptr;
    LabeledCheckbox *m_nearby = nullptr;
    AppButton *m_save = nullptr;
    // Set by the first close state, so that the page goes back only once.
    bool m_closing = false;
};

QWidget *buildChannelSettingsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
