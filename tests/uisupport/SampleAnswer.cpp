#include "SampleAnswer.h"

using namespace Qt::StringLiterals;

namespace SampleAnswer {

QString markdown()
{
    return uR"(## 一、商业模式拆解

**Brisklet 发票助手**面向自由职业者和小型工作室，用订阅制解决“开票—催款—对账”这一整条链路的麻烦。
它不与大型财务软件正面竞争，而是把一个高频、刚需、却被忽视的小场景做到极致。

- **核心价值**：三分钟生成符合当地税务要求的发票，逾期自动提醒客户。
- **收费方式**：基础版每月 $9，团队版每月 $29，年付八折。
- **获客渠道**：以 SEO 内容为主，长尾关键词 `freelance invoice template` 带来约 60% 的注册。

## 二、关键指标

| 指标 | 数值 | 说明 |
|:---|---:|:---:|
| MRR | $12,400 | 近 30 天 |
| 付费用户 | 1,050 | 团队版占 18% |
| 月流失率 | 3.2% | 低于同类工具 |
| 客单价 | $11.8 | 年付折算后 |

## 三、增长与风险

1. **增长**：内容营销的复利仍在释放，过去 30 天收入增长 12%。
2. **风险**：支付通道单一（只接 Stripe），一旦账户受限，收入会立刻中断。
3. **护城河**：模板库和多币种税率表需要长期维护，后来者难以在短期内追平。

> 提示：以上数据来自 TrustMRR 的验证收入，未经审计，仅供参考。

## 四、可以借鉴的打法

```python
# 估算 12 个月后的 MRR：每月新增 8%，流失 3.2%
mrr = 12_400
for month in range(12):
    mrr = mrr * (1 + 0.08 - 0.032)
print(f"12 个月后 MRR ≈ ${mrr:,.0f}")
```

先用免费模板吸引搜索流量，再把“自动催款”作为付费理由；定价页只放两个方案，减少选择成本。
更多公开数据见 https://trustmrr.com 。

## 五、结论

这是一个**小而美**的生意：需求明确、获客成本低、现金流健康。
若能补上第二条支付通道，并把团队版做成默认选项，年收入突破 $200,000 并不遥远。
)"_s;
}

QString markdown(qsizetype bytes)
{
    const QString part = markdown();
    QString text;
    for (int number = 1; text.toUtf8().size() < bytes; ++number) {
        text += u"# 第 %1 部分\n\n"_s.arg(number) + part + u"\n"_s;
    }
    return text;
}

QStringList pieces(const QString& text, int count)
{
    QStringList result;
    result.reserve(count);
    qsizetype start = 0;
    for (int i = 1; i <= count; ++i) {
        qsizetype end = text.size() * i / count;
        // Never between the two halves of a surrogate pair.
        if (end < text.size() && end > start && text.at(end).isLowSurrogate()) {
            ++end;
        }
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace SampleAnswer
