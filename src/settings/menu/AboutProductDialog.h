#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

class QWidget;

namespace dv {

class AppDialog;

// "درباره ما": the logo, two paragraphs about the product and three buttons that open
// the support chat, the news channel and a mail to the support address.
class AboutProductDialog {
public:
    static constexpr QStringView kTitle = u"درباره ما";
    static constexpr int kMaxBodyHeight = 560;
    // The ".env" keys of the three addresses.
    static constexpr QStringView kSupportChatKey = u"SUPPORT_CHAT_URL";
    static constexpr QStringView kNewsChannelKey = u"NEWS_CHANNEL_URL";
    static constexpr QStringView kSupportEmailKey = u"SUPPORT_EMAIL";

    static AppDialog *open(QWidget *context);
    static QString aboutText();
    // The addresses the buttons open, in their order; the mail as a "mailto:" address.
    static QString supportChatUrl();
    static QString newsChannelUrl();
    static QString supportMailUrl();
    // 0.75 of the window's height, at most 560.
    static int bodyHeight(int windowHeight);
};

} // namespace dv
