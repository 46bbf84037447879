#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ExportRenderer;

// Copies an analysis's Markdown to the clipboard at once, and puts its rendered HTML beside it once
// the page has rendered it, so that rich editors paste it formatted.
class ReportCopier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportCopier)

public:
    explicit ReportCopier(QObject* parent = nullptr);
    ~ReportCopier() override;

    void copy(const QString& markdown);

private:
    QPointer<ExportRenderer> m_renderer;
};
