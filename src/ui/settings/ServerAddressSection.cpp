#include "settings/ServerAddressSection.h"

#include "common/TextFieldBinding.h"
#include "common/Theme.h"
#include "settings/AppSettings.h"
#include "settings/FieldHeading.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ServerAddressSection::ServerAddressSection(AppSettings& settings, QWidget* parent)
    : SectionCard(QString(), parent)
    , m_settings(settings)
{
    setObjectName(u"addressSection"_s);
    m_ollamaAddress = addAddressField(
        ServerAddress::Service::Ollama, u"http://127.0.0.1:11434"_s, &AppSettings::ollamaBaseURLChanged);
    m_ollamaAddress.field->setObjectName(u"ollamaAddressField"_s);
    m_ollamaAddress.problem->setObjectName(u"ollamaAddressProblem"_s);
    m_trustMRRAddress = addAddressField(
        ServerAddress::Service::TrustMRR, u"https://trustmrr.com"_s, &AppSettings::trustMRRBaseURLChanged);
    m_trustMRRAddress.field->setObjectName(u"trustMRRAddressField"_s);
    m_trustMRRAddress.problem->setObjectName(u"trustMRRAddressProblem"_s);

    m_note = addNote(QString());
    applyColors();
    retranslate();
}

ServerAddressSection::AddressField ServerAddressSection::addAddressField(
    ServerAddress::Service service, const QString& example, void (AppSettings::*changed)(const QString&))
{
    if (content().count() > 0) {
        content().addSpacing(6); // keeps the two addresses apart as groups
    }
    AddressField address;
    address.heading = new FieldHeading(QString(), QString(), example);
    content().addWidget(address.heading);
    address.field = addTextField(QString());
    address.problem = new QLabel(this);
    address.problem->setFont(Theme::font(Theme::Font::Caption));
    address.problem->setWordWrap(true);
    address.problem->setTextFormat(Qt::PlainText); // it quotes what the user typed
    content().addWidget(address.problem);

    const TextFieldBinding::Read read = service == ServerAddress::Service::Ollama
        ? &AppSettings::ollamaBaseURL
        : &AppSettings::trustMRRBaseURL;
    TextFieldBinding::bind(*address.field, m_settings, read, changed, [this, service](const QString& text) {
        if (ServerAddress::check(text, service) == ServerAddress::Verdict::Usable) {
            storeAddress(service, text);
        }
    });
    const auto refresh = [this, address, service] { showAddressProblem(address, service); };
    connect(address.field, &QLineEdit::textChanged, this, refresh);
    connect(&m_settings, changed, this, refresh);
    refresh();
    return address;
}

QString ServerAddressSection::storedAddress(ServerAddress::Service service) const
{
    return service == ServerAddress::Service::Ollama ? m_settings.ollamaBaseURL()
                                                     : m_settings.trustMRRBaseURL();
}

void ServerAddressSection::storeAddress(ServerAddress::Service service, const QString& url)
{
    if (service == ServerAddress::Service::Ollama) {
        m_settings.setOllamaBaseURL(url);
    } else {
        m_settings.setTrustMRRBaseURL(url);
    }
}

void ServerAddressSection::showAddressProblem(const AddressField& address, ServerAddress::Service service)
{
    const QString text = address.field->text();
    const QString stored = storedAddress(service);
    QString problem;
    switch (ServerAddress::check(text, service)) {
    case ServerAddress::Verdict::Usable:
        break;
    case ServerAddress::Verdict::Empty:
        problem = tr("请填写地址。");
        break;
    case ServerAddress::Verdict::Invalid:
        problem = tr("这不是有效的网址。");
        break;
    case ServerAddress::Verdict::NotHttp:
        problem = tr("地址须以 http:// 或 https:// 开头。");
        break;
    case ServerAddress::Verdict::NoHost:
        problem = tr("地址缺少主机名。");
        break;
    case ServerAddress::Verdict::PlainHttpToRemoteHost:
        problem = tr("此服务器须使用 https：API Key 只可经 http 发往本机地址。");
        break;
    }
    if (!problem.isEmpty() && stored != text
        && ServerAddress::check(stored, service) == ServerAddress::Verdict::Usable) {
        problem += u'\n' + tr("修正前仍使用 %1").arg(QUrl(stored).toDisplayString());
    }
    address.problem->setText(problem);
    address.problem->setVisible(!problem.isEmpty());
    address.field->setAccessibleDescription(problem);
}

void ServerAddressSection::changeEvent(QEvent* event)
{
    SectionCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyColors();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void ServerAddressSection::retranslate()
{
    setTitle(tr("服务地址"));
    const std::pair<const AddressField&, QString> names[] = {
        {m_ollamaAddress, tr("Ollama 服务器")},
        {m_trustMRRAddress, tr("TrustMRR 服务器")},
    };
    for (const auto& [address, name] : names) {
        address.heading->nameLabel().setText(name);
        address.heading->hintLabel().setText(tr("例如："));
        address.field->setAccessibleName(name);
    }
    m_note->setText(tr("地址以 http:// 或 https:// 开头。TrustMRR 服务器会收到你的 API Key，因此只接受 "
                       "https（本机地址除外）。"));
    showAddressProblem(m_ollamaAddress, ServerAddress::Service::Ollama);
    showAddressProblem(m_trustMRRAddress, ServerAddress::Service::TrustMRR);
}

void ServerAddressSection::applyColors()
{
    for (const AddressField& address : {m_ollamaAddress, m_trustMRRAddress}) {
        if (address.problem != nullptr) {
            Theme::setPaletteColor(
                address.problem, QPalette::WindowText, Theme::color(Theme::Color::Red, palette()));
        }
    }
}
