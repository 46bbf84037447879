#include "analysis/InsightPrompt.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

struct Template
{
    QString intro;
    QString category;
    QString last30Days;
    QString mrr;
    QString growth;
    QString followers;
    QString teamSize;
    QString techStack;
    QString problemSolved;
    QString valueProposition;
    QString pricingModel;
    QString tasks;
    QString closing;
    QString unknownCategory;
    QString noProblemSolved;
    QString noValueProposition;
    QString noPricingModel;
};

const Template& englishTemplate()
{
    static const Template t {
        u"You are a senior Venture Capitalist and Full-Stack Indie Developer. Analyze the following micro-SaaS data and output a professional business breakdown in English. Be sharp, concise, and insightful.\n\n[BASIC DATA]\nName: "_s,
        u"\nCategory: "_s,
        u"\n30d Revenue: $"_s,
        u"\nMRR: $"_s,
        u"\n30d Growth: "_s,
        u"%\nFounder X Followers: "_s,
        u"\nTeam Size: "_s,
        u"\nTech Stack: "_s,
        u"\n\n[OFFICIAL INSIGHTS]\nProblem Solved: "_s,
        u"\nValue Proposition: "_s,
        u"\nPricing Model: "_s,
        u"\n\n[TASKS]\nPlease strictly follow the exact structure below using standard Markdown (`### 1. ...` through `### 4. ...`). Keep each section clean and scannable with short paragraphs or concise bullet points. Do not output any introductory or concluding remarks.\n\n### 1. Business Model Breakdown\nHow does it make money? Based on its pricing model, analyze its target audience and why they are willing to pay.\n\n### 2. Growth & Traffic Secrets\nConsidering the founder's follower count and 30-day growth rate, infer the likely cause of its recent spike (e.g., influencer traffic, SEO, or product virality).\n\n### 3. Risks & Challenges\nAs a full-stack developer, objectively and constructively point out the current challenges. Avoid overly negative words, and frame advice around building a long-term moat (e.g., platform dependency, retention challenges, competition).\n\n### 4. Replication & Differentiation Guide\nBased on its tech stack ("_s,
        u"), rate replication difficulty from 1 to 10, and suggest a specific niche for differentiation in an encouraging, actionable tone."_s,
        u"Unknown"_s,
        u"No detailed description."_s,
        u"N/A"_s,
        u"No specific pricing model."_s,
    };
    return t;
}

const Template& chineseTemplate()
{
    static const Template t {
        u"你是一个资深的风险投资人和全栈独立开发者。请根据以下极其详细的微型创业项目数据，用犀利、专业、克制的中文输出一份商业拆解简报。\n\n【基础数据】\n公司名："_s,
        u"\n分类："_s,
        u"\n最近30天收入：$"_s,
        u"\n月度经常性收入(MRR)：$"_s,
        u"\n30天增长率："_s,
        u"%\n创始人X粉丝数："_s,
        u"\n团队规模："_s,
        u" 人\n技术栈："_s,
        u"\n\n【官方商业洞察】\n核心痛点："_s,
        u"\n价值主张："_s,
        u"\n定价模式："_s,
        u"\n\n【你的任务】\n请严格按以下四个章节标题输出分析报告，使用标准的 Markdown 语法（`### 1. ...` 到 `### 4. ...`）。每个章节保持段落短小或要点清晰，便于快速浏览。不要输出任何开场白或结束语，直接从 `### 1. 商业模式拆解` 开始：\n\n### 1. 商业模式拆解\n它是如何赚钱的？结合它的定价模式，分析它的受众是谁，为什么愿意付钱。\n\n### 2. 增长与流量密码\n结合创始人的粉丝体量和 30天增长率，推测它最近爆发的原因（比如是靠大V带量、SEO还是产品自传播）。\n\n### 3. 潜在风险与挑战\n作为一个全栈开发者，请客观、含蓄地指出该项目当前面临的挑战。不要使用过于负面的词汇，而是从“如何建立长期护城河”的角度给出建议（例如：平台依赖风险、用户留存挑战、市场竞争格局等）。\n\n### 4. 复刻与差异化指南\n结合它的技术栈（"_s,
        u"），如果我要在垂直领域复刻一个，难度是几分（1-10分）？应该从哪个细分痛点切入做差异化？（请保持鼓励和启发的语气）"_s,
        u"未知"_s,
        u"暂无详细描述"_s,
        u"暂无"_s,
        u"暂无明确定价"_s,
    };
    return t;
}

// The English word stands in both languages.
const QString unknown = u"Unknown"_s;

QString insightOr(const std::optional<StartupInsights>& insights,
    std::optional<QString> StartupInsights::*field, const QString& fallback)
{
    if (insights && (*insights).*field)
        return *((*insights).*field);
    return fallback;
}

} // namespace

QString formatPromptNumber(double value)
{
    if (std::isnan(value))
        return u"nan"_s;
    if (std::isinf(value))
        return value < 0 ? u"-inf"_s : u"inf"_s;

    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
    std::array<char, 64> buffer {};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
        plain ? std::chars_format::fixed : std::chars_format::scientific);
    if (ec != std::errc())
        return {};

    const std::string_view text(buffer.data(), static_cast<size_t>(end - buffer.data()));
    QString result = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (text.find_first_of(".e") == std::string_view::npos)
        result += u".0"_s;
    return result;
}

QString buildInsightPrompt(const Startup& startup, const QString& language)
{
    const Template& t = language == u"en"_s ? englishTemplate() : chineseTemplate();
    const std::optional<StartupInsights>& insights = startup.startupInsights;

    QString techStack = unknown;
    if (startup.techStack) {
        QStringList slugs;
        slugs.reserve(startup.techStack->size());
        for (const TechItem& item : *startup.techStack)
            slugs.append(item.slug);
        techStack = slugs.join(u", "_s);
    }

    return t.intro % startup.name % t.category % startup.category.value_or(t.unknownCategory) % t.last30Days
        % formatPromptNumber(startup.revenue.last30Days.value_or(0.0) / 100.0) % t.mrr
        % formatPromptNumber(startup.revenue.mrr.value_or(0.0) / 100.0) % t.growth
        % formatPromptNumber(startup.growth30d.value_or(0.0)) % t.followers
        % (startup.xFollowerCount ? QString::number(*startup.xFollowerCount) : unknown) % t.teamSize
        % insightOr(insights, &StartupInsights::teamSize, unknown) % t.techStack % techStack % t.problemSolved
        % insightOr(insights, &StartupInsights::problemSolved, t.noProblemSolved) % t.valueProposition
        % insightOr(
            insights, &StartupInsights::valueProposition, startup.description.value_or(t.noValueProposition))
        % t.pricingModel % insightOr(insights, &StartupInsights::pricingModel, t.noPricingModel) % t.tasks
        % techStack % t.closing;
}
