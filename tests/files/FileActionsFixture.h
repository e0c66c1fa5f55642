/*
 * Lets tests of the file actions run without the application around them: the services handed to
 * the code under test write into a recorder or answer from plain fixture fields. A test sets those
 * fields, builds a list state, runs an action and then plays the user through the helpers that
 * find, press and await sheets and the date picker. Callbacks for closed routes, identity checks
 * and posts are stored, not called, so the test decides when such a step is finished.
 */
#pragma once

#include "FilePartsFixture.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/Sheets.h"
#include "common/pickers/DatePickerSheet.h"
#include "files/actions/FileActionDispatcher.h"

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <vector>

namespace dv::test {

// Stands in for the application around the file actions: it keeps every event, route,
// address and publishing call, in order.
struct ActionRecorder {
    struct Route {
        QString name;
        RouteArguments arguments;
        // Held until the test calls it with the page's result; nothing here calls it by itself.
        std::function<void(const QVariant &)> onClosed;
    };

    std::vector<FileListEvent> events;
    std::vector<Route> routes;
    QStringList opened;
    int verifyCalls = 0;
    std::function<void()> onVerified;
    int postEditorCalls = 0;
    std::function<void()> onPosted;
    int adEditorCalls = 0;

    template <class E>
    std::vector<E> sent() const
    {
        // Copies the events of one variant alternative in the order they were sent; other kinds
        // are skipped, so an empty result means none of this kind came.
        std::vector<E> out;
        for (const auto &event : events) {
            if (const auto *e = std::get_if<E>(&event))
                out.push_back(*e);
        }
        return out;
    }
};

class FileActionsTest : public FilePartsTest {
protected:
    AccessRights rightsOf(const User &user) { return AccessRights(user, repo<UserRepository>()); }

    FileListState listOf(const User &user, std::vector<FileViewModel> files,
                         FileListPageType kind = FileListPageType::dravonel)
    {
        FileListState state;
        state.pageType = kind;
        state.status = FileListStatus::normal;
        state.isBinderList = kind == FileListPageType::dravonel;
        state.accessRights = rightsOf(user);
        state.files = std::move(files);
        return state;
    }

    FileActionServices services()
    {
        // The closures hold this fixture and read its fields when called, so a test may change
        // channel, siteBase or hashtags after the services were made. They must not be called once
        // the fixture is gone.
        FileActionServices s;
        s.send = [this](FileListEvent event) { recorder.events.push_back(std::move(event)); };
        s.channel = [this] { return channel; };
        s.publicSiteBase = [this] { return siteBase; };
        s.currentRights = [this]() -> std::optional<AccessRights> {
            // A copy, so that verified decides the identity state of the answer while signedIn
            // stays as the test set it.
            User me = signedIn;
            me.identityVerified = verified;
            return rightsOf(me);
        };
        s.hashtags = [this] { return hashtags; };
        s.agencyMembers = [this] { return std::vector<User>{agent, secretary}; };
        s.pushRoute = [this](QWidget *, const QString &name, const RouteArguments &arguments,
                             std::function<void(const QVariant &)> onClosed) {
            recorder.routes.push_back({name, arguments, std::move(onClosed)});
        };
        s.openUrl = [this](const QString &address) { recorder.opened.append(address); };
        s.verifyIdentity = [this](QWidget *, const std::optional<AccessRights> &, std::function<void()> done) {
            ++recorder.verifyCalls;
            recorder.onVerified = std::move(done);
        };
        s.openChannelPostEditor = [this](QWidget *, const FileViewModel &, const AccessRights &,
                                         std::function<void()> posted) {
            ++recorder.postEditorCalls;
            recorder.onPosted = std::move(posted);
        };
        s.openPublicAdEditor = [this](QWidget *, const FileViewModel &, const AccessRights &) {
            ++recorder.adEditorCalls;
        };
        return s;
    }

    // The message sheet on top, settled.
    MessageSheetRoute *sheet()
    {
        // Null when the top route is missing or of another kind; press then reports it as a failed
        // assertion.
        auto *route = qobject_cast<MessageSheetRoute *>(topRoute());
        if (route)
            settle(route);
        return route;
    }
    // Presses the sheet's first (confirm) or second (cancel) button and lets it go.
    void press(MessageSheetRoute *route, int button)
    {
        ASSERT_NE(route, nullptr);
        // The click may destroy the sheet, so its end is followed through a guarded pointer rather
        // than the raw one.
        QPointer<MessageSheetRoute> shown(route);
        QTest::mouseClick(route->buttons()[button], Qt::LeftButton);
        ASSERT_TRUE(gone(shown, clock));
    }
    DatePickerSheet *datePicker()
    {
        ModalRoute *route = topRoute();
        if (!route)
            return nullptr;
        settle(route);
        return route->findChild<DatePickerSheet *>();
    }
    // Confirms the picker with the day it shows; gives that day.
    qint64 pickDate(DatePickerSheet *picker)
    {
        // ASSERT macros need a void function, so the check is an EXPECT and a null picker returns
        // 0 by hand.
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return 0;
        // Read before the click, because the picker may go away with its dialog.
        const qint64 day = picker->selection();
        QPointer<AppDialog> dialog(picker->dialog());
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(gone(dialog, clock));
        return day;
    }
    static QAbstractButton *buttonNamed(QWidget *root, const QString &name)
    {
        for (auto *b : root->findChildren<QAbstractButton *>()) {
            // Visibility is judged relative to root, so the search also works while root itself is
            // not on screen, and a hidden button of the same name is passed over.
            if (b->accessibleName() == name && b->isVisibleTo(root))
                return b;
        }
        return nullptr;
    }

    ActionRecorder recorder;
    User signedIn;
    bool verified = true;
    std::optional<AgentChannelRef> channel = AgentChannelRef{QStringLiteral("ch-1"), QStringLiteral("aftab")};
    QString siteBase = QStringLiteral("https://site.test/");
    std::vector<Hashtag> hashtags;
};

} // namespace dv::test
