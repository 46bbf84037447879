/*
 * Builds the rows that narrow and order the loaded list without a new request: a filter field, a
 * category menu, a sort-key menu and a direction button, all laid into the caller's layout. Each
 * control writes straight to the proxy model and then emits refined. setOrder is the single path
 * for a key and direction, so the sort menu and the button's text always follow what the model
 * holds. updateCategories rebuilds the category menu from the proxy's categories while keeping the
 * current choice, and retranslate relabels every control when a LanguageChange reaches the object.
 */
#include "sidebar/browse/RefineBar.h"

#include "common/BidiIsolation.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowSpacing = 10;

// A combo box narrower than its choice shortens it with "…" and tells the whole of it in its tool
// tip: in a narrow sidebar a cut word would otherwise read as another word.
class ElidingComboBox final : public QComboBox
{
public:
    ElidingComboBox()
    {
        // A new choice may fit where the old one did not, so whether a tip is needed is worked out
        // again on each change.
        connect(this, &QComboBox::currentTextChanged, this, &ElidingComboBox::updateToolTip);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The box is drawn from the untouched option; only afterwards is the label's text swapped
        // for the shortened one, so only the label carries the ellipsis.
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        option.currentText = shownText(option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QComboBox::resizeEvent(event);
        updateToolTip();
    }

    void changeEvent(QEvent* event) override
    {
        QComboBox::changeEvent(event);
        // A new font or style changes the text's width or the field's, and with it whether the
        // whole text fits.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            updateToolTip();
        }
    }

private:
    QString shownText(const QStyleOptionComboBox& option) const
    {
        // The edit field's rectangle, as the style lays it out, is the room the label has; the
        // arrow's part is outside it.
        const QRect field
            = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // The label is drawn a pixel in from either side of the field.
        return fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
    }

    void updateToolTip()
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The tip stays empty while the whole text fits, so it never repeats what is already on
        // screen.
        setToolTip(shownText(option) == option.currentText ? QString() : option.currentText);
    }
};

} // namespace

RefineBar::RefineBar(StartupProxyModel& rows, QBoxLayout& into, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
    , m_filter(new QLineEdit)
    , m_categoryBox(new ElidingComboBox)
    , m_sortBox(new ElidingComboBox)
    , m_orderButton(new QToolButton)
{
    // Holds the filter field above the row of menus; this layout is added to the caller's layout
    // at the end of the constructor.
    auto* layout = new QVBoxLayout;
    layout->setSpacing(rowSpacing);

    m_filter->setObjectName(u"listFilterField"_s);
    m_filter->setClearButtonEnabled(true);
    // Every keystroke sets the proxy's filter at once; there is no delay between typing and
    // narrowing.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_rows.setFilterText(text);
        emit refined();
    });
    layout->addWidget(m_filter);

    auto* orderRow = new QHBoxLayout;
    m_categoryBox->setObjectName(u"categoryFilter"_s);
    // Lets the box shrink to about six characters in a narrow sidebar; the eliding paint covers
    // what no longer fits.
    m_categoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_categoryBox->setMinimumContentsLength(6);
    connect(m_categoryBox, &QComboBox::activated, this, [this](int index) {
        const QVariant category = m_categoryBox->itemData(index);
        // The first item, the "all categories" entry, carries no data, so its invalid QVariant
        // clears the category with nullopt. activated fires on the user's choices only, not on
        // setCurrentIndex.
        m_rows.setCategory(category.isValid() ? std::optional(category.toString()) : std::nullopt);
        emit refined();
    });

    m_sortBox->setObjectName(u"sortKey"_s);
    m_sortBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sortBox->setMinimumContentsLength(6);
    using Key = StartupProxyModel::SortKey;
    for (const Key key :
        {Key::ServerOrder, Key::Revenue30d, Key::Mrr, Key::Growth, Key::Customers, Key::Name}) {
        // Items start with empty text and the key as data; retranslate fills the texts by finding
        // each key's data. This loop fixes the menu's order.
        m_sortBox->addItem(QString(), static_cast<int>(key));
    }
    connect(m_sortBox, &QComboBox::activated, this, [this](int index) {
        const auto key = static_cast<StartupProxyModel::SortKey>(m_sortBox->itemData(index).toInt());
        // Choosing a key also sets that key's natural direction, not the one last chosen with the
        // button.
        setOrder(key, StartupProxyModel::naturalOrder(key));
    });

    m_orderButton->setObjectName(u"sortOrderButton"_s);
    m_orderButton->setAutoRaise(true);
    m_orderButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_orderButton, &QToolButton::clicked, this, [this] {
        // Flips only the direction; the key stays the model's current one.
        setOrder(m_rows.sortKey(),
            m_rows.sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    });

    // Both menus get a stretch factor of 1 and share the spare width equally, while the button
    // keeps its own size.
    orderRow->addWidget(m_categoryBox, 1);
    orderRow->addWidget(m_sortBox, 1);
    orderRow->addWidget(m_orderButton);
    layout->addLayout(orderRow);
    into.addLayout(layout);

    // Runs first so the category menu holds its first item before retranslate, which relabels that
    // item only when the menu is not empty.
    updateCategories();
    retranslate();
}

RefineBar::~RefineBar() = default;

void RefineBar::setOrder(StartupProxyModel::SortKey key, Qt::SortOrder order)
{
    m_rows.setOrder(key, order);
    // setCurrentIndex does not emit activated, so syncing the menu here does not call setOrder
    // again.
    m_sortBox->setCurrentIndex(m_sortBox->findData(static_cast<int>(key)));
    updateOrderButton();
    emit refined();
}

void RefineBar::focusFilter()
{
    m_filter->setFocus(Qt::ShortcutFocusReason);
    // Selecting the text lets the next keystroke replace the old filter.
    m_filter->selectAll();
}

void RefineBar::updateOrderButton()
{
    const bool ascending = m_rows.sortOrder() == Qt::AscendingOrder;
    // The text depends on the current direction, so it is set again after every order change and
    // on each retranslation.
    m_orderButton->setText(ascending ? tr("升序 ↑") : tr("降序 ↓"));
    m_orderButton->setAccessibleName(ascending ? tr("排序方向：升序") : tr("排序方向：降序"));
    m_orderButton->setToolTip(tr("切换升序或降序"));
}

QString RefineBar::allCategories()
{
    return tr("全部分类");
}

void RefineBar::updateCategories()
{
    // The choice stays while a new scan empties the list, so that its rows are narrowed as they come.
    const std::optional<QString>& chosen = m_rows.category();
    // For example, a chosen "C" that is not in the loaded categories ["A", "B"] is kept as ["C",
    // "A", "B"], so findData below still finds it.
    QStringList categories = m_rows.categories();
    if (chosen && !categories.contains(*chosen)) {
        categories.prepend(*chosen);
    }
    QStringList shown;
    // Index 0 is the "all categories" entry and is skipped; the rest are compared by their raw
    // category data.
    for (int i = 1; i < m_categoryBox->count(); ++i) {
        shown << m_categoryBox->itemData(i).toString();
    }
    // An unchanged list leaves the menu alone. The count check forces the first build, when both
    // lists may be empty but the first item is still missing.
    if (shown == categories && m_categoryBox->count() > 0) {
        return;
    }
    const QSignalBlocker quiet(m_categoryBox);
    m_categoryBox->clear();
    m_categoryBox->addItem(allCategories());
    for (const QString& category : std::as_const(categories)) {
        // The shown text is isolated and kept to one line, while the item's data holds the raw
        // category that the proxy and findData compare against.
        QString text = BidiIsolation::isolate(category);
        text.replace(u'\n', u' ');
        m_categoryBox->addItem(text, category);
    }
    // With no category chosen, the first item, "all categories", is current.
    m_categoryBox->setCurrentIndex(chosen ? m_categoryBox->findData(*chosen) : 0);
}

bool RefineBar::event(QEvent* event)
{
    // The widget it belongs to passes the change on to it.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    return QObject::event(event);
}

void RefineBar::retranslate()
{
    m_filter->setPlaceholderText(tr("筛选已加载的项目：名称、Slug 或描述"));
    m_filter->setAccessibleName(tr("筛选已加载的项目"));
    m_categoryBox->setAccessibleName(tr("按分类筛选"));
    m_sortBox->setAccessibleName(tr("排序方式"));
    using Key = StartupProxyModel::SortKey;
    const std::pair<Key, QString> keys[] = {
        {Key::ServerOrder, tr("服务器顺序")},
        {Key::Revenue30d, tr("30 天收入")},
        {Key::Mrr, tr("MRR")},
        {Key::Growth, tr("30 天增长")},
        {Key::Customers, tr("客户数")},
        {Key::Name, tr("名称")},
    };
    for (const auto& [key, text] : keys) {
        // Items are found by their key's data, so this table's order need not match the menu's
        // order.
        m_sortBox->setItemText(m_sortBox->findData(static_cast<int>(key)), text);
    }
    // The first item exists only once updateCategories has run.
    if (m_categoryBox->count() > 0) {
        m_categoryBox->setItemText(0, allCategories());
    }
    updateOrderButton();
}
