<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AIInsightCard</name>
    <message>
        <source>AI 商业洞察</source>
        <translation>AI Business Insight</translation>
    </message>
</context>
<context>
    <name>ActivityIndicator</name>
    <message>
        <source>正在加载</source>
        <translation>Loading</translation>
    </message>
</context>
<context>
    <name>AnalysisExport</name>
    <message>
        <source>网站：%1</source>
        <translation>Website: %1</translation>
    </message>
    <message>
        <source>Slug：%1</source>
        <translation>Slug: %1</translation>
    </message>
    <message>
        <source>类别：%1</source>
        <translation>Category: %1</translation>
    </message>
    <message>
        <source>30 天收入 %1</source>
        <translation>30-day revenue %1</translation>
    </message>
    <message>
        <source>MRR %1</source>
        <translation>MRR %1</translation>
    </message>
    <message>
        <source>总收入 %1</source>
        <translation>Total revenue %1</translation>
    </message>
    <message>
        <source>30 天增长 %1%</source>
        <translation>30-day growth %1%</translation>
    </message>
    <message>
        <source>售价 %1</source>
        <translation>Asking price %1</translation>
    </message>
    <message>
        <source>数据（分析时）：%1</source>
        <translation>Figures (at the time of analysis): %1</translation>
    </message>
    <message>
        <source>模型：%1</source>
        <translation>Model: %1</translation>
    </message>
    <message>
        <source>生成时间：%1</source>
        <translation>Written: %1</translation>
    </message>
    <message>
        <source>状态：未完成，生成过程被中断</source>
        <translation>Status: unfinished, the generation was interrupted</translation>
    </message>
    <message>
        <source>状态：%1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>统计：%1</source>
        <translation>Statistics: %1</translation>
    </message>
</context>
<context>
    <name>AnalysisExporter</name>
    <message>
        <source>导出失败：%1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <source>导出分析</source>
        <translation>Export Analysis</translation>
    </message>
    <message>
        <source>Markdown 文档 (*.md)</source>
        <translation>Markdown document (*.md)</translation>
    </message>
    <message>
        <source>PDF 文档 (*.pdf)</source>
        <translation>PDF document (*.pdf)</translation>
    </message>
    <message>
        <source>HTML 网页 (*.html)</source>
        <translation>HTML page (*.html)</translation>
    </message>
    <message>
        <source>正在生成 PDF…</source>
        <translation>Making the PDF…</translation>
    </message>
    <message>
        <source>正在生成 HTML…</source>
        <translation>Making the HTML page…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>AnalysisFailure</name>
    <message>
        <source>AI 分析失败，请确保本地 Ollama 正在运行且模型名称正确。</source>
        <translation>The AI analysis failed. Make sure Ollama is running locally and the model name is right.</translation>
    </message>
    <message>
        <source>Ollama 服务器地址无效，请在设置中检查。</source>
        <translation>The Ollama server address is not valid; check it in Settings.</translation>
    </message>
    <message>
        <source>找不到服务器 %1：这个名称无法解析。</source>
        <translation>Server %1 not found: the name cannot be resolved.</translation>
    </message>
    <message>
        <source>模型服务器 %1 秒没有进展，已放弃。</source>
        <translation>The model server made no progress for %1 seconds; gave up.</translation>
    </message>
    <message>
        <source>服务器证书未通过验证：%1</source>
        <translation>The server certificate failed verification: %1</translation>
    </message>
    <message>
        <source>服务器返回 HTTP %1：%2</source>
        <translation>The server returned HTTP %1: %2</translation>
    </message>
    <message>
        <source>模型报告错误：%1</source>
        <translation>The model reported an error: %1</translation>
    </message>
    <message>
        <source>模型服务器发送的数据过大，已停止接收。</source>
        <translation>The model server sent too much data; stopped receiving.</translation>
    </message>
    <message>
        <source>与模型服务器的连接在回答完成前中断。</source>
        <translation>The connection to the model server broke before the answer was complete.</translation>
    </message>
    <message>
        <source>%1 的回答不是 Ollama 的格式，请检查服务器地址。</source>
        <translation>The answer from %1 is not in Ollama&apos;s format; check the server address.</translation>
    </message>
    <message>
        <source>网络错误：%1</source>
        <translation>Network error: %1</translation>
    </message>
    <message>
        <source>回答在中途中断，以上内容不完整。</source>
        <translation>The answer stopped part way; what is above is not complete.</translation>
    </message>
    <message>
        <source>%1 没有回应（模型 %2）：连接被拒绝，这个地址上没有运行 Ollama。请启动 Ollama，或在设置中改正服务器地址。</source>
        <translation>%1 does not answer (model %2): the connection was refused, so Ollama is not running at this address. Start Ollama, or correct the server address in Settings.</translation>
    </message>
    <message>
        <source>%1 在 %2 秒内没有送来任何内容（模型 %3），已放弃。模型可能仍在载入，可以稍后重试；否则请检查服务器。</source>
        <translation>%1 sent nothing for %2 seconds (model %3), so the request was given up. The model may still be loading: try again later, or else check the server.</translation>
    </message>
    <message>
        <source>%1 上没有模型 %2。请在设置中换用服务器上已有的模型，或在服务器上拉取它：ollama pull %2</source>
        <translation>%1 does not have the model %2. Choose a model the server has in Settings, or pull it on the server: ollama pull %2</translation>
    </message>
    <message>
        <source>%1 返回 HTTP 404（模型 %2）：这个地址上的服务不是 Ollama。请在设置中检查服务器地址。</source>
        <translation>%1 returned HTTP 404 (model %2): the service at this address is not Ollama. Check the server address in Settings.</translation>
    </message>
    <message>
        <source>%1 返回 HTTP %2（模型 %3）：服务器出错了。请稍后重试，或查看服务器的日志。</source>
        <translation>%1 returned HTTP %2 (model %3): the server ran into an error. Try again later, or look at the server&apos;s log.</translation>
    </message>
    <message>
        <source>%1 没有对话接口（/api/chat）：这个 Ollama 版本过旧，或这个地址上的服务不是 Ollama。请升级 Ollama，或在设置中检查服务器地址。</source>
        <translation>%1 has no chat endpoint (/api/chat): this Ollama is too old, or the service at this address is not Ollama. Update Ollama, or check the server address in the settings.</translation>
    </message>
</context>
<context>
    <name>AnalysisLibrary</name>
    <message>
        <source>这份分析已不在资料库中。</source>
        <translation>This analysis is no longer in the library.</translation>
    </message>
    <message>
        <source>分析缺少项目的 slug，未能保存。</source>
        <translation>The analysis has no startup slug; not saved.</translation>
    </message>
    <message>
        <source>分析尚未结束，不能记为已结束。</source>
        <translation>The analysis has not ended yet and cannot be marked as ended.</translation>
    </message>
    <message>
        <source>这份分析的资料不完整，无法恢复。</source>
        <translation>The data of this analysis is incomplete and cannot be restored.</translation>
    </message>
    <message>
        <source>这份分析已在资料库中。</source>
        <translation>This analysis is already in the library.</translation>
    </message>
    <message>
        <source>缺少项目的 slug，未能保存。</source>
        <translation>The startup slug is missing; not saved.</translation>
    </message>
</context>
<context>
    <name>AnalysisQueue</name>
    <message>
        <source>分析没有开始</source>
        <translation>The analysis did not start</translation>
    </message>
</context>
<context>
    <name>AnalysisQueuePanel</name>
    <message>
        <source>分析队列</source>
        <translation>Analysis queue</translation>
    </message>
    <message>
        <source>队列进度</source>
        <translation>Queue progress</translation>
    </message>
    <message>
        <source>正在分析 %1</source>
        <translation>Analysing %1</translation>
    </message>
    <message>
        <source>分析队列已暂停</source>
        <translation>Analysis queue paused</translation>
    </message>
    <message>
        <source>等待当前分析结束</source>
        <translation>Waiting for the current analysis to end</translation>
    </message>
    <message>
        <source>分析队列已完成</source>
        <translation>Analysis queue finished</translation>
    </message>
    <message>
        <source>等待 %1</source>
        <translation>%1 waiting</translation>
    </message>
    <message>
        <source>完成 %1</source>
        <translation>%1 done</translation>
    </message>
    <message>
        <source>失败 %1</source>
        <translation>%1 failed</translation>
    </message>
    <message>
        <source>已停止 %1</source>
        <translation>%1 stopped</translation>
    </message>
    <message>
        <source>已有分析而跳过 %1</source>
        <translation>%1 skipped (already analysed)</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续分析队列</source>
        <translation>Resume the analysis queue</translation>
    </message>
    <message>
        <source>暂停分析队列</source>
        <translation>Pause the analysis queue</translation>
    </message>
    <message>
        <source>当前分析完成后暂停队列</source>
        <translation>Pause the queue after the current analysis</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>取消分析队列</source>
        <translation>Cancel the analysis queue</translation>
    </message>
    <message>
        <source>关闭分析队列</source>
        <translation>Close the analysis queue</translation>
    </message>
    <message>
        <source>停止当前分析并清空等待的项目</source>
        <translation>Stop the current analysis and clear what is waiting</translation>
    </message>
    <message>
        <source>清空分析队列</source>
        <translation>Clear the analysis queue</translation>
    </message>
    <message>
        <source>等待另一个窗口的队列…</source>
        <translation>Waiting for another window&apos;s queue…</translation>
    </message>
    <message>
        <source>已取消，%1 项未分析</source>
        <translation>Cancelled, %1 not analysed</translation>
    </message>
    <message>
        <source>完成当前项后暂停</source>
        <translation>Pausing after the current item</translation>
    </message>
</context>
<context>
    <name>ApiKeySection</name>
    <message>
        <source>API 配置</source>
        <translation>API</translation>
    </message>
    <message>
        <source>此 Key 仅保存在本地，用于拉取数据。</source>
        <translation>The key stays on this computer and is used only to fetch data.</translation>
    </message>
    <message>
        <source>从偏好设置文件中删除 Key</source>
        <translation>Remove the Key from the Preferences File</translation>
    </message>
    <message>
        <source>Key 存放在系统凭据存储中。</source>
        <translation>The key is kept in the system credential store.</translation>
    </message>
    <message>
        <source>无法连接系统凭据存储：Key 仍以明文保存在偏好设置文件中。</source>
        <translation>Cannot reach the system credential store: the key is still stored in plain text in the preferences file.</translation>
    </message>
    <message>
        <source>无法连接系统凭据存储，Key 仅在本次运行期间保留。</source>
        <translation>Cannot reach the system credential store; the key is kept for this session only.</translation>
    </message>
    <message>
        <source>格式：</source>
        <translation>Format:</translation>
    </message>
</context>
<context>
    <name>AtomicSave</name>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>not enough disk space</translation>
    </message>
    <message>
        <source>没有写入该位置的权限</source>
        <translation>no permission to write there</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>the file name is too long</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>无法替换已有的文件</source>
        <translation>the existing file could not be replaced</translation>
    </message>
    <message>
        <source>写入文件时出错</source>
        <translation>an error occurred while writing the file</translation>
    </message>
    <message>
        <source>写入文件时出错（%1）</source>
        <translation>an error occurred while writing the file (%1)</translation>
    </message>
</context>
<context>
    <name>BrowseFailure</name>
    <message>
        <source>请稍后再试</source>
        <translation>try again later</translation>
    </message>
    <message>
        <source>请 %1 秒后再试</source>
        <translation>try again in %1 s</translation>
    </message>
    <message>
        <source>请 %1 分钟后再试</source>
        <translation>try again in %1 min</translation>
    </message>
    <message>
        <source>API Key 被拒绝（HTTP %1）</source>
        <translation>API key rejected (HTTP %1)</translation>
    </message>
    <message>
        <source>请求过于频繁（HTTP 429），%1</source>
        <translation>Too many requests (HTTP 429), %1</translation>
    </message>
    <message>
        <source>服务器返回 HTTP %1，%2</source>
        <translation>The server returned HTTP %1, %2</translation>
    </message>
    <message>
        <source>服务器返回 HTTP %1</source>
        <translation>The server returned HTTP %1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>服务器地址无效</source>
        <translation>The server address is not valid</translation>
    </message>
    <message>
        <source>API Key 只经 https 发往 %1，请改用 https 地址</source>
        <translation>The API key is sent to %1 over https only; use an https address</translation>
    </message>
    <message>
        <source>API Key 含有换行等控制字符，无法发送</source>
        <translation>The API key contains line breaks or other control characters and cannot be sent</translation>
    </message>
    <message>
        <source>无法解析服务器名称 %1</source>
        <translation>Cannot resolve the server name %1</translation>
    </message>
    <message>
        <source>服务器 %1 拒绝连接</source>
        <translation>Server %1 refused the connection</translation>
    </message>
    <message>
        <source>与 %1 的安全连接失败：证书无效或不受信任</source>
        <translation>The secure connection to %1 failed: the certificate is invalid or not trusted</translation>
    </message>
    <message>
        <source>与 %1 的网络连接中断</source>
        <translation>The network connection to %1 broke</translation>
    </message>
    <message>
        <source>服务器 %1 响应超时</source>
        <translation>Server %1 timed out</translation>
    </message>
    <message>
        <source>服务器的回答不是 HTTP 响应</source>
        <translation>The server did not answer with an HTTP response</translation>
    </message>
    <message>
        <source>服务器返回的数据过大（超过 %1 MB）</source>
        <translation>The server returned too much data (over %1 MB)</translation>
    </message>
    <message>
        <source>服务器返回的数据格式无法识别</source>
        <translation>The data the server returned is in an unknown format</translation>
    </message>
    <message>
        <source>服务器把请求转往其他网站，为保护 API Key 已拒绝</source>
        <translation>The server redirected the request to another site; refused to protect the API key</translation>
    </message>
</context>
<context>
    <name>BrowsePages</name>
    <message>
        <source>正在扫描优质案例...</source>
        <translation>Scanning for startups...</translation>
    </message>
    <message>
        <source>已加载的项目都不符合筛选条件</source>
        <translation>No loaded startup matches the filter</translation>
    </message>
    <message>
        <source>项目列表</source>
        <translation>Startup list</translation>
    </message>
    <message>
        <source>没有找到符合条件的项目
尝试调整收入范围或输入准确的 Slug</source>
        <translation>No startups found
Try another revenue range or an exact slug</translation>
    </message>
    <message>
        <source>按 扫描 加载 30 天收入在此范围内的项目</source>
        <translation>Press Scan to load the projects whose 30-day revenue is in this range</translation>
    </message>
</context>
<context>
    <name>BrowseState</name>
    <message>
        <source>请先在设置中填入 API Key</source>
        <translation>Enter your API key in Settings first</translation>
    </message>
    <message>
        <source>请求失败，请检查网络或 API Key。</source>
        <translation>The request failed. Check your network or API key.</translation>
    </message>
    <message>
        <source>未找到该项目，请检查 Slug 是否正确（如 brisklet）。</source>
        <translation>Startup not found. Check that the slug is right (e.g. brisklet).</translation>
    </message>
</context>
<context>
    <name>BrowseToolbar</name>
    <message>
        <source>侧边栏</source>
        <translation>Sidebar</translation>
    </message>
    <message>
        <source>扫描</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>停止扫描</source>
        <translation>Stop Scanning</translation>
    </message>
    <message>
        <source>筛选列表</source>
        <translation>Filter the list</translation>
    </message>
    <message>
        <source>按 Slug 查询</source>
        <translation>Look up by slug</translation>
    </message>
</context>
<context>
    <name>CardActionBar</name>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>导出分析</source>
        <translation>Export Analysis</translation>
    </message>
    <message>
        <source>重新生成</source>
        <translation>Regenerate</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>复制报告</source>
        <translation>Copy Report</translation>
    </message>
</context>
<context>
    <name>CardHeader</name>
    <message>
        <source>Quarnel 正在深度思考中...</source>
        <translation>Quarnel is thinking it through...</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>导出分析</source>
        <translation>Export Analysis</translation>
    </message>
    <message>
        <source>导出为 Markdown、PDF 或 HTML</source>
        <translation>Export as Markdown, PDF or HTML</translation>
    </message>
    <message>
        <source>重新生成</source>
        <translation>Regenerate</translation>
    </message>
    <message>
        <source>停止生成</source>
        <translation>Stop Generating</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>复制报告</source>
        <translation>Copy Report</translation>
    </message>
</context>
<context>
    <name>DetailView</name>
    <message>
        <source>请从左侧选择一个项目</source>
        <translation>Select a startup on the left</translation>
    </message>
    <message>
        <source>项目详情</source>
        <translation>Startup details</translation>
    </message>
    <message>
        <source>填入 API Key 后，所选项目的详情与 AI 分析会显示在这里</source>
        <translation>Once your API key is in, the selected startup&apos;s details and AI analysis show here</translation>
    </message>
</context>
<context>
    <name>ExportNotice</name>
    <message>
        <source>已导出“%1”</source>
        <translation>Exported “%1”</translation>
    </message>
    <message>
        <source>在文件夹中显示</source>
        <translation>Show in folder</translation>
    </message>
</context>
<context>
    <name>ExportRenderer</name>
    <message>
        <source>渲染超时，未能完成。</source>
        <translation>Rendering timed out and did not finish.</translation>
    </message>
    <message>
        <source>渲染进程意外退出。</source>
        <translation>The rendering process quit unexpectedly.</translation>
    </message>
    <message>
        <source>无法载入渲染页面。</source>
        <translation>Cannot load the rendering page.</translation>
    </message>
    <message>
        <source>渲染页面没有给出内容。</source>
        <translation>The rendering page produced no content.</translation>
    </message>
    <message>
        <source>未能生成 PDF。</source>
        <translation>Could not create the PDF.</translation>
    </message>
</context>
<context>
    <name>FigureFormatting</name>
    <message>
        <source>30 天收入</source>
        <translation>30-day revenue</translation>
    </message>
    <message>
        <source>MRR</source>
        <translation>MRR</translation>
    </message>
    <message>
        <source>总收入</source>
        <translation>Total revenue</translation>
    </message>
    <message>
        <source>30 天增长</source>
        <translation>30-day growth</translation>
    </message>
    <message>
        <source>MRR 增长</source>
        <translation>MRR growth</translation>
    </message>
    <message>
        <source>客户数</source>
        <translation>Customers</translation>
    </message>
    <message>
        <source>活跃订阅</source>
        <translation>Active subscriptions</translation>
    </message>
    <message>
        <source>出售要价</source>
        <translation>Asking price</translation>
    </message>
    <message>
        <source>收入倍数</source>
        <translation>Revenue multiple</translation>
    </message>
    <message>
        <source>分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>国家/地区</source>
        <translation>Country/region</translation>
    </message>
    <message>
        <source>成立时间</source>
        <translation>Founded</translation>
    </message>
    <message>
        <source>支付方式</source>
        <translation>Payment provider</translation>
    </message>
    <message>
        <source>目标客群</source>
        <translation>Target audience</translation>
    </message>
    <message>
        <source>创始人</source>
        <translation>Founder</translation>
    </message>
    <message>
        <source>X 账号</source>
        <translation>X account</translation>
    </message>
    <message>
        <source>X 粉丝</source>
        <translation>X followers</translation>
    </message>
    <message>
        <source>技术栈</source>
        <translation>Tech stack</translation>
    </message>
    <message>
        <source>价值主张</source>
        <translation>Value proposition</translation>
    </message>
    <message>
        <source>解决的问题</source>
        <translation>Problem solved</translation>
    </message>
    <message>
        <source>定价模式</source>
        <translation>Pricing model</translation>
    </message>
    <message>
        <source>目标用户</source>
        <translation>Target users</translation>
    </message>
    <message>
        <source>团队规模</source>
        <translation>Team size</translation>
    </message>
</context>
<context>
    <name>LanguagesSection</name>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>偏好设置</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>决定 AI 深度分析时使用的语言，默认跟随系统语言。</source>
        <translation>The language the AI analysis is written in; by default the system’s language.</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Follow system</translation>
    </message>
    <message>
        <source>界面语言立即在所有窗口中生效；分析语言不受影响。</source>
        <translation>The interface language applies to every window at once; the analysis language is unaffected.</translation>
    </message>
    <message>
        <source>中文（Chinese）</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>AI 生成语言（AI Output Language）</source>
        <translation>AI Output Language</translation>
    </message>
    <message>
        <source>界面语言（Interface Language）</source>
        <translation>Interface Language</translation>
    </message>
</context>
<context>
    <name>LibraryFile</name>
    <message>
        <source>资料库由更新版本的 Quarnel 写入：本版本只读取它，不会保存任何更改。</source>
        <translation>The library was written by a newer version of Quarnel: this version only reads it and saves no changes.</translation>
    </message>
    <message>
        <source>无法打开资料库：缺少 SQLite 数据库驱动（QSQLITE）。</source>
        <translation>Cannot open the library: the SQLite database driver (QSQLITE) is missing.</translation>
    </message>
    <message>
        <source>无法读取资料库文件 %1。</source>
        <translation>Cannot read the library file %1.</translation>
    </message>
    <message>
        <source>资料库由更新版本的 Quarnel 写入，本版本无法读取它。文件保持原样。</source>
        <translation>The library was written by a newer version of Quarnel and this version cannot read it. The file was left as it is.</translation>
    </message>
    <message>
        <source>资料库文件 %1 无法使用，也无法移到一旁；它保持原样，本次不会保存分析。</source>
        <translation>The library file %1 is unusable and could not be moved aside; it was left as it is, and analyses are not saved this time.</translation>
    </message>
    <message>
        <source>资料库文件无法使用（已损坏，或不是 Quarnel 的资料库），已原样移至 %1，并新建了一个资料库。</source>
        <translation>The library file was unusable (damaged, or not a Quarnel library). It was moved unchanged to %1 and a new library was created.</translation>
    </message>
    <message>
        <source>资料库文件 %1 或其所在的文件夹无法写入：本次只读取资料库，新的分析和更改不会被保存；能写入后会自动恢复保存。</source>
        <translation>The library file %1 or its folder cannot be written: the library is only read for now, and new analyses and changes will not be saved; saving resumes once it can be written.</translation>
    </message>
    <message>
        <source>资料库由更新版本的 Quarnel 写入，本版本只能读取它：更改未保存。</source>
        <translation>The library was written by a newer version of Quarnel and this version can only read it: the change was not saved.</translation>
    </message>
</context>
<context>
    <name>LibraryListModel</name>
    <message numerus="yes">
        <source>%1 个版本 · 最近 %2</source>
        <translation>
            <numerusform>%1 version · latest %2</numerusform>
            <numerusform>%1 versions · latest %2</numerusform>
        </translation>
    </message>
    <message>
        <source>已关注，尚无分析</source>
        <translation>Starred, no analysis yet</translation>
    </message>
    <message>
        <source>有笔记，尚无分析</source>
        <translation>Has a note, no analysis yet</translation>
    </message>
    <message>
        <source>%1，已关注，%2</source>
        <translation>%1, starred, %2</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>LibraryListView</name>
    <message>
        <source>搜索资料库</source>
        <translation>Search the library</translation>
    </message>
    <message>
        <source>资料库</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>资料库还是空的
生成过分析、加了星标或写了笔记的项目会出现在这里</source>
        <translation>The library is empty
Startups you analyse, star or write a note on appear here</translation>
    </message>
    <message>
        <source>无法读取资料库：%1</source>
        <translation>Cannot read the library: %1</translation>
    </message>
    <message>
        <source>没有名称或 Slug 含“%1”的项目</source>
        <translation>No startup has “%1” in its name or slug</translation>
    </message>
    <message numerus="yes">
        <source>共 %1 个项目</source>
        <translation>
            <numerusform>%1 startup</numerusform>
            <numerusform>%1 startups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>找到 %1 个项目</source>
        <translation>
            <numerusform>%1 startup found</numerusform>
            <numerusform>%1 startups found</numerusform>
        </translation>
    </message>
    <message>
        <source>没有加星标的项目</source>
        <translation>No starred startups</translation>
    </message>
    <message>
        <source>没有加星标且含“%1”的项目</source>
        <translation>No starred startup contains “%1”</translation>
    </message>
    <message>
        <source>搜索名称、Slug、笔记或分析</source>
        <translation>Search names, slugs, notes or analyses</translation>
    </message>
    <message>
        <source>只看星标</source>
        <translation>Starred only</translation>
    </message>
    <message>
        <source>只列出加了星标的项目</source>
        <translation>List only starred startups</translation>
    </message>
</context>
<context>
    <name>LibraryRecords</name>
    <message>
        <source>保存的项目资料无法读取。</source>
        <translation>The saved startup data cannot be read.</translation>
    </message>
</context>
<context>
    <name>ListExporter</name>
    <message>
        <source>导出列表</source>
        <translation>Export List</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>Quarnel 项目列表 %1.csv</source>
        <translation>Quarnel startups %1.csv</translation>
    </message>
    <message>
        <source>无法导出列表</source>
        <translation>Cannot Export the List</translation>
    </message>
    <message>
        <source>列表没有写入 %1。
%2
已加载的项目都还在，可以换一个位置再导出。</source>
        <translation>The list was not written to %1.
%2
The loaded startups are all still here; you can export to another place.</translation>
    </message>
</context>
<context>
    <name>LoadMoreFooter</name>
    <message>
        <source>加载更多案例</source>
        <translation>Load More</translation>
    </message>
    <message>
        <source>正在加载更多案例</source>
        <translation>Loading more startups</translation>
    </message>
</context>
<context>
    <name>LongText</name>
    <message>
        <source>复制全文</source>
        <translation>Copy Full Text</translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>正在读取 API Key…</source>
        <translation>Reading the API key…</translation>
    </message>
    <message>
        <source>项目详情</source>
        <translation>Startup details</translation>
    </message>
    <message>
        <source>配置 API Key</source>
        <translation>Set up the API key</translation>
    </message>
    <message>
        <source>筛选与项目列表</source>
        <translation>Filters and startup list</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Quarnel 💰</source>
        <translation>Quarnel 💰</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关闭这条提示</source>
        <translation>Dismiss this notice</translation>
    </message>
    <message>
        <source>重新生成分析(&amp;G)</source>
        <translation>Re&amp;generate Analysis</translation>
    </message>
    <message>
        <source>生成分析(&amp;G)</source>
        <translation>&amp;Generate Analysis</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新建窗口(&amp;N)</source>
        <translation>&amp;New Window</translation>
    </message>
    <message>
        <source>关闭窗口(&amp;C)</source>
        <translation>&amp;Close Window</translation>
    </message>
    <message>
        <source>导出分析(&amp;E)…</source>
        <translation>&amp;Export Analysis…</translation>
    </message>
    <message>
        <source>导出列表(&amp;L)…</source>
        <translation>Export &amp;List…</translation>
    </message>
    <message>
        <source>设置(&amp;S)…</source>
        <translation>&amp;Settings…</translation>
    </message>
    <message>
        <source>退出(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>复制报告(&amp;R)</source>
        <translation>Copy &amp;Report</translation>
    </message>
    <message>
        <source>分析(&amp;A)</source>
        <translation>&amp;Analysis</translation>
    </message>
</context>
<context>
    <name>MarkdownWebView</name>
    <message>
        <source>AI 商业洞察</source>
        <translation>AI business insight</translation>
    </message>
</context>
<context>
    <name>ModelOptionsView</name>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>思考</source>
        <translation>Thinking</translation>
    </message>
    <message>
        <source>推理模型先思考再作答，思考过程在卡片中单独显示，不计入分析。自动：由 Ollama 决定。</source>
        <translation>A reasoning model thinks before it answers; its reasoning shows apart in the card and is not part of the analysis. Auto: Ollama decides.</translation>
    </message>
    <message>
        <source>上下文长度</source>
        <translation>Context length</translation>
    </message>
    <message>
        <source>%1（推荐）</source>
        <translation>%1 (recommended)</translation>
    </message>
    <message>
        <source>分析提示和较长的回答约需 8192 token，多数机器上 Ollama 的默认值更小，超出的部分会被截去。</source>
        <translation>The analysis prompt and a long answer need about 8192 tokens. On most machines Ollama’s default is smaller, and whatever exceeds it is cut off.</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>模型默认</source>
        <translation>Model&apos;s default</translation>
    </message>
    <message>
        <source>%1 可以思考。</source>
        <translation>%1 can reason.</translation>
    </message>
    <message>
        <source>%1 不会思考：不会向它发送这项设置。</source>
        <translation>%1 does not reason: this setting is not sent to it.</translation>
    </message>
    <message>
        <source>回答长度上限</source>
        <translation>Answer length limit</translation>
    </message>
    <message>
        <source>不限</source>
        <translation>Unlimited</translation>
    </message>
    <message>
        <source>小模型偶尔陷入重复，回答会一直写下去；到达上限时停下，并标明回答不完整。</source>
        <translation>Small models sometimes fall into repetition and keep writing; at the limit the answer stops and is marked as incomplete.</translation>
    </message>
</context>
<context>
    <name>ModelSection</name>
    <message>
        <source>本地大模型</source>
        <translation>Local Model</translation>
    </message>
    <message>
        <source>请确保填写的模型名称与本地 `ollama list` 中的名称完全一致。</source>
        <translation>The model name must match a name in the output of `ollama list` exactly.</translation>
    </message>
    <message>
        <source>Ollama 模型</source>
        <translation>Ollama model</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>e.g.</translation>
    </message>
    <message>
        <source>gemma3:4b 或 qwen2</source>
        <translation>gemma3:4b or qwen2</translation>
    </message>
    <message>
        <source>Ollama 模型，如 gemma3:4b 或 qwen2</source>
        <translation>Ollama model, e.g. gemma3:4b or qwen2</translation>
    </message>
</context>
<context>
    <name>NoteEditor</name>
    <message>
        <source>笔记</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>写下你对这个项目的看法、待核实的数字或下一步…</source>
        <translation>Write down your view of this startup, figures to check or next steps…</translation>
    </message>
    <message>
        <source>未能读取笔记：%1</source>
        <translation>Could not read the note: %1</translation>
    </message>
    <message>
        <source>笔记尚未保存：%1 内容仍在这里，稍后会自动再试。</source>
        <translation>The note is not saved yet: %1 The text is still here; saving is retried shortly.</translation>
    </message>
</context>
<context>
    <name>QuarnelApp</name>
    <message>
        <source>资料库无法打开：%1 分析照常显示，但不会被保存。</source>
        <translation>The library cannot be opened: %1 Analyses are shown as usual but not saved.</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>QueueActions</name>
    <message>
        <source>分析全部已加载项目</source>
        <translation>Analyse All Loaded Startups</translation>
    </message>
    <message>
        <source>重新分析全部已加载项目</source>
        <translation>Reanalyse All Loaded Startups</translation>
    </message>
    <message>
        <source>全部分析</source>
        <translation>Analyse All</translation>
    </message>
    <message>
        <source>已在分析队列中</source>
        <translation>Already in the Analysis Queue</translation>
    </message>
    <message>
        <source>加入分析队列</source>
        <translation>Add to Analysis Queue</translation>
    </message>
    <message>
        <source>将分析 %1 个项目，继续吗？</source>
        <translation>This will analyse %1 startups. Continue?</translation>
    </message>
    <message>
        <source>分析</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>按列表的顺序分析列表显示的项目，已有完整分析的跳过</source>
        <translation>Analyse the startups the list shows, in its order, skipping those with a finished analysis</translation>
    </message>
    <message>
        <source>按列表的顺序分析列表显示的项目，包括已有分析的</source>
        <translation>Analyse the startups the list shows, in its order, including those already analysed</translation>
    </message>
</context>
<context>
    <name>ReasoningSection</name>
    <message>
        <source>思考过程</source>
        <translation>Reasoning</translation>
    </message>
    <message>
        <source>模型的思考过程</source>
        <translation>The model&apos;s reasoning</translation>
    </message>
</context>
<context>
    <name>RecordHeader</name>
    <message>
        <source>未能保存关注：%1</source>
        <translation>Could not save the star: %1</translation>
    </message>
    <message>
        <source>暂无描述</source>
        <translation>No description</translation>
    </message>
    <message>
        <source>访问官网</source>
        <translation>Visit Website</translation>
    </message>
    <message>
        <source>访问官网 ↗</source>
        <translation>Visit Website ↗</translation>
    </message>
</context>
<context>
    <name>RefineBar</name>
    <message>
        <source>筛选已加载的项目：名称、Slug 或描述</source>
        <translation>Filter loaded startups: name, slug or description</translation>
    </message>
    <message>
        <source>筛选已加载的项目</source>
        <translation>Filter loaded startups</translation>
    </message>
    <message>
        <source>按分类筛选</source>
        <translation>Filter by category</translation>
    </message>
    <message>
        <source>排序方式</source>
        <translation>Sort by</translation>
    </message>
    <message>
        <source>服务器顺序</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>30 天收入</source>
        <translation>30-day revenue</translation>
    </message>
    <message>
        <source>MRR</source>
        <translation>MRR</translation>
    </message>
    <message>
        <source>30 天增长</source>
        <translation>30-day growth</translation>
    </message>
    <message>
        <source>客户数</source>
        <translation>Customers</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>升序 ↑</source>
        <translation>Asc ↑</translation>
    </message>
    <message>
        <source>降序 ↓</source>
        <translation>Desc ↓</translation>
    </message>
    <message>
        <source>排序方向：升序</source>
        <translation>Sort order: ascending</translation>
    </message>
    <message>
        <source>排序方向：降序</source>
        <translation>Sort order: descending</translation>
    </message>
    <message>
        <source>切换升序或降序</source>
        <translation>Switch between ascending and descending</translation>
    </message>
    <message>
        <source>全部分类</source>
        <translation>All</translation>
    </message>
</context>
<context>
    <name>RevenueSearchBar</name>
    <message>
        <source>30d 收入 ($)</source>
        <translation>30d revenue ($)</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最低 30 天收入</source>
        <translation>Minimum 30-day revenue</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>最高 30 天收入</source>
        <translation>Maximum 30-day revenue</translation>
    </message>
    <message>
        <source>按 Slug 精准查询</source>
        <translation>Look up by exact slug</translation>
    </message>
    <message>
        <source>精准查询项目（输入 Slug，如 brisklet）</source>
        <translation>Look up by slug, e.g. brisklet</translation>
    </message>
</context>
<context>
    <name>RunEndSection</name>
    <message>
        <source>模型没有给出回答。</source>
        <translation>The model gave no answer.</translation>
    </message>
    <message>
        <source>未完成：生成时应用已退出，这里是最后一次保存的内容</source>
        <translation>Unfinished: the app quit while it was being written; this is what was last saved</translation>
    </message>
    <message>
        <source>正在另一个窗口中生成，这里是目前已保存的内容</source>
        <translation>Being written in another window; this is what has been saved so far</translation>
    </message>
    <message>
        <source>分析已完成</source>
        <translation>Analysis finished</translation>
    </message>
    <message>
        <source>分析已结束：%1</source>
        <translation>Analysis ended: %1</translation>
    </message>
    <message>
        <source>已停止生成</source>
        <translation>Generation stopped</translation>
    </message>
    <message>
        <source>分析失败：%1</source>
        <translation>Analysis failed: %1</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>重新尝试分析</source>
        <translation>Try the analysis again</translation>
    </message>
    <message>
        <source>打开设置…</source>
        <translation>Open Settings…</translation>
    </message>
    <message>
        <source>打开设置</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>更改模型服务器的地址或模型名称</source>
        <translation>Change the model server&apos;s address or the model name</translation>
    </message>
</context>
<context>
    <name>RunNotice</name>
    <message>
        <source>%1 的分析失败</source>
        <translation>The analysis of %1 failed</translation>
    </message>
    <message>
        <source>%1 的分析已完成</source>
        <translation>The analysis of %1 is ready</translation>
    </message>
    <message>
        <source>可以回到 Quarnel 阅读分析了。</source>
        <translation>You can go back to Quarnel to read it.</translation>
    </message>
    <message>
        <source>完成 %1 个</source>
        <translation>%1 done</translation>
    </message>
    <message>
        <source>，失败 %1 个</source>
        <translation>, %1 failed</translation>
    </message>
    <message>
        <source>，%1 个已有分析而跳过</source>
        <translation>, %1 skipped (already analysed)</translation>
    </message>
    <message>
        <source>分析队列已完成</source>
        <translation>Analysis queue finished</translation>
    </message>
    <message>
        <source>已取消，%1 项未分析</source>
        <translation>Cancelled, %1 not analysed</translation>
    </message>
</context>
<context>
    <name>RunSummary</name>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分 %2 秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>连接中</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>加载模型中</source>
        <translation>Loading the model</translation>
    </message>
    <message>
        <source>思考中</source>
        <translation>Reasoning</translation>
    </message>
    <message>
        <source>撰写中</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>正在连接本地大模型...</source>
        <translation>Connecting to the local model...</translation>
    </message>
    <message>
        <source>已连接，正在等待模型载入，首次载入可能需要半分钟到一分钟...</source>
        <translation>Connected, waiting for the model to load; the first load may take half a minute to a minute...</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>已达长度上限，回答不完整</source>
        <translation>Length limit reached; the answer is incomplete</translation>
    </message>
    <message>
        <source>%1 毫秒</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>生成 %1 token</source>
        <translation>%1 tokens out</translation>
    </message>
    <message>
        <source>%1 token/秒</source>
        <translation>%1 tokens/s</translation>
    </message>
    <message>
        <source>提示 %1 token</source>
        <translation>prompt %1 tokens</translation>
    </message>
    <message>
        <source>加载 %1</source>
        <translation>load %1</translation>
    </message>
    <message>
        <source>总计 %1</source>
        <translation>total %1</translation>
    </message>
    <message>
        <source>提示已占满上下文长度（%1 token），开头部分可能被截去；可在设置中调大上下文长度。</source>
        <translation>The prompt filled the context length (%1 tokens), so its beginning may have been cut off; raise the context length in Settings.</translation>
    </message>
</context>
<context>
    <name>SearchResultRow</name>
    <message>
        <source>清除搜索</source>
        <translation>Clear search</translation>
    </message>
    <message numerus="yes">
        <source>共找到 %1 个案例</source>
        <translation>
            <numerusform>%1 startup found</numerusform>
            <numerusform>%1 startups found</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>共找到 %1 个案例，显示 %2 个</source>
        <translation>
            <numerusform>%1 startup found, %2 shown</numerusform>
            <numerusform>%1 startups found, %2 shown</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ServerAddressSection</name>
    <message>
        <source>服务地址</source>
        <translation>Server Addresses</translation>
    </message>
    <message>
        <source>Ollama 服务器</source>
        <translation>Ollama server</translation>
    </message>
    <message>
        <source>TrustMRR 服务器</source>
        <translation>TrustMRR server</translation>
    </message>
    <message>
        <source>地址以 http:// 或 https:// 开头。TrustMRR 服务器会收到你的 API Key，因此只接受 https（本机地址除外）。</source>
        <translation>Addresses start with http:// or https://. The TrustMRR server receives your API key, so it must use https (except on this computer).</translation>
    </message>
    <message>
        <source>请填写地址。</source>
        <translation>Enter an address.</translation>
    </message>
    <message>
        <source>这不是有效的网址。</source>
        <translation>This is not a valid URL.</translation>
    </message>
    <message>
        <source>地址须以 http:// 或 https:// 开头。</source>
        <translation>The address must start with http:// or https://.</translation>
    </message>
    <message>
        <source>地址缺少主机名。</source>
        <translation>The address has no host name.</translation>
    </message>
    <message>
        <source>此服务器须使用 https：API Key 只可经 http 发往本机地址。</source>
        <translation>This server must use https: the API key goes over http only to this computer.</translation>
    </message>
    <message>
        <source>修正前仍使用 %1</source>
        <translation>Still using %1 until this is fixed</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>e.g.</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>欢迎使用 Quarnel 💰</source>
        <translation>Welcome to Quarnel 💰</translation>
    </message>
    <message>
        <source>请配置你的 TrustMRR API Key 以开始扫描</source>
        <translation>Enter your TrustMRR API key to start scanning</translation>
    </message>
    <message>
        <source>还没有 Key？前往 TrustMRR 申请</source>
        <translation>No key yet? Get one from TrustMRR</translation>
    </message>
    <message>
        <source>无法连接系统凭据存储，Key 仅在本次运行期间保留</source>
        <translation>Cannot reach the system credential store; the key is kept for this session only</translation>
    </message>
    <message>
        <source>该 Key 仅保存在本地，不会上传至任何服务器</source>
        <translation>The key is stored only on this computer and never uploaded to any server</translation>
    </message>
    <message>
        <source>保存并开始</source>
        <translation>Save and start</translation>
    </message>
    <message>
        <source>在输入框中按回车键也可以保存并开始</source>
        <translation>Pressing Return in the field does the same</translation>
    </message>
</context>
<context>
    <name>SidebarPanel</name>
    <message>
        <source>侧边栏内容</source>
        <translation>Sidebar content</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>资料库</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>按 30 天收入浏览项目（Ctrl+1）</source>
        <translation>Browse startups by 30-day revenue (Ctrl+1)</translation>
    </message>
    <message>
        <source>保存过分析、加了星标或写了笔记的项目（Ctrl+2）</source>
        <translation>Startups you analysed, starred or wrote a note on (Ctrl+2)</translation>
    </message>
</context>
<context>
    <name>SqliteErrors</name>
    <message>
        <source>资料库正被另一个 Quarnel 进程使用，未能保存，稍后会再试。</source>
        <translation>The library is in use by another Quarnel process; not saved, will try again shortly.</translation>
    </message>
    <message>
        <source>磁盘已满，未能保存到资料库。</source>
        <translation>The disk is full; not saved to the library.</translation>
    </message>
    <message>
        <source>读写资料库文件时出错，未能保存。</source>
        <translation>Error reading or writing the library file; not saved.</translation>
    </message>
    <message>
        <source>资料库文件的这一部分已损坏，无法读取。</source>
        <translation>This part of the library file is damaged and cannot be read.</translation>
    </message>
    <message>
        <source>资料库出错：%1</source>
        <translation>Library error: %1</translation>
    </message>
    <message>
        <source>资料库文件夹 %1 无法写入，未能保存。</source>
        <translation>The library folder %1 cannot be written; not saved.</translation>
    </message>
</context>
<context>
    <name>StarButton</name>
    <message>
        <source>取消关注</source>
        <translation>Unstar</translation>
    </message>
    <message>
        <source>关注此项目</source>
        <translation>Star This Startup</translation>
    </message>
    <message>
        <source>已在关注列表中</source>
        <translation>Starred</translation>
    </message>
    <message>
        <source>未在关注列表中</source>
        <translation>Not starred</translation>
    </message>
</context>
<context>
    <name>StartSection</name>
    <message>
        <source>让 Quarnel 深度分析此项目</source>
        <translation>Let Quarnel Analyse This Startup</translation>
    </message>
</context>
<context>
    <name>StartupCsv</name>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Slug</source>
        <translation>Slug</translation>
    </message>
    <message>
        <source>网站</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>国家/地区</source>
        <translation>Country/region</translation>
    </message>
    <message>
        <source>成立时间</source>
        <translation>Founded</translation>
    </message>
    <message>
        <source>30 天收入 (USD)</source>
        <translation>30-day revenue (USD)</translation>
    </message>
    <message>
        <source>MRR (USD)</source>
        <translation>MRR (USD)</translation>
    </message>
    <message>
        <source>总收入 (USD)</source>
        <translation>Total revenue (USD)</translation>
    </message>
    <message>
        <source>30 天增长 (%)</source>
        <translation>30-day growth (%)</translation>
    </message>
    <message>
        <source>MRR 增长 (%)</source>
        <translation>MRR growth (%)</translation>
    </message>
    <message>
        <source>客户数</source>
        <translation>Customers</translation>
    </message>
    <message>
        <source>活跃订阅</source>
        <translation>Active subscriptions</translation>
    </message>
    <message>
        <source>支付方式</source>
        <translation>Payment provider</translation>
    </message>
    <message>
        <source>目标客群</source>
        <translation>Target audience</translation>
    </message>
    <message>
        <source>创始人</source>
        <translation>Founder</translation>
    </message>
    <message>
        <source>X 账号</source>
        <translation>X account</translation>
    </message>
    <message>
        <source>X 粉丝</source>
        <translation>X followers</translation>
    </message>
    <message>
        <source>在售</source>
        <translation>For sale</translation>
    </message>
    <message>
        <source>出售要价 (USD)</source>
        <translation>Asking price (USD)</translation>
    </message>
    <message>
        <source>收入倍数</source>
        <translation>Revenue multiple</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>是</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>no</translation>
    </message>
</context>
<context>
    <name>StartupFiguresView</name>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>StartupListModel</name>
    <message>
        <source>%1，已关注</source>
        <translation>%1, starred</translation>
    </message>
</context>
<context>
    <name>StartupListView</name>
    <message>
        <source>增长 %1</source>
        <translation>growth %1</translation>
    </message>
    <message>
        <source>，</source>
        <comment>between the parts of a row read aloud</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>排队中</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>分析中</source>
        <translation>Analysing</translation>
    </message>
    <message>
        <source>已分析</source>
        <translation>Analysed</translation>
    </message>
    <message>
        <source>分析失败</source>
        <translation>Analysis failed</translation>
    </message>
    <message>
        <source>已保存分析</source>
        <translation>Saved analysis</translation>
    </message>
</context>
<context>
    <name>StartupRowActions</name>
    <message>
        <source>正在分析</source>
        <translation>Analysing</translation>
    </message>
    <message>
        <source>生成分析</source>
        <translation>Generate Analysis</translation>
    </message>
    <message>
        <source>复制名称</source>
        <translation>Copy Name</translation>
    </message>
    <message>
        <source>打开官网</source>
        <translation>Open Website</translation>
    </message>
    <message>
        <source>取消星标</source>
        <translation>Unstar</translation>
    </message>
    <message>
        <source>加星标</source>
        <translation>Star</translation>
    </message>
    <message>
        <source>在资料库中显示</source>
        <translation>Show in Library</translation>
    </message>
</context>
<context>
    <name>StopBar</name>
    <message>
        <source>停止生成</source>
        <translation>Stop Generating</translation>
    </message>
</context>
<context>
    <name>VersionBar</name>
    <message>
        <source>较早的版本</source>
        <translation>Older version</translation>
    </message>
    <message>
        <source>较新的版本</source>
        <translation>Newer version</translation>
    </message>
    <message>
        <source>删除此版本</source>
        <translation>Delete this version</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>第 %1 个版本，共 %2 个</source>
        <translation>Version %1 of %2</translation>
    </message>
    <message>
        <source>已截断</source>
        <translation>Cut short</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>Unfinished</translation>
    </message>
    <message>
        <source>生成中</source>
        <translation>Being written</translation>
    </message>
</context>
<context>
    <name>VersionsSection</name>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>未保存</source>
        <translation>Not saved</translation>
    </message>
    <message>
        <source>%1这份分析仍在这里，可以复制；能写入时会自动保存。</source>
        <translation>%1 The analysis is still here to copy, and is saved as soon as the library can be written.</translation>
    </message>
    <message>
        <source>未能删除：%1</source>
        <translation>Could not delete: %1</translation>
    </message>
    <message>
        <source>已删除 %1 的版本</source>
        <translation>Deleted the version of %1</translation>
    </message>
    <message>
        <source>已删除这个版本</source>
        <translation>Deleted this version</translation>
    </message>
    <message>
        <source>未能恢复：%1</source>
        <translation>Could not restore: %1</translation>
    </message>
</context>
</TS>
