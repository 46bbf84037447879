#include "sidebar/browse/BrowsePages.h"

#include "common/ActivityIndicator.h"
#include "common/CentredLabel.h"
#include "common/Theme.h"
#include "sidebar/list/FooterListView.h"
#include "sidebar/list/LoadMoreFooter.h"
#include "sidebar/rows/StartupRowDelegate.h"
#include "state/AppViewModel.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int contentPadding = 16;

} // namespace

BrowsePages::BrowsePages(AppViewModel& viewModel, QWidget* parent)
    : QStackedWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(u"sidebarContent"_s);

    auto* loading = new QWidget;
    loading->setObjectName(u"loadingPage"_s);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    auto* loadingIndicator = new ActivityIndicator(loading);
    loadingLayout->addWidget(loadingIndicator, 0, Qt::AlignHCenter);
    m_loadingLabel = centredLabel(QString(), u"loadingLabel"_s);
    loadingIndicator->setDescribingLabel(m_loadingLabel);
    loadingLayout->addWidget(m_loadingLabel);
    loadingLayout->addStretch(1);

    auto* error = new QWidget;
    error->setObjectName(u"errorPage"_s);
    auto* errorLayout = new QVBoxLayout(error);
    errorLayout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    m_errorLabel = centredLabel(QString(), u"errorLabel"_s);
    m_errorLabel->setFont(Theme::font(Theme::Font::Callout));
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addStretch(1);
    errorLayout->addWidget(m_errorLabel);
    errorLayout->addStretch(1);

    auto* list = new QWidget;
    list->setObjectName(u"listPage"_s);
    auto* listLayout = new QVBoxLayout(list);
    // Half the row gap is part of every row; the rest of the padding is around the list.
    const int edge = StartupRowDelegate::listPadding - StartupRowDelegate::rowGap / 2;
    listLayout->setContentsMargins(0, edge, 0, edge);
    m_noMatchLabel = centredLabel(QString(), u"noMatchLabel"_s);
    m_noMatchLabel->setContentsMargins(contentPadding, contentPadding, contentPadding, 0);
    listLayout->addWidget(m_noMatchLabel);
    m_list = new FooterListView;
    m_list->setObjectName(u"startupList"_s);
    listLayout->addWidget(m_list);
    // The list's last line while more pages can be had; it scrolls with the rows.
    m_loadMoreFooter = new LoadMoreFooter(*m_list, m_list->viewport());
    m_list->setFooter(m_loadMoreFooter);

    auto* empty = new QWidget;
    empty->setObjectName(u"emptyPage"_s);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    m_emptyLabel = centredLabel(QString(), u"emptyLabel"_s);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptyLabel);
    emptyLayout->addStretch(1);

    // In the order of Content.
    addWidget(loading);
    addWidget(error);
    addWidget(list);
    addWidget(empty);

    retranslate();
    connect(&m_viewModel, &AppViewModel::isLoadingChanged, this, &BrowsePages::updateContent);
    connect(&m_viewModel, &AppViewModel::errorMessageChanged, this, &BrowsePages::updateContent);
    connect(&m_viewModel, &AppViewModel::startupsChanged, this, &BrowsePages::updateContent);
    updateContent();
}

BrowsePages::~BrowsePages() = default;

BrowsePages::Content BrowsePages::contentFor(bool isLoading, bool hasErrorMessage, bool hasStartups)
{
    if (isLoading && !hasStartups) {
        return Content::Loading;
    }
    if (hasErrorMessage) {
        return Content::Error;
    }
    return hasStartups ? Content::List : Content::Empty;
}

BrowsePages::Content BrowsePages::content() const
{
    return static_cast<Content>(currentIndex());
}

void BrowsePages::setNoMatch(bool noMatch)
{
    m_noMatchLabel->setVisible(noMatch);
}

void BrowsePages::focusList()
{
    if (content() == Content::List) {
        m_list->setFocus();
    } else {
        setFocus(); // handed on to the list when it shows
    }
}

void BrowsePages::updateContent()
{
    if (m_viewModel.isLoading() && !m_hasScanned) {
        m_hasScanned = true;
        updateEmptyText();
    }
    const Content content = contentFor(
        m_viewModel.isLoading(), m_viewModel.errorMessage().has_value(), !m_viewModel.startups().isEmpty());
    m_errorLabel->setText(m_viewModel.errorMessage().value_or(QString()));
    // The stack moves a focus held on the page it hides to the page it shows, and so back to the
    // list; a focus that waits on the stack itself for the list is handed on here.
    setCurrentIndex(static_cast<int>(content));
    if (content == Content::List && window()->focusWidget() == this) {
        m_list->setFocus();
    }
}

void BrowsePages::updateColours(const QPalette& palette)
{
    const QColor secondary = Theme::color(Theme::Color::Secondary, palette);
    for (QLabel* label : {m_loadingLabel, m_emptyLabel, m_noMatchLabel}) {
        Theme::setPaletteColor(label, QPalette::WindowText, secondary);
    }
    Theme::setPaletteColor(m_errorLabel, QPalette::WindowText, Theme::color(Theme::Color::Red, palette));

    // The handle stands out from its groove (3:1) in either appearance.
    m_list->verticalScrollBar()->setStyleSheet(
        u"QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }"
        u"QScrollBar::handle:vertical { background: %2; min-height: 24px; margin: 2px; border-radius: 3px; }"
        u"QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %3; }"
        u"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        u"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"_s.arg(
            Theme::cssColor(Theme::color(Theme::Color::ScrollTrack, palette)),
            Theme::cssColor(Theme::color(Theme::Color::ScrollThumb, palette)),
            Theme::cssColor(Theme::color(Theme::Color::Secondary, palette))));
}

void BrowsePages::changeEvent(QEvent* event)
{
    QStackedWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void BrowsePages::retranslate()
{
    m_loadingLabel->setText(tr("正在扫描优质案例..."));
    m_noMatchLabel->setText(tr("已加载的项目都不符合筛选条件"));
    m_list->setAccessibleName(tr("项目列表"));
    updateEmptyText();
}

void BrowsePages::updateEmptyText()
{
    m_emptyLabel->setText(m_hasScanned ? tr("没有找到符合条件的项目\n尝试调整收入范围或输入准确的 Slug")
                                       : tr("按 扫描 加载 30 天收入在此范围内的项目"));
}
