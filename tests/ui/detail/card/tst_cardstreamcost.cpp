#include "CoreFixture.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "detail/card/InsightCardController.h"
#include "detail/card/ReasoningSection.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTextEdit>

#include <numeric>

using namespace Qt::StringLiterals;

// What each piece of a streamed analysis costs the card, from the model server on loopback
// through the window's state object to the card's controller and reasoning.
class TestCardStreamCost final : public QObject
{
    Q_OBJECT

private slots:
    void costPerPieceStaysFlat_data();
    void costPerPieceStaysFlat();
};

void TestCardStreamCost::costPerPieceStaysFlat_data()
{
    QTest::addColumn<bool>("reasoning");
    QTest::newRow("answer") << false;
    QTest::newRow("reasoning") << true;
}

// Some 5 MB of answer, or of reasoning, in small pieces: the last pieces cost the window about as
// much as the first, and what is shown is the whole text. Nothing between the stream and the card
// may copy the whole text for each piece.
void TestCardStreamCost::costPerPieceStaysFlat()
{
    QFETCH(bool, reasoning);
    constexpr int pieceCount = 80000;
    constexpr int measured = 2000;
    QStringList pieces;
    pieces.reserve(pieceCount);
    for (int i = 0; i < pieceCount; ++i) {
        pieces.append(u"第%1段：订阅收入稳定增长，客户以自由职业者为主 abc.\n"_s.arg(i, 6, 10, QChar(u'0')));
    }
    const QString whole = pieces.join(QString());

    QList<QByteArray> lines;
    if (reasoning) {
        for (const QString& piece : std::as_const(pieces)) {
            lines.append(ModelStream::thinkingLine(piece));
        }
        lines.append(ModelStream::generateLines({u"结论"_s}));
    } else {
        lines = ModelStream::generateLines(pieces);
    }
    FakeHttpScript script = FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
    QByteArray block;
    for (const QByteArray& line : std::as_const(lines)) {
        block += line;
        if (block.size() >= qsizetype(64) * 1024 || &line == &lines.constLast()) {
            script.chunk(block);
            block.clear();
        }
    }
    script.endChunks();

    const Startup startup = SampleStartups::detailStartup();
    CoreFixture core;
    core.viewModel.setSelectedStartup(startup);
    InsightCardController controller(startup.slug, core.viewModel);
    ReasoningSection section;
    // As the card does with every change: the texts are read, and the reasoning goes on screen.
    QElapsedTimer clock;
    qint64 last = -1;
    qsizetype shownLength = 0;
    QList<qint64> gaps;
    gaps.reserve(pieceCount);
    const auto look = [&] {
        const InsightCardController::View& now = controller.view();
        const QString text = reasoning ? controller.reasoning() : controller.answer();
        section.display(controller.reasoning(), now.textSource, true, now.isOwnRunning, now.isOwnRunning);
        if (text.size() == shownLength) {
            return;
        }
        shownLength = text.size();
        const qint64 at = clock.nsecsElapsed();
        if (last >= 0) {
            gaps.append(at - last);
        }
        last = at;
    };
    QObject::connect(&controller, &InsightCardController::changed, &controller, look);
    QObject::connect(&controller, &InsightCardController::textsGrew, &controller, look);

    core.modelServer.enqueue(script);
    clock.start();
    core.viewModel.generateAnalysis();
    QTRY_VERIFY_WITH_TIMEOUT(!core.viewModel.isAILoading(), 120000);

    QCOMPARE(reasoning ? controller.reasoning() : controller.answer(), whole);
    if (reasoning) {
        QCOMPARE(section.findChild<QTextEdit*>()->toPlainText(), whole);
    }
    QCOMPARE(gaps.size(), pieceCount - 1);
    const qint64 first = std::accumulate(gaps.cbegin(), gaps.cbegin() + measured, qint64(0));
    const qint64 final = std::accumulate(gaps.cend() - measured, gaps.cend(), qint64(0));
    QVERIFY2(final < 3 * first,
        qPrintable(u"%1 ms for the first %2 pieces, %3 ms for the last"_s.arg(first / 1e6)
                       .arg(measured)
                       .arg(final / 1e6)));
}

QUARNEL_UI_TEST_MAIN(TestCardStreamCost)
#include "tst_cardstreamcost.moc"
