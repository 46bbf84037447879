#include "UiTestMain.h"
#include "detail/AutoScroll.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What happens to the scroll area, in order.
enum class Step {
    Start, // an analysis starts streaming
    End, // it ends
    Grow, // the content grows by 600 points and says so
    GrowQuietly, // the content grows by 600 points without a word (layout only)
    Settle, // wait until the follower's own scroll is over
    WheelUp,
    WheelDown,
    ThumbUp, // the scroll bar's thumb dragged up, then let go
    KeyUp,
    KeyPageDown,
    BackNearEnd, // the user scrolls down until the anchor is 20 points below the visible region
};

using Steps = QList<Step>;

// Where the content is at the end of a sequence.
enum class Place {
    End, // the anchor's bottom on the visible region's bottom
    Top,
    Kept, // where it was before the last growth
};

// A scroll area like the detail pane's: a block that grows, the anchor under it, shown.
class Area
{
public:
    Area()
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        block = new QWidget;
        block->setFixedHeight(200);
        anchor = new QWidget;
        anchor->setFixedHeight(1);
        layout->addWidget(block);
        layout->addWidget(anchor);
        layout->addStretch(1);
        scrollArea.setWidgetResizable(true);
        scrollArea.setWidget(content);
        scrollArea.resize(400, 300);
        follower = std::make_unique<AutoScroll>(scrollArea, *anchor);
        scrollArea.show();
        if (!QTest::qWaitForWindowExposed(&scrollArea)) {
            qWarning("scroll area never exposed");
        }
    }

    QScrollBar* bar() const { return scrollArea.verticalScrollBar(); }
    int anchorPosition() const { return anchor->mapTo(scrollArea.viewport(), QPoint(0, 0)).y(); }
    bool isAtEnd() const { return anchorPosition() + 1 == scrollArea.viewport()->height(); }

    bool grow()
    {
        const int height = block->height() + 600;
        block->setFixedHeight(height);
        return QTest::qWaitFor(
            [this, height] { return anchor->y() > height && bar()->maximum() >= anchor->y() - 300; }, 5000);
    }

    void wheel(int up)
    {
        QWidget* target = scrollArea.viewport();
        const QPointF position(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(position, target->mapToGlobal(position), QPoint(0, up / 3), QPoint(0, up),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    void dragThumbUp()
    {
        QStyleOptionSlider option;
        option.initFrom(bar());
        option.orientation = bar()->orientation();
        option.minimum = bar()->minimum();
        option.maximum = bar()->maximum();
        option.sliderPosition = bar()->sliderPosition();
        option.sliderValue = bar()->value();
        option.singleStep = bar()->singleStep();
        option.pageStep = bar()->pageStep();
        const QRect thumb = bar()->style()->subControlRect(
            QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar());
        QTest::mousePress(bar(), Qt::LeftButton, {}, thumb.center());
        QTest::mouseMove(bar(), thumb.center() - QPoint(0, 30));
        QTest::mouseRelease(bar(), Qt::LeftButton, {}, thumb.center() - QPoint(0, 30));
    }

    bool settle() const
    {
        return QTest::qWaitFor([this] { return !follower->isProgrammaticScrolling(); }, 5000);
    }

    bool run(Step step)
    {
        switch (step) {
        case Step::Start:
            follower->setStreaming(true);
            // The start scroll comes after a short delay.
            return QTest::qWaitFor([this] { return follower->isProgrammaticScrolling(); }, 2000)
                || !follower->shouldAutoScroll() || bar()->maximum() == 0;
        case Step::End:
            follower->setStreaming(false);
            return true;
        case Step::Grow:
            keptValue = bar()->value();
            if (!grow()) {
                return false;
            }
            follower->contentGrew();
            return true;
        case Step::GrowQuietly:
            keptValue = bar()->value();
            return grow();
        case Step::Settle:
            return settle();
        case Step::WheelUp:
            wheel(120);
            return true;
        case Step::WheelDown:
            wheel(-120);
            return true;
        case Step::ThumbUp:
            dragThumbUp();
            return true;
        case Step::KeyUp:
            QTest::keyClick(&scrollArea, Qt::Key_Up);
            return true;
        case Step::KeyPageDown:
            QTest::keyClick(&scrollArea, Qt::Key_PageDown);
            return true;
        case Step::BackNearEnd:
            bar()->setValue(anchor->y() - scrollArea.viewport()->height() - 20);
            return true;
        }
        return false;
    }

    QScrollArea scrollArea;
    QWidget* block = nullptr;
    QWidget* anchor = nullptr;
    std::unique_ptr<AutoScroll> follower;
    int keptValue = 0;
};

} // namespace

Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Place)

// The follower on its own, over a plain scroll area: sequences of what the user and the stream do.
class TestAutoScroll final : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void wheelMonitorFollowsTheArea();
};

void TestAutoScroll::sequences_data()
{
    using S = Step;
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<bool>("follows");
    QTest::addColumn<Place>("place");

    QTest::newRow("growth without a stream stays at the top")
        << Steps {S::Grow, S::Grow} << true << Place::Top;
    QTest::newRow("a stream follows every growth to the end")
        << Steps {S::Start, S::Settle, S::Grow, S::Settle, S::Grow, S::Settle} << true << Place::End;
    QTest::newRow("wheel up detaches; growth leaves the content where it is")
        << Steps {S::Start, S::Grow, S::Settle, S::WheelUp, S::Grow, S::Settle} << false << Place::Kept;
    QTest::newRow("wheel up while the follower scrolls is its own scroll")
        << Steps {S::Start, S::Grow, S::WheelUp, S::Settle, S::Grow, S::Settle} << true << Place::End;
    QTest::newRow("wheel down keeps following")
        << Steps {S::Start, S::Grow, S::Settle, S::WheelDown, S::Grow, S::Settle} << true << Place::End;
    QTest::newRow("thumb dragged up detaches, even mid-scroll") << Steps {S::Start, S::Grow, S::Settle,
        S::Grow, S::ThumbUp, S::Grow, S::Settle} << false << Place::Kept;
    QTest::newRow("one Up step stays within the tolerance and follows")
        << Steps {S::Start, S::Grow, S::Settle, S::KeyUp, S::Grow, S::Settle} << true << Place::End;
    QTest::newRow("Up key past the tolerance detaches") << Steps {S::Start, S::Grow, S::Settle, S::KeyUp,
        S::KeyUp, S::Grow, S::Settle} << false << Place::Kept;
    QTest::newRow("Page Down keeps following")
        << Steps {S::Start, S::Grow, S::Settle, S::KeyPageDown, S::Grow, S::Settle} << true << Place::End;
    QTest::newRow("back within the tolerance follows again") << Steps {S::Start, S::Grow, S::Grow, S::Settle,
        S::WheelUp, S::BackNearEnd, S::Settle, S::Grow, S::Settle}
                                                             << true << Place::End;
    QTest::newRow("growth while detached, then a new stream follows again") << Steps {S::Start, S::Grow,
        S::Settle, S::WheelUp, S::Grow, S::End, S::Start, S::Settle} << true << Place::End;
    QTest::newRow("a late height change after the end still reaches the end")
        << Steps {S::Start, S::Grow, S::Settle, S::End, S::Grow, S::Settle} << true << Place::End;
    QTest::newRow("wheel up after the end lets go of the content") << Steps {S::Start, S::Grow, S::Settle,
        S::End, S::WheelUp, S::Grow, S::Settle} << false << Place::Kept;
    QTest::newRow("a stream that ended detached stays detached") << Steps {S::Start, S::Grow, S::Settle,
        S::WheelUp, S::End, S::Grow, S::Settle} << false << Place::Kept;
}

void TestAutoScroll::sequences()
{
    QFETCH(Steps, steps);
    QFETCH(bool, follows);
    QFETCH(Place, place);

    Area area;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QVERIFY2(area.run(steps.at(i)), qPrintable(u"step %1 did not complete"_s.arg(i)));
    }
    QCOMPARE(area.follower->shouldAutoScroll(), follows);
    switch (place) {
    case Place::End:
        QTRY_VERIFY(area.isAtEnd());
        break;
    case Place::Top:
        QCOMPARE(area.bar()->value(), 0);
        break;
    case Place::Kept:
        QCOMPARE(area.bar()->value(), area.keptValue);
        QVERIFY(!area.isAtEnd());
        break;
    }
}

void TestAutoScroll::wheelMonitorFollowsTheArea()
{
    QScrollArea scrollArea;
    auto* anchor = new QWidget;
    scrollArea.setWidget(anchor);
    AutoScroll follower(scrollArea, *anchor);
    QVERIFY(!follower.isWheelMonitorInstalled());
    scrollArea.show();
    QVERIFY(follower.isWheelMonitorInstalled());
    scrollArea.hide();
    QVERIFY(!follower.isWheelMonitorInstalled());
}

QUARNEL_UI_TEST_MAIN(TestAutoScroll)
#include "tst_autoscroll.moc"
