#include "CoreFixture.h"
#include "ScreenGrab.h"
#include "ScreenTexts.h"
#include "UiTestMain.h"
#include "setup/LinkButton.h"
#include "setup/SetupView.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using Storage = AppSettings::ApiKeyStorage;

namespace {

// Stands in for the browser: records the pages the screen asks the system to open.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }
    QList<QUrl> opened;
};

QLineEdit& keyField(SetupView& view)
{
    auto* field = view.findChild<QLineEdit*>(u"apiKeyField"_s);
    Q_ASSERT(field);
    return *field;
}

LinkButton& linkOf(SetupView& view)
{
    auto* link = view.findChild<LinkButton*>(u"developerLink"_s);
    Q_ASSERT(link);
    return *link;
}

// The view as a window of sidebar size, shown and active so the focus can land in it.
std::unique_ptr<SetupView> showView(AppSettings& settings)
{
    auto view = std::make_unique<SetupView>(settings);
    view->resize(300, 600);
    view->show();
    view->activateWindow();
    if (!QTest::qWaitForWindowActive(view.get())) {
        qFatal("the setup view did not become active");
    }
    return view;
}

// A window with another field before the screen, as the main window has other controls: the
// window hands its first focus to that field, not to the key field.
struct FocusHost
{
    explicit FocusHost(AppSettings& settings)
        : other(&window)
        , view(settings, &window)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&other);
        layout->addWidget(&view);
        window.resize(300, 640);
    }

    void show()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            qFatal("the window did not become active");
        }
    }

    QWidget window;
    QLineEdit other;
    SetupView view;
};

} // namespace

// The first-run screen: the key goes to the settings exactly as entered and is never shown, the
// field takes the focus a moment after each appearance, and the developer-page link follows the
// configured service address.
class TestSetupView final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void keyEditsStoreExactText_data();
    void keyEditsStoreExactText();
    void fieldFollowsKeyChangedElsewhere();
    void focusArrivesAfterEachAppearance();
    void focusTimerIsHarmlessAfterTheViewGoes();
    void returnOnlyGivesUpFocus();
    void saveAndStartEndsAKeyTypedByHand();
    void developerLink_data();
    void developerLink();
    void hintSaysTheKeyStaysLocal();
    void screenshots();

private:
    UrlCatcher m_browser;
};

void TestSetupView::initTestCase()
{
    // No test may start a real browser.
    QDesktopServices::setUrlHandler(u"https"_s, &m_browser, "open");
    QDesktopServices::setUrlHandler(u"http"_s, &m_browser, "open");
}

void TestSetupView::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QDesktopServices::unsetUrlHandler(u"http"_s);
}

enum class Edit { Type, Paste, Backspace, DeleteAll };

void TestSetupView::keyEditsStoreExactText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one typed character") << QString() << Edit::Type << u"t"_s << u"t"_s;
    QTest::newRow("typed key") << QString() << Edit::Type << u"tmrr_Zq9xK"_s << u"tmrr_Zq9xK"_s;
    QTest::newRow("pasted with surrounding spaces")
        << QString() << Edit::Paste << u"  tmrr_Pq7 Lw  "_s << u"  tmrr_Pq7 Lw  "_s;
    QTest::newRow("pasted after typed text") << u"tmrr_"_s << Edit::Paste << u"Wv3Jd"_s << u"tmrr_Wv3Jd"_s;
    QTest::newRow("last character deleted")
        << u"tmrr_Hb6Yu"_s << Edit::Backspace << QString() << u"tmrr_Hb6Y"_s;
    QTest::newRow("everything deleted") << u"tmrr_Hb6Yu"_s << Edit::DeleteAll << QString() << QString();
}

void TestSetupView::keyEditsStoreExactText()
{
    QFETCH(QString, stored);
    QFETCH(Edit, edit);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    CoreFixture core;
    core.setApiKey(stored);
    auto view = showView(core.settings);
    QLineEdit& field = keyField(*view);
    QCOMPARE(field.text(), stored);
    field.setFocus();
    field.end(false);

    switch (edit) {
    case Edit::Type:
        QTest::keyClicks(&field, input);
        break;
    case Edit::Paste:
        QGuiApplication::clipboard()->setText(input);
        QTest::keySequence(&field, QKeySequence::Paste);
        break;
    case Edit::Backspace:
        QTest::keyClick(&field, Qt::Key_Backspace);
        break;
    case Edit::DeleteAll:
        QTest::keySequence(&field, QKeySequence::SelectAll);
        QTest::keyClick(&field, Qt::Key_Delete);
        break;
    }

    QCOMPARE(core.settings.apiKey(), expected);
    QCOMPARE(field.text(), expected);
    QCOMPARE(field.echoMode(), QLineEdit::Password);
    if (!expected.isEmpty()) {
        QVERIFY(field.displayText() != expected);
    }
    const QString secret = expected.trimmed();
    if (secret.size() >= 4) {
        const QStringList shown = ScreenTexts::containing(*view, secret);
        QVERIFY2(shown.isEmpty(), qPrintable(u"the key is shown in: "_s + shown.join(u" | "_s)));
    }
    // What reached the settings is also what the credential store keeps.
    QTRY_VERIFY(!core.settings.isSavingApiKey());
    QCOMPARE(core.settings.apiKeyStorage(), Storage::CredentialStore);
}

void TestSetupView::fieldFollowsKeyChangedElsewhere()
{
    CoreFixture core;
    core.setApiKey(u"tmrr_abcdef"_s);
    auto view = showView(core.settings);
    QLineEdit& field = keyField(*view);
    field.setFocus();
    field.setCursorPosition(4);

    // Another window changes the tail: the cursor stays where the user put it.
    core.settings.setApiKey(u"tmrr_abcXYZ"_s);
    QCOMPARE(field.text(), u"tmrr_abcXYZ"_s);
    QCOMPARE(field.cursorPosition(), 4);
    QVERIFY(field.hasFocus());

    // The user's own edit is not echoed back into the field: no jump, no reset of the cursor.
    QTest::keyClicks(&field, u"Q"_s);
    QCOMPARE(core.settings.apiKey(), u"tmrrQ_abcXYZ"_s);
    QCOMPARE(field.cursorPosition(), 5);
    QVERIFY(field.isUndoAvailable());

    core.settings.setApiKey(QString());
    QCOMPARE(field.text(), QString());
}

void TestSetupView::focusArrivesAfterEachAppearance()
{
    CoreFixture core;
    FocusHost host(core.settings);
    QLineEdit& field = keyField(host.view);
    QElapsedTimer clock;
    clock.start();
    host.show();
    QVERIFY(host.other.hasFocus()); // where the window put it
    QTRY_VERIFY(field.hasFocus());
    QVERIFY2(clock.elapsed() >= SetupView::focusDelayMs - 10, qPrintable(QString::number(clock.elapsed())));

    // Put up again (the window swaps the sidebar's screens), it takes the focus again.
    host.view.hide();
    host.other.setFocus();
    clock.restart();
    host.view.show();
    QVERIFY(host.other.hasFocus());
    QTRY_VERIFY(field.hasFocus());
    QVERIFY(clock.elapsed() >= SetupView::focusDelayMs - 10);
}

void TestSetupView::focusTimerIsHarmlessAfterTheViewGoes()
{
    CoreFixture core;
    QTimer pastTheDelay;
    pastTheDelay.setSingleShot(true);
    QSignalSpy passed(&pastTheDelay, &QTimer::timeout);
    {
        auto view = showView(core.settings);
        pastTheDelay.start(2 * SetupView::focusDelayMs);
    }
    QVERIFY(passed.wait());

    // Taken out of the window but still alive: a hidden screen takes no focus either.
    FocusHost host(core.settings);
    host.show();
    host.view.hide();
    pastTheDelay.start(2 * SetupView::focusDelayMs);
    QVERIFY(passed.wait());
    QVERIFY(host.other.hasFocus());
    QVERIFY(!keyField(host.view).hasFocus());
}

void TestSetupView::returnOnlyGivesUpFocus()
{
    CoreFixture core;
    auto view = showView(core.settings);
    QLineEdit& field = keyField(*view);
    QTRY_VERIFY(field.hasFocus());
    QSignalSpy changed(&core.settings, &AppSettings::apiKeyChanged);

    QTest::keyClick(&field, Qt::Key_Return);
    QVERIFY(!field.hasFocus());
    QVERIFY(!core.settings.isSavingApiKey()); // nothing was written
    QCOMPARE(changed.count(), 0);
    QCOMPARE(core.settings.apiKey(), QString());
    QCOMPARE(field.text(), QString());
    QVERIFY(view->isVisible());
    QVERIFY(m_browser.opened.isEmpty());
}

// Typing alone shows nothing moving; the button is the way forward a user sees, and the line
// under it says Return does the same.
void TestSetupView::saveAndStartEndsAKeyTypedByHand()
{
    CoreFixture core;
    auto view = showView(core.settings);
    QLineEdit& field = keyField(*view);
    QTRY_VERIFY(field.hasFocus());
    auto* start = view->findChild<QPushButton*>(u"saveAndStartButton"_s);
    QVERIFY(start);
    QVERIFY(start->isVisible());
    QCOMPARE(start->text(), u"保存并开始"_s);
    QVERIFY2(!start->isEnabled(), "nothing to save yet");
    QCOMPARE(view->findChild<QLabel*>(u"returnHint"_s)->text(), u"在输入框中按回车键也可以保存并开始"_s);
    QVERIFY(!view->hasEnteredKey());

    QSignalSpy finished(view.get(), &SetupView::keyEntryFinished);
    QTest::keyClicks(&field, u"tmrr_Zq9xK"_s);
    QVERIFY(view->isEnteringKey());
    QVERIFY(view->hasEnteredKey());
    QCOMPARE(finished.count(), 0);
    QVERIFY(start->isEnabled());

    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(finished.count() >= 1);
    QVERIFY(!view->isEnteringKey());
    QCOMPARE(core.settings.apiKey(), u"tmrr_Zq9xK"_s);
}

void TestSetupView::developerLink_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QUrl>("page");

    QTest::newRow("default service") << u"https://trustmrr.com"_s
                                     << QUrl(u"https://trustmrr.com/developers"_s);
    QTest::newRow("stand-in with port and path")
        << u"http://127.0.0.1:8080/api/v1/"_s << QUrl(u"http://127.0.0.1:8080/developers"_s);
    QTest::newRow("credentials, query and fragment dropped")
        << u"https://user:secret@example.com:8443/x?y=1#z"_s
        << QUrl(u"https://example.com:8443/developers"_s);
    QTest::newRow("empty") << QString() << QUrl();
    QTest::newRow("other scheme") << u"ftp://trustmrr.com"_s << QUrl();
    QTest::newRow("no scheme") << u"trustmrr.com"_s << QUrl();
    QTest::newRow("no host") << u"https://"_s << QUrl();
    QTest::newRow("space in host") << u"https://trust mrr.com"_s << QUrl();
}

void TestSetupView::developerLink()
{
    QFETCH(QString, baseUrl);
    QFETCH(QUrl, page);

    CoreFixture core;
    core.settings.setTrustMRRBaseURL(u"https://trustmrr.com"_s);
    auto view = showView(core.settings);
    LinkButton& link = linkOf(*view);
    QVERIFY(link.isVisible());

    // The link follows the address while the screen is up.
    core.settings.setTrustMRRBaseURL(baseUrl);
    if (page.isEmpty()) {
        QVERIFY(link.isHidden());
        return;
    }
    QVERIFY(link.isVisible());
    QCOMPARE(link.url(), page);

    m_browser.opened.clear();
    QTest::mouseClick(&link, Qt::LeftButton);
    QCOMPARE(m_browser.opened, QList<QUrl> {page});

    // From the keyboard: Tab from the key field, Space opens it.
    QLineEdit& field = keyField(*view);
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Tab);
    QVERIFY(link.hasFocus());
    QTest::keyClick(&link, Qt::Key_Space);
    QCOMPARE(m_browser.opened, (QList<QUrl> {page, page}));

    // The screen stays as it was.
    QVERIFY(view->isVisible());
    QCOMPARE(core.settings.apiKey(), QString());
    QCOMPARE(core.settings.trustMRRBaseURL(), baseUrl);
}

void TestSetupView::hintSaysTheKeyStaysLocal()
{
    CoreFixture core;
    QCOMPARE(core.settings.apiKeyStorage(), Storage::CredentialStore);
    SetupView view(core.settings);
    auto* hint = view.findChild<QLabel*>(u"keyHint"_s);
    QVERIFY(hint);
    QCOMPARE(hint->text(), u"该 Key 仅保存在本地，不会上传至任何服务器"_s);
}

void TestSetupView::screenshots()
{
    CoreFixture core;
    core.settings.setTrustMRRBaseURL(u"https://trustmrr.com"_s);
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        for (const int width : {280, 320}) {
            SetupView view(core.settings);
            view.resize(width, 600);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            ScreenGrab::save(view, u"setup-%1-%2"_s.arg(dark ? u"dark"_s : u"light"_s).arg(width));
        }
    }
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestSetupView)
#include "tst_setupview.moc"
