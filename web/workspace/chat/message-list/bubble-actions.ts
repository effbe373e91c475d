// What a bubble can ask of its chat window. Every callback is optional: a window that does not
// offer an action leaves it out and the bubble does nothing.
import type { TemplateAction } from '@/data/content';
import type { MessageBubble } from '../previews/message-bubble';

export interface BubbleActions {
  onResend?(bubble: MessageBubble): void;
  onDelete?(bubble: MessageBubble): void;
  /** Whether a recalled message may still be edited again (and so shows the button). */
  canReedit?(bubble: MessageBubble): boolean;
  onReedit?(bubble: MessageBubble): void;
  /** A click on a reply's quote: find and highlight the quoted message. */
  onLocateReply?(messageId: string): void;
  onImageClick?(bubble: Extract<MessageBubble, { type: 'image' }>): void;
  onTemplateAction?(bubble: Extract<MessageBubble, { type: 'template' }>, action: TemplateAction): void;
  onCancelUpload?(clientId: string): void;
  onRetryUpload?(clientId: string): void;
  onRemoveUpload?(clientId: string): void;
  /** The message menu: a long press or the context-menu gesture. */
  onOpenMenu?(bubble: MessageBubble, position: { x: number; y: number }): void;
}
