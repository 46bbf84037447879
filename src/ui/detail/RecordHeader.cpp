#include "detail/RecordHeader.h"

#include "common/LongText.h"
#include "common/Theme.h"
#include "common/WebLink.h"
#include "detail/LinkLabel.h"
#include "detail/StarButton.h"
#include "library/AnalysisLibrary.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// As far apart as the pane's other parts.
constexpr int spacing = 20;

// What the header shows of the record's texts: a name fits a few lines of the large title, a
// description a long page; a run of letters with nowhere to wrap wraps after about a line's width
// of the narrowest pane.
constexpr LongText::Bounds nameBounds {.shown = 200, .longestRun = 16};
constexpr LongText::Bounds descriptionBounds {.shown = 4000, .longestRun = 30};
constexpr qsizetype websiteTooltipLength = 200;

} // namespace

RecordHeader::RecordHeader(AnalysisLibrary* library, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    auto* header = new QHBoxLayout;
    m_name = new QLabel;
    m_name->setObjectName(u"startupName"_s);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Never wider than the pane, whatever the record holds: what does not fit is clipped.
    m_name->setMinimumWidth(1);
    QFont title = Theme::font(Theme::Font::LargeTitle);
    title.setBold(true);
    m_name->setFont(title);
    m_link = new LinkLabel;
    m_link->setObjectName(u"websiteLink"_s);
    m_link->setFont(Theme::font(Theme::Font::Subheadline));
    connect(m_link, &QLabel::linkActivated, this, [this] {
        if (m_website) {
            QDesktopServices::openUrl(*m_website);
        }
    });
    // The link follows the name; a long name wraps beside it rather than pushing it away.
    header->addWidget(m_name, 1, Qt::AlignVCenter);
    header->addWidget(m_link, 0, Qt::AlignVCenter);
    if (m_library) {
        m_star = new StarButton;
        header->addWidget(m_star, 0, Qt::AlignVCenter);
        connect(m_star, &StarButton::toggled, this, &RecordHeader::toggleStar);
        connect(m_library, &AnalysisLibrary::starredChanged, this, [this](const QString& slug, bool starred) {
            if (m_startup && m_startup->slug == slug) {
                m_star->setStarred(starred);
            }
        });
    }
    header->addStretch(0);
    layout->addLayout(header);

    m_description = new QLabel;
    m_description->setObjectName(u"startupDescription"_s);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description->setMinimumWidth(1);
    layout->addWidget(m_description);
    updateColours();
    retranslate();
}

RecordHeader::~RecordHeader() = default;

void RecordHeader::setStartup(const Startup& startup)
{
    m_startup = startup;
    LongText::setLabelText(*m_name, startup.name, nameBounds);
    m_name->setMaximumWidth(QFontMetrics(m_name->font()).horizontalAdvance(m_name->text()) + 2);
    m_website = WebLink::httpUrl(startup.website);
    m_link->setVisible(m_website.has_value());
    m_link->setToolTip(
        m_website ? LongText::cappedInMiddle(m_website->toDisplayString(), websiteTooltipLength) : QString());
    showDescription();
    if (m_star) {
        m_star->setStarred(m_library->isStarred(startup.slug));
    }
}

void RecordHeader::toggleStar(bool starred)
{
    if (!m_startup) {
        return;
    }
    const LibraryStatus stored = m_library->setStarred(*m_startup, starred);
    if (!stored.ok()) {
        // The star shows what is stored; the user is told why it did not change.
        m_star->setStarred(!starred);
        QToolTip::showText(m_star->mapToGlobal(QPoint(0, m_star->height())),
            tr("未能保存关注：%1").arg(stored.error().message), m_star);
    }
}

void RecordHeader::showDescription()
{
    if (m_startup) {
        LongText::setLabelText(
            *m_description, m_startup->description.value_or(tr("暂无描述")), descriptionBounds);
    }
}

void RecordHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void RecordHeader::retranslate()
{
    m_link->setAccessibleName(tr("访问官网"));
    updateColours(); // the link's text
    showDescription();
}

void RecordHeader::updateColours()
{
    const QPalette& current = palette();
    Theme::setPaletteColor(
        m_description, QPalette::WindowText, Theme::color(Theme::Color::Secondary, current));
    // The text carries no address of the record; the checked URL is opened.
    m_link->setLink(u"website"_s, tr("访问官网 ↗"), Theme::color(Theme::Color::Blue, current));
}
