#include "detail/run/CardActionBar.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_CardActionBar final : public QObject
{
    Q_OBJECT

private slots:
    // A pane too narrow for the buttons' words (a small window, English) keeps them as icons,
    // named and with tips, and takes them back once there is room.
    void narrowBarKeepsItsButtonsAsIcons();
};

void tst_CardActionBar::narrowBarKeepsItsButtonsAsIcons()
{
    // Inside a window, as in the pane: a window of its own would keep its layout's minimum.
    QWidget window;
    window.resize(900, 100);
    CardActionBar& bar = *new CardActionBar(&window);
    InsightCardState::Shown show;
    show.copyButton = show.exportButton = show.regenerateButton = true;
    show.mark = InsightCardState::Mark::Stopped;
    bar.display(show, 0, 0);
    bar.resize(900, bar.sizeHint().height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* copy = bar.findChild<QPushButton*>(u"actionBarCopyButton"_s);
    auto* regenerate = bar.findChild<QPushButton*>(u"actionBarRegenerateButton"_s);
    QCOMPARE(copy->text(), u"复制报告"_s);
    const int labelled = bar.sizeHint().width();

    QVERIFY(bar.minimumSizeHint().width() < labelled);
    bar.resize(bar.minimumSizeHint().width(), bar.height());
    QTRY_VERIFY(copy->text().isEmpty());
    QVERIFY(regenerate->text().isEmpty());
    QCOMPARE(copy->accessibleName(), u"复制报告"_s);
    QCOMPARE(regenerate->toolTip(), u"重新生成"_s);
    QVERIFY(!copy->icon().isNull());
    // Nothing of the bar is cut off: every button lies inside it.
    for (const QPushButton* button : bar.findChildren<QPushButton*>()) {
        QVERIFY2(bar.rect().contains(button->geometry()), qPrintable(button->objectName()));
    }

    bar.confirmCopy();
    QVERIFY(copy->text().isEmpty());
    QCOMPARE(copy->accessibleName(), u"已复制"_s);

    bar.resize(900, bar.height());
    QTRY_COMPARE(regenerate->text(), u"重新生成"_s);
    QCOMPARE(copy->text(), u"已复制"_s);
}

QTEST_MAIN(tst_CardActionBar)
#include "tst_cardactionbar.moc"
