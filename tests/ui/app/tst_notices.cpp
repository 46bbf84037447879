/*
 * Tests desktop notices and which ended analyses earn one. DesktopNotifier is checked against a
 * FakeNotificationService that records the call it receives on the session bus, and also where no
 * service is present. In that second case, with no tray either, it reports `unavailable` and shows
 * nothing. `RunNotice::forRun` is table-tested to decide, from an AnalysisRun's duration and
 * ending, whether a notice is due and with which title.
 */
#include "FakeNotificationService.h"
#include "UiTestMain.h"
#include "app/DesktopNotifier.h"
#include "app/RunNotice.h"
#include "state/AnalysisRun.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

// Desktop notices: the call on the session bus as the desktop's service receives it, nothing when
// there is no way to show one, and which ended analyses are worth one.
class TestNotices final : public QObject
{
    Q_OBJECT

private slots:
    void noticeReachesTheDesktopService();
    void withoutServiceOrTrayNothingIsShown();
    void longRunsAreTold_data();
    void longRunsAreTold();
};

void TestNotices::noticeReachesTheDesktopService()
{
    FakeNotificationService service;
    // Registration must succeed; otherwise the notifier would take its fallback path and the test
    // would not reach the fake.
    QVERIFY(service.isRegistered());
    DesktopNotifier notifier;
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);

    notifier.notify(u"分析队列已完成"_s, u"完成 3 个"_s);
    // QTRY because the call reaches the service asynchronously over the bus.
    QTRY_COMPARE(service.calls().size(), 1);
    const FakeNotificationService::Call& call = service.calls().first();
    QCOMPARE(call.appName, QApplication::applicationDisplayName());
    // A replaces id of 0 asks for a new notification, and an expire timeout of -1 leaves the
    // duration to the server, as in the desktop notifications specification.
    QCOMPARE(call.replacesId, 0U);
    QCOMPARE(call.summary, u"分析队列已完成"_s);
    QCOMPARE(call.body, u"完成 3 个"_s);
    QVERIFY(call.actions.isEmpty());
    QCOMPARE(call.expireTimeout, -1);
    // `shown` is emitted only after the call has gone through, so it is also waited for.
    QTRY_COMPARE(shown.size(), 1);
}

void TestNotices::withoutServiceOrTrayNothingIsShown()
{
    // The offscreen platform has no tray either.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    DesktopNotifier notifier;
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    QSignalSpy unavailable(&notifier, &DesktopNotifier::unavailable);
    // No fake service is registered in this test. With no tray as well, `unavailable` is emitted
    // once and `shown` never.
    notifier.notify(u"分析队列已完成"_s, u"完成 3 个"_s);
    QTRY_COMPARE(unavailable.size(), 1);
    QCOMPARE(shown.size(), 0);
}

void TestNotices::longRunsAreTold_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<AnalysisRun::Ending>("ending");
    QTest::addColumn<QString>("title"); // empty: no notice

    // The rows place the threshold between 20 s and 21 s. A run cut at the length limit counts as
    // finished, a failure gets its own title, and a user's stop gets no notice even after a
    // minute.
    QTest::newRow("finished within 20 s") << 20 << AnalysisRun::Ending::Finished << QString();
    QTest::newRow("finished after 21 s") << 21 << AnalysisRun::Ending::Finished << u"Brisklet 的分析已完成"_s;
    QTest::newRow("cut at the limit after a minute")
        << 60 << AnalysisRun::Ending::CutAtLength << u"Brisklet 的分析已完成"_s;
    QTest::newRow("failed after a minute") << 60 << AnalysisRun::Ending::Failed << u"Brisklet 的分析失败"_s;
    QTest::newRow("stopped by the user after a minute") << 60 << AnalysisRun::Ending::Stopped << QString();
}

void TestNotices::longRunsAreTold()
{
    QFETCH(int, seconds);
    QFETCH(AnalysisRun::Ending, ending);
    QFETCH(QString, title);

    AnalysisRun run;
    run.record.name = u"Brisklet"_s;
    // A fixed UTC start makes the duration exactly `seconds`; 21, for example, ends at 09:00:21.
    run.startedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    run.endedAt = run.startedAt.addSecs(seconds);
    run.ending = ending;
    // Every row sets a failure message, so its presence alone never decides a notice.
    run.failureMessage = u"AI 分析失败"_s;
    const std::optional<RunNotice> notice = RunNotice::forRun(run);
    // A notice exists exactly when the row's title is non-empty.
    QCOMPARE(notice.has_value(), !title.isEmpty());
    if (notice) {
        QCOMPARE(notice->title, title);
        QVERIFY(!notice->body.isEmpty());
    }
}

QUARNEL_UI_TEST_MAIN(TestNotices)
#include "tst_notices.moc"
