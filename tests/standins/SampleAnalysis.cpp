#include "SampleAnalysis.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString field(const QString& prompt, const QString& label)
{
    // The label starts a line and the value runs to its end.
    const QRegularExpression line(
        u"^"_s + QRegularExpression::escape(label) + u"(.*)$"_s, QRegularExpression::MultilineOption);
    return line.match(prompt).captured(1);
}

QString withoutPercent(QString value)
{
    if (value.endsWith(u'%')) {
        value.chop(1);
    }
    return value;
}

int difficultyOf(const QString& techStack)
{
    if (techStack.isEmpty() || techStack == u"Unknown") {
        return 5;
    }
    return qBound(3, 2 + static_cast<int>(techStack.split(u", "_s).size()), 8);
}

QString englishText(const SampleAnalysis::Facts& f)
{
    const double growth = f.growth.toDouble();
    const qint64 followers = f.followers.toLongLong();
    QString momentum;
    if (growth > 50) {
        momentum = u"A jump of **"_s + f.growth
            + u"%** in 30 days rarely comes from steady search traffic alone. Look for a launch, a viral "
              u"post "
              "or a mention by a larger account in the last few weeks: spikes like this tend to settle, so "
              "the "
              "real question is how many of the new customers are still paying in month three."_s;
    } else if (growth > 0) {
        momentum = u"Growth of **"_s + f.growth
            + u"%** over 30 days is the healthy, compounding kind: no single spike, just more people finding "
              "it every week. That pattern usually points to search, integrations and word of mouth doing "
              "quiet work in the background."_s;
    } else if (growth < 0) {
        momentum = u"Revenue moved **"_s + f.growth
            + u"%** over the last 30 days. A dip like this is often seasonal or the tail of an earlier "
              u"launch "
              "spike; it becomes a concern only if cancellations, not fewer sign-ups, are behind it."_s;
    } else {
        momentum = u"Revenue held flat over the last 30 days. Flat is not bad for a small tool: it means "
                   "churn and new sign-ups balance out, and a single new channel could tip it upwards."_s;
    }
    const QString channel
        = followers > 10000 ? u"the founder's audience on X"_s : u"search and word of mouth"_s;
    const QString audience = followers > 10000
        ? u"a real launch pad: every feature announcement reaches paying-intent readers for free"_s
        : u"too small to drive sales on its own, which makes the revenue all the more earned"_s;

    return u"### 1. Business Model Breakdown\n\n"_s
           u"**"_s
        + f.name + u"** sells a focused tool to people who feel one specific pain every week. With **$"_s
        + f.revenue
        + u"** of revenue in the last 30 days, it is past the friends-and-family stage: strangers pay for it.\n\n"_s
          u"- **Who pays:** solo operators and small teams who would rather pay a few dollars a month than "
          u"lose "
          u"an afternoon to busywork.\n"_s
          u"- **Why they pay:** the task comes back every week, so the value is felt again before every renewal.\n"_s
          u"- **Pricing lever:** an annual plan with two months free would lift cash flow and cut churn "
          u"without "
          u"touching the core offer.\n\n"_s
          u"### 2. Growth & Traffic Secrets\n\n"_s
        + momentum + u"\n\n| Signal | Reading |\n|---|---|\n| 30-day growth | "_s + f.growth
        + u"% |\n| Founder followers on X | "_s + f.followers + u" |\n| Likely main channel | "_s + channel
        + u" |\n\n"_s + u"A founder following of "_s + f.followers + u" is "_s + audience
        + u". The steadier engine is search: comparison pages and templates that rank for long-tail queries "
          "keep paying off long after a launch spike fades.\n\n"_s
          u"### 3. Risks & Challenges\n\n"_s
          u"- **Platform dependency:** if the product leans on one marketplace, API or payment provider, a "
          u"policy "
          u"change can hit revenue overnight. Keep an export path and a second channel warm.\n"_s
          u"- **Retention:** small tools are easy to try and easy to cancel. Onboarding that reaches the "
          u"first "
          u"\"aha\" in under five minutes matters more than new features.\n"_s
          u"- **Competition:** now that the revenue is public, the niche is visible. The moat is speed, "
          u"support "
          u"and integrations that take others months to copy.\n\n"_s
          u"### 4. Replication & Differentiation Guide\n\n"_s
          u"Stack: `"_s
        + f.techStack + u"`\n\n**Replication difficulty: "_s + QString::number(difficultyOf(f.techStack))
        + u"/10.** The features can be rebuilt in a few weekends; distribution and the trust that comes with "
          "verified revenue cannot.\n\n"_s
          u"Where to start:\n\n"_s
          u"1. Pick one vertical the current product serves only in passing (agencies, clinics, schools) and "
          u"speak its language on every screen.\n"_s
          u"2. Ship the one workflow that vertical repeats daily, end to end, before anything else.\n"_s
          u"3. Charge from day one: a small paid cohort teaches more than a large free one.\n\n"_s
          u"> Build the reliable version of what people already pay for, then make it unmistakably theirs."_s;
}

QString chineseText(const SampleAnalysis::Facts& f)
{
    const double growth = f.growth.toDouble();
    const qint64 followers = f.followers.toLongLong();
    QString momentum;
    if (growth > 50) {
        momentum = u"30 天内增长 **"_s + f.growth
            + u"%**，单靠自然搜索很难做到。更可能的原因是近期的一次发布、一条爆款帖子，或被大V转发。"
              "这类峰值通常会回落，真正要看的是三个月后这批新用户还有多少在付费。"_s;
    } else if (growth > 0) {
        momentum = u"30 天增长 **"_s + f.growth
            + u"%**，属于健康的复利型增长：没有单次爆发，而是每周都有新用户找到它。"
              "这种曲线通常说明 SEO、集成渠道和口碑在后台持续发挥作用。"_s;
    } else if (growth < 0) {
        momentum = u"最近 30 天收入变化为 **"_s + f.growth
            + u"%**。这种回落常见于季节因素或早期发布热度的消退；只有当原因是退订增加、而不是新增放缓时，才值得警惕。"_s;
    } else {
        momentum = u"最近 30 天收入基本持平。对小工具来说这并不坏：说明流失与新增大致平衡，"
                   "再打通一个新渠道就可能重新向上。"_s;
    }
    const QString channel = followers > 10000 ? u"创始人在 X 上的粉丝"_s : u"搜索与口碑"_s;
    const QString audience = followers > 10000 ? u"是真正的发射台：每次功能发布都能免费触达有付费意愿的读者"_s
                                               : u"还不足以单独带动销售，这让现有收入显得更扎实"_s;

    return u"### 1. 商业模式拆解\n\n**"_s + f.name
        + u"** 面向每周都会遇到同一个具体痛点的人群，提供一个专注的工具。最近 30 天收入 **$"_s + f.revenue
        + u"**，说明它已经走出了「亲友捧场」阶段：陌生人愿意为它付费。\n\n"_s
          u"- **谁在付费：**独立从业者和小团队，他们宁愿每月花几美元，也不愿把一个下午耗在重复劳动上。\n"_s
          u"- **为什么付费：**这项任务每周都会重复出现，每次续费前用户都会再次感受到价值。\n"_s
          u"- **定价杠杆：**推出「年付送两个月」的方案，可以改善现金流、降低流失，而无需改动核心产品。\n\n"_s
          u"### 2. 增长与流量密码\n\n"_s
        + momentum + u"\n\n| 信号 | 解读 |\n|---|---|\n| 30 天增长率 | "_s + f.growth
        + u"% |\n| 创始人 X 粉丝数 | "_s + f.followers + u" |\n| 可能的主要渠道 | "_s + channel + u" |\n\n"_s
        + u"创始人 "_s + f.followers + u" 的粉丝量"_s + audience
        + u"。更稳定的引擎是搜索：对比页和模板页能长期排在长尾关键词上，在发布热度过去之后依然持续带来用户。\n\n"_s
          u"### 3. 潜在风险与挑战\n\n"_s
          u"- **平台依赖：**如果产品依赖单一的应用市场、API 或支付服务商，一次政策调整就可能让收入骤降。建议保留数据导出能力，并提前经营第二渠道。\n"_s
          u"- **用户留存：**小工具试用容易、退订也容易。让新用户在五分钟内体验到「啊哈时刻」，比堆砌新功能更重要。\n"_s
          u"- **市场竞争：**收入公开之后，这个细分市场就被更多人看见了。护城河在于迭代速度、服务质量，以及别人需要数月才能复制的集成能力。\n\n"_s
          u"### 4. 复刻与差异化指南\n\n技术栈：`"_s
        + f.techStack + u"`\n\n**复刻难度："_s + QString::number(difficultyOf(f.techStack))
        + u"/10。**功能本身几个周末就能做出来；难的是获客渠道，以及经过验证的收入所带来的信任。\n\n"_s
          u"切入建议：\n\n"_s
          u"1. 选一个现有产品只是顺带服务的垂直行业（代理公司、诊所、学校），在每个界面都使用这个行业的语言。\n"_s
          u"2. 先把这个行业每天都要重复的一个流程完整做透，再考虑其他功能。\n"_s
          u"3. 从第一天就收费：一小批付费用户带来的反馈，胜过一大批免费用户。\n\n"_s
          u"> 先把人们已经愿意付费的东西做得更可靠，再让它明确地属于某一群人。"_s;
}

bool isCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF)
        || (c >= 0x20000 && c <= 0x2FFFF);
}

} // namespace

namespace SampleAnalysis {

Facts factsOf(const QString& prompt)
{
    Facts facts;
    facts.english = prompt.contains(u"[BASIC DATA]"_s);
    if (facts.english) {
        facts.name = field(prompt, u"Name: "_s);
        facts.revenue = field(prompt, u"30d Revenue: $"_s);
        facts.growth = withoutPercent(field(prompt, u"30d Growth: "_s));
        facts.followers = field(prompt, u"Founder X Followers: "_s);
        facts.techStack = field(prompt, u"Tech Stack: "_s);
    } else {
        facts.name = field(prompt, u"公司名："_s);
        facts.revenue = field(prompt, u"最近30天收入：$"_s);
        facts.growth = withoutPercent(field(prompt, u"30天增长率："_s));
        facts.followers = field(prompt, u"创始人X粉丝数："_s);
        facts.techStack = field(prompt, u"技术栈："_s);
    }
    return facts;
}

QString text(const Facts& facts)
{
    Facts f = facts;
    const QString unknown = f.english ? u"unknown"_s : u"未知"_s;
    for (QString* value : {&f.name, &f.revenue, &f.growth, &f.followers, &f.techStack}) {
        if (value->isEmpty()) {
            *value = unknown;
        }
    }
    return f.english ? englishText(f) : chineseText(f);
}

QString reasoning(const Facts& facts)
{
    const QString name = facts.name.isEmpty() ? u"this startup"_s : facts.name;
    if (facts.english) {
        return u"The user wants a business analysis of "_s + name + u". Revenue over the last 30 days is $"_s
            + (facts.revenue.isEmpty() ? u"?"_s : facts.revenue) + u", growth "_s
            + (facts.growth.isEmpty() ? u"unknown"_s : facts.growth)
            + u". I should cover the business model, growth, risks and how to replicate it, in four "
              u"sections, and keep to what the data shows."_s;
    }
    return u"用户想要一份关于 "_s + name + u" 的商业分析。过去 30 天收入为 $"_s
        + (facts.revenue.isEmpty() ? u"?"_s : facts.revenue) + u"，增长 "_s
        + (facts.growth.isEmpty() ? u"未知"_s : facts.growth)
        + u"。我应当分四部分来写：商业模式、增长、风险和复刻方法，只讲数据支持的内容。"_s;
}

QStringList tokens(const QString& text)
{
    QStringList pieces;
    QString current;
    int cjkInCurrent = 0;
    const auto flush = [&] {
        if (!current.isEmpty()) {
            pieces.append(current);
            current.clear();
        }
        cjkInCurrent = 0;
    };
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
            : text.at(i).unicode();
        const qsizetype width = c > 0xFFFF ? 2 : 1;
        const QStringView unit = QStringView(text).mid(i, width);
        if (c == u'\n') {
            if (!current.endsWith(u'\n')) {
                flush();
            }
            current += unit;
        } else if (isCjk(c)) {
            // A blank before Chinese text goes with it, as in the other pieces.
            if (cjkInCurrent == 2 || (cjkInCurrent == 0 && current != u" "_s)) {
                flush();
            }
            current += unit;
            ++cjkInCurrent;
        } else if (c == u' ' || current.endsWith(u'\n') || cjkInCurrent > 0 || current.size() >= 7) {
            // A blank starts a word; long words are cut as a tokenizer would.
            flush();
            current += unit;
        } else {
            current += unit;
        }
        i += width;
    }
    flush();
    return pieces;
}

} // namespace SampleAnalysis
