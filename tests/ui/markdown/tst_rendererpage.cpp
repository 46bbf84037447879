#include "markdown/RendererPage.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QUrl>)

// What a link clicked in an answer may open.
class TestRendererPage final : public QObject
{
    Q_OBJECT

private slots:
    void openableLink_data();
    void openableLink();
};

void TestRendererPage::openableLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opens"); // empty: nothing

    QTest::newRow("https as it is") << u"https://brisklet.example/pricing?plan=pro#faq"_s
                                    << u"https://brisklet.example/pricing?plan=pro#faq"_s;
    QTest::newRow("http as it is") << u"http://127.0.0.1:8080/a"_s << u"http://127.0.0.1:8080/a"_s;
    QTest::newRow("mailto, plain") << u"mailto:founder@brisklet.example"_s
                                   << u"mailto:founder@brisklet.example"_s;
    QTest::newRow("mailto keeps subject and body")
        << u"mailto:a@b.example?subject=Hi%20there&body=Line%0A2"_s
        << u"mailto:a@b.example?subject=Hi%20there&body=Line%0A2"_s;
    QTest::newRow("mailto drops attachments and copies")
        << u"mailto:a@b.example?attach=/etc/passwd&cc=x@evil.example&bcc=y@evil.example&subject=Hi&attachment=~/.ssh/id_rsa"_s
        << u"mailto:a@b.example?subject=Hi"_s;
    QTest::newRow("mailto drops extra recipients given as fields")
        << u"mailto:a@b.example?to=z@evil.example"_s << u"mailto:a@b.example"_s;
    QTest::newRow("mailto field names in any case")
        << u"mailto:a@b.example?SUBJECT=Hi&Attach=x"_s << u"mailto:a@b.example?SUBJECT=Hi"_s;
    QTest::newRow("several addresses stay")
        << u"mailto:a@b.example,c@d.example"_s << u"mailto:a@b.example,c@d.example"_s;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString();
    QTest::newRow("file") << u"file:///etc/hostname"_s << QString();
    QTest::newRow("data") << u"data:text/html,<p>x</p>"_s << QString();
    QTest::newRow("relative") << u"/relative/path"_s << QString();
}

void TestRendererPage::openableLink()
{
    QFETCH(QString, link);
    QFETCH(QString, opens);

    const std::optional<QUrl> result = RendererPage::openableLink(QUrl(link));
    if (opens.isEmpty()) {
        QVERIFY2(!result, qPrintable(result ? result->toString() : QString()));
        return;
    }
    QVERIFY(result);
    QCOMPARE(result->toString(QUrl::FullyEncoded), opens);
}

QTEST_APPLESS_MAIN(TestRendererPage)
#include "tst_rendererpage.moc"
