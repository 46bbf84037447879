#include "app/ExportNotice.h"

#include "common/SymbolLabel.h"
#include "common/Theme.h"

#include <QDesktopServices>
#include <QDir>
#include <QEnterEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

ExportNotice::ExportNotice(const QString& path, int lifetimeMs, QWidget* parent)
    : QWidget(parent)
    , m_path(path)
    , m_icon(new SymbolLabel(this))
    , m_text(new QLabel(this))
    , m_showButton(new QPushButton(this))
{
    setObjectName(u"exportNotice"_s);
    m_text->setObjectName(u"exportNoticeText"_s);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The whole path is there for whoever wants it; the line names only the file.
    m_text->setToolTip(QDir::toNativeSeparators(path));
    m_showButton->setObjectName(u"showInFolderButton"_s);
    m_showButton->setFlat(true);
    m_showButton->setCursor(Qt::PointingHandCursor);
    connect(m_showButton, &QPushButton::clicked, this, &ExportNotice::showInFolder);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 4, 0);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
    layout->addWidget(m_showButton);
    layout->addStretch(1);

    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(lifetimeMs);
    connect(&m_lifetime, &QTimer::timeout, this, [this] {
        emit expired();
        deleteLater();
    });
    m_lifetime.start();
    retranslate();
    applyColors();
}

ExportNotice::~ExportNotice() = default;

void ExportNotice::showInFolder() const
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath()));
}

void ExportNotice::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_lifetime.stop();
}

void ExportNotice::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_lifetime.start();
}

void ExportNotice::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
}

void ExportNotice::retranslate()
{
    m_text->setText(tr("已导出“%1”").arg(QFileInfo(m_path).fileName()));
    m_showButton->setText(tr("在文件夹中显示"));
}

void ExportNotice::applyColors()
{
    const int size = QFontMetrics(font()).height() - 2;
    m_icon->setSymbol(u"checkmark", size, Theme::color(Theme::Color::Green, palette()));
    m_icon->setFixedSize(size, size);
    // A flat button reads as plain text; in the link colour it reads as something to press.
    Theme::setPaletteColor(m_showButton, QPalette::ButtonText, palette().color(QPalette::Link));
}
