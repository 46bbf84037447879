#include "conversation/FollowUpMessages.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<FollowUpTurn>)
Q_DECLARE_METATYPE(QList<ChatMessage>)

namespace QTest {
template<>
char* toString(const QList<ChatMessage>& messages)
{
    QStringList lines;
    for (const ChatMessage& message : messages) {
        lines.append(
            (message.role == ChatMessage::Role::User ? u"user: "_s : u"assistant: "_s) + message.content);
    }
    return qstrdup(lines.join(u" | "_s).toUtf8().constData());
}
} // namespace QTest

class tst_FollowUpMessages final : public QObject
{
    Q_OBJECT

private slots:
    void build_data();
    void build();
};

void tst_FollowUpMessages::build_data()
{
    QTest::addColumn<QList<FollowUpTurn>>("turns");
    QTest::addColumn<qsizetype>("threadStart");
    QTest::addColumn<QList<ChatMessage>>("expected");

    using Role = ChatMessage::Role;
    const ChatMessage prompt {Role::User, u"PROMPT"_s};
    const ChatMessage answer {Role::Assistant, u"ANSWER"_s};
    const ChatMessage question {Role::User, u"Q"_s};
    const FollowUpTurn first {u"Q1"_s, u"R1"_s, u"thought 1"_s};
    const FollowUpTurn second {u"Q2"_s, u"R2"_s, {}};
    const ChatMessage q1 {Role::User, u"Q1"_s};
    const ChatMessage r1 {Role::Assistant, u"R1"_s};
    const ChatMessage q2 {Role::User, u"Q2"_s};
    const ChatMessage r2 {Role::Assistant, u"R2"_s};

    QTest::newRow("first follow-up") << QList<FollowUpTurn> {} << qsizetype(0)
                                     << QList<ChatMessage> {prompt, answer, question};
    QTest::newRow("third follow-up, reasoning never sent") << QList<FollowUpTurn> {
        first, second} << qsizetype(0) << QList<ChatMessage> {prompt, answer, q1, r1, q2, r2, question};
    QTest::newRow("after a stopped reply, what came is sent")
        << QList<FollowUpTurn> {{u"Q1"_s, u"R1 cut sh"_s, u"thought"_s}} << qsizetype(0)
        << QList<ChatMessage> {prompt, answer, q1, {Role::Assistant, u"R1 cut sh"_s}, question};
    QTest::newRow("a reply that never came is left out with its question")
        << QList<FollowUpTurn> {{u"Q0"_s, {}, u"only thought"_s}, first} << qsizetype(0)
        << QList<ChatMessage> {prompt, answer, q1, r1, question};
    QTest::newRow("new thread from the analysis") << QList<FollowUpTurn> {first, second} << qsizetype(2)
                                                  << QList<ChatMessage> {prompt, answer, question};
    QTest::newRow("new thread, then one more turn") << QList<FollowUpTurn> {first, second} << qsizetype(1)
                                                    << QList<ChatMessage> {prompt, answer, q2, r2, question};
    QTest::newRow("a start past the end sends no turn")
        << QList<FollowUpTurn> {first} << qsizetype(5) << QList<ChatMessage> {prompt, answer, question};
}

void tst_FollowUpMessages::build()
{
    QFETCH(QList<FollowUpTurn>, turns);
    QFETCH(qsizetype, threadStart);
    QFETCH(QList<ChatMessage>, expected);

    QCOMPARE(FollowUpMessages::build(u"PROMPT"_s, u"ANSWER"_s, turns, threadStart, u"Q"_s), expected);
}

QTEST_GUILESS_MAIN(tst_FollowUpMessages)
#include "tst_followupmessages.moc"
