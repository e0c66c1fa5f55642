/*
 * Opens the dialog about the product, a scrolling column with the logo, the text and a centred row
 * of icon buttons. open() works out the body's height from the window and hands it to a builder,
 * which has aboutBody() create the widgets. The buttons carry functions instead of ready
 * addresses, so the configuration is read only when one is tapped.
 */
#include "settings/menu/AboutProductDialog.h"

#include "common/assets/AssetImage.h"
#include "common/controls/Buttons.h"
#include "common/controls/ScrollStyle.h"
#include "common/desktop/OpenUrl.h"
#include "common/dialogs/AppDialog.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "settings/SettingsAddresses.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

QWidget *aboutBody(QWidget *parent, int height)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(u"aboutBody"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so the text wraps to it; with the horizontal
    // bar switched off, anything wider could not be reached by a scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    styleKitScrollBars(scroll);
    // Created without a parent, because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(14);

    auto *logo = new QLabel(content);
    logo->setObjectName(u"aboutLogo"_s);
    logo->setAlignment(Qt::AlignCenter);
    // The height is reserved before the picture is there, so the text below does not move when it
    // arrives or if it cannot be loaded.
    logo->setFixedHeight(120);
    // The picture is fitted into 220 x 120 with its proportions kept: one of 440 x 440 becomes 120
    // x 120, one of 440 x 120 becomes 220 x 60. A null picture leaves the label empty.
    loadAssetImage(u"general/img_logo"_s, false, logo, [logo](const QPixmap &picture) {
        if (!picture.isNull())
            logo->setPixmap(picture.scaled(QSize(220, 120), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    });
    column->addWidget(logo);

    auto *text = new AppText(AboutProductDialog::aboutText(),
                             {.size = 15, .align = Qt::AlignJustify, .lineHeight = 1.7, .key = u"aboutText"_s}, content);
    column->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    // This stretch and the equal one after the loop share the spare width, which keeps the buttons
    // in the middle.
    buttons->addStretch(1);
    const struct {
        const char16_t *icon;
        QString (*address)();
        const char16_t *key;
    } kButtons[] = {
        {u"send", &AboutProductDialog::supportChatUrl, u"aboutSupportChat"},
        {u"bullhorn", &AboutProductDialog::newsChannelUrl, u"aboutNewsChannel"},
        {u"email", &AboutProductDialog::supportMailUrl, u"aboutMail"},
    };
    for (const auto &entry : kButtons) {
        auto *button = new AppIconButton({.radius = 12,
                                          .background = PaletteSlot::tint,
                                          .icon = AppIcon::mdi(QString::fromUtf16(entry.icon)),
                                          .iconSize = 26,
                                          .iconColor = PaletteSlot::accent,
                                          .width = 52,
                                          .height = 52},
                                         content);
        button->setObjectName(QString::fromUtf16(entry.key));
        // The function pointer is copied into the lambda, because the array and the loop variable
        // are gone by the time of a tap.
        QObject::connect(button, &TapArea::tapped, button, [address = entry.address] { openUrl(address()); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Takes up the height left over when the content is shorter than the viewport, so the logo,
    // text and buttons stay together at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    fillBackground(content, PaletteSlot::card);
    fillBackground(scroll->viewport(), PaletteSlot::card);
    return scroll;
}

} // namespace

QString AboutProductDialog::aboutText()
{
    // Adjacent literals are joined into one string, so a piece that breaks off inside a sentence
    // must end with its own space. The blank line in the middle separates the two paragraphs.
    return u"دراونل دستیار مشاوران املاک است؛ برنامه‌ای که برای آسان کردن کار روزانه‌ی مشاور ساخته شده تا فایل‌های ملک و مشتریانش را "
           u"در یک جا ثبت کند، به سادگی پیدا کند و هیچ فایل و هیچ مشتری از دستش نرود. فایل‌ها با عکس‌ها، ویژگی‌ها، قیمت و "
           u"نشانی‌شان ثبت می‌شوند، مشتریان در دفترچه تلفن برنامه می‌مانند و یادداشت‌ها و کارهای هر روز در کنار آن‌ها به خاطر "
           u"سپرده می‌شوند.\n\n"
           u"نسخه‌ی آنلاین دراونل مشاوران یک بنگاه را در یک گروه کنار هم می‌گذارد: فایل‌ها در بنگاه میان همکاران به اشتراک "
           u"گذاشته می‌شوند، مدیر دسترسی هر همکار را تعیین می‌کند و هر مشاور زونکن‌ها و کمدهای خود را به سلیقه و نیاز کارش "
           u"می‌چیند. ما هر روز برای بهتر شدن دراونل کار می‌کنیم؛ لطفا انتقادها، پیشنهادها و مشکلاتی را که در کار با برنامه "
           u"می‌بینید برای تیم فنی ما بفرستید."_s;
}

QString AboutProductDialog::supportChatUrl()
{
    return configuredAddress(kSupportChatKey);
}

QString AboutProductDialog::newsChannelUrl()
{
    return configuredAddress(kNewsChannelKey);
}

QString AboutProductDialog::supportMailUrl()
{
    const QString address = configuredAddress(kSupportEmailKey);
    // A missing address stays an empty string instead of turning into a bare "mailto:" that looks
    // like a usable one.
    return address.isEmpty() ? QString() : u"mailto:"_s + address;
}

int AboutProductDialog::bodyHeight(int windowHeight)
{
    // The product is cut to a whole number before the limit applies: 600 gives 450, 746 gives 559,
    // and from 747 on the result stays at 560.
    return std::min(kMaxBodyHeight, int(0.75 * windowHeight));
}

AppDialog *AboutProductDialog::open(QWidget *context)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = kTitle.toString();
    options.barrierDismissible = true;
    // Without a context a window height of 600 is assumed, which gives a body of 450. The value is
    // fixed at opening, so resizing the window later does not change the body.
    const int height = bodyHeight(context && context->window() ? context->window()->height() : 600);
    options.body = BodyBuilder([height](QWidget *parent, const Redraw &) { return aboutBody(parent, height); });
    return AppDialog::present(options, context);
}

} // namespace dv
