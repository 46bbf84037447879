#include "detail/InsightCardState.h"

#include <QTest>

using namespace InsightCardState;

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Body)

// The card's state table on its own: what shows for each state of the analysis.
class TestInsightCardState final : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
};

void TestInsightCardState::table_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("ownRunning");
    // Header: left slot, right slot ("-" for none); the body; the web view's caret.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<Body>("body");
    QTest::addColumn<bool>("streaming");

    const auto row = [](const char* name, Entry entry, bool loading, bool own, const char* left,
                         const char* right, Body body, bool streaming) {
        QTest::newRow(name) << entry << loading << own << QString::fromLatin1(left)
                            << QString::fromLatin1(right) << body << streaming;
    };
    row("nothing yet", Entry::Absent, false, false, "-", "-", Body::GenerateButton, false);
    row("nothing yet, another startup streams", Entry::Absent, true, false, "thinking", "-",
        Body::GenerateButton, false);
    row("connecting", Entry::Empty, true, true, "thinking", "stop", Body::Connecting, false);
    row("empty entry, another startup streams", Entry::Empty, true, false, "thinking", "-", Body::Connecting,
        false);
    row("finished without text", Entry::Empty, false, false, "-", "-", Body::WebView, false);
    row("streaming", Entry::Text, true, true, "thinking", "stop", Body::WebView, true);
    row("text while another startup streams", Entry::Text, true, false, "thinking", "-", Body::WebView, true);
    row("finished", Entry::Text, false, false, "copy", "regenerate", Body::WebView, false);
}

void TestInsightCardState::table()
{
    QFETCH(Entry, entry);
    QFETCH(bool, loading);
    QFETCH(bool, ownRunning);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(Body, body);
    QFETCH(bool, streaming);

    const Shown shown = InsightCardState::shown({entry, loading, ownRunning});
    QCOMPARE(shown.thinkingRow ? QStringLiteral("thinking")
            : shown.copyButton ? QStringLiteral("copy")
                               : QStringLiteral("-"),
        left);
    QCOMPARE(shown.stopButton        ? QStringLiteral("stop")
            : shown.regenerateButton ? QStringLiteral("regenerate")
                                     : QStringLiteral("-"),
        right);
    QVERIFY(!(shown.thinkingRow && shown.copyButton));
    QVERIFY(!(shown.stopButton && shown.regenerateButton));
    QCOMPARE(shown.header, left != QStringLiteral("-") || right != QStringLiteral("-"));
    QCOMPARE(shown.body, body);
    QCOMPARE(shown.isStreaming, streaming);
}

QTEST_APPLESS_MAIN(TestInsightCardState)
#include "tst_insightcardstate.moc"
