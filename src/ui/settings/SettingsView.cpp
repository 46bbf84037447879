#include "settings/SettingsView.h"

#include "analysis/ModelCatalogue.h"
#include "settings/ApiKeySection.h"
#include "settings/LanguagesSection.h"
#include "settings/ModelSection.h"
#include "settings/ServerAddressSection.h"

#include <QEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SettingsView::SettingsView(AppSettings& settings, ModelCatalogue& catalogue, QWidget* parent)
    : QWidget(parent)
    , m_catalogue(catalogue)
{
    setObjectName(u"settingsView"_s);
    setFixedSize(fixedWidth, fixedHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* content = new QWidget;
    content->setObjectName(u"settingsContent"_s);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(20);
    sections->addWidget(new ApiKeySection(settings));
    m_model = new ModelSection(settings, catalogue);
    connect(m_model, &ModelSection::modelNamesUpdated, this, &SettingsView::modelNamesUpdated);
    sections->addWidget(m_model);
    sections->addWidget(new LanguagesSection(settings));
    sections->addWidget(new ServerAddressSection(settings));
    sections->addStretch(1);

    m_scroll = new QScrollArea(this);
    QScrollArea* scroll = m_scroll;
    scroll->setObjectName(u"settingsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(content);
    // Window background all the way to the edges, under the scrolled content too.
    scroll->viewport()->setBackgroundRole(QPalette::Window);
    content->setBackgroundRole(QPalette::Window);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    retranslate();
}

QStringList SettingsView::modelNames() const
{
    return m_model->modelNames();
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        m_catalogue.refresh();
    }
}

void SettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void SettingsView::retranslate()
{
    // A Tab stop of its own, for scrolling with the keys: a screen reader says where.
    m_scroll->setAccessibleName(tr("设置"));
}
