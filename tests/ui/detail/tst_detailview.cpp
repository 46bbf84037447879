#include "CoreFixture.h"
#include "LinkCatcher.h"
#include "ModelStream.h"
#include "SampleAnswer.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "common/Theme.h"
#include "detail/AutoScroll.h"
#include "detail/DetailView.h"
#include "detail/card/AIInsightCard.h"
#include "markdown/MarkdownWebView.h"
#include "state/AnalysisQueue.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A model answer that starts and then keeps the stream open: the analysis runs until the test
// drops the connection.
FakeHttpScript endlessAnalysis()
{
    return FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
        .chunk(ModelStream::generateLine(u"## 商业模式\n"_s))
        .hold();
}

Startup startupNamed(const QString& slug)
{
    Startup startup = SampleStartups::detailStartup();
    startup.slug = slug;
    startup.name = u"Startup "_s + slug;
    return startup;
}

// The pane of one window over the real state object, shown, with a model server that streams.
class Pane
{
public:
    explicit Pane(int height = 400)
    {
        core.modelServer.setHandler([](const RecordedRequest&) { return endlessAnalysis(); });
        view = std::make_unique<DetailView>(core.viewModel);
        view->resize(480, height);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) {
            qWarning("pane never exposed");
        }
    }

    void select(const std::optional<Startup>& startup) { core.viewModel.setSelectedStartup(startup); }
    QScrollArea* scrollArea() const { return view->findChild<QScrollArea*>(u"detailScrollArea"_s); }
    QScrollBar* scrollBar() const { return scrollArea()->verticalScrollBar(); }
    AutoScroll& autoScroll() const { return view->autoScroll(); }
    QWidget* card() const { return view->findChild<QWidget*>(u"aiInsightCard"_s); }
    QWidget* anchor() const { return view->findChild<QWidget*>(u"aiInsightBottomAnchor"_s); }
    template<typename T>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }

    // Where the anchor's top edge is, measured from the top of the visible region.
    int anchorPosition() const { return anchor()->mapTo(scrollArea()->viewport(), QPoint(0, 0)).y(); }
    // The anchor's bottom edge lies on the visible region's bottom edge.
    bool isAtBottom() const { return anchorPosition() + 1 == scrollArea()->viewport()->height(); }

    // The card grows as the analysis text arrives; it tells the pane as the real card does.
    void growCard(int height)
    {
        card()->setFixedHeight(height);
        if (!QTest::qWaitFor([this, height] { return anchor()->y() > height; }, 5000)) {
            qWarning("the content never grew to %d", height);
        }
        view->autoScroll().contentGrew();
    }

    bool startAnalysis()
    {
        core.viewModel.generateAnalysis();
        return QTest::qWaitFor([this] { return core.viewModel.isAILoading(); }, 10000);
    }
    bool endAnalysis()
    {
        core.modelServer.closeConnections();
        return QTest::qWaitFor([this] { return !core.viewModel.isAILoading(); }, 10000);
    }
    bool waitProgrammaticScrollOver() const
    {
        return QTest::qWaitFor([this] { return !view->autoScroll().isProgrammaticScrolling(); }, 5000);
    }

    // Streams with a tall card, following and settled at the bottom.
    bool streamingAtBottom()
    {
        select(startupNamed(u"brisklet"_s));
        if (!startAnalysis()) {
            return false;
        }
        growCard(2000);
        return QTest::qWaitFor(
            [this] { return isAtBottom() && !view->autoScroll().isProgrammaticScrolling(); }, 5000);
    }

    CoreFixture core;
    std::unique_ptr<DetailView> view;
};

// A wheel event as the platform delivers it, sent through the application like a real one.
void wheel(QWidget* target, QPoint pixelDelta, QPoint angleDelta)
{
    const QPointF position(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(position, target->mapToGlobal(position), pixelDelta, angleDelta, Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void wheelUp(QWidget* target)
{
    wheel(target, QPoint(0, 40), QPoint(0, 120));
}

// How the user moves the content other than with the wheel.
enum class UserScroll { DragThumbUp, HoldThumb, PageUpKey, UpKey, ClickAboveThumb, PageDownKey };

} // namespace

Q_DECLARE_METATYPE(UserScroll)

// The detail pane: header, description, the card's slot, and the auto-scroll that keeps a
// streaming analysis in view until the user scrolls away.
class TestDetailView final : public QObject
{
    Q_OBJECT

private slots:
    void hintWithoutSelection();
    void hintBesideTheKeyForm();
    void linksAreOneTabStop_data();
    void linksAreOneTabStop();
    void keyboardFocusShowsARing();
    void headerAndDescription_data();
    void headerAndDescription();
    void linkOpensTheCheckedWebsite();
    void linkTakesTheThemeColour();
    void wheelDirection_data();
    void wheelDirection();

    void followsGrowthWhileStreaming();
    void followsTheRealCardWhileItStreams_data();
    void followsTheRealCardWhileItStreams();
    void upwardWheelDetachesOnlyOutsideProgrammaticScrolls();
    void wheelAnywhereDetachesAndPassesThrough();
    void detachedPaneStaysWhileContentGrows();
    void scrollBarAndKeysDetach_data();
    void scrollBarAndKeysDetach();
    void reattachesWithinTolerance_data();
    void reattachesWithinTolerance();
    void zeroViewportHeightIsIgnored();
    void selectionChangeAndNewAnalysisReattach();
    void analysisEndDropsTheProgrammaticFlag();
    void scrollMonitorLivesWithTheContent();
    void stopStaysInReachWhileTheAnalysisRuns();
    void cardActionsStayInReachOnceItEnded();
    void finishedCardStaysStillWhileTheQueueRuns();
    void settingsRequestFromTheCardPassesOn();
    void screenshots();
};

void TestDetailView::hintWithoutSelection()
{
    Pane pane;
    auto* hint = pane.find<QLabel>(u"detailHint"_s);
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), u"请从左侧选择一个项目"_s);
    QVERIFY(!pane.scrollArea()->isVisible());
    QVERIFY(!pane.autoScroll().isWheelMonitorInstalled());
    QCOMPARE(pane.card(), nullptr);
}

// While the window asks for the key where the list would be, the pane says what the key is for.
void TestDetailView::hintBesideTheKeyForm()
{
    Pane pane;
    auto* hint = pane.find<QLabel>(u"detailHint"_s);
    pane.view->setKeyFormShown(true);
    QCOMPARE(hint->text(), u"填入 API Key 后，所选项目的详情与 AI 分析会显示在这里"_s);
    pane.view->setKeyFormShown(false);
    QCOMPARE(hint->text(), u"请从左侧选择一个项目"_s);
}

void TestDetailView::linksAreOneTabStop_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QUrl>("opens");
    QTest::newRow("website") << u"websiteLink"_s << QUrl(u"https://brisklet.example.invalid"_s);
    QTest::newRow("X profile") << u"xProfileLink"_s << QUrl(u"https://x.com/Lea_F"_s);
}

// One Tab onto a link, the next one past it; Enter opens it.
void TestDetailView::linksAreOneTabStop()
{
    QFETCH(QString, name);
    QFETCH(QUrl, opens);
    Pane pane;
    LinkCatcher catcher(u"https"_s);
    Startup startup = SampleStartups::detailStartup();
    startup.website = u"https://brisklet.example.invalid"_s;
    startup.xHandle = u"@Lea_F"_s;
    pane.select(startup);
    pane.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pane.view.get()));
    auto* link = pane.find<QLabel>(name);
    QWidget* before = link->previousInFocusChain();
    while (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible()) {
        before = before->previousInFocusChain();
    }
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Return);
    QTRY_COMPARE(catcher.opened, QList<QUrl>({opens}));
    QTest::keyClick(link, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != link);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), before);
}

// The pane's own Tab stop (for scrolling with the keys) is ringed while the keyboard is there.
void TestDetailView::keyboardFocusShowsARing()
{
    Pane pane;
    pane.select(SampleStartups::detailStartup());
    pane.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pane.view.get()));
    auto* ring = pane.find<QWidget>(u"focusRing"_s);
    QVERIFY(ring);
    QVERIFY(!ring->isVisible());
    pane.scrollArea()->setFocus(Qt::TabFocusReason);
    QVERIFY(ring->isVisible());
    QCOMPARE(ring->geometry(), pane.scrollArea()->rect());
    pane.view->resize(520, 460);
    QTRY_COMPARE(ring->geometry(), pane.scrollArea()->rect());
    pane.find<QLabel>(u"websiteLink"_s)->setFocus(Qt::TabFocusReason);
    QVERIFY(!ring->isVisible());
    // A click gives the focus without the ring.
    pane.scrollArea()->setFocus(Qt::MouseFocusReason);
    QVERIFY(!ring->isVisible());
}

void TestDetailView::headerAndDescription_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("website");
    QTest::addColumn<std::optional<QString>>("description");
    QTest::addColumn<bool>("hasLink");
    QTest::addColumn<QString>("shownDescription");

    const std::optional<QString> none;
    const QString text = u"Receipts to bookings.\n第二行。"_s;
    QTest::newRow("website and description")
        << u"Brisklet 发票助手"_s << std::optional(u"https://brisklet.example.invalid"_s)
        << std::optional(text) << true << text;
    QTest::newRow("http website") << u"Tally"_s << std::optional(u"http://tally.example.invalid/a?b=c"_s)
                                  << none << true << u"暂无描述"_s;
    QTest::newRow("no website, no description") << u"Quill"_s << none << none << false << u"暂无描述"_s;
    QTest::newRow("empty website") << u"Quill"_s << std::optional(QString()) << std::optional(QString())
                                   << false << QString();
    QTest::newRow("javascript website") << u"Quill"_s << std::optional(u"javascript:alert(document.cookie)"_s)
                                        << none << false << u"暂无描述"_s;
    QTest::newRow("file website") << u"Quill"_s << std::optional(u"file:///etc/passwd"_s) << none << false
                                  << u"暂无描述"_s;
    QTest::newRow("mailto website") << u"Quill"_s << std::optional(u"mailto:hi@example.invalid"_s) << none
                                    << false << u"暂无描述"_s;
    QTest::newRow("no scheme") << u"Quill"_s << std::optional(u"quill.example.invalid"_s) << none << false
                               << u"暂无描述"_s;
    QTest::newRow("not a url") << u"Quill"_s << std::optional(u"ask the founder"_s) << none << false
                               << u"暂无描述"_s;
    // Markup in the record is text, not formatting.
    QTest::newRow("markup stays text")
        << u"<b>Bold</b> <img src=x>"_s << none << std::optional(u"<a href=x>y</a>"_s) << false
        << u"<a href=x>y</a>"_s;
}

void TestDetailView::headerAndDescription()
{
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, website);
    QFETCH(std::optional<QString>, description);
    QFETCH(bool, hasLink);
    QFETCH(QString, shownDescription);

    Pane pane;
    Startup startup = SampleStartups::detailStartup();
    startup.name = name;
    startup.website = website;
    startup.description = description;
    pane.select(startup);

    QVERIFY(!pane.find<QLabel>(u"detailHint"_s)->isVisible());
    auto* title = pane.find<QLabel>(u"startupName"_s);
    QCOMPARE(title->text(), name);
    QCOMPARE(title->textFormat(), Qt::PlainText);
    auto* link = pane.find<QLabel>(u"websiteLink"_s);
    QCOMPARE(link->isVisible(), hasLink);
    auto* shown = pane.find<QLabel>(u"startupDescription"_s);
    QCOMPARE(shown->text(), shownDescription);
    QCOMPARE(shown->textFormat(), Qt::PlainText);
    QVERIFY(pane.card());
    QVERIFY(pane.card()->isVisible());
    QCOMPARE(pane.anchor()->height(), 1);
    QVERIFY(pane.anchor()->y() > pane.card()->y());
}

void TestDetailView::linkOpensTheCheckedWebsite()
{
    Pane pane;
    LinkCatcher catcher(u"https"_s);
    Startup startup = SampleStartups::detailStartup();
    startup.website = u"https://brisklet.example.invalid/pricing?ref=quarnel"_s;
    pane.select(startup);

    auto* link = pane.find<QLabel>(u"websiteLink"_s);
    QCOMPARE(link->text().contains(u"访问官网 ↗"_s), true);
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    QTRY_COMPARE(catcher.opened.size(), 1);
    QCOMPARE(catcher.opened.constFirst(), QUrl(u"https://brisklet.example.invalid/pricing?ref=quarnel"_s));
}

// How many of the label's pixels are close to `colour` (antialiased text has few exact ones).
int pixelsNear(QWidget& widget, const QColor& colour)
{
    const QImage image = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 30) {
                ++count;
            }
        }
    }
    return count;
}

// The website link reads in the theme's blue, in either appearance and after it changes.
void TestDetailView::linkTakesTheThemeColour()
{
    const auto light = qScopeGuard([] { ScreenGrab::setAppearance(false); });
    ScreenGrab::setAppearance(false);
    Pane pane;
    pane.select(startupNamed(u"brisklet"_s));
    auto* link = pane.find<QLabel>(u"websiteLink"_s);
    QVERIFY(link->isVisible());
    for (const bool dark : {false, true, false}) {
        ScreenGrab::setAppearance(dark);
        const QColor blue = Theme::color(Theme::Color::Blue, link->palette());
        QVERIFY2(pixelsNear(*link, blue) > 10, dark ? "dark" : "light");
        QCOMPARE(pixelsNear(*link, QColor(0, 0, 255)), 0);
    }
}

void TestDetailView::wheelDirection_data()
{
    QTest::addColumn<QPoint>("pixelDelta");
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<bool>("detaches");

    QTest::newRow("touchpad up") << QPoint(0, 6) << QPoint(0, 18) << true;
    QTest::newRow("touchpad up by one pixel") << QPoint(0, 1) << QPoint(0, 3) << true;
    QTest::newRow("touchpad down") << QPoint(0, -6) << QPoint(0, -18) << false;
    QTest::newRow("touchpad sideways") << QPoint(8, 0) << QPoint(24, 0) << false;
    QTest::newRow("wheel notch up") << QPoint() << QPoint(0, 120) << true;
    QTest::newRow("fine wheel step up") << QPoint() << QPoint(0, 8) << true;
    QTest::newRow("wheel notch down") << QPoint() << QPoint(0, -120) << false;
    // One eighth of a degree moves half a point: not more than the threshold.
    QTest::newRow("smallest wheel step up") << QPoint() << QPoint(0, 1) << false;
}

void TestDetailView::wheelDirection()
{
    QFETCH(QPoint, pixelDelta);
    QFETCH(QPoint, angleDelta);
    QFETCH(bool, detaches);

    Pane pane;
    QVERIFY(pane.streamingAtBottom());
    // Aimed at a part of the window that does not scroll, so the pane stays where it is.
    wheel(pane.find<QLabel>(u"startupName"_s), pixelDelta, angleDelta);
    QCOMPARE(pane.autoScroll().shouldAutoScroll(), !detaches);
    QCOMPARE(AutoScroll::upwardScrollDelta(QWheelEvent(
                 {}, {}, pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false))
            > AutoScroll::wheelThreshold,
        detaches);
}

void TestDetailView::followsGrowthWhileStreaming()
{
    Pane pane;
    pane.select(startupNamed(u"brisklet"_s));
    QVERIFY(pane.autoScroll().shouldAutoScroll());
    QCOMPARE(pane.scrollBar()->value(), 0);

    // Without a running analysis, growth does not scroll.
    pane.growCard(1200);
    QVERIFY(!pane.autoScroll().isProgrammaticScrolling());
    QCOMPARE(pane.scrollBar()->value(), 0);

    // An analysis starts: after a short delay the pane scrolls to the end.
    QVERIFY(pane.startAnalysis());
    QTRY_VERIFY(pane.autoScroll().isProgrammaticScrolling());
    QTRY_VERIFY(pane.isAtBottom());
    QVERIFY(pane.waitProgrammaticScrollOver());

    // Every growth follows, and each scroll holds the flag for its duration plus the margin.
    for (const int height : {1600, 2100, 2700}) {
        pane.growCard(height);
        QVERIFY(pane.autoScroll().isProgrammaticScrolling());
        QTRY_VERIFY(pane.isAtBottom());
        QVERIFY(pane.waitProgrammaticScrollOver());
    }
    QVERIFY(pane.scrollBar()->value() > 2000);
    QVERIFY(pane.autoScroll().shouldAutoScroll());
}

void TestDetailView::followsTheRealCardWhileItStreams_data()
{
    QTest::addColumn<bool>("ends");
    QTest::newRow("still streaming") << false;
    // The page's last height often comes after the stream's end.
    QTest::newRow("to the end of the answer") << true;
}

// The card's own height changes, as its page reports them while a long answer streams in.
void TestDetailView::followsTheRealCardWhileItStreams()
{
    QFETCH(bool, ends);
    Pane pane;
    pane.core.modelServer.setHandler([ends](const RecordedRequest&) {
        FakeHttpScript script = FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
        const QStringList pieces = SampleAnswer::pieces(SampleAnswer::markdown(6000), 60);
        const QList<QByteArray> lines = ModelStream::generateLines(pieces);
        for (qsizetype i = 0; i < lines.size() - 1; ++i) {
            script.chunk(lines.at(i)).wait(15);
        }
        return ends ? script.chunk(lines.last()).endChunks() : script.hold();
    });
    pane.select(startupNamed(u"brisklet"_s));
    QVERIFY(pane.startAnalysis());
    QWidget* page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = pane.find<QWidget>(u"markdownWebView"_s)) != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->height() > 3 * pane.scrollArea()->viewport()->height(), 20000);
    if (ends) {
        QTRY_VERIFY_WITH_TIMEOUT(!pane.core.viewModel.isAILoading(), 20000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(pane.isAtBottom() && !pane.autoScroll().isProgrammaticScrolling(), 10000);
    QVERIFY(pane.autoScroll().shouldAutoScroll());
    QVERIFY(pane.scrollBar()->value() > 0);
}

void TestDetailView::upwardWheelDetachesOnlyOutsideProgrammaticScrolls()
{
    Pane pane;
    QVERIFY(pane.streamingAtBottom());

    // Right after a follow-scroll starts, an upward wheel is taken for the pane's own scrolling.
    pane.growCard(2400);
    QVERIFY(pane.autoScroll().isProgrammaticScrolling());
    wheelUp(pane.scrollArea()->viewport());
    QVERIFY(pane.autoScroll().shouldAutoScroll());

    QVERIFY(pane.waitProgrammaticScrollOver());
    wheelUp(pane.scrollArea()->viewport());
    QVERIFY(!pane.autoScroll().shouldAutoScroll());

    // Without a running analysis the wheel changes nothing.
    Pane idle;
    idle.select(startupNamed(u"tally"_s));
    idle.growCard(2000);
    wheelUp(idle.scrollArea()->viewport());
    QVERIFY(idle.autoScroll().shouldAutoScroll());
}

void TestDetailView::wheelAnywhereDetachesAndPassesThrough()
{
    Pane pane;
    QVERIFY(pane.streamingAtBottom());
    // A wheel during the follow-scroll is the pane's own; on a slow machine one may still run.
    QVERIFY(pane.waitProgrammaticScrollOver());

    // Another scroll area of the application, as the sidebar's list is: it still scrolls.
    QScrollArea other;
    auto* tall = new QWidget;
    tall->setFixedSize(200, 3000);
    other.setWidget(tall);
    other.resize(220, 300);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.verticalScrollBar()->setValue(1500);

    wheelUp(other.viewport());
    QVERIFY(!pane.autoScroll().shouldAutoScroll());
    QVERIFY(other.verticalScrollBar()->value() < 1500);

    // The pane's own scroll area also still receives the wheel.
    const int before = pane.scrollBar()->value();
    wheelUp(pane.scrollArea()->viewport());
    QVERIFY(pane.scrollBar()->value() < before);
}

void TestDetailView::detachedPaneStaysWhileContentGrows()
{
    Pane pane;
    QVERIFY(pane.streamingAtBottom());
    wheelUp(pane.scrollArea()->viewport());
    QVERIFY(!pane.autoScroll().shouldAutoScroll());
    const int position = pane.scrollBar()->value();

    pane.growCard(3000);
    QVERIFY(!pane.autoScroll().isProgrammaticScrolling());
    QTRY_VERIFY(pane.scrollBar()->maximum() > 2500);
    QCOMPARE(pane.scrollBar()->value(), position);
    QVERIFY(!pane.autoScroll().shouldAutoScroll());
}

void TestDetailView::scrollBarAndKeysDetach_data()
{
    QTest::addColumn<UserScroll>("scroll");
    QTest::addColumn<bool>("detaches");

    QTest::newRow("thumb dragged up") << UserScroll::DragThumbUp << true;
    QTest::newRow("thumb held still") << UserScroll::HoldThumb << true;
    QTest::newRow("Page Up") << UserScroll::PageUpKey << true;
    QTest::newRow("Up") << UserScroll::UpKey << true;
    QTest::newRow("click on the track above the thumb") << UserScroll::ClickAboveThumb << true;
    QTest::newRow("Page Down") << UserScroll::PageDownKey << false;
}

// Moving the content up with the scroll bar or a key detaches like an upward wheel, also while a
// follow-scroll is in flight; the content then stays where the user put it while it grows.
void TestDetailView::scrollBarAndKeysDetach()
{
    QFETCH(UserScroll, scroll);
    QFETCH(bool, detaches);

    Pane pane;
    QVERIFY(pane.streamingAtBottom());
    pane.growCard(2400);
    QVERIFY(pane.autoScroll().isProgrammaticScrolling());
    QScrollBar* bar = pane.scrollBar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect thumb
        = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    QVERIFY(thumb.top() > 40);

    switch (scroll) {
    case UserScroll::DragThumbUp:
        QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
        QTest::mouseMove(bar, thumb.center() - QPoint(0, 30));
        break;
    case UserScroll::HoldThumb:
        QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
        break;
    case UserScroll::PageUpKey:
        QTest::keyClick(pane.scrollArea(), Qt::Key_PageUp);
        break;
    case UserScroll::UpKey:
        QTest::keyClick(pane.scrollArea(), Qt::Key_Up);
        break;
    case UserScroll::ClickAboveThumb:
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(thumb.center().x(), thumb.top() - 20));
        break;
    case UserScroll::PageDownKey:
        QTest::keyClick(pane.scrollArea(), Qt::Key_PageDown);
        break;
    }
    QCOMPARE(!pane.autoScroll().shouldAutoScroll(), detaches);
    if (!detaches) {
        return;
    }
    // Held or let go, the content stays put while the analysis grows.
    const int position = bar->value();
    pane.growCard(3200);
    QVERIFY(pane.waitProgrammaticScrollOver());
    QTRY_VERIFY(bar->maximum() > 2800);
    QCOMPARE(bar->value(), position);
    QVERIFY(!pane.autoScroll().shouldAutoScroll());
    if (bar->isSliderDown()) {
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(QCursor::pos()));
    }
}

void TestDetailView::reattachesWithinTolerance_data()
{
    QTest::addColumn<int>("belowVisibleRegion");
    QTest::addColumn<bool>("reattaches");

    QTest::newRow("20 points below") << 20 << true;
    QTest::newRow("24 points below") << 24 << true;
    QTest::newRow("25 points below") << 25 << false;
    QTest::newRow("30 points below") << 30 << false;
}

void TestDetailView::reattachesWithinTolerance()
{
    QFETCH(int, belowVisibleRegion);
    QFETCH(bool, reattaches);

    Pane pane;
    QVERIFY(pane.streamingAtBottom());
    wheelUp(pane.scrollArea()->viewport());
    QVERIFY(!pane.autoScroll().shouldAutoScroll());
    pane.scrollBar()->setValue(500);
    QVERIFY(!pane.autoScroll().shouldAutoScroll());

    // The user scrolls back down until the anchor is that far below the visible region.
    const int height = pane.scrollArea()->viewport()->height();
    QCOMPARE(pane.autoScroll().scrollViewHeight(), height);
    pane.scrollBar()->setValue(pane.anchor()->y() - height - belowVisibleRegion);
    QCOMPARE(pane.anchorPosition(), height + belowVisibleRegion);
    QCOMPARE(pane.autoScroll().shouldAutoScroll(), reattaches);
    if (reattaches) {
        QVERIFY(pane.autoScroll().isProgrammaticScrolling());
        QTRY_VERIFY(pane.isAtBottom());
    } else {
        QVERIFY(!pane.autoScroll().isProgrammaticScrolling());
    }
}

void TestDetailView::zeroViewportHeightIsIgnored()
{
    CoreFixture core;
    DetailView unshown(core.viewModel);
    QCOMPARE(unshown.autoScroll().scrollViewHeight(), 600.0);

    Pane pane(400);
    pane.select(startupNamed(u"brisklet"_s));
    QTRY_COMPARE(pane.autoScroll().scrollViewHeight(), qreal(pane.scrollArea()->viewport()->height()));
    const qreal known = pane.autoScroll().scrollViewHeight();
    QVERIFY(known > 300);

    // As when the window's split view collapses the pane.
    pane.scrollArea()->resize(480, 0);
    QTRY_COMPARE(pane.scrollArea()->viewport()->height(), 0);
    QCOMPARE(pane.autoScroll().scrollViewHeight(), known);

    // The tolerance keeps using the last real height.
    pane.scrollArea()->resize(pane.view->size());
    QTRY_COMPARE(pane.scrollArea()->viewport()->height(), static_cast<int>(known));
    QVERIFY(pane.startAnalysis());
    pane.growCard(2000);
    QTRY_VERIFY(pane.isAtBottom());
    QVERIFY(pane.waitProgrammaticScrollOver());
    wheelUp(pane.scrollArea()->viewport());
    pane.scrollBar()->setValue(200);
    // The last real height: the stop bar may have taken some of the pane meanwhile.
    const qreal last = pane.autoScroll().scrollViewHeight();
    pane.scrollArea()->resize(480, 0);
    QTRY_COMPARE(pane.scrollArea()->viewport()->height(), 0);
    QVERIFY(!pane.autoScroll().shouldAutoScroll());
    // 20 points below a region as tall as the last real height: back to following.
    pane.scrollBar()->setValue(pane.anchor()->y() - static_cast<int>(last) - 20);
    QVERIFY(pane.autoScroll().shouldAutoScroll());
}

void TestDetailView::selectionChangeAndNewAnalysisReattach()
{
    Pane pane;
    QVERIFY(pane.streamingAtBottom());
    wheelUp(pane.scrollArea()->viewport());
    QVERIFY(!pane.autoScroll().shouldAutoScroll());

    // Another startup: following again, its own card, from its top.
    QPointer<QWidget> oldCard = pane.card();
    pane.select(startupNamed(u"tally"_s));
    QVERIFY(pane.autoScroll().shouldAutoScroll());
    QTRY_VERIFY(!oldCard);
    QVERIFY(pane.card());
    QCOMPARE(pane.scrollBar()->value(), 0);

    // The same startup again (a fresher record) keeps its card.
    QPointer<QWidget> card = pane.card();
    Startup fresher = startupNamed(u"tally"_s);
    fresher.description = u"Updated."_s;
    pane.select(fresher);
    QCOMPARE(pane.card(), card.data());
    QCOMPARE(pane.find<QLabel>(u"startupDescription"_s)->text(), u"Updated."_s);

    // The first startup's analysis streams on out of sight: this one's pane does not follow it.
    pane.growCard(2000);
    QVERIFY(!pane.autoScroll().isProgrammaticScrolling());
    QCOMPARE(pane.scrollBar()->value(), 0);

    // Detached when the analysis ends: stays detached until the next one starts.
    QVERIFY(pane.startAnalysis());
    QTRY_VERIFY(pane.isAtBottom());
    QVERIFY(pane.waitProgrammaticScrollOver());
    wheelUp(pane.scrollArea()->viewport());
    QVERIFY(!pane.autoScroll().shouldAutoScroll());
    QVERIFY(pane.endAnalysis());
    QVERIFY(!pane.autoScroll().shouldAutoScroll());
    pane.scrollBar()->setValue(pane.scrollBar()->maximum());
    QVERIFY(!pane.autoScroll().shouldAutoScroll());

    pane.scrollBar()->setValue(200);
    QVERIFY(pane.startAnalysis());
    QVERIFY(pane.autoScroll().shouldAutoScroll());
    QTRY_VERIFY(pane.isAtBottom());
}

void TestDetailView::analysisEndDropsTheProgrammaticFlag()
{
    Pane pane;
    QVERIFY(pane.streamingAtBottom());
    pane.growCard(2600);
    QVERIFY(pane.autoScroll().isProgrammaticScrolling());
    QVERIFY(pane.endAnalysis());
    QVERIFY(!pane.autoScroll().isProgrammaticScrolling());
}

void TestDetailView::scrollMonitorLivesWithTheContent()
{
    Pane pane;
    QVERIFY(!pane.autoScroll().isWheelMonitorInstalled());
    pane.select(startupNamed(u"brisklet"_s));
    QVERIFY(pane.autoScroll().isWheelMonitorInstalled());
    pane.select(startupNamed(u"tally"_s));
    QVERIFY(pane.autoScroll().isWheelMonitorInstalled());

    // Gone with the content: a wheel then changes nothing, even during an analysis.
    QVERIFY(pane.startAnalysis());
    pane.select(std::nullopt);
    QVERIFY(!pane.autoScroll().isWheelMonitorInstalled());
    QVERIFY(pane.autoScroll().shouldAutoScroll());
    QVERIFY(pane.waitProgrammaticScrollOver());
    wheelUp(pane.view.get());
    QVERIFY(pane.autoScroll().shouldAutoScroll());

    // Back with it, and gone when the pane leaves the screen.
    pane.select(startupNamed(u"quill"_s));
    QVERIFY(pane.autoScroll().isWheelMonitorInstalled());
    pane.view->hide();
    QVERIFY(!pane.autoScroll().isWheelMonitorInstalled());
    pane.view->show();
    QVERIFY(pane.autoScroll().isWheelMonitorInstalled());

    // A pane never shown installs nothing, whatever it holds.
    DetailView hidden(pane.core.viewModel);
    QVERIFY(!hidden.autoScroll().isWheelMonitorInstalled());
}

void TestDetailView::stopStaysInReachWhileTheAnalysisRuns()
{
    Pane pane(360);
    // A long answer, and the model still writing.
    pane.core.modelServer.setHandler([](const RecordedRequest&) {
        FakeHttpScript script = FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
        for (const QString& piece : SampleAnswer::pieces(SampleAnswer::markdown(4000), 20)) {
            script.chunk(ModelStream::generateLine(piece));
        }
        return script.hold();
    });
    auto* bar = pane.find<QWidget>(u"stopBar"_s);
    auto* clock = bar->findChild<QTimer*>(u"stopBarClock"_s);
    QVERIFY(clock);
    pane.select(startupNamed(u"brisklet"_s));
    QVERIFY(!bar->isVisible());
    QVERIFY(pane.startAnalysis());

    // Followed down the answer, the card's own stop button scrolls away: the bar stands in, and
    // the end stays in view above it.
    QWidget* page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = pane.find<QWidget>(u"markdownWebView"_s)) != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->height() > 3 * pane.scrollArea()->viewport()->height(), 20000);
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(pane.find<QLabel>(u"stopBarProgress"_s)->text().section(u" · "_s, 0, 0), u"撰写中"_s);
    QVERIFY(clock->isActive());
    QTRY_VERIFY(pane.isAtBottom());

    // Back up at the card's header, its own button is there again.
    wheelUp(pane.scrollArea()->viewport());
    pane.scrollArea()->ensureWidgetVisible(pane.card()->findChild<QWidget*>(u"stopButton"_s));
    QTRY_VERIFY(!bar->isVisible());
    pane.scrollBar()->setValue(pane.scrollBar()->maximum());
    QTRY_VERIFY(bar->isVisible());

    // Another startup's pane has nothing of its own to stop.
    pane.select(startupNamed(u"tally"_s));
    QTRY_VERIFY(!bar->isVisible());
    pane.select(startupNamed(u"brisklet"_s));
    QTRY_VERIFY((page = pane.find<QWidget>(u"markdownWebView"_s)) != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(page->height() > 3 * pane.scrollArea()->viewport()->height(), 20000);
    pane.scrollBar()->setValue(pane.scrollBar()->maximum());
    QTRY_VERIFY(bar->isVisible());

    auto* stop = pane.find<QPushButton>(u"stopBarButton"_s);
    QCOMPARE(stop->accessibleName(), u"停止生成"_s);
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!pane.core.viewModel.isAnalysisRunning(u"brisklet"_s));
    QCOMPARE(pane.core.viewModel.analysisRun(u"brisklet"_s)->ending, AnalysisRun::Ending::Stopped);
    QCOMPARE(pane.core.viewModel.aiInsight(u"brisklet"_s), SampleAnswer::markdown(4000));
    QTRY_VERIFY(!bar->isVisible());
    // Its clock stops with it.
    QVERIFY(!clock->isActive());
}

// At the end of a long analysis that was stopped, its mark and the card's actions are at the foot
// of the pane while the card's header is out of view.
void TestDetailView::cardActionsStayInReachOnceItEnded()
{
    Pane pane(360);
    const QString answer = SampleAnswer::markdown(4000);
    pane.core.modelServer.setHandler([&answer](const RecordedRequest&) {
        FakeHttpScript script = FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
        for (const QString& piece : SampleAnswer::pieces(answer, 20)) {
            script.chunk(ModelStream::generateLine(piece));
        }
        return script.hold();
    });
    auto* actions = pane.find<QWidget>(u"cardActionBar"_s);
    QVERIFY(actions);
    pane.select(startupNamed(u"brisklet"_s));
    QVERIFY(pane.startAnalysis());
    QWidget* page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = pane.find<QWidget>(u"markdownWebView"_s)) != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->height() > 3 * pane.scrollArea()->viewport()->height(), 20000);
    QTRY_VERIFY(pane.find<QWidget>(u"stopBar"_s)->isVisible());
    QVERIFY(!actions->isVisible());
    QTest::mouseClick(pane.find<QPushButton>(u"stopBarButton"_s), Qt::LeftButton);

    // Stopped at its end: the mark, and what can be done with it, are right there.
    QTRY_VERIFY(actions->isVisible());
    QVERIFY(!pane.find<QWidget>(u"stopBar"_s)->isVisible());
    QCOMPARE(pane.find<QLabel>(u"actionBarMark"_s)->text(), u"已停止"_s);
    for (const QString& name :
        {u"actionBarCopyButton"_s, u"actionBarExportButton"_s, u"actionBarRegenerateButton"_s}) {
        QVERIFY2(pane.find<QWidget>(name)->isVisible(), qPrintable(name));
    }
    // Without a library there are no versions to step through.
    QVERIFY(!pane.find<QWidget>(u"actionBarPosition"_s)->isVisible());

    QSignalSpy exportRequested(pane.view.get(), &DetailView::exportRequested);
    QTest::mouseClick(pane.find<QPushButton>(u"actionBarExportButton"_s), Qt::LeftButton);
    QCOMPARE(exportRequested.size(), 1);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(pane.find<QPushButton>(u"actionBarCopyButton"_s), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), answer);
    QCOMPARE(pane.find<QPushButton>(u"actionBarCopyButton"_s)->text(), u"已复制"_s);

    // Back at the card's header, its own buttons are there.
    QVERIFY(pane.waitProgrammaticScrollOver());
    wheelUp(pane.scrollArea()->viewport());
    pane.scrollBar()->setValue(0);
    QTRY_VERIFY(!actions->isVisible());
    pane.scrollBar()->setValue(pane.scrollBar()->maximum());
    QTRY_VERIFY(actions->isVisible());

    // Regenerate from the foot starts the next run, and the bar steps aside.
    QTest::mouseClick(pane.find<QPushButton>(u"actionBarRegenerateButton"_s), Qt::LeftButton);
    QTRY_VERIFY(pane.core.viewModel.isAnalysisRunning(u"brisklet"_s));
    QTRY_VERIFY(!actions->isVisible());
    pane.core.viewModel.stopAnalysis(u"brisklet"_s);
}

// Two cards: the pane's, whose startup is finished, and another startup's, whose analysis streams
// in the window's queue. Nothing of the other run reaches the pane's card or moves the pane.
void TestDetailView::finishedCardStaysStillWhileTheQueueRuns()
{
    Pane pane;
    const Startup finished = startupNamed(u"brisklet"_s);
    const Startup queued = startupNamed(u"tally"_s);
    const QString longAnswer = SampleAnswer::markdown(3000);
    QStringList trickle;
    for (int i = 1; i <= 40; ++i) {
        trickle.append(u"第 %1 段。\n\n"_s.arg(i));
    }
    int served = 0;
    pane.core.modelServer.setHandler([&](const RecordedRequest&) {
        if (served++ == 0) {
            return ModelStream::generateStreamScript(SampleAnswer::pieces(longAnswer, 20));
        }
        FakeHttpScript script = FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
        for (const QString& piece : trickle) {
            script.chunk(ModelStream::generateLine(piece)).wait(60);
        }
        return script.hold();
    });
    pane.select(finished);
    QVERIFY(pane.startAnalysis());
    QTRY_VERIFY_WITH_TIMEOUT(!pane.core.viewModel.isAILoading(), 10000);
    QWidget* page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = pane.find<QWidget>(u"markdownWebView"_s)) != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->height() > 2 * pane.scrollArea()->viewport()->height(), 20000);
    // The reader goes back up to read it.
    QVERIFY(pane.waitProgrammaticScrollOver());
    wheelUp(pane.scrollArea()->viewport());
    pane.scrollBar()->setValue(0);

    QWidget otherWindow;
    auto* other = new AIInsightCard(queued, pane.core.viewModel, &otherWindow);
    otherWindow.resize(480, 400);
    otherWindow.show();
    QCOMPARE(pane.core.viewModel.analysisQueue().enqueue({queued}), 1);
    const auto otherText = [&] { return pane.core.viewModel.aiInsight(queued.slug).value_or(QString()); };
    QTRY_VERIFY_WITH_TIMEOUT(otherText().contains(u"第 5 段"_s), 10000);
    QVERIFY(other->findChild<QWidget*>(u"thinkingRow"_s)->isVisible());

    QWidget* card = pane.card();
    for (const QString& name : {u"copyButton"_s, u"exportButton"_s, u"regenerateButton"_s}) {
        auto* button = card->findChild<QAbstractButton*>(name);
        QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(name));
    }
    QVERIFY(!card->findChild<QWidget*>(u"thinkingRow"_s)->isVisible());
    QVERIFY(!card->findChild<QWidget*>(u"stopButton"_s)->isVisible());
    QVERIFY(!card->findChild<MarkdownWebView*>()->isStreaming());
    QVERIFY(!pane.autoScroll().isStreaming());
    // While the other answer goes on growing, the pane stays where the reader put it.
    QTRY_VERIFY_WITH_TIMEOUT(otherText().contains(u"第 20 段"_s), 10000);
    QCOMPARE(pane.scrollBar()->value(), 0);
    QVERIFY(!pane.autoScroll().isProgrammaticScrolling());
    QVERIFY(!card->findChild<MarkdownWebView*>()->isStreaming());
}

void TestDetailView::settingsRequestFromTheCardPassesOn()
{
    Pane pane;
    pane.core.modelServer.setHandler([](const RecordedRequest&) {
        return FakeHttpScript::json(404, R"({"error":"model 'gemma3:4b' not found"})");
    });
    QSignalSpy settingsRequested(pane.view.get(), &DetailView::settingsRequested);
    pane.select(startupNamed(u"brisklet"_s));
    pane.core.viewModel.generateAnalysis();
    QAbstractButton* openSettings = nullptr;
    QTRY_VERIFY((openSettings = pane.find<QAbstractButton>(u"openSettingsButton"_s)) != nullptr
        && openSettings->isVisible());
    QTest::mouseClick(openSettings, Qt::LeftButton);
    QCOMPARE(settingsRequested.size(), 1);
}

void TestDetailView::screenshots()
{
    if (qEnvironmentVariableIsEmpty("QUARNEL_SCREENSHOTS")) {
        QSKIP("set QUARNEL_SCREENSHOTS to a folder to write the screenshots");
    }
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        Pane pane(520);
        pane.view->resize(640, 520);
        ScreenGrab::save(*pane.view, u"detail-none"_s + suffix);

        pane.select(SampleStartups::detailStartup());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ScreenGrab::save(*pane.view, u"detail-startup"_s + suffix);

        Startup bare = SampleStartups::listStartup(3);
        bare.website = u"javascript:alert(1)"_s;
        bare.description.reset();
        pane.select(bare);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ScreenGrab::save(*pane.view, u"detail-bare"_s + suffix);

        Startup longName = SampleStartups::detailStartup();
        longName.slug = u"long"_s;
        longName.name = u"数据桥 DataBridge — the spreadsheet sync for teams that outgrew copy and paste"_s;
        pane.select(longName);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ScreenGrab::save(*pane.view, u"detail-long-name"_s + suffix);

        // A long answer still being written, followed to its end: the stop bar at the foot.
        pane.core.modelServer.setHandler([](const RecordedRequest&) {
            FakeHttpScript script = FakeHttpScript::head(
                200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
            for (const QString& piece : SampleAnswer::pieces(SampleAnswer::markdown(3000), 20)) {
                script.chunk(ModelStream::generateLine(piece));
            }
            return script.hold();
        });
        pane.select(SampleStartups::detailStartup());
        QVERIFY(pane.startAnalysis());
        auto* bar = pane.find<QWidget>(u"stopBar"_s);
        QVERIFY(WebEngineWait::until([&] { return bar->isVisible() && pane.isAtBottom(); }));
        auto* view = pane.find<MarkdownWebView>(u"markdownWebView"_s);
        QVERIFY(WebEngineWait::untilPainted(*view));
        ScreenGrab::save(*pane.view, u"detail-stop-bar"_s + suffix);
        pane.core.viewModel.stopAnalysis(SampleStartups::detailStartup().slug);
        // Stopped at its end: the card's actions at the foot instead.
        auto* actions = pane.find<QWidget>(u"cardActionBar"_s);
        QVERIFY(WebEngineWait::until([&] { return actions->isVisible(); }));
        QVERIFY(WebEngineWait::untilPainted(*view));
        ScreenGrab::save(*pane.view, u"detail-action-bar"_s + suffix);

        // The pane's own Tab stop, ringed.
        pane.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pane.view.get()));
        pane.scrollBar()->setValue(0);
        pane.scrollArea()->setFocus(Qt::TabFocusReason);
        QVERIFY(WebEngineWait::untilPainted(*view));
        ScreenGrab::save(*pane.view, u"detail-focus-ring"_s + suffix);
        pane.find<QWidget>(u"websiteLink"_s)->setFocus(Qt::TabFocusReason);
        ScreenGrab::save(*pane.view, u"detail-link-focus"_s + suffix);

        // Beside the key form.
        pane.view->setKeyFormShown(true);
        pane.select(std::nullopt);
        ScreenGrab::save(*pane.view, u"detail-key-hint"_s + suffix);
    }
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestDetailView)
#include "tst_detailview.moc"
