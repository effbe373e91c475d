// Message texts as elements: the markdown renderer and the plain text with links. Nothing from
// the message is ever handed to the page as markup.
import { memo, useMemo, useState, type MouseEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { parseBlocks, type Block, type ListBlock } from './blocks';
import { isMarkdownText } from './detect';
import { parseInline, type Inline } from './inline';
import { searchPattern, splitPlainText } from './plain';
import { textParts } from './visible-part';

interface RenderContext {
  pattern: RegExp | null;
  onImageClick?: (src: string) => void;
  viewImage: string;
}

// A click on a link opens the link; the bubble around it (selection, menus) never sees it.
const stop = (event: MouseEvent) => event.stopPropagation();

function linkProps(href: string, external: boolean) {
  return external ? { href, target: '_blank', rel: 'noopener noreferrer' } : { href };
}

// Text pieces go into the lists as bare strings, never wrapped: a long message is thousands of them, and
// an element for each would cost more than all the markup around them.
function renderPlain(text: string, ctx: RenderContext, key: string): ReactNode[] {
  return splitPlainText(text, ctx.pattern).map((piece, i) => {
    if (piece.kind === 'text') return piece.text;
    if (piece.kind === 'mark')
      return (
        <mark key={`${key}.${i}`} className="search-keyword-highlight">
          {piece.text}
        </mark>
      );
    return (
      <a key={`${key}.${i}`} className="message_link" data-link-type="plain-link" {...linkProps(piece.href, !piece.href.startsWith('mailto:'))} onClick={stop}>
        {piece.text}
      </a>
    );
  });
}

function renderInline(nodes: Inline[], ctx: RenderContext, key: string): ReactNode[] {
  return nodes.flatMap((node, i): ReactNode | ReactNode[] => {
    const k = `${key}.${i}`;
    switch (node.kind) {
      case 'text':
        return renderPlain(node.text, ctx, k);
      case 'code':
        return (
          <code key={k} className="message-markdown-inline-code">
            {node.text}
          </code>
        );
      case 'image':
        return (
          <button
            key={k}
            type="button"
            className="message-markdown-image-button"
            data-testid="messagebubble-markdown-image-button"
            aria-label={node.alt || ctx.viewImage}
            disabled={!ctx.onImageClick}
            onClick={(event) => {
              event.stopPropagation();
              ctx.onImageClick?.(node.src);
            }}
          >
            <img className="message-markdown-image" src={node.src} alt={node.alt || ctx.viewImage} loading="lazy" />
          </button>
        );
      case 'link':
        return (
          <a key={k} className="message_link" data-link-type="markdown-link" {...linkProps(node.href, node.external)} onClick={stop}>
            {renderInline(node.children, ctx, k)}
          </a>
        );
      case 'strong':
        return (
          <strong key={k} className="message-markdown-strong">
            {renderInline(node.children, ctx, k)}
          </strong>
        );
      case 'strike':
        return (
          <del key={k} className="message-markdown-strike">
            {renderInline(node.children, ctx, k)}
          </del>
        );
      default:
        return (
          <em key={k} className="message-markdown-italic">
            {renderInline(node.children, ctx, k)}
          </em>
        );
    }
  });
}

/** Lines of inline text separated by line breaks. */
function renderLines(lines: string[], ctx: RenderContext, key: string): ReactNode[] {
  return lines.flatMap((line, i) => {
    const inline = renderInline(parseInline(line), ctx, `${key}.${i}`);
    return i > 0 ? [<br key={`${key}.${i}.br`} />, ...inline] : inline;
  });
}

function renderList(list: ListBlock, ctx: RenderContext, key: string): ReactNode {
  const Tag = list.ordered ? 'ol' : 'ul';
  return (
    <Tag key={key} className="message-markdown-list">
      {list.items.map((item, i) => (
        <li key={i}>
          {renderLines(item.text.split('\n'), ctx, `${key}.${i}`)}
          {item.children.map((child, j) => renderList(child, ctx, `${key}.${i}.${j}`))}
        </li>
      ))}
    </Tag>
  );
}

function renderBlock(block: Block, ctx: RenderContext, key: string): ReactNode {
  switch (block.kind) {
    case 'code':
      return (
        <pre key={key} className="message-markdown-code-block" data-language={block.language || undefined}>
          <code>{block.text}</code>
        </pre>
      );
    case 'heading': {
      const Tag = `h${block.level}` as 'h1';
      return (
        <Tag key={key} className={`message-markdown-heading message-markdown-heading-${block.level}`}>
          {renderInline(parseInline(block.text), ctx, key)}
        </Tag>
      );
    }
    case 'hr':
      return <hr key={key} className="message-markdown-hr" />;
    case 'blockquote':
      return (
        <blockquote key={key} className="message-markdown-blockquote">
          {block.lines.map((line, i) => (
            <span key={i} className="message-markdown-blockquote-line">
              {i > 0 && <br />}
              {renderInline(parseInline(line), ctx, `${key}.${i}`)}
            </span>
          ))}
        </blockquote>
      );
    case 'table':
      return (
        <div key={key} className="message-markdown-table-wrapper">
          <table className="message-markdown-table" data-testid="messagebubble-markdown-table">
            <thead>
              <tr>
                {block.header.map((cell, i) => (
                  <th key={i}>{renderInline(parseInline(cell), ctx, `${key}.h${i}`)}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {block.rows.map((row, r) => (
                <tr key={r}>
                  {row.map((cell, i) => (
                    <td key={i}>{renderInline(parseInline(cell), ctx, `${key}.${r}.${i}`)}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      );
    case 'list':
      return renderList(block, ctx, key);
    default:
      return (
        <p key={key} className="message-markdown-paragraph">
          {renderLines(block.lines, ctx, key)}
        </p>
      );
  }
}

export interface MessageTextProps {
  text: string;
  searchWords?: readonly string[];
  onImageClick?: (src: string) => void;
}

function useRenderContext(searchWords: readonly string[] | undefined, onImageClick?: (src: string) => void): RenderContext {
  const { t } = useTranslation('chat');
  const key = (searchWords ?? []).join('\u0000');
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the words' content decides, not the identity of the array a parent rebuilt.
  const pattern = useMemo(() => searchPattern(searchWords), [key]);
  return { pattern, onImageClick, viewImage: t('media.viewImage') };
}

export const MarkdownMessage = memo(function MarkdownMessage({ text, searchWords, onImageClick }: MessageTextProps) {
  const ctx = useRenderContext(searchWords, onImageClick);
  const blocks = useMemo(() => parseBlocks(text), [text]);
  return (
    <div className="message-markdown message-markdown--align-left" data-testid="messagebubble-markdown">
      {blocks.map((block, i) => renderBlock(block, ctx, String(i)))}
    </div>
  );
});

/** Plain text with its line breaks, links and marked search words. */
export const PlainMessageText = memo(function PlainMessageText({ text, searchWords }: Omit<MessageTextProps, 'onImageClick'>) {
  const ctx = useRenderContext(searchWords);
  return <span className="whitespace-pre-wrap break-words">{renderPlain(text, ctx, 'p')}</span>;
});

/** One text: markdown when it looks like markdown, else plain text. */
const TextPart = memo(function TextPart(props: MessageTextProps) {
  return isMarkdownText(props.text) ? <MarkdownMessage {...props} /> : <PlainMessageText text={props.text} searchWords={props.searchWords} />;
});

/** A text message; a very long one a part at a time, each part drawn once. */
export function MessageText(props: MessageTextProps) {
  const { t } = useTranslation('chat');
  const [count, setCount] = useState(1);
  const { parts, more } = useMemo(() => textParts(props.text, count), [props.text, count]);
  if (parts.length <= 1 && !more) return <TextPart {...props} />;
  return (
    <>
      {parts.map((part, i) => (
        <TextPart key={i} {...props} text={part} />
      ))}
      {more && (
        <button
          type="button"
          className="mt-1 block text-xs text-sky-600 hover:underline"
          data-testid="message-text-show-more"
          onClick={(event) => {
            event.stopPropagation();
            setCount((n) => n + 1);
          }}
        >
          {t('messageList.showMore')}
        </button>
      )}
    </>
  );
}
