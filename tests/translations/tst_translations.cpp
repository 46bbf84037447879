/*
 * Checks that the English translation is complete. The checked-in .ts is copied to a temporary
 * folder and refreshed there by running lupdate over the listed sources, so the tracked file is
 * never rewritten. readMessages then parses the copy into Message records. Each message must have
 * a finished, non-empty translation whose %digit and %n markers are the same as its source's.
 * Every problem is collected first and reported together in one failure.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One message of a .ts file as lupdate leaves it.
struct Message
{
    QString context;
    QString source;
    QStringList translations; // one, or one per plural form
    bool numerus = false;
    bool unfinished = false;
};

// Works as a small state machine: the context from each <name> carries over to every message after
// it, a <message> start tag resets the record, and its end tag appends it. If the file cannot be
// opened, error is set and the list is empty; on an XML error, error is set and the messages read
// so far are returned.
QList<Message> readMessages(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        // Appending at the end tag rather than the start lets <source> and the translations fill
        // the record in first.
        if (xml.isEndElement() && xml.name() == "message"_L1) {
            messages.append(message);
        }
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == "name"_L1) {
            context = xml.readElementText();
        } else if (xml.name() == "message"_L1) {
            message = Message {context, {}, {}, xml.attributes().value("numerus"_L1) == "yes"_L1, false};
        } else if (xml.name() == "source"_L1) {
            message.source = xml.readElementText();
        } else if (xml.name() == "translation"_L1) {
            const QStringView type = xml.attributes().value("type"_L1);
            message.unfinished = !type.isEmpty(); // unfinished, vanished or obsolete
            // Plural forms follow as elements of their own.
            if (!message.numerus) {
                message.translations.append(xml.readElementText());
            }
        } else if (xml.name() == "numerusform"_L1) {
            message.translations.append(xml.readElementText());
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString();
    }
    return messages;
}

// Returns a set, so order and repeats are ignored: "%1 of %1" and "%1" match. The pattern takes
// one digit, so "%12" counts as "%1".
QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression marker(u"%(\\d|n)"_s);
    QSet<QString> found;
    for (const QRegularExpressionMatch& match : marker.globalMatch(text)) {
        found.insert(match.captured());
    }
    return found;
}

} // namespace

// The English translation is whole: every text the sources ask for has a finished translation that
// keeps the source's placeholders. Run `cmake --build <build dir> --target update_translations` to
// bring the .ts up to date, then translate what this test names.
class TestTranslations final : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsTranslated();
};

void TestTranslations::everyTextIsTranslated()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString copy = work.filePath(u"quarnel_en.ts"_s);
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_TS_FILE), copy));
    // lupdate has to rewrite the copy, so the owner gets read and write access whatever mode the
    // source file had.
    QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // The options arrive as one '|'-separated string; SkipEmptyParts makes an empty string give no
    // arguments.
    QStringList arguments = QStringLiteral(QUARNEL_LUPDATE_OPTIONS).split(u'|', Qt::SkipEmptyParts);
    // The "@" prefix makes lupdate read the source files to scan from the list file.
    arguments << u"@"_s + QStringLiteral(QUARNEL_SOURCES_LIST) << u"-ts"_s << copy;
    QProcess lupdate;
    lupdate.start(QStringLiteral(QUARNEL_LUPDATE), arguments);
    // Two minutes at most; on a timeout the failure message is the process's error string.
    QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
        lupdate.readAllStandardError().constData());

    QString error;
    const QList<Message> messages = readMessages(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!messages.isEmpty());

    QStringList problems;
    for (const Message& message : messages) {
        const QString where = message.context + u": "_s + message.source;
        // A message with no translation, or a plural message with any empty form, counts as not
        // translated.
        const bool empty = message.translations.isEmpty()
            || std::ranges::any_of(message.translations, [](const QString& text) { return text.isEmpty(); });
        if (message.unfinished || empty) {
            problems << u"not translated: "_s + where;
            continue;
        }
        // Every translation, each plural form included, must use exactly the source's set of
        // markers.
        const QSet<QString> wanted = placeholders(message.source);
        for (const QString& translation : message.translations) {
            if (placeholders(translation) != wanted) {
                problems << u"placeholders differ: "_s + where + u" -> "_s + translation;
            }
        }
    }
    QVERIFY2(problems.isEmpty(),
        qPrintable(u"\n"_s + problems.join(u'\n')
            + u"\nrun `cmake --build <build dir> --target update_translations`, then translate these "
              u"in translations/quarnel_en.ts"_s));
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
