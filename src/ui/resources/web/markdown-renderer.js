// The Markdown renderer the host drives: it calls window.renderMarkdown(text, isStreaming) with the
// whole text after every change and sets window.isStreaming when the stream ends; the page reports
// "ready" once and its content height after every change through the web channel's "bridge".
(() => {
'use strict';

const hljs = window.hljs;

const content = document.getElementById('content');
const codeLight = document.getElementById('code-light');
const codeDark = document.getElementById('code-dark');

// Code is highlighted only in blocks that can no longer change: a block still being written is
// shown plain, so a long one is not highlighted again for every frame.
let highlighting = true;

// Highlighted code by language and text, for full renders: they see every code block again.
const highlighted = new Map();

function highlight(code, language) {
    if (!highlighting || !language || !hljs.getLanguage(language)) {
        return '';
    }
    const key = language + '\u0000' + code;
    let html = highlighted.get(key);
    if (html === undefined) {
        try {
            html = hljs.highlight(code, { language, ignoreIllegals: true }).value;
        } catch (error) {
            html = '';
        }
        if (highlighted.size >= 256) {
            highlighted.clear();
        }
        highlighted.set(key, html);
    }
    return html;
}

const md = window.markdownit({ html: false, linkify: true, breaks: true, typographer: false, highlight });

// Only these links become clickable; any other target stays visible as plain text.
md.validateLink = (url) => /^(https?|mailto):/i.test(url.trim());

const renderLinkOpen = md.renderer.rules.link_open
    || ((tokens, index, options, env, self) => self.renderToken(tokens, index, options));
md.renderer.rules.link_open = (tokens, index, options, env, self) => {
    tokens[index].attrSet('rel', 'noopener noreferrer');
    return renderLinkOpen(tokens, index, options, env, self);
};

// An image in an answer would be a request to a host the answer chose: show its description.
md.renderer.rules.image = (tokens, index, options, env, self) => {
    const description = self.renderInlineAsText(tokens[index].children, options, env);
    return description ? '<span class="image-alt">' + md.utils.escapeHtml(description) + '</span>' : '';
};

// Table cells are aligned by class: the page's policy admits no inline styles.
md.core.ruler.push('alignment_classes', (state) => {
    for (const token of state.tokens) {
        if ((token.type === 'th_open' || token.type === 'td_open') && token.attrs) {
            const style = token.attrGet('style') || '';
            const alignment = /text-align:\s*(left|center|right)/.exec(style);
            token.attrs = token.attrs.filter(([name]) => name !== 'style');
            if (alignment) {
                token.attrJoin('class', 'align-' + alignment[1]);
            }
        }
    }
});

// At its nesting limit the parser drops the rest of the container it is in, and inside a list
// item that is the rest of the whole text. Past the limit, the container's lines are shown as one
// paragraph of text instead, and the parser goes on after them.
const tokenizeBlocks = md.block.tokenize.bind(md.block);
md.block.tokenize = (state, startLine, endLine) => {
    if (state.level < md.options.maxNesting) {
        tokenizeBlocks(state, startLine, endLine);
        return;
    }
    const first = state.skipEmptyLines(startLine);
    let end = first;
    for (let line = first; line < endLine; ++line) {
        if (state.isEmpty(line)) {
            continue;
        }
        if (state.sCount[line] < state.blkIndent) {
            break;
        }
        end = line + 1;
    }
    state.line = end;
    if (end === first) {
        return;
    }
    const open = state.push('paragraph_open', 'p', 1);
    open.map = [first, end];
    const inline = state.push('inline', '', 0);
    inline.content = state.getLines(first, end, state.blkIndent, false).trim();
    inline.map = [first, end];
    inline.children = [];
    state.push('paragraph_close', 'p', -1);
};

// The parser's own line ends: what it sees is what the offsets below count in.
function normalize(text) {
    const raw = String(text);
    if (raw.indexOf('\r') < 0 && raw.indexOf('\0') < 0) {
        return raw;
    }
    return raw.replace(/\r\n?/g, '\n').replace(/\0/g, '\uFFFD');
}

// The top-level blocks of a token list: [first token, end token) and the source lines.
function topLevelBlocks(tokens) {
    const blocks = [];
    let start = 0;
    for (let i = 0; i < tokens.length; ++i) {
        if (tokens[i].level === 0 && tokens[i].nesting <= 0) {
            blocks.push({ start, end: i + 1, map: tokens[start].map });
            start = i + 1;
        }
    }
    return blocks;
}

// Offsets of line starts in a text, asked for in increasing order.
function lineCursor(text) {
    let line = 0;
    let offset = 0;
    return (wanted) => {
        while (line < wanted && offset < text.length) {
            const end = text.indexOf('\n', offset);
            offset = end < 0 ? text.length : end + 1;
            ++line;
        }
        return offset;
    };
}

const voidElements = new Set(['BR', 'HR', 'IMG', 'INPUT', 'WBR']);

function elementsOf(html) {
    const template = document.createElement('template');
    template.innerHTML = html;
    return Array.from(template.content.childNodes).filter((node) => node.nodeType === Node.ELEMENT_NODE);
}

// Makes the element `target` like `source` (same tag), keeping every node of it that stays: a block
// still being written changes only at its end, and the engine then lays out only that end again.
function morph(target, source) {
    const attributes = (element) => Array.from(element.attributes, ({ name, value }) => name + '=' + value).join('\u0000');
    if (attributes(target) !== attributes(source)) {
        for (const { name } of Array.from(target.attributes)) {
            target.removeAttribute(name);
        }
        for (const { name, value } of Array.from(source.attributes)) {
            target.setAttribute(name, value);
        }
    }
    let kept = target.firstChild;
    for (const node of Array.from(source.childNodes)) {
        const alike = kept && kept.nodeType === node.nodeType && kept.nodeName === node.nodeName;
        if (alike && node.nodeType === Node.ELEMENT_NODE) {
            morph(kept, node);
        } else if (alike) {
            if (kept.nodeValue !== node.nodeValue) {
                kept.nodeValue = node.nodeValue;
            }
        } else {
            target.insertBefore(node, kept);
            continue;
        }
        kept = kept.nextSibling;
    }
    while (kept) {
        const next = kept.nextSibling;
        kept.remove();
        kept = next;
    }
}

function sameReferences(a, b) {
    const labels = Object.keys(a);
    return labels.length === Object.keys(b).length
        && labels.every((label) => b[label] && a[label].href === b[label].href && a[label].title === b[label].title);
}

// Renders Markdown into `container` as it grows. Only a top-level block that may still change
// (the last one: an open paragraph, code block, list or table) is rendered again for a new text;
// the blocks before it are converted once, and their elements stay in the page. The result for a
// text is the same as rendering it whole, however the text grew to it.
//
// Link reference definitions are the one thing that changes blocks above them: a block that may
// use one is rendered again when new definitions are finished, and at the end of the stream.
function createRenderer(container) {
    const caret = document.createElement('span');
    caret.className = 'caret';
    caret.setAttribute('aria-hidden', 'true');

    // The text last rendered, and how much of it lies in finished blocks.
    let text = '';
    let finishedEnd = 0;
    // Finished blocks: their source range in `text`, HTML, elements, whether a reference
    // definition may change them, and the definitions they were rendered with.
    let finished = [];
    // The definitions in the finished part of the text.
    let finishedReferences = {};
    // The blocks after the finished ones, as shown: HTML and elements.
    let open = [];

    function placeCaret() {
        let host = container;
        for (;;) {
            let last = host.lastChild;
            while (last && last.nodeType === Node.TEXT_NODE && !last.textContent.trim()) {
                last = last.previousSibling;
            }
            if (!last || last.nodeType !== Node.ELEMENT_NODE) {
                break;
            }
            if (voidElements.has(last.tagName)) {
                last.after(caret);
                return;
            }
            host = last;
        }
        host.appendChild(caret);
    }

    function forgetFinished() {
        open = finished.concat(open);
        finished = [];
        finishedEnd = 0;
        finishedReferences = {};
    }

    // Renders a finished block again, alone, with the definitions given.
    function refresh(block, references) {
        const env = { references: Object.assign({}, references) };
        const tokens = md.parse(text.slice(block.from, block.to), env);
        const html = md.renderer.render(tokens, md.options, env);
        block.references = references;
        if (html === block.html || !block.nodes.length) {
            return;
        }
        const nodes = elementsOf(html);
        block.nodes[0].before(...nodes);
        for (const node of block.nodes) {
            node.remove();
        }
        block.html = html;
        block.nodes = nodes;
    }

    // Parses the whole text and replaces everything shown: the way to start from nothing, and
    // kept as the measure of what the incremental rendering saves.
    function renderWhole(source) {
        forgetFinished();
        text = normalize(source);
        const env = {};
        const tokens = md.parse(text, env);
        open = topLevelBlocks(tokens).map((block) => {
            const html = md.renderer.render(tokens.slice(block.start, block.end), md.options, env);
            return { html, nodes: elementsOf(html) };
        });
        container.replaceChildren(...open.flatMap((block) => block.nodes));
        placeCaret();
    }

    function render(source, isStreaming, full) {
        if (full) {
            renderWhole(source);
            return;
        }
        caret.remove();
        const next = normalize(source);
        if (!next.startsWith(text.substring(0, finishedEnd))) {
            forgetFinished();
        }
        text = next;
        const tail = text.slice(finishedEnd);
        const env = { references: Object.assign({}, finishedReferences) };
        const tokens = md.parse(tail, env);
        const blocks = topLevelBlocks(tokens);

        // Every block but the last is finished: nothing after it can change it (but a definition).
        let finishing = Math.max(0, blocks.length - 1);
        for (let i = 0; i < finishing; ++i) {
            if (!blocks[i].map) {
                finishing = i;
            }
        }
        const html = blocks.map((block, i) => {
            highlighting = i < finishing || !isStreaming;
            try {
                return md.renderer.render(tokens.slice(block.start, block.end), md.options, env);
            } finally {
                highlighting = true;
            }
        });

        // Elements stay for the leading blocks whose HTML is unchanged; a changed block of the same
        // kind is brought up to date in place, and the rest is replaced.
        let same = 0;
        while (same < html.length && same < open.length && open[same].html === html[same]) {
            ++same;
        }
        const shown = open.slice(0, same);
        let patched = same;
        for (; patched < html.length && patched < open.length; ++patched) {
            const nodes = elementsOf(html[patched]);
            const old = open[patched].nodes;
            if (nodes.length !== 1 || old.length !== 1 || nodes[0].tagName !== old[0].tagName) {
                break;
            }
            morph(old[0], nodes[0]);
            shown.push({ html: html[patched], nodes: old });
        }
        for (let i = patched; i < open.length; ++i) {
            for (const node of open[i].nodes) {
                node.remove();
            }
        }
        const fragment = document.createDocumentFragment();
        for (let i = patched; i < html.length; ++i) {
            const nodes = elementsOf(html[i]);
            fragment.append(...nodes);
            shown.push({ html: html[i], nodes });
        }
        container.appendChild(fragment);

        if (finishing > 0) {
            const lineStart = lineCursor(tail);
            const newlyFinished = [];
            for (let i = 0; i < finishing; ++i) {
                const from = finishedEnd + lineStart(blocks[i].map[0]);
                const to = finishedEnd + lineStart(blocks[i].map[1]);
                const kind = tokens[blocks[i].start].type;
                const mayUseReferences = kind !== 'fence' && kind !== 'code_block' && text.slice(from, to).includes('[');
                newlyFinished.push({ from, to, html: html[i], nodes: shown[i].nodes, mayUseReferences, references: env.references });
            }
            const end = newlyFinished[newlyFinished.length - 1].to;
            const added = text.slice(finishedEnd, end);
            finished = finished.concat(newlyFinished);
            open = shown.slice(finishing);
            finishedEnd = end;
            // Definitions now in the finished part are known to every later parse.
            if (added.includes(']:')) {
                const definitions = {};
                md.parse(added, definitions);
                const before = Object.keys(finishedReferences).length;
                finishedReferences = Object.assign({}, definitions.references, finishedReferences);
                if (Object.keys(finishedReferences).length !== before) {
                    for (const block of finished) {
                        if (block.mayUseReferences && !sameReferences(block.references, env.references)) {
                            refresh(block, env.references);
                        }
                    }
                }
            }
        } else {
            open = shown;
        }
        // At the end, definitions anywhere in the text hold for every block.
        if (!isStreaming) {
            for (const block of finished) {
                if (block.mayUseReferences && !sameReferences(block.references, env.references)) {
                    refresh(block, env.references);
                }
            }
        }
        placeCaret();
    }

    return {
        // Shows `source`: incrementally, or parsed and replaced whole when `full` is true.
        render: (source, isStreaming, full) => render(source, isStreaming === true, full === true),
        // The stream has ended: the last text is shown as final (code highlighted, every
        // definition applied).
        finish: (full) => render(text, false, full === true),
        caret,
    };
}

window.createMarkdownRenderer = createRenderer;

const page = createRenderer(content);

// Set by the host to have every render parse and replace the whole text, for comparison.
window.fullRendering = false;

// The caret stays lit while text arrives and blinks once it pauses. A timer blinks it rather than
// a style animation: the engine draws a frame for every tick of an animation, twice a second or not.
let blinking = 0;
function lightCaret() {
    clearInterval(blinking);
    page.caret.classList.remove('off');
    if (streaming) {
        blinking = setInterval(() => page.caret.classList.toggle('off'), 530);
    }
}

let streaming = false;
function setStreaming(value) {
    streaming = value === true;
    document.body.classList.toggle('streaming', streaming);
    lightCaret();
}
// The end of a stream comes as the flag alone, after the last text.
Object.defineProperty(window, 'isStreaming', {
    configurable: true,
    enumerable: true,
    get() {
        return streaming;
    },
    set(value) {
        const wasStreaming = streaming;
        setStreaming(value);
        if (wasStreaming && !streaming) {
            page.finish(window.fullRendering === true);
        }
    },
});

// The host sends a text only once the previous render has returned, and at most once a frame, so
// the page renders each text it gets at once.
window.renderMarkdown = (text, isStreaming) => {
    setStreaming(isStreaming);
    page.render(text, streaming, window.fullRendering === true);
};

// Inside a scroll area the host's view covers only a band of the page and keeps the page
// scrolled to the band's offset; nothing else may scroll it (a focused link, a find).
let viewTop = 0;
window.setViewTop = (top) => {
    viewTop = Math.max(0, Number(top) || 0);
    window.scrollTo(0, viewTop);
};
// A scroll that the page was too short for (its view had not taken its new height yet) is made
// up once the view has resized.
function keepViewTop() {
    if (window.scrollY !== viewTop) {
        window.scrollTo(0, viewTop);
    }
}
window.addEventListener('scroll', keepViewTop);
window.addEventListener('resize', keepViewTop);

function applyTheme(theme) {
    if (!theme) {
        return;
    }
    const root = document.documentElement.style;
    const colours = {
        background: '--page-background',
        text: '--text',
        secondary: '--secondary',
        link: '--link',
        accent: '--accent',
        border: '--border',
        codeBackground: '--code-background',
    };
    for (const [name, property] of Object.entries(colours)) {
        if (typeof theme[name] === 'string') {
            root.setProperty(property, theme[name]);
        }
    }
    if (typeof theme.textFace === 'string' && theme.textFace) {
        root.setProperty('--text-face', JSON.stringify(theme.textFace));
    }
    if (typeof theme.codeFace === 'string' && theme.codeFace) {
        root.setProperty('--code-face', JSON.stringify(theme.codeFace));
    }
    if (typeof theme.fontSize === 'number' && theme.fontSize > 0) {
        root.setProperty('--font-size', theme.fontSize + 'px');
    }
    // Chinese unless the text says otherwise: the default keeps Han glyphs in their Chinese shapes.
    document.documentElement.lang = theme.language === 'en' ? 'en' : 'zh-CN';
    const dark = theme.dark === true;
    root.colorScheme = dark ? 'dark' : 'light';
    codeLight.disabled = dark;
    codeDark.disabled = !dark;
}

// The first rendering of a long answer pays for compiling the parser and for preparing the fonts:
// pay for it once with a short sample, laid out out of sight, before reporting ready.
function warmUp() {
    const sample = [
        '## 一、商业模式 Business model',
        '**加粗**、*斜体*、`code` 与 [链接](https://example.com)，增长 12%，收入 $9/月。',
        '- 要点一：订阅制\n- 要点二：SEO 获客\n\n1. 第一\n2. 第二',
        '| 指标 | 数值 |\n|:---|---:|\n| MRR | $12,400 |',
        '> 提示：数据未经审计。',
        '```python\nfor month in range(12):\n    print(f"{month}: ok")\n```',
        '```js\nconst total = items.reduce((sum, item) => sum + item.price, 0);\n```',
    ].join('\n\n');
    const scratch = document.createElement('div');
    scratch.setAttribute('aria-hidden', 'true');
    scratch.className = 'warm-up';
    document.body.appendChild(scratch);
    for (let i = 0; i < 8; ++i) {
        const renderer = createRenderer(scratch);
        for (let end = 40; end < sample.length; end += 97) {
            renderer.render(sample.slice(0, end), true, false);
        }
        renderer.render(sample, false, false);
        scratch.getBoundingClientRect();
        scratch.textContent = '';
    }
    scratch.remove();
    highlighted.clear();
}

warmUp();

new QWebChannel(qt.webChannelTransport, (channel) => {
    const bridge = channel.objects.bridge;
    applyTheme(bridge.theme);
    bridge.themeChanged.connect(() => applyTheme(bridge.theme));

    let reportedHeight = -1;
    new ResizeObserver(() => {
        const height = Math.ceil(content.getBoundingClientRect().height);
        if (height !== reportedHeight) {
            reportedHeight = height;
            bridge.heightUpdated(height);
        }
        // A longer page can now reach the offset the host asked for.
        keepViewTop();
    }).observe(content);

    bridge.ready();
});
})();
