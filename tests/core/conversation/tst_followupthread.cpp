#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "analysis/OllamaManager.h"
#include "conversation/FollowUpThread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(FakeHttpScript)

class tst_FollowUpThread final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void repliesStreamIntoTurns();
    void laterQuestionsSendTheThread();
    void stoppedReplyKeepsWhatCame();
    void failureBeforeTextHandsTheQuestionBack_data();
    void failureBeforeTextHandsTheQuestionBack();
    void failureMidwayKeepsWhatCame();
    void oneReplyAtATime();
    void restoredTurnsStillStreamingAreStopped();

private:
    FollowUpThread& thread() { return *m_thread; }
    // The messages the server got with request `index`, as "role: content".
    QStringList sentMessages(qsizetype index) const;

    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<OllamaManager> m_ollama;
    std::unique_ptr<FollowUpThread> m_thread;
};

void tst_FollowUpThread::init()
{
    m_server = std::make_unique<FakeHttpServer>();
    QVERIFY(m_server->isListening());
    m_network = std::make_unique<QNetworkAccessManager>();
    m_ollama = std::make_unique<OllamaManager>(*m_network);
    m_thread = std::make_unique<FollowUpThread>(*m_ollama,
        FollowUpThread::Analysis {u"PROMPT"_s, u"ANSWER"_s, m_server->url(), u"qwen3:8b"_s,
            GenerateOptions {QJsonValue(true), 8192, std::nullopt}});
}

void tst_FollowUpThread::cleanup()
{
    m_thread.reset();
    m_ollama.reset();
    m_network.reset();
    m_server.reset();
}

QStringList tst_FollowUpThread::sentMessages(qsizetype index) const
{
    QStringList messages;
    const QJsonObject body = QJsonDocument::fromJson(m_server->requests().value(index).body).object();
    const QJsonArray sent = body.value("messages"_L1).toArray();
    for (const auto& message : sent) {
        messages.append(message["role"_L1].toString() + u": "_s + message["content"_L1].toString());
    }
    return messages;
}

void tst_FollowUpThread::repliesStreamIntoTurns()
{
    m_server->enqueue(ModelStream::chatStreamScript({u"想一想"_s}, {u"最大的"_s, u"风险"_s}, u"stop"_s, 5));
    QSignalSpy replying(&thread(), &FollowUpThread::replyingChanged);
    QVERIFY(thread().ask(u"  为什么？\n"_s));
    QVERIFY(thread().isReplying());
    QTRY_COMPARE(replying.size(), 2);
    QCOMPARE(replying.last().value(0).toBool(), false);

    QCOMPARE(thread().turns().size(), 1);
    const FollowUpTurn& turn = thread().turns().constFirst();
    QCOMPARE(turn.question, u"为什么？"_s);
    QCOMPARE(turn.reply, u"最大的风险"_s);
    QCOMPARE(turn.reasoning, u"想一想"_s);
    QCOMPARE(turn.ending, AnalysisRun::Ending::Finished);
    QVERIFY(turn.statistics);
    QCOMPARE(turn.statistics->evalCount, 266);

    const RecordedRequest sent = m_server->requests().value(0);
    QCOMPARE(sent.target, "/api/chat"_ba);
    QCOMPARE(sentMessages(0), (QStringList {u"user: PROMPT"_s, u"assistant: ANSWER"_s, u"user: 为什么？"_s}));
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    QCOMPARE(body.value("model"_L1), QJsonValue(u"qwen3:8b"_s));
    QCOMPARE(body.value("think"_L1), QJsonValue(true));
    QCOMPARE(body.value("options"_L1).toObject().value("num_ctx"_L1), QJsonValue(8192));
}

void tst_FollowUpThread::laterQuestionsSendTheThread()
{
    m_server->enqueue(ModelStream::chatStreamScript({u"r"_s}, {u"R1"_s}));
    m_server->enqueue(ModelStream::chatStreamScript({}, {u"R2"_s}, u"length"_s));
    m_server->enqueue(ModelStream::chatStreamScript({}, {u"R3"_s}));
    QVERIFY(thread().ask(u"Q1"_s));
    QTRY_VERIFY(!thread().isReplying());
    QVERIFY(thread().ask(u"Q2"_s));
    QTRY_VERIFY(!thread().isReplying());
    QCOMPARE(thread().turns().constLast().ending, AnalysisRun::Ending::CutAtLength);
    QCOMPARE(sentMessages(1),
        (QStringList {
            u"user: PROMPT"_s, u"assistant: ANSWER"_s, u"user: Q1"_s, u"assistant: R1"_s, u"user: Q2"_s}));

    thread().startNewThread();
    QVERIFY(thread().ask(u"Q3"_s));
    QTRY_VERIFY(!thread().isReplying());
    QCOMPARE(sentMessages(2), (QStringList {u"user: PROMPT"_s, u"assistant: ANSWER"_s, u"user: Q3"_s}));
    QCOMPARE(thread().turns().size(), 3);
    QCOMPARE(thread().threadStart(), 2);
}

void tst_FollowUpThread::stoppedReplyKeepsWhatCame()
{
    m_server->enqueue(FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
                          .chunk(ModelStream::chatLine(u"半句"_s))
                          .hold());
    QVERIFY(thread().ask(u"Q"_s));
    QTRY_COMPARE(thread().turns().constFirst().reply, u"半句"_s);
    thread().stop();
    QVERIFY(!thread().isReplying());
    QCOMPARE(thread().turns().constFirst().ending, AnalysisRun::Ending::Stopped);

    // Stopped before anything came: as if never asked.
    m_server->enqueue(FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
                          .hold());
    QVERIFY(thread().ask(u"Q2"_s));
    QCOMPARE(thread().turns().size(), 2);
    thread().stop();
    QCOMPARE(thread().turns().size(), 1);
}

void tst_FollowUpThread::failureBeforeTextHandsTheQuestionBack_data()
{
    QTest::addColumn<FakeHttpScript>("script");
    QTest::addColumn<QString>("causeContains");

    QTest::newRow("a server without the chat endpoint") << FakeHttpScript::response(404, "404 page not found",
        {{"Content-Type", "text/plain"}}) << u"/api/chat"_s;
    QTest::newRow("a model the server does not have")
        << FakeHttpScript::json(404, R"({"error":"model 'qwen3:8b' not found"})") << u"ollama pull"_s;
}

void tst_FollowUpThread::failureBeforeTextHandsTheQuestionBack()
{
    QFETCH(FakeHttpScript, script);
    QFETCH(QString, causeContains);

    m_server->enqueue(script);
    QSignalSpy failed(&thread(), &FollowUpThread::questionFailed);
    QVERIFY(thread().ask(u"还在吗？"_s));
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().value(0).toString(), u"还在吗？"_s);
    QVERIFY2(failed.first().value(1).toString().contains(causeContains),
        qPrintable(failed.first().value(1).toString()));
    QVERIFY(thread().turns().isEmpty());
    QVERIFY(!thread().isReplying());
}

void tst_FollowUpThread::failureMidwayKeepsWhatCame()
{
    m_server->enqueue(FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
                          .chunk(ModelStream::chatLine(u"开头"_s))
                          .abort());
    QSignalSpy failed(&thread(), &FollowUpThread::questionFailed);
    QVERIFY(thread().ask(u"Q"_s));
    QTRY_VERIFY(!thread().isReplying());
    QCOMPARE(failed.size(), 0);
    const FollowUpTurn& turn = thread().turns().constFirst();
    QCOMPARE(turn.reply, u"开头"_s);
    QCOMPARE(turn.ending, AnalysisRun::Ending::Failed);
    QVERIFY(!turn.failureCause.isEmpty());
}

void tst_FollowUpThread::oneReplyAtATime()
{
    QVERIFY(!thread().ask(u"  \n"_s));
    m_server->enqueue(FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
                          .hold());
    QVERIFY(thread().ask(u"Q1"_s));
    QVERIFY(!thread().ask(u"Q2"_s));
    thread().startNewThread();
    QCOMPARE(thread().threadStart(), 0);
    QCOMPARE(thread().turns().size(), 1);
}

void tst_FollowUpThread::restoredTurnsStillStreamingAreStopped()
{
    QSignalSpy changed(&thread(), &FollowUpThread::turnsChanged);
    thread().restore({FollowUpTurn {u"Q1"_s, u"R1"_s, {}, {}, AnalysisRun::Ending::Finished, {}},
                         FollowUpTurn {u"Q2"_s, u"half"_s, {}, {}, std::nullopt, {}}},
        7);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(thread().turns().at(1).ending, AnalysisRun::Ending::Stopped);
    QCOMPARE(thread().threadStart(), 2);
}

QTEST_GUILESS_MAIN(tst_FollowUpThread)
#include "tst_followupthread.moc"
