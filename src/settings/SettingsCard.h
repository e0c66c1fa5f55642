#pragma once

#include "common/icons/AppIcon.h"

#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;

namespace dv {

class AppText;

// One elevated, rounded card of the settings pages: an optional title (with its icon)
// over the content added to content().
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 12;
    // Room around the card for its shadow.
    static constexpr int kShadowRoom = 6;

    explicit SettingsCard(const QString &title = {}, std::optional<AppIcon> icon = std::nullopt,
                          QWidget *parent = nullptr);

    QVBoxLayout *content() const { return m_content; }
    AppText *titleText() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
    AppText *m_title = nullptr;
};

} // namespace dv
