/*
 * Puts one analysis card at the top of a 2560 by 900 window, streams a short answer from the faked
 * model server and reads back, from the rendered page, the first paragraph's box, the font sizes
 * of that paragraph and of the heading, and the left edge of the content element. It waits twice:
 * first until the view-model has stopped loading and the web view is ready and not streaming, then
 * until the page script returns all five numbers.
 */
#include "CoreFixture.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "detail/card/AIInsightCard.h"
#include "markdown/MarkdownWebView.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

// The answer in the card reads at a measure, however wide the window: its lines stop at about 75
// characters from the card's left edge, and a level-4 heading stands out from the text.
class TestCardMeasure final : public QObject
{
    Q_OBJECT

private slots:
    void answerKeepsItsMeasure();
};

void TestCardMeasure::answerKeepsItsMeasure()
{
    CoreFixture core;
    const Startup startup = SampleStartups::detailStartup();
    core.viewModel.setSelectedStartup(startup);
    QWidget window;
    auto* card = new AIInsightCard(startup, core.viewModel, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(card);
    layout->addStretch();
    window.resize(2560, 900);
    window.show();

    // One sentence repeated twelve times is long enough to wrap, so the paragraph's width is set
    // by the measure and not by the length of its own text.
    const QString paragraph = u"订阅收入稳定，客户以自由职业者为主，续费率高。"_s.repeated(12);
    core.modelServer.enqueue(ModelStream::generateStreamScript({u"#### 定价\n\n"_s, paragraph}));
    QTest::mouseClick(card->findChild<QAbstractButton*>(u"generateButton"_s), Qt::LeftButton);
    MarkdownWebView* view = nullptr;
    QVERIFY(WebEngineWait::until([&] {
        view = card->findChild<MarkdownWebView*>();
        return !core.viewModel.isAILoading() && view && view->isReady() && !view->isStreaming();
    }));
    QWebEnginePage* page = view->findChild<QWebEngineView*>()->page();
    QJsonArray measured;
    QVERIFY(WebEngineWait::until([&] {
        // The reply lands in a shared pointer captured by value, so the callback still writes into
        // live storage if it runs after this lambda has returned; first marks that it came back.
        auto result = std::make_shared<std::pair<bool, QString>>();
        page->runJavaScript(u"(() => { const p = document.querySelector('#content p');"
                            u" const h = document.querySelector('#content h4');"
                            u" if (!p || !h) { return '[]'; }"
                            u" const size = (e) => parseFloat(getComputedStyle(e).fontSize);"
                            u" const box = p.getBoundingClientRect();"
                            u" return JSON.stringify([box.left, box.width, size(p), size(h),"
                            u" document.getElementById('content').getBoundingClientRect().left]); })()"_s,
            [result](const QVariant& value) {
                *result = {true, value.toString()};
            });
        // Spins the event loop until the callback has run; while the paragraph or heading is not
        // yet in the content element the script returns an empty array, and the outer wait tries
        // again.
        WebEngineWait::until([&] { return result->first; });
        measured = QJsonDocument::fromJson(result->second.toUtf8()).array();
        return measured.size() == 5;
    }));
    const double width = measured[1].toDouble();
    const double textSize = measured[2].toDouble();
    // The view must really be wider than 2000 px, or the width bound below would hold without any
    // measure.
    QVERIFY2(view->width() > 2000, qPrintable(QString::number(view->width())));
    // The width may be at most 46 times the paragraph's font size, plus one pixel of rounding
    // slack: at 16 px text that is 737 px.
    QVERIFY2(width <= 46 * textSize + 1, qPrintable(u"%1 px at %2 px"_s.arg(width).arg(textSize)));
    // Left-aligned, with the card's other parts.
    QCOMPARE(measured[0].toDouble(), measured[4].toDouble());
    // The heading's computed font size must exceed the paragraph's.
    QVERIFY2(measured[3].toDouble() > textSize, qPrintable(u"%1 px"_s.arg(measured[3].toDouble())));
}

QUARNEL_UI_TEST_MAIN(TestCardMeasure)
#include "tst_cardmeasure.moc"
