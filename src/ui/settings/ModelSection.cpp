#include "settings/ModelSection.h"

#include "settings/FieldHeading.h"
#include "settings/ModelNameBox.h"
#include "settings/ModelOptionsView.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ModelSection::ModelSection(AppSettings& settings, ModelCatalogue& catalogue, QWidget* parent)
    : SectionCard(QString(), parent)
    , m_settings(settings)
{
    setObjectName(u"modelSection"_s);
    m_heading = new FieldHeading(QString(), QString(), QString());
    content().addWidget(m_heading);

    m_nameBox = new ModelNameBox(m_settings, catalogue);
    connect(m_nameBox, &ModelNameBox::modelNamesUpdated, this, &ModelSection::modelNamesUpdated);
    addField(*m_nameBox);

    m_note = addNote(QString());
    m_note->setObjectName(u"modelNote"_s);
    m_note->setTextFormat(Qt::MarkdownText);

    content().addWidget(new ModelOptionsView(m_settings, catalogue, this));
    retranslate();
}

QStringList ModelSection::modelNames() const
{
    return m_nameBox->modelNames();
}

void ModelSection::changeEvent(QEvent* event)
{
    SectionCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void ModelSection::retranslate()
{
    setTitle(tr("本地大模型"));
    m_heading->nameLabel().setText(tr("Ollama 模型"));
    m_heading->hintLabel().setText(tr("例如："));
    m_heading->hintValueLabel().setText(tr("gemma3:4b 或 qwen2"));
    m_nameBox->field().setPlaceholderText(tr("Ollama 模型，如 gemma3:4b 或 qwen2"));
    m_nameBox->setAccessibleName(tr("Ollama 模型"));
    // The backticks mark inline code, shown in the fixed-pitch font without the backticks.
    m_note->setText(tr("请确保填写的模型名称与本地 `ollama list` 中的名称完全一致。"));
}
