// The Markdown renderer the host drives: it calls window.renderMarkdown(text, isStreaming) with the
// whole text after every change and sets window.isStreaming when the stream ends; the page reports
// "ready" once and its content height after every change through the web channel's "bridge".
(() => {
'use strict';

const hljs = window.hljs;

const content = document.getElementById('content');
const codeLight = document.getElementById('code-light');
const codeDark = document.getElementById('code-dark');

// Highlighted code by language and text: while an answer grows, only its last code block changes.
const highlighted = new Map();

function highlight(code, language) {
    if (!language || !hljs.getLanguage(language)) {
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

// The HTML of each top-level block, in order.
function renderBlocks(text) {
    const env = {};
    const tokens = md.parse(text, env);
    const blocks = [];
    let start = 0;
    for (let i = 0; i < tokens.length; ++i) {
        if (tokens[i].level === 0 && tokens[i].nesting <= 0) {
            blocks.push(md.renderer.render(tokens.slice(start, i + 1), md.options, env));
            start = i + 1;
        }
    }
    return blocks;
}

// What is on the page: each block's HTML and its elements. A new rendering replaces only the
// blocks from the first one that differs, so the text above stays put (and selectable) while the
// answer grows at its end.
const shown = [];

const caret = document.createElement('span');
caret.className = 'caret';
caret.setAttribute('aria-hidden', 'true');

const voidElements = new Set(['BR', 'HR', 'IMG', 'INPUT', 'WBR']);

// Puts the caret right after the last character of the text.
function placeCaret() {
    let host = content;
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

function render(text) {
    caret.remove();
    const blocks = renderBlocks(text);
    let same = 0;
    while (same < blocks.length && same < shown.length && shown[same].html === blocks[same]) {
        ++same;
    }
    for (let i = same; i < shown.length; ++i) {
        for (const node of shown[i].nodes) {
            node.remove();
        }
    }
    shown.length = same;
    const fragment = document.createDocumentFragment();
    for (let i = same; i < blocks.length; ++i) {
        const template = document.createElement('template');
        template.innerHTML = blocks[i];
        const nodes = Array.from(template.content.childNodes).filter((node) => node.nodeType === Node.ELEMENT_NODE);
        fragment.append(...nodes);
        shown.push({ html: blocks[i], nodes });
    }
    content.appendChild(fragment);
    placeCaret();
}

let streaming = false;
Object.defineProperty(window, 'isStreaming', {
    configurable: true,
    enumerable: true,
    get() {
        return streaming;
    },
    set(value) {
        streaming = value === true;
        document.body.classList.toggle('streaming', streaming);
    },
});

// The host may call this far more often than the screen refreshes: only the latest text of a
// frame is rendered.
let pendingText = null;
window.renderMarkdown = (text, isStreaming) => {
    window.isStreaming = isStreaming;
    const first = pendingText === null;
    pendingText = String(text);
    if (first) {
        requestAnimationFrame(() => {
            const latest = pendingText;
            pendingText = null;
            render(latest);
        });
    }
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
        scratch.innerHTML = renderBlocks(sample).join('');
        scratch.getBoundingClientRect();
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
