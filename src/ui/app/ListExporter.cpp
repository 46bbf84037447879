#include "app/ListExporter.h"

#include "detail/export/AtomicSave.h"
#include "service/StartupCsv.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <utility>

using namespace Qt::StringLiterals;

ListExporter::ListExporter(QWidget& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_chooser([](QWidget& owner, const QString& suggested) {
        return QFileDialog::getSaveFileName(
            &owner, ListExporter::tr("导出列表"), suggested, ListExporter::tr("CSV 文件 (*.csv)"));
    })
    , m_folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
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

bool ListExporter::exportList(const QList<Startup>& startups)
{
    const QString suggested = QDir(m_folder).filePath(suggestedFileName(QDate::currentDate()));
    QString path = m_chooser ? m_chooser(m_window, suggested) : QString();
    if (path.isEmpty()) {
        return false;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += u".csv"_s;
    }
    if (const std::optional<QString> reason = AtomicSave::write(path, StartupCsv::write(startups))) {
        tellFailure(path, *reason);
        return false;
    }
    m_folder = QFileInfo(path).absolutePath();
    emit exported(path);
    return true;
}

void ListExporter::tellFailure(const QString& path, const QString& reason)
{
    auto* box = new QMessageBox(QMessageBox::Warning, tr("无法导出列表"),
        tr("列表没有写入 %1。\n%2\n已加载的项目都还在，可以换一个位置再导出。")
            .arg(QDir::toNativeSeparators(path), reason),
        QMessageBox::Ok, &m_window);
    box->setObjectName(u"exportFailedMessage"_s);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    emit exportFailed(path, reason);
}
