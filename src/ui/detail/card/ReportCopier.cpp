#include "detail/card/ReportCopier.h"

#include "detail/export/ExportRenderer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace Qt::StringLiterals;

ReportCopier::ReportCopier(QObject* parent)
    : QObject(parent)
{ }

ReportCopier::~ReportCopier() = default;

void ReportCopier::copy(const QString& markdown)
{
    QGuiApplication::clipboard()->setText(markdown);
    // A rendering still under way is for an earlier copy.
    delete m_renderer.data();
    auto* renderer = new ExportRenderer(this);
    m_renderer = renderer;
    connect(renderer, &ExportRenderer::failed, renderer, &QObject::deleteLater);
    connect(renderer, &ExportRenderer::htmlReady, this, [renderer, markdown](const QString& html) {
        renderer->deleteLater();
        // Only beside the text it renders: the user may have copied something else meanwhile.
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* now = clipboard->mimeData();
        if (!now || now->hasHtml() || now->text() != markdown) {
            return;
        }
        auto* both = new QMimeData;
        both->setText(markdown);
        both->setHtml(u"<meta charset=\"utf-8\">"_s + html);
        clipboard->setMimeData(both);
    });
    renderer->renderHtml(markdown);
}
