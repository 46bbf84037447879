#include "CoreFixture.h"
#include "LinkCatcher.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "common/Theme.h"
#include "detail/DetailView.h"
#include "detail/figures/StartupFiguresView.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The detail pane of one window, shown as wide as it is at the window's minimum size.
class Pane
{
public:
    Pane()
    {
        view = std::make_unique<DetailView>(core.viewModel);
        view->resize(540, 560);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) {
            qWarning("pane never exposed");
        }
    }

    void select(const Startup& startup)
    {
        core.viewModel.setSelectedStartup(startup);
        settle();
    }
    // Wrapped texts take their height over a few layout passes, as in the running app.
    static void settle()
    {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
        }
    }
    StartupFiguresView* figures() const { return view->findChild<StartupFiguresView*>(u"startupFigures"_s); }
    QStringList values(const QString& objectName) const
    {
        QStringList texts;
        for (QLabel* label : figures()->findChildren<QLabel*>(objectName)) {
            texts << label->text();
        }
        return texts;
    }
    int top(const QString& objectName) const
    {
        auto* widget = view->findChild<QWidget*>(objectName);
        return widget->mapTo(view.get(), QPoint()).y();
    }

    CoreFixture core;
    std::unique_ptr<DetailView> view;
};

QWidget* nextTabStop(QWidget* from)
{
    for (QWidget* next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            return next;
        }
    }
    return nullptr;
}

Startup bareStartup()
{
    Startup startup;
    startup.name = u"Bare"_s;
    startup.slug = u"bare"_s;
    return startup;
}

} // namespace

// The record's figures in the detail pane: where they sit, what they leave out, the founder's
// profile link, and how the tiles fit the pane's width.
class TestStartupFiguresView final : public QObject
{
    Q_OBJECT

private slots:
    void sitBetweenDescriptionAndCard();
    void absentFiguresAreLeftOut();
    void profileLinkOpensOnlyTheCheckedProfile();
    void tilesFitTheWidth_data();
    void tilesFitTheWidth();
    void screenshots();
};

void TestStartupFiguresView::sitBetweenDescriptionAndCard()
{
    Pane pane;
    pane.select(SampleStartups::detailStartup());
    StartupFiguresView* figures = pane.figures();
    QVERIFY(figures && figures->isVisible());
    QVERIFY(pane.top(u"startupDescription"_s) < pane.top(u"startupFigures"_s));
    QVERIFY(pane.top(u"startupFigures"_s) < pane.top(u"aiInsightCard"_s));

    QCOMPARE(pane.values(u"figureValue"_s),
        QStringList({u"$30,393"_s, u"$29,500"_s, u"$481,205"_s, u"+12%"_s, u"+4.8%"_s, u"1,204"_s, u"1,187"_s,
            u"$2,500,000"_s, u"7.06×"_s}));
    QVERIFY(pane.values(u"factValue"_s).contains(u"nextjs · postgresql · stripe · openai"_s));

    // Growth reads in the rows' green; a fall in red.
    const auto valueColour = [&](const QString& text) {
        for (QLabel* label : pane.figures()->findChildren<QLabel*>(u"figureValue"_s)) {
            if (label->text() == text) {
                return label->palette().color(QPalette::WindowText);
            }
        }
        return QColor();
    };
    QCOMPARE(valueColour(u"+12%"_s), Theme::color(Theme::Color::Green, pane.view->palette()));
    Startup falling = SampleStartups::detailStartup();
    falling.growth30d = -7.5;
    pane.select(falling);
    QCOMPARE(valueColour(u"-7.5%"_s), Theme::color(Theme::Color::Red, pane.view->palette()));

    // Read out whole: name and value together.
    QLabel* revenue = pane.figures()->findChildren<QLabel*>(u"figureValue"_s).constFirst();
    QCOMPARE(revenue->accessibleName(), u"30 天收入：$30,393"_s);
}

void TestStartupFiguresView::absentFiguresAreLeftOut()
{
    Pane pane;
    pane.select(SampleStartups::detailStartup());
    QVERIFY(pane.figures()->isVisible());

    // A record without figures: nothing of the one before stays, and no empty frame shows.
    pane.select(bareStartup());
    QVERIFY(!pane.figures()->isVisible());
    QVERIFY(pane.values(u"figureValue"_s).isEmpty());
    QVERIFY(pane.values(u"factValue"_s).isEmpty());
    QVERIFY(!pane.view->findChild<QLabel*>(u"xProfileLink"_s)->isVisible());

    // From a list page: what it has, no more.
    Startup listed = SampleStartups::listStartup(3); // sparse: no total, handle, followers or stack
    listed.slug = u"listed"_s;
    pane.select(listed);
    QVERIFY(pane.figures()->isVisible());
    const QStringList values = pane.values(u"figureValue"_s);
    QCOMPARE(values.size(), 6); // 30d, MRR, growth, customers, subscriptions, multiple
    QVERIFY(!values.contains(u"$0"_s));
    QVERIFY(!pane.view->findChild<QLabel*>(u"xProfileLink"_s)->isVisible());
}

void TestStartupFiguresView::profileLinkOpensOnlyTheCheckedProfile()
{
    Pane pane;
    LinkCatcher catcher(u"https"_s);
    Startup startup = SampleStartups::detailStartup();
    startup.xHandle = u"@Lea_F"_s;
    pane.select(startup);

    auto* link = pane.view->findChild<QLabel*>(u"xProfileLink"_s);
    QVERIFY(link->isVisible());
    QCOMPARE(link->accessibleName(), u"X 账号：@Lea_F"_s);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    QTRY_COMPARE(catcher.opened, QList<QUrl>({QUrl(u"https://x.com/Lea_F"_s)}));

    // Reached with Tab after the website link, before the analysis card.
    auto* website = pane.view->findChild<QLabel*>(u"websiteLink"_s);
    QCOMPARE(nextTabStop(website), link);
    QVERIFY(pane.view->findChild<QWidget*>(u"aiInsightCard"_s)->isAncestorOf(nextTabStop(link)));

    // Text that is no handle is shown as text and opens nothing.
    startup.slug = u"other"_s;
    startup.xHandle = u"evil.example/login?next=x.com"_s;
    pane.select(startup);
    QVERIFY(!link->isVisible());
    QVERIFY(pane.values(u"factValue"_s).contains(u"evil.example/login?next=x.com"_s));
    QCOMPARE(catcher.opened.size(), 1);
}

void TestStartupFiguresView::tilesFitTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("widest");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("columns");
    QTest::newRow("three fit") << 500 << 150 << 9 << 3;
    QTest::newRow("exactly two with the gap") << 308 << 150 << 9 << 2;
    QTest::newRow("just short of two") << 307 << 150 << 9 << 1;
    QTest::newRow("narrower than one tile") << 90 << 150 << 9 << 1;
    QTest::newRow("four fit nine: three rows of three") << 640 << 150 << 9 << 3;
    QTest::newRow("six fit nine: rows of five and four") << 950 << 150 << 9 << 5;
    QTest::newRow("more room than tiles") << 950 << 150 << 2 << 2;
    QTest::newRow("no tiles") << 500 << 150 << 0 << 1;
    QTest::newRow("tiles without width") << 500 << 0 << 9 << 1;
}

void TestStartupFiguresView::tilesFitTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, widest);
    QFETCH(int, tiles);
    QFETCH(int, columns);
    QCOMPARE(StartupFiguresView::columnsFor(width, widest, 8, tiles), columns);

    // In the pane: the figures never make the content wider than the pane, even with huge values.
    Pane pane;
    Startup huge = SampleStartups::detailStartup();
    huge.revenue.total = 1e17;
    huge.askingPrice = 9e16;
    pane.select(huge);
    auto* area = pane.view->findChild<QScrollArea*>(u"detailScrollArea"_s);
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    QVERIFY(pane.figures()->width() <= area->viewport()->width());
    const int wide = pane.figures()->columnCount();
    QVERIFY(wide >= 2);
    pane.view->resize(900, 560);
    QTRY_VERIFY(pane.figures()->columnCount() > wide);
}

void TestStartupFiguresView::screenshots()
{
    if (qEnvironmentVariableIsEmpty("QUARNEL_SCREENSHOTS")) {
        QSKIP("set QUARNEL_SCREENSHOTS to a folder to write the screenshots");
    }
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        Pane pane;
        pane.select(SampleStartups::detailStartup());
        ScreenGrab::save(*pane.view, u"figures-full"_s + suffix);
        pane.view->findChild<QScrollArea*>()->verticalScrollBar()->setValue(260);
        Pane::settle();
        ScreenGrab::save(*pane.view, u"figures-facts"_s + suffix);
        Startup listed = SampleStartups::listStartup(7);
        listed.growth30d = -4.2;
        pane.select(listed);
        ScreenGrab::save(*pane.view, u"figures-listed"_s + suffix);
        pane.view->resize(900, 560);
        Pane::settle();
        ScreenGrab::save(*pane.view, u"figures-wide"_s + suffix);
    }
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestStartupFiguresView)
#include "tst_startupfiguresview.moc"
