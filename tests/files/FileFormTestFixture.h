/*
 * Gives the file form's tests a signed-in agency, a form bloc and, when asked, a local server.
 * SetUp() fills the store; withServer() then points baseUrl at the server, and open() builds a new
 * session and bloc on that address and loads the form. The helpers feed events to the bloc and
 * read its state, while callbacks gather messages, toasts and statuses for the whole test, across
 * several open() calls.
 */
#pragma once

#include "LocalServer.h"
#include "RepositoryFixture.h"

#include "files/form/FileFormBloc.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/FormCardRepository.h"
#include "repositories/SearchRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

#include <boost/json/serialize.hpp>

#include <memory>

namespace dv::test {

inline QString u8(const char *text) { return QString::fromUtf8(text); }

// Reports the realtime channel as joined without a connection; open() hands it to each session.
class JoinedForTest : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// The agency "u-aftab" with the structure of tests/files/data/database.json loaded, a form
// holder made for it, and with withServer() the local server answering.
class FileFormTest : public RepositoryTest {
protected:
    // The fixed clock given to the form, so a test can compare a date exactly.
    static constexpr qint64 kNow = 1735677000000;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Installed before signIn(), because the owner signed in there already carries an access
        // and a refresh token.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        makeAgency();
        // These tokens must match those seeded for "u-aftab" in withServer(), or the server would
        // know the account by others.
        owner.accessToken = QStringLiteral("tok-1");
        owner.refreshToken = QStringLiteral("ref-1");
        signIn(owner);
        QFile structure(QStringLiteral(DV_FORM_STRUCTURE_FIXTURE));
        ASSERT_TRUE(structure.open(QIODevice::ReadOnly));
        SearchRepository(hub()).loadStructure(QString::fromUtf8(structure.readAll()));
    }
    void TearDown() override
    {
        // The bloc was given a reference to the session, so it has to go first.
        bloc.reset();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        RepositoryTest::TearDown();
    }

    // The local server with the agency's accounts; the API is pointed at it.
    void withServer()
    {
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        const auto seed = boost::json::parse(R"({"accounts":[
            {"_id":"u-aftab","access_token":"tok-1","refresh_token":"ref-1"},
            {"_id":"a-reza","parent_ref":"u-aftab","access_token":"tok-2","refresh_token":"ref-2"}]})");
        ASSERT_TRUE(server.seed(seed));
        // Only a session built after this line uses the server, as open() copies the address in
        // when it makes one.
        baseUrl = server.baseUrl();
    }

    // The form opened with the route's query, as the page opens it.
    void open(const QString &query)
    {
        // Replacing the session first would leave the old bloc with a reference to a destroyed
        // one.
        bloc.reset();
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr, baseUrl);
        session->onMessage = [this](const QString &message) { messages.append(message); };
        FileFormServices services{hub(), *session, {}, [] { return kNow; },
                                  [this](const QString &text) { toasts.append(text); }, {}};
        bloc = std::make_unique<FileFormBloc>(std::move(services));
        // Connected before the load event is added, so the statuses of loading are recorded too.
        // With the bloc as context the connection ends together with it.
        QObject::connect(bloc.get(), &FileFormBloc::changed, bloc.get(), [this] {
            statuses.push_back(bloc->state().status);
        });
        bloc->add(LoadFileForm{query});
    }
    const FileFormState &state() const { return bloc->state(); }

    // "title" of each card in order, an untitled one as "-".
    std::vector<std::string> cardTitles() const
    {
        std::vector<std::string> out;
        for (const FormCard &card : state().cardList())
            out.push_back(card.title && !card.title->isEmpty() ? card.title->toStdString() : "-");
        return out;
    }
    // The trade and property codes of each card.
    std::vector<std::pair<qint64, qint64>> cardKinds() const
    {
        std::vector<std::pair<qint64, qint64>> out;
        for (const FormCard &card : state().cardList())
            out.emplace_back(card.tradeType.value_or(0), card.propertyType.value_or(0));
        return out;
    }
    // Stands in for typing: the input is named by its group and key alone, and the new text
    // travels beside it in the event.
    void type(const char *group, const char *key, const QString &value)
    {
        FormInput input;
        input.parentKey = QString::fromUtf8(group);
        input.key = QString::fromUtf8(key);
        bloc->add(FileFormInputChanged{value, input});
    }
    void choose(qint64 trade, qint64 property)
    {
        bloc->add(FileFormTradeSelected{trade});
        bloc->add(FileFormPropertySelected{property});
    }
    // Runs the event loop between checks, so network answers can arrive meanwhile. It returns as
    // soon as the condition holds, or false after 15 seconds.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 15000); }
    // The requests the local server received on a path, in order.
    std::vector<boost::json::object> received(const std::string &method, const std::string &pathPrefix)
    {
        std::vector<boost::json::object> out;
        for (const boost::json::value &entry : server.requests()) {
            const boost::json::object &request = entry.as_object();
            // rfind() with position 0 tests the start of the path. "property" therefore also
            // matches "property/edit/property-1", and only the method keeps a POST and a PUT
            // apart.
            if (request.at("method").as_string() == method
                && std::string(request.at("path").as_string()).rfind(pathPrefix, 0) == 0)
                out.push_back(request);
        }
        return out;
    }

    LocalServer server;
    QString baseUrl = QStringLiteral("http://127.0.0.1:9/");
    // Declared ahead of session and bloc, so it is destroyed after them; the session is given its
    // address.
    JoinedForTest channel;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<FileFormBloc> bloc;
    std::vector<FileStatus> statuses;
    QStringList messages;
    QStringList toasts;
};

} // namespace dv::test
