#pragma once

#include "FakeNavigator.h"
#include "NotesFixture.h"
#include "TestClock.h"

#include "common/routing/DependencyScope.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QVBoxLayout>

namespace dv::test {

// The notes' screens on a navigator that only records what they push, in a window of
// their own, with the kit's time moved by the test.
class NotesUiTest : public NotesServerTest {
protected:
    void SetUp() override
    {
        NotesServerTest::SetUp();
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        DependencyScope::provide(window.get(), session.get());
        auto *outer = new QVBoxLayout(window.get());
        outer->setContentsMargins(0, 0, 0, 0);
        navigator = new FakeNavigator(QStringLiteral("/main/notes"));
        outer->addWidget(navigator);
        shelf = new QVBoxLayout(navigator);
        shelf->setContentsMargins(0, 0, 0, 0);
    }
    void TearDown() override
    {
        window.reset();
        NotesServerTest::TearDown();
    }

    // Puts the widget on the navigator and shows the window at the size.
    template <class W>
    W *place(W *widget, QSize size)
    {
        shelf->addWidget(widget);
        window->resize(size);
        window->show();
        clock.advance(50);
        return widget;
    }
    void resize(QSize size)
    {
        window->resize(size);
        clock.advance(50);
    }

    // The route name of a pushed location and its JSON argument (the value of its only
    // query key).
    struct Pushed {
        QString route;
        QJsonObject argument;
    };
    static Pushed pushedAt(const QString &location)
    {
        const QUrl url(location);
        Pushed out{url.path().section(u'/', -1), {}};
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        if (!items.isEmpty())
            out.argument = QJsonDocument::fromJson(items.first().second.toUtf8()).object();
        return out;
    }
    // Closes whatever the last push opened.
    void closePushed()
    {
        navigator->goBack();
        clock.advance(20);
    }

    TestClock clock;
    std::unique_ptr<QWidget> window;
    FakeNavigator *navigator = nullptr;
    QVBoxLayout *shelf = nullptr;
};

} // namespace dv::test
