<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AIInsightCard</name>
    <message>
        <source>AI 商业洞察</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quarnel 正在深度思考中...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出分析</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出为 Markdown、PDF 或 HTML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重新生成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止生成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>撤销</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>让 Quarnel 深度分析此项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>思考过程</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模型的思考过程</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模型没有给出回答。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1这份分析仍在这里，可以复制；能写入时会自动保存。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未能删除：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已删除 %1 的版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已删除这个版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未能恢复：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未完成：生成时应用已退出，这里是最后一次保存的内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在另一个窗口中生成，这里是目前已保存的内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制报告</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AnalysisExport</name>
    <message>
        <source>网站：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slug：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>类别：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 天收入 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MRR %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>总收入 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 天增长 %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>售价 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据（分析时）：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模型：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>生成时间：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>状态：未完成，生成过程被中断</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>状态：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>统计：%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AnalysisExporter</name>
    <message>
        <source>导出失败：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出分析</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Markdown 文档 (*.md)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF 文档 (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTML 网页 (*.html)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AnalysisFailure</name>
    <message>
        <source>AI 分析失败，请确保本地 Ollama 正在运行且模型名称正确。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ollama 服务器地址无效，请在设置中检查。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法连接 %1：连接被拒绝，Ollama 可能没有运行。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>找不到服务器 %1：这个名称无法解析。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模型服务器 %1 秒没有进展，已放弃。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器证书未通过验证：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回 HTTP %1。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回 HTTP %1：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模型报告错误：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模型服务器发送的数据过大，已停止接收。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>与模型服务器的连接在回答完成前中断。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 的回答不是 Ollama 的格式，请检查服务器地址。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络错误：%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AnalysisLibrary</name>
    <message>
        <source>资料库由更新版本的 Quarnel 写入：本版本只读取它，不会保存任何更改。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开资料库：缺少 SQLite 数据库驱动（QSQLITE）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取资料库文件 %1。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库由更新版本的 Quarnel 写入，本版本无法读取它。文件保持原样。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库文件 %1 无法使用，也无法移到一旁；它保持原样，本次不会保存分析。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库文件无法使用（已损坏，或不是 Quarnel 的资料库），已原样移至 %1，并新建了一个资料库。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库由更新版本的 Quarnel 写入，本版本只能读取它：更改未保存。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库文件夹 %1 无法写入，未能保存。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库正被另一个 Quarnel 进程使用，未能保存，稍后会再试。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘已满，未能保存到资料库。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读写资料库文件时出错，未能保存。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库文件的这一部分已损坏，无法读取。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库出错：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这份分析已不在资料库中。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分析缺少项目的 slug，未能保存。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分析尚未结束，不能记为已结束。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存的项目资料无法读取。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这份分析的资料不完整，无法恢复。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这份分析已在资料库中。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少项目的 slug，未能保存。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppViewModel</name>
    <message>
        <source>请先在设置中填入 API Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求失败，请检查网络或 API Key。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未找到该项目，请检查 Slug 是否正确（如 brisklet）。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BrowseFailure</name>
    <message>
        <source>请稍后再试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请 %1 秒后再试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请 %1 分钟后再试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API Key 被拒绝（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求过于频繁（HTTP 429），%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回 HTTP %1，%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回 HTTP %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器地址无效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API Key 只经 https 发往 %1，请改用 https 地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API Key 含有换行等控制字符，无法发送</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法解析服务器名称 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器 %1 拒绝连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>与 %1 的安全连接失败：证书无效或不受信任</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>与 %1 的网络连接中断</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器 %1 响应超时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器的回答不是 HTTP 响应</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回的数据过大（超过 %1 MB）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回的数据格式无法识别</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器把请求转往其他网站，为保护 API Key 已拒绝</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DetailView</name>
    <message>
        <source>请从左侧选择一个项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>访问官网</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂无描述</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未能保存关注：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>访问官网 ↗</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportRenderer</name>
    <message>
        <source>渲染超时，未能完成。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>渲染进程意外退出。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法载入渲染页面。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>渲染页面没有给出内容。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未能生成 PDF。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FigureFormatting</name>
    <message>
        <source>30 天收入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MRR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>总收入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 天增长</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MRR 增长</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>客户数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>活跃订阅</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>出售要价</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收入倍数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分类</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>国家/地区</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>成立时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>支付方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>目标客群</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创始人</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X 账号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X 粉丝</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>技术栈</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>价值主张</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解决的问题</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>定价模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>目标用户</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>团队规模</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryListModel</name>
    <message numerus="yes">
        <source>%1 个版本 · 最近 %2</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>已关注，尚无分析</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>有笔记，尚无分析</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1，已关注，%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryListView</name>
    <message>
        <source>搜索名称或 Slug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索资料库</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库还是空的
生成过分析、加了星标或写了笔记的项目会出现在这里</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取资料库：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有名称或 Slug 含“%1”的项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>共 %1 个项目</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>找到 %1 个项目</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListExporter</name>
    <message>
        <source>导出列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quarnel 项目列表 %1.csv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法导出列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>列表没有写入 %1。
%2
已加载的项目都还在，可以换一个位置再导出。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoadMoreFooter</name>
    <message>
        <source>加载更多案例</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>正在读取 API Key…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目详情</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>配置 API Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>筛选与项目列表</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Quarnel 💰</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已导出到 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新建窗口</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭窗口</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出分析…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出列表…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>退出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>编辑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>知道了</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭这条提示</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MarkdownWebView</name>
    <message>
        <source>AI 商业洞察</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelOptionsView</name>
    <message>
        <source>自动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开启</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>思考</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>推理模型先思考再作答，思考过程在卡片中单独显示，不计入分析。自动：由 Ollama 决定。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上下文长度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1（推荐）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分析提示和较长的回答约需 8192 token，多数机器上 Ollama 的默认值更小，超出的部分会被截去。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>温度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模型默认</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 可以思考。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 不会思考：不会向它发送这项设置。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NoteEditor</name>
    <message>
        <source>笔记</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写下你对这个项目的看法、待核实的数字或下一步…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未能读取笔记：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>笔记尚未保存：%1 内容仍在这里，稍后会自动再试。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QuarnelApp</name>
    <message>
        <source>资料库无法打开：%1 分析照常显示，但不会被保存。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunSummary</name>
    <message>
        <source>%1 秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 分 %2 秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加载模型中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>思考中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>撰写中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在连接本地大模型...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已连接，正在等待模型载入，首次载入可能需要半分钟到一分钟...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已达长度上限，回答不完整</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 毫秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>生成 %1 token</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 token/秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示 %1 token</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加载 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>总计 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示已占满上下文长度（%1 token），开头部分可能被截去；可在设置中调大上下文长度。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>中文 (Chinese)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API 配置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>格式:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此 Key 仅保存在本地，用于拉取数据。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从偏好设置文件中删除 Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本地大模型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请确保填写的模型名称与本地 `ollama list` 中的名称完全一致。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>偏好设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AI 生成语言 (AI Output Language)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>决定 AI 深度分析时使用的语言，默认跟随系统语言。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>界面语言 (Interface Language)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>界面语言在此后打开的窗口中生效；分析语言不受影响。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ollama 服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TrustMRR 服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>地址以 http:// 或 https:// 开头。TrustMRR 服务器会收到你的 API Key，因此只接受 https（本机地址除外）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请填写地址。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这不是有效的网址。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>地址须以 http:// 或 https:// 开头。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>地址缺少主机名。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此服务器须使用 https：API Key 只可经 http 发往本机地址。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修正前仍使用 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key 存放在系统凭据存储中。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法连接系统凭据存储：Key 仍以明文保存在偏好设置文件中。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法连接系统凭据存储，Key 仅在本次运行期间保留。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>欢迎使用 Quarnel 💰</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请配置你的 TrustMRR API Key 以开始扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>还没有 Key？前往 TrustMRR 申请</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法连接系统凭据存储，Key 仅在本次运行期间保留</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该 Key 仅保存在本地，不会上传至任何服务器</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SidebarPanel</name>
    <message>
        <source>侧边栏内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>浏览</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资料库</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>按 30 天收入浏览项目（Ctrl+1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存过分析、加了星标或写了笔记的项目（Ctrl+2）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StarButton</name>
    <message>
        <source>取消关注</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关注此项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已在关注列表中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未在关注列表中</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StartupCsv</name>
    <message>
        <source>名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网站</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分类</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>国家/地区</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>成立时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 天收入 (USD)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MRR (USD)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>总收入 (USD)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 天增长 (%)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MRR 增长 (%)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>客户数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>活跃订阅</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>支付方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>目标客群</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创始人</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X 账号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X 粉丝</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>在售</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>出售要价 (USD)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收入倍数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>描述</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>是</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>否</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StartupFiguresView</name>
    <message>
        <source>%1：%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StartupListModel</name>
    <message>
        <source>%1，已关注</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StartupListView</name>
    <message>
        <source>增长 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>侧边栏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>筛选列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>按 Slug 查询</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30d 收入 ($)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最低 30 天收入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最高 30 天收入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>精准查询项目 (输入 Slug，如 brisklet)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>按 Slug 精准查询</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清除搜索</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>筛选已加载的项目：名称、Slug 或描述</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>筛选已加载的项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>按分类筛选</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>排序方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器顺序</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 天收入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MRR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 天增长</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>客户数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在扫描优质案例...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已加载的项目都不符合筛选条件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有找到符合条件的项目
尝试调整收入范围或输入准确的 Slug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>升序 ↑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>降序 ↓</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>排序方向：升序</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>排序方向：降序</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>切换升序或降序</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部分类</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>共找到 %1 个案例</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>共找到 %1 个案例，显示 %2 个</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>，</source>
        <comment>between the parts of a row read aloud</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StopBar</name>
    <message>
        <source>停止生成</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VersionBar</name>
    <message>
        <source>较早的版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>较新的版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除此版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>第 %1 个版本，共 %2 个</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
