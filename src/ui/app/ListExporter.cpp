/*
 * Asks where the shown list should go through a replaceable chooser, then writes it as CSV in one
 * atomic save. exportList sets m_asking until the chooser answers, so a second request in the
 * meantime is dropped. The answer may come after the exporter is gone, so a QPointer guard is
 * checked first. The answer flows into write, which either remembers the folder for the next
 * suggestion and emits exported, or opens a window-modal warning that deletes itself and emits
 * exportFailed.
 */
#include "app/ListExporter.h"

#include "common/LanguageFollower.h"
#include "detail/export/AtomicSave.h"
#include "detail/export/ExportFolder.h"
#include "service/StartupCsv.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <utility>

using namespace Qt::StringLiterals;

ListExporter::ListExporter(QWidget& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_chooser(&ListExporter::showDialog)
{ }

ListExporter::~ListExporter() = default;

void ListExporter::setPathChooser(PathChooser chooser)
{
    m_chooser = std::move(chooser);
}

QString ListExporter::suggestedFileName(const QDate& day)
{
    return tr("Quarnel 项目列表 %1.csv").arg(day.toString(Qt::ISODate));
}

void ListExporter::exportList(const QList<Startup>& startups)
{
    // A request is dropped while an earlier answer is still awaited, or when setPathChooser was
    // given an empty function. Only the answer clears m_asking.
    if (m_asking || !m_chooser) {
        return;
    }
    m_asking = true;
    const QString suggested
        = QDir(ExportFolder::start(m_folder)).filePath(suggestedFileName(QDate::currentDate()));
    // The rows are captured by value, so the file holds the list as it was when the user asked,
    // whatever the view shows by the time the dialog closes.
    m_chooser(
        m_window, suggested, [this, startups, guard = QPointer<ListExporter>(this)](const QString& path) {
            if (!guard) {
                return;
            }
            m_asking = false;
            // An empty path means the user cancelled: no file is written and no signal is emitted.
            if (!path.isEmpty()) {
                write(path, startups);
            }
        });
}

void ListExporter::write(QString path, const QList<Startup>& startups)
{
    // A name without a suffix gets one, so "list" becomes "list.csv", while "list.txt" is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += u".csv"_s;
    }
    // The reason text only exists on failure. The file at the path is left as it was, and the
    // folder suggestion does not move.
    if (const std::optional<QString> reason = AtomicSave::write(path, StartupCsv::write(startups))) {
        tellFailure(path, *reason);
        return;
    }
    m_folder = QFileInfo(path).absolutePath();
    emit exported(path);
}

void ListExporter::tellFailure(const QString& path, const QString& reason)
{
    auto* box = new QMessageBox(QMessageBox::Warning, tr("无法导出列表"),
        tr("列表没有写入 %1。\n%2\n已加载的项目都还在，可以换一个位置再导出。")
            .arg(QDir::toNativeSeparators(path), reason),
        QMessageBox::Ok, &m_window);
    box->setObjectName(u"exportFailedMessage"_s);
    // Plain text keeps the path and the reason from being read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() with window modality returns at once, so the event loop is not held up.
    box->setWindowModality(Qt::WindowModal);
    box->open();
    emit exportFailed(path, reason);
}

void ListExporter::showDialog(QWidget& window, const QString& suggestedPath, const Answer& answer)
{
    auto* dialog = new QFileDialog(&window, QString(), suggestedPath);
    LanguageFollower::follow(*dialog, [dialog] {
        dialog->setWindowTitle(tr("导出列表"));
        dialog->setNameFilter(tr("CSV 文件 (*.csv)"));
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Only the file name is selected here; the folder comes from the suggested path given to the
    // constructor.
    dialog->selectFile(QFileInfo(suggestedPath).fileName());
    // Answered once the dialog has closed, so that a failure's message opens over the window.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        // Accepting with no file selected gives an empty text, which reads as a cancel.
        answer(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    dialog->open();
}
