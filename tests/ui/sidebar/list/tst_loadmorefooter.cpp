/*
 * Checks that a LoadMoreFooter under a long FooterListView is brought into view when Tab focuses
 * its button. Sixty rows in a 300-pixel-high view, scrolled to the top, leave the footer outside
 * the viewport at first.
 */
#include "UiTestMain.h"
#include "sidebar/list/FooterListView.h"
#include "sidebar/list/LoadMoreFooter.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

using namespace Qt::StringLiterals;

// "加载更多案例" at the end of a list longer than its view.
class TestLoadMoreFooter final : public QObject
{
    Q_OBJECT

private slots:
    void tabToTheButtonScrollsItIntoView();
};

void TestLoadMoreFooter::tabToTheButtonScrollsItIntoView()
{
    QStringListModel model;
    QStringList rows;
    for (int row = 0; row < 60; ++row) {
        rows.append(u"row %1"_s.arg(row));
    }
    model.setStringList(rows);
    FooterListView list;
    list.setModel(&model);
    // Per-pixel scrolling lets the view bring the footer fully into the viewport.
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* footer = new LoadMoreFooter(list);
    footer->setRowHeight(40);
    list.setFooter(footer);
    list.resize(240, 300);
    list.show();
    list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    list.setFocus(Qt::OtherFocusReason);
    list.verticalScrollBar()->setValue(0);

    auto* button = footer->findChild<QPushButton*>(u"loadMoreButton"_s);
    // The footer's rectangle is worked out in viewport coordinates on each call, because scrolling
    // moves it.
    const auto footerArea = [&] { return QRect(footer->mapTo(list.viewport(), QPoint()), footer->size()); };
    // The footer starts wholly outside the visible area, so the check after Tab means real
    // scrolling.
    QVERIFY(!list.viewport()->rect().intersects(footerArea()));
    QTest::keyClick(&list, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button);
    QVERIFY2(list.viewport()->rect().contains(footerArea()), "the focused button is in view");
}

QUARNEL_UI_TEST_MAIN(TestLoadMoreFooter)
#include "tst_loadmorefooter.moc"
